// paint.cpp -- the generator's painting kit: float canvases, anti-aliased shapes, text, noise, files.
#include "resgen/paint.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#endif
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// Paints pictures in floating-point RGB, nominally 0 to 1, and turns them into PNG and JPEG files.
// Colours may leave that range while painting, because clamping waits until the pixels become
// bytes. Shapes are described by distance functions, while text is rasterised into grey coverage
// maps that can be widened or blurred and are then blended onto a canvas through BlendPixel, which
// does the clipping. The writers that take a picture number also delete the same picture in the
// other format and append a preview to this list, in writing order; those that take a path do
// neither.
std::vector<WrittenPicture> writtenPictures;

// ---------------------------------------------------------------- colours

RGB Hex(unsigned rgb)
{
    // Takes 0xRRGGBB and ignores higher bits. 0xFF8000 gives 1, 0.502 and 0.
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f};
}

RGB Mix(RGB a, RGB b, float t)
{
    // t isn't clamped: 0 gives a, 1 gives b, and values outside that range run past the two
    // colours.
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

RGB Scale(RGB c, float k) { return {c.r * k, c.g * k, c.b * k}; }
RGB Add(RGB a, RGB b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
RGB Lighten(RGB c, float t) { return Mix(c, {1, 1, 1}, t); }
RGB Darken(RGB c, float t) { return Mix(c, {0, 0, 0}, t); }
float Luma(RGB c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

RGB HSV(float hue, float sat, float val)
{
    // Wraps the hue so that whole turns don't matter: 1.25 and -0.75 both become 0.25. A tiny
    // negative hue can round up to exactly 1, which makes h equal 6, and the % 6 below brings that
    // back to the red sector.
    hue -= std::floor(hue);
    // h picks one of six sectors and f is the position inside it. Hue 0.25 gives h = 1.5, so
    // sector 1 with f = 0.5, and at full saturation and value the result is {0.5, 1, 0}.
    float h = hue * 6, f = h - std::floor(h);
    float p = val * (1 - sat), q = val * (1 - sat * f), t = val * (1 - sat * (1 - f));
    switch ((int)h % 6) {
    case 0: return {val, t, p};
    case 1: return {q, val, p};
    case 2: return {p, val, t};
    case 3: return {p, q, val};
    case 4: return {t, p, val};
    default: return {val, p, q};
    }
}

// ---------------------------------------------------------------- canvases

Canvas MakeCanvas(int w, int h, RGB fill)
{
    Canvas c;
    c.w = w;
    c.h = h;
    // The cast comes before the multiplication, so the product is computed as size_t and can't
    // overflow an int.
    c.px.assign((size_t)w * h, fill);
    return c;
}

GreyMap MakeGreyMap(int w, int h, float fill)
{
    GreyMap m;
    m.w = w;
    m.h = h;
    m.v.assign((size_t)w * h, fill);
    return m;
}

void BlendPixel(Canvas &c, int x, int y, RGB colour, float alpha)
{
    // Pixels outside the canvas are dropped here, which lets callers draw shapes and text that
    // hang over an edge without clipping them first.
    if (x < 0 || y < 0 || x >= c.w || y >= c.h || alpha <= 0) return;
    RGB &p = c.at(x, y);
    p = alpha >= 1 ? colour : Mix(p, colour, alpha);
}

void Paste(Canvas &dst, const Canvas &src, int x, int y)
{
    for (int j = 0; j < src.h; j++)
        for (int i = 0; i < src.w; i++) {
            int dx = x + i, dy = y + j;
            if (dx >= 0 && dy >= 0 && dx < dst.w && dy < dst.h) dst.at(dx, dy) = src.at(i, j);
        }
}

Canvas Crop(const Canvas &src, int x, int y, int w, int h)
{
    Canvas c = MakeCanvas(w, h, {0, 0, 0});
    // The negative offset moves source pixel (x, y) to the corner of the new canvas, and Paste
    // clips the rest. Where the requested area reaches beyond the source, the black fill remains.
    Paste(c, src, -x, -y);
    return c;
}

Canvas MirrorX(const Canvas &src)
{
    Canvas c = src;
    for (int y = 0; y < c.h; y++)
        for (int x = 0; x < c.w; x++) c.at(x, y) = src.at(c.w - 1 - x, y);
    return c;
}

Canvas Downscale(const Canvas &src, int w, int h)
{
    Canvas c = MakeCanvas(w, h, {0, 0, 0});
    for (int y = 0; y < h; y++) {
        // Each target row averages a block of source rows, and the blocks meet without gaps or
        // overlap when shrinking. Going from 5 rows to 2 gives rows 0-1 and rows 2-4. The max
        // keeps at least one row in the block when the target is taller than the source, so the
        // division below never sees an empty one.
        int sy0 = y * src.h / h, sy1 = std::max(sy0 + 1, (y + 1) * src.h / h);
        for (int x = 0; x < w; x++) {
            int sx0 = x * src.w / w, sx1 = std::max(sx0 + 1, (x + 1) * src.w / w);
            RGB sum = {0, 0, 0};
            for (int j = sy0; j < sy1; j++)
                for (int i = sx0; i < sx1; i++) sum = Add(sum, src.at(i, j));
            c.at(x, y) = Scale(sum, 1.0f / ((sx1 - sx0) * (sy1 - sy0)));
        }
    }
    return c;
}

void FillVertical(Canvas &c, const std::vector<RGB> &stops)
{
    int n = (int)stops.size();
    for (int y = 0; y < c.h; y++) {
        // Maps the rows onto 0 to n - 1, so the first row has exactly the first stop and the last
        // row the last. A canvas one row high would divide by zero and takes the first stop
        // instead. The list must not be empty.
        float t = c.h > 1 ? (float)y / (c.h - 1) * (n - 1) : 0;
        // On the last row t equals n - 1, which has no stop after it, so the index is held at n -
        // 2 and the mix reaches weight 1. With three stops, t = 1.5 lies halfway between the
        // second and third.
        int i = std::min((int)t, n - 2);
        RGB colour = n == 1 ? stops[0] : Mix(stops[i], stops[i + 1], t - i);
        for (int x = 0; x < c.w; x++) c.at(x, y) = colour;
    }
}

void Glow(Canvas &c, float cx, float cy, float radius, RGB colour, float strength)
{
    int x0 = (int)(cx - radius), x1 = (int)(cx + radius) + 1;
    int y0 = (int)(cy - radius), y1 = (int)(cy + radius) + 1;
    for (int y = std::max(0, y0); y < std::min(c.h, y1); y++)
        for (int x = std::max(0, x0); x < std::min(c.w, x1); x++) {
            // Distances are taken from the pixel's centre, hence the half.
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            float t = 1 - std::sqrt(dx * dx + dy * dy) / radius;
            // Squaring makes the light fall off quickly and fade out smoothly at the rim: halfway
            // out, t is 0.5 and a quarter of the strength is left.
            if (t > 0) BlendPixel(c, x, y, colour, strength * t * t);
        }
}

// ---------------------------------------------------------------- distances

float SdCircle(float x, float y, float cx, float cy, float r)
{
    // The distance functions here share one convention: negative inside, zero on the edge,
    // positive outside, in pixels.
    return std::hypot(x - cx, y - cy) - r;
}

// Not exact away from the edge, but exact enough for anti-aliasing and bevels.
float SdEllipse(float x, float y, float cx, float cy, float rx, float ry)
{
    float dx = (x - cx) / rx, dy = (y - cy) / ry;
    float k = std::sqrt(dx * dx + dy * dy);
    // At the centre the gradient used below is zero and the division would be undefined, so the
    // depth to the nearest edge is returned directly.
    if (k < 1e-6f) return -std::min(rx, ry);
    float gx = dx / rx, gy = dy / ry;
    // k is 1 on the edge, so k - 1 has the right sign, and dividing by the gradient turns it into
    // pixels. With radii 20 and 10, a point 21 to the right of the centre has k = 1.05 and yields
    // about 0.95 where the true distance is 1.
    return (k - 1) * k / std::sqrt(gx * gx + gy * gy) / k;
}

float SdBox(float x, float y, float cx, float cy, float hw, float hh, float radius)
{
    // hw and hh are half the width and height. The box is first shrunk by the radius and the
    // distance then reduced by it, which rounds the corners without changing the outer size. For
    // half sizes of 10 and radius 3, a point 12 right of the centre gives qx = 5, qy = -7 and a
    // distance of 5 - 3 = 2.
    float qx = std::fabs(x - cx) - hw + radius, qy = std::fabs(y - cy) - hh + radius;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float SdSegment(float x, float y, float ax, float ay, float bx, float by, float r)
{
    float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    float len = dx * dx + dy * dy;
    // Clamping to the two ends gives the line round caps. A segment of zero length is treated as a
    // circle around its start.
    float t = len > 0 ? std::clamp((px * dx + py * dy) / len, 0.0f, 1.0f) : 0;
    return std::hypot(px - dx * t, py - dy * t) - r;
}

float SdPolygon(float x, float y, const float *p, int count)
{
    // p holds count points as x, y pairs, and the last is joined to the first. d collects the
    // smallest squared distance to an edge, so one root at the end is enough. Neighbouring points
    // must differ, or the projection divides by zero.
    float d = 1e9f, sign = 1;
    for (int i = 0, j = count - 1; i < count; j = i, i++) {
        float ex = p[2 * j] - p[2 * i], ey = p[2 * j + 1] - p[2 * i + 1];
        float wx = x - p[2 * i], wy = y - p[2 * i + 1];
        float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
        float bx = wx - ex * t, by = wy - ey * t;
        d = std::min(d, bx * bx + by * by);
        // Flips the sign for each edge that a horizontal ray from the point crosses, so an odd
        // number of crossings means inside. One end is compared with >= and the other with <,
        // which makes a corner shared by two edges count correctly.
        bool c1 = y >= p[2 * i + 1], c2 = y < p[2 * j + 1], c3 = ex * wy > ey * wx;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
    }
    return sign * std::sqrt(d);
}

float SdStar(float x, float y, float cx, float cy, float outer, float inner, int spikes,
             float turn)
{
    float pts[64];
    // pts holds 32 points, and a spike needs two of them, so more than 16 spikes are cut to 16.
    int n = std::min(spikes, 16) * 2;
    for (int i = 0; i < n; i++) {
        // turn is a fraction of a full circle. Subtracting a quarter turn puts the first outer
        // point straight up, since y grows downwards.
        float a = (turn + (float)i / n) * 6.2831853f - 1.5707963f;
        float r = (i & 1) ? inner : outer;
        pts[2 * i] = cx + std::cos(a) * r;
        pts[2 * i + 1] = cy + std::sin(a) * r;
    }
    return SdPolygon(x, y, pts, n);
}

float SdHeart(float x, float y, float cx, float cy, float size)
{
    // Two circles and a point below: the familiar shape at any size.
    float r = size * 0.5f;
    float lobes = std::min(SdCircle(x, y, cx - r * 0.95f, cy - r * 0.35f, r),
                           SdCircle(x, y, cx + r * 0.95f, cy - r * 0.35f, r));
    float tip[6] = {cx - size * 0.98f, cy - r * 0.05f, cx + size * 0.98f, cy - r * 0.05f, cx,
                    cy + size * 1.05f};
    return std::min(lobes, SdPolygon(x, y, tip, 3));
}

float SmoothMin(float a, float b, float k)
{
    // Where the distances differ by k or more this is the plain minimum. In between, the shapes
    // flow together: for a == b, h is 0.5 and the result lies k / 4 below either of them. k must
    // be above zero.
    float h = std::clamp(0.5f + 0.5f * (b - a) / k, 0.0f, 1.0f);
    return b + (a - b) * h - k * h * (1 - h);
}

// ---------------------------------------------------------------- noise

float Hash(int x, int y, int seed)
{
    // Unsigned arithmetic is needed because the products overflow, which is well defined only for
    // unsigned types. The result depends on nothing but the arguments, so the same seed repeats
    // the same noise, and the last 24 bits map to 0 to 1 with both ends included.
    unsigned h = (unsigned)x * 374761393u + (unsigned)y * 668265263u + (unsigned)seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / 16777215.0f;
}

float ValueNoise(float x, float y, int seed)
{
    // floor instead of a plain cast keeps the pattern continuous below zero: -0.3 belongs to cell
    // -1 with fraction 0.7, whereas a cast would put it in cell 0.
    int ix = (int)std::floor(x), iy = (int)std::floor(y);
    float fx = x - ix, fy = y - iy;
    // Eases the fraction so its slope is zero at the lattice points, which hides the grid in the
    // result. 0.25 becomes 0.156, and 0.5 stays 0.5.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed);
    float c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
    return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

float Fractal(float x, float y, int seed, int octaves)
{
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; i++) {
        // Each octave has its own seed, so the finer layers aren't shrunken copies of the first.
        sum += ValueNoise(x, y, seed + i * 101) * amp;
        norm += amp;
        x *= 2.03f;
        y *= 2.03f;
        amp *= 0.5f;
    }
    // The weights don't add up to 1 (three octaves give 0.5 + 0.25 + 0.125 = 0.875), so dividing
    // by their sum restores the 0 to 1 range. At least one octave is required.
    return sum / norm;
}

unsigned Scatter::Next()
{
    // Shifts and exclusive-ors can't leave zero, so the state must start with a nonzero value.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Dividing by 2 to the power 24, one more than the largest masked value, keeps the result below 1,
// unlike Hash.
float Scatter::Unit() { return (Next() & 0xFFFFFF) / 16777216.0f; }
float Scatter::Range(float a, float b) { return a + (b - a) * Unit(); }

// ---------------------------------------------------------------- text

struct LoadedFace {
    bool loaded = false;
    // stb_truetype keeps a pointer into these bytes instead of copying them, so they must stay in
    // place as long as info is used.
    std::vector<unsigned char> data;
    stbtt_fontinfo info;
};
static LoadedFace faces[6]; // indexed by FaceId, read on first use

static const char *const faceFiles[6] = {"DejaVuSans.ttf",     "DejaVuSans-Bold.ttf",
                                         "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf",
                                         "DejaVuSerif.ttf",    "DejaVuSerif-Bold.ttf"};

static stbtt_fontinfo *Face(FaceId id)
{
    LoadedFace &f = faces[id];
    if (!f.loaded) {
        std::string path = std::string("/usr/share/fonts/truetype/dejavu/") + faceFiles[id];
        FILE *file = fopen(path.c_str(), "rb");
        if (!file) {
            fprintf(stderr, "fizzgen: cannot open %s (install fonts-dejavu-core)\n", path.c_str());
            exit(1);
        }
        fseek(file, 0, SEEK_END);
        f.data.resize((size_t)ftell(file));
        fseek(file, 0, SEEK_SET);
        // A short read empties the buffer, so the test below catches it together with an empty
        // file and a font that stb_truetype rejects.
        if (fread(f.data.data(), 1, f.data.size(), file) != f.data.size()) f.data.clear();
        fclose(file);
        if (f.data.empty() || !stbtt_InitFont(&f.info, f.data.data(), 0)) {
            fprintf(stderr, "fizzgen: cannot read %s\n", path.c_str());
            exit(1);
        }
        f.loaded = true;
    }
    return &f.info;
}

// Pixel height here means the em size, so sizes match what a font menu would call them.
static float EmScale(FaceId id, float pixelHeight)
{
    return stbtt_ScaleForMappingEmToPixels(Face(id), pixelHeight);
}

float FaceAscent(FaceId id, float pixelHeight)
{
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(Face(id), &ascent, &descent, &gap);
    return ascent * EmScale(id, pixelHeight);
}

float FaceDescent(FaceId id, float pixelHeight)
{
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(Face(id), &ascent, &descent, &gap);
    // stb_truetype reports the descent as a negative number; the sign is turned so callers get a
    // positive depth below the baseline.
    return -descent * EmScale(id, pixelHeight);
}

GlyphImage RenderGlyph(FaceId id, int codepoint, float pixelHeight, float shiftX)
{
    stbtt_fontinfo *info = Face(id);
    float scale = EmScale(id, pixelHeight);
    GlyphImage g;
    int advance, lsb;
    stbtt_GetCodepointHMetrics(info, codepoint, &advance, &lsb);
    g.advance = advance * scale;
    int x0, y0, x1, y1;
    // The box depends on the scale and the subpixel shift, so the rendering call below must be
    // given the same values or the glyph wouldn't fit its bitmap.
    stbtt_GetCodepointBitmapBoxSubpixel(info, codepoint, scale, scale, shiftX, 0, &x0, &y0, &x1,
                                        &y1);
    int w = x1 - x0, h = y1 - y0;
    g.left = x0;
    g.top = y0;
    // A space has an empty box and gets an empty map, while its advance still moves the pen.
    g.map = MakeGreyMap(std::max(w, 0), std::max(h, 0), 0);
    if (w > 0 && h > 0) {
        std::vector<unsigned char> bytes((size_t)w * h);
        stbtt_MakeCodepointBitmapSubpixel(info, bytes.data(), w, h, w, scale, scale, shiftX, 0,
                                          codepoint);
        for (size_t i = 0; i < bytes.size(); i++) g.map.v[i] = bytes[i] / 255.0f;
    }
    return g;
}

// Decodes one UTF-8 character and advances the text pointer.
static int NextCodepoint(const char **text)
{
    const unsigned char *s = (const unsigned char *)*text;
    int c = *s++;
    // The bytes 0xC3 0xA9 give (3 << 6) | 0x29 = 233. Checking the following bytes first keeps a
    // sequence cut off by the end of the string from stepping over the terminator; its lead byte
    // is then returned by itself.
    if (c >= 0xC0 && c < 0xE0 && *s) c = ((c & 0x1F) << 6) | (*s++ & 0x3F);
    else if (c >= 0xE0 && c < 0xF0 && s[0] && s[1]) {
        c = ((c & 0x0F) << 12) | ((s[0] & 0x3F) << 6) | (s[1] & 0x3F);
        s += 2;
    }
    *text = (const char *)s;
    return c;
}

static float Kern(FaceId id, int a, int b, float pixelHeight)
{
    return stbtt_GetCodepointKernAdvance(Face(id), a, b) * EmScale(id, pixelHeight);
}

float TextAdvance(FaceId id, const char *text, float pixelHeight)
{
    float x = 0;
    int previous = 0;
    while (*text) {
        int c = NextCodepoint(&text);
        int advance, lsb;
        stbtt_GetCodepointHMetrics(Face(id), c, &advance, &lsb);
        // Kerning belongs to a pair, so it is added before the second character and skipped for
        // the first. RenderLine moves its pen by the same steps, and the two must stay alike for
        // the measured width to fit the drawn text.
        if (previous) x += Kern(id, previous, c, pixelHeight);
        x += advance * EmScale(id, pixelHeight);
        previous = c;
    }
    return x;
}

GreyMap RenderLine(FaceId id, const char *text, float pixelHeight, int padding, int *originX,
                   int *originY)
{
    float width = TextAdvance(id, text, pixelHeight);
    int ascent = (int)std::ceil(FaceAscent(id, pixelHeight));
    int descent = (int)std::ceil(FaceDescent(id, pixelHeight));
    GreyMap m = MakeGreyMap((int)std::ceil(width) + 2 * padding + 4,
                            ascent + descent + 2 * padding + 2, 0);
    *originX = padding + 2;
    *originY = padding + ascent + 1;
    float pen = (float)*originX;
    int previous = 0;
    while (*text) {
        int c = NextCodepoint(&text);
        if (previous) pen += Kern(id, previous, c, pixelHeight);
        // The pen keeps its fraction for even spacing. At 12.4 the glyph is placed at pixel 12 and
        // rasterised with a shift of 0.4.
        float whole = std::floor(pen);
        GlyphImage g = RenderGlyph(id, c, pixelHeight, pen - whole);
        for (int y = 0; y < g.map.h; y++)
            for (int x = 0; x < g.map.w; x++) {
                int mx = (int)whole + g.left + x, my = *originY + g.top + y;
                if (mx < 0 || my < 0 || mx >= m.w || my >= m.h) continue;
                // Coverage is added and capped at 1, so a neighbour that overlaps doesn't erase
                // what is already there.
                m.at(mx, my) = std::min(1.0f, m.at(mx, my) + g.map.at(x, y));
            }
        pen += g.advance;
        previous = c;
    }
    return m;
}

GreyMap Dilate(const GreyMap &m, float radius)
{
    GreyMap out = MakeGreyMap(m.w, m.h, 0);
    // The extra pixel leaves room for the soft rim: a weight is 1 up to radius - 0.5 and reaches 0
    // at radius + 0.5.
    int r = (int)std::ceil(radius) + 1;
    std::vector<float> weight((size_t)(2 * r + 1) * (2 * r + 1));
    for (int j = -r; j <= r; j++)
        for (int i = -r; i <= r; i++)
            weight[(size_t)(j + r) * (2 * r + 1) + (i + r)] =
                Clamp01(radius + 0.5f - std::sqrt((float)(i * i + j * j)));
    for (int y = 0; y < m.h; y++)
        for (int x = 0; x < m.w; x++) {
            float best = 0;
            for (int j = -r; j <= r; j++)
                for (int i = -r; i <= r; i++) {
                    float w = weight[(size_t)(j + r) * (2 * r + 1) + (i + r)];
                    // Coverage is at most 1, so a weight no larger than the best value can't
                    // improve on it and is skipped. get is used instead of at because the
                    // neighbour may lie outside the map.
                    if (w > best) best = std::max(best, w * m.get(x + i, y + j));
                }
            out.at(x, y) = best;
        }
    return out;
}

GreyMap BlurMap(const GreyMap &m, int radius)
{
    GreyMap a = m, b = m;
    // Each pass averages along rows into b, then along columns back into a. The second pass
    // softens the square look of a single box average and doubles its reach to 2 * radius.
    for (int pass = 0; pass < 2; pass++) {
        for (int y = 0; y < m.h; y++)
            for (int x = 0; x < m.w; x++) {
                float s = 0;
                for (int i = -radius; i <= radius; i++) s += a.get(x + i, y);
                b.at(x, y) = s / (2 * radius + 1);
            }
        for (int y = 0; y < m.h; y++)
            for (int x = 0; x < m.w; x++) {
                float s = 0;
                for (int i = -radius; i <= radius; i++) s += b.get(x, y + i);
                a.at(x, y) = s / (2 * radius + 1);
            }
    }
    return a;
}

void StampMap(Canvas &c, const GreyMap &m, int x, int y, RGB colour, float alpha)
{
    for (int j = 0; j < m.h; j++)
        for (int i = 0; i < m.w; i++) BlendPixel(c, x + i, y + j, colour, m.at(i, j) * alpha);
}

void DrawText(Canvas &c, const char *text, float x, float y, const TextStyle &s, float align)
{
    // Leaves a margin in the map for Dilate to spread the outline into. An outline of 2 with a
    // shadow offset of 3 and 4 gives 6 + 2 = 8 pixels.
    int pad = (int)std::ceil(s.outline + std::max(std::fabs(s.shadowX), std::fabs(s.shadowY))) + 2;
    int ox, oy;
    GreyMap glyphs = RenderLine(s.face, text, s.size, pad, &ox, &oy);
    float width = TextAdvance(s.face, text, s.size);
    // y is the baseline, and align says which part of the text sits at x: 0 the left end, 0.5 the
    // middle, 1 the right end. For x = 100 and a width of 60, 0.5 starts the text at 70.
    int left = (int)std::lround(x - width * align) - ox, top = (int)std::lround(y) - oy;
    // The widened shape serves both shadow and outline, so the shadow includes the outline. They
    // are painted in that order, with the unwidened letters last so that the outline shows around
    // them.
    GreyMap body = s.outline > 0 ? Dilate(glyphs, s.outline) : glyphs;
    if (s.shadowAlpha > 0)
        StampMap(c, body, left + (int)std::lround(s.shadowX), top + (int)std::lround(s.shadowY),
                 {0, 0, 0}, s.shadowAlpha);
    if (s.outline > 0) StampMap(c, body, left, top, s.outlineColour);
    float ascent = FaceAscent(s.face, s.size);
    for (int j = 0; j < glyphs.h; j++) {
        // The gradient runs from 75 percent of the ascent above the baseline to 5 percent below
        // it. With an ascent of 40 that is from 30 pixels above to 2 below.
        float t = Clamp01((j - (oy - ascent * 0.75f)) / (ascent * 0.8f));
        RGB fill = Mix(s.top, s.bottom, t);
        if (s.shine > 0 && j < oy - ascent * 0.35f) fill = Lighten(fill, s.shine);
        for (int i = 0; i < glyphs.w; i++) BlendPixel(c, left + i, top + j, fill, glyphs.at(i, j));
    }
}

// ---------------------------------------------------------------- files

static std::string PicturePath(const std::string &folder, int number, const char *extension)
{
    char name[64];
    snprintf(name, sizeof name, "/PICT_%d%s", number, extension);
    return folder + name;
}

// The game tries the JPEG first, so a stale file of the other kind must not survive.
static void RemoveOther(const std::string &folder, int number, const char *extension)
{
    // With an error code the call doesn't throw, and a file that isn't there is the normal case,
    // so the result is ignored.
    std::error_code error;
    std::filesystem::remove(PicturePath(folder, number, extension), error);
}

static std::vector<unsigned char> Bytes(const Canvas &c)
{
    std::vector<unsigned char> out((size_t)c.w * c.h * 3);
    for (size_t i = 0; i < c.px.size(); i++) {
        // Clamping comes first because a float outside the byte range has no defined conversion.
        // Adding 0.5 rounds to nearest, so 0.5 becomes 128.
        out[3 * i] = (unsigned char)(Clamp01(c.px[i].r) * 255 + 0.5f);
        out[3 * i + 1] = (unsigned char)(Clamp01(c.px[i].g) * 255 + 0.5f);
        out[3 * i + 2] = (unsigned char)(Clamp01(c.px[i].b) * 255 + 0.5f);
    }
    return out;
}

static void Remember(int number, const Canvas &c)
{
    WrittenPicture w;
    w.number = number;
    w.w = c.w;
    w.h = c.h;
    // Font strips stay whole so their glyphs can be read; big pictures shrink.
    float k = std::min(1.0f, std::min(300.0f / c.w, 225.0f / c.h));
    if (c.h <= 80) k = 1;
    // The picture is fitted into 300 by 225 with its proportions kept: 1200 by 900 has k = 0.25.
    // The max prevents a very narrow picture from shrinking to zero pixels.
    w.preview = k < 1 ? Downscale(c, std::max(1, (int)(c.w * k)), std::max(1, (int)(c.h * k)))
                      : c;
    writtenPictures.push_back(std::move(w));
}

bool WritePNGFile(const std::string &path, const Canvas &c)
{
    std::vector<unsigned char> bytes = Bytes(c);
    return stbi_write_png(path.c_str(), c.w, c.h, 3, bytes.data(), c.w * 3) != 0;
}

bool WritePNGFileWithAlpha(const std::string &path, const Canvas &c, const GreyMap &alpha)
{
    std::vector<unsigned char> rgb = Bytes(c), rgba((size_t)c.w * c.h * 4);
    // alpha must have the canvas's dimensions, as both are read with the same index. The colours
    // aren't multiplied by the alpha.
    for (size_t i = 0; i < c.px.size(); i++) {
        for (int k = 0; k < 3; k++) rgba[4 * i + k] = rgb[3 * i + k];
        rgba[4 * i + 3] = (unsigned char)(Clamp01(alpha.v[i]) * 255 + 0.5f);
    }
    return stbi_write_png(path.c_str(), c.w, c.h, 4, rgba.data(), c.w * 4) != 0;
}

bool WritePNG(const std::string &folder, int number, const Canvas &c)
{
    RemoveOther(folder, number, ".jpg");
    // The preview is recorded before the file is written, so it is listed even when the write
    // fails.
    Remember(number, c);
    return WritePNGFile(PicturePath(folder, number, ".png"), c);
}

bool WriteJPEG(const std::string &folder, int number, const Canvas &c)
{
    RemoveOther(folder, number, ".png");
    std::vector<unsigned char> bytes = Bytes(c);
    Remember(number, c);
    return stbi_write_jpg(PicturePath(folder, number, ".jpg").c_str(), c.w, c.h, 3, bytes.data(),
                          92) != 0;
}

bool WriteDarknessPNG(const std::string &folder, int number, const GreyMap &m)
{
    RemoveOther(folder, number, ".jpg");
    std::vector<unsigned char> bytes((size_t)m.w * m.h);
    Canvas view = MakeCanvas(m.w, m.h, {1, 1, 1});
    for (size_t i = 0; i < bytes.size(); i++) {
        // The map is inverted: 0 is stored as white and 1 as black. A value of 0.25 rounds to 64
        // and is stored as 191.
        bytes[i] = (unsigned char)(255 - (int)(Clamp01(m.v[i]) * 255 + 0.5f));
        // The preview is built from the rounded byte, so it shows the same grey as the
        // single-channel file.
        float g = bytes[i] / 255.0f;
        view.px[i] = {g, g, g};
    }
    Remember(number, view);
    return stbi_write_png(PicturePath(folder, number, ".png").c_str(), m.w, m.h, 1, bytes.data(),
                          m.w) != 0;
}
