// paint.h -- the generator's painting kit: float canvases, anti-aliased shapes, text, noise, files.
#pragma once
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// Colours are sRGB floats 0..1; nothing here is gamma-corrected, the art is tuned as it is.
struct RGB {
    float r, g, b;
};

RGB Hex(unsigned rgb); // 0xRRGGBB
RGB Mix(RGB a, RGB b, float t);
RGB Scale(RGB c, float k);
RGB Add(RGB a, RGB b);
RGB Lighten(RGB c, float t); // toward white
RGB Darken(RGB c, float t);  // toward black
RGB HSV(float hue, float sat, float val); // hue in turns 0..1
float Luma(RGB c);

struct Canvas {
    int w = 0, h = 0;
    std::vector<RGB> px;
    RGB &at(int x, int y) { return px[(size_t)y * w + x]; }
    const RGB &at(int x, int y) const { return px[(size_t)y * w + x]; }
};

// A grey map: masks, weight maps and coverage, 0..1.
struct GreyMap {
    int w = 0, h = 0;
    std::vector<float> v;
    float &at(int x, int y) { return v[(size_t)y * w + x]; }
    float at(int x, int y) const { return v[(size_t)y * w + x]; }
    float get(int x, int y) const { return x < 0 || y < 0 || x >= w || y >= h ? 0 : at(x, y); }
};

Canvas MakeCanvas(int w, int h, RGB fill);
GreyMap MakeGreyMap(int w, int h, float fill);
void BlendPixel(Canvas &c, int x, int y, RGB colour, float alpha);
// Copies src into dst with its top-left at (x, y), clipped.
void Paste(Canvas &dst, const Canvas &src, int x, int y);
Canvas Crop(const Canvas &src, int x, int y, int w, int h);
Canvas MirrorX(const Canvas &src);
// Box-filtered reduction to the given size (for thumbnails and supersampled art).
Canvas Downscale(const Canvas &src, int w, int h);

// Vertical gradient through evenly spaced stops.
void FillVertical(Canvas &c, const std::vector<RGB> &stops);

// ---- signed distances (negative inside), in pixels; pixel centres are at x + 0.5
float SdCircle(float x, float y, float cx, float cy, float r);
float SdEllipse(float x, float y, float cx, float cy, float rx, float ry);
float SdBox(float x, float y, float cx, float cy, float hw, float hh, float radius);
float SdSegment(float x, float y, float ax, float ay, float bx, float by, float r);
float SdPolygon(float x, float y, const float *points, int count); // x0,y0,x1,y1...
float SdStar(float x, float y, float cx, float cy, float outer, float inner, int spikes,
             float turn);
float SdHeart(float x, float y, float cx, float cy, float size);
float SmoothMin(float a, float b, float k);
inline float Coverage(float d) { return d <= -0.5f ? 1 : d >= 0.5f ? 0 : 0.5f - d; }
inline float Clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
inline float SmoothStep(float a, float b, float x)
{
    float t = Clamp01((x - a) / (b - a));
    return t * t * (3 - 2 * t);
}

// Fills a shape given by its distance function within a bounding box, anti-aliased;
// shade(x, y, d) gives the colour of each pixel, d its distance from the edge.
template <class Distance, class Shader>
void ShadeShape(Canvas &c, int x0, int y0, int x1, int y1, Distance sd, Shader shade, float alpha = 1)
{
    for (int y = std::max(y0, 0); y < std::min(y1, c.h); y++)
        for (int x = std::max(x0, 0); x < std::min(x1, c.w); x++) {
            float fx = x + 0.5f, fy = y + 0.5f, d = sd(fx, fy);
            float a = Coverage(d);
            if (a > 0) BlendPixel(c, x, y, shade(fx, fy, d), a * alpha);
        }
}

// The same in one colour.
template <class Distance>
void FillShape(Canvas &c, int x0, int y0, int x1, int y1, Distance sd, RGB colour, float alpha = 1)
{
    ShadeShape(c, x0, y0, x1, y1, sd, [&](float, float, float) { return colour; }, alpha);
}

// Soft round glow (additive toward colour), falling off over radius.
void Glow(Canvas &c, float cx, float cy, float radius, RGB colour, float strength);

// ---- deterministic noise: the same arguments always give the same values
float Hash(int x, int y, int seed);      // 0..1
float ValueNoise(float x, float y, int seed);
float Fractal(float x, float y, int seed, int octaves);
// A small deterministic generator for scattering things.
struct Scatter {
    unsigned state;
    explicit Scatter(unsigned seed) : state(seed * 2654435761u + 12345u) {}
    unsigned Next();
    float Unit();                       // 0..1
    float Range(float a, float b);
};

// ---- text, rendered with the DejaVu fonts of the system
enum FaceId { SansFace, SansBoldFace, MonoFace, MonoBoldFace, SerifFace, SerifBoldFace };
// Coverage of one glyph; left and top are the bitmap's offsets from the pen on the baseline.
struct GlyphImage {
    GreyMap map;
    int left = 0, top = 0;
    float advance = 0;
};
GlyphImage RenderGlyph(FaceId face, int codepoint, float pixelHeight, float shiftX = 0);
float FaceAscent(FaceId face, float pixelHeight);
float FaceDescent(FaceId face, float pixelHeight); // positive, below the baseline
float TextAdvance(FaceId face, const char *text, float pixelHeight);
// Coverage of a whole line; origin is where the pen's baseline starts inside the map.
GreyMap RenderLine(FaceId face, const char *text, float pixelHeight, int padding, int *originX,
                   int *originY);
// Grows coverage by radius pixels (anti-aliased dilation), for outlines and glows.
GreyMap Dilate(const GreyMap &m, float radius);
GreyMap BlurMap(const GreyMap &m, int radius);

struct TextStyle {
    FaceId face = SansBoldFace;
    float size = 24;
    RGB top = {1, 1, 1}, bottom = {1, 1, 1}; // fill gradient over the glyph height
    float outline = 0;
    RGB outlineColour = {0, 0, 0};
    float shadowX = 0, shadowY = 0, shadowAlpha = 0;
    float shine = 0; // white gloss on the upper half of the letters
};
// Draws text with its baseline at y; align 0 left, 0.5 centred, 1 right of x.
void DrawText(Canvas &c, const char *text, float x, float y, const TextStyle &style,
              float align = 0);
// Composes a coverage map onto a canvas at (x, y) in one colour.
void StampMap(Canvas &c, const GreyMap &m, int x, int y, RGB colour, float alpha = 1);

// ---- files: every written picture is also remembered for the contact sheet
bool WritePNG(const std::string &folder, int number, const Canvas &c);
// A PNG outside the resource folder (review material); not remembered.
bool WritePNGFile(const std::string &path, const Canvas &c);
bool WriteJPEG(const std::string &folder, int number, const Canvas &c);
// A PNG with an alpha channel (coverage 0..1 per pixel), for files outside the game's
// pictures: the desktop icons. Not remembered.
bool WritePNGFileWithAlpha(const std::string &path, const Canvas &c, const GreyMap &alpha);
// 8-bit masks and fonts: value 0..1 is darkness (1 black), stored as a grey PNG.
bool WriteDarknessPNG(const std::string &folder, int number, const GreyMap &m);

struct WrittenPicture {
    int number;
    int w, h;
    Canvas preview; // reduced copy for the contact sheet
};
extern std::vector<WrittenPicture> writtenPictures;
