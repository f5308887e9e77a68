// blit.cpp -- the software blitters: masked copies, tints, weight-map blends and gradient washes.
#include "graphics/blit.h"

#include <cstring>

// Combines pixels from one or more surfaces into a destination, row by row, in software. Each
// blitter turns its destination rectangle into a Span through ClipSpan, then applies the same
// offsets to its sources, so the pictures stay aligned when an edge is cut. Sources and masks are
// not clipped themselves, so their rectangles must lie inside their surfaces. Colour surfaces hold
// 32-bit pixels with red in bits 16 to 23, green below and blue lowest; masks hold one byte per
// pixel, where nonzero means draw. No scaling takes place, and no surface is locked here.
SDL_Surface *zoradSheet;
SDL_Surface *zoradMask;

// The part of an operation that survives clipping: columns x0..w-1, rows y0..h-1.
struct Span {
    int x0, y0, w, h;
};

// The one clipping rule of every blitter. Returns false when nothing is drawn.
static bool ClipSpan(SDL_Surface *dest, const MRect *dst, int width, int height, Span *span)
{
    MRect clip;
    MRectFromSDLRect(&dest->clip_rect, &clip);
    if (clip.right < dst->left || dst->right < clip.left || clip.bottom < dst->top ||
        dst->bottom < clip.top)
        return false;
    span->x0 = dst->left < clip.left ? clip.left - dst->left : 0;
    span->y0 = dst->top < clip.top ? clip.top - dst->top : 0;
    // w and h are end positions, not sizes. With a clip of 0 to 100, a 40-wide picture at -10
    // gives columns 10 to 39, and at 80 columns 0 to 19.
    span->w = width - (clip.right < dst->right ? dst->right - clip.right : 0);
    span->h = height - (clip.bottom < dst->bottom ? dst->bottom - clip.bottom : 0);
    // Only rows are tested. An empty column range simply gives the x loops nothing to do, but
    // GradientWash divides by the width and has to check it itself.
    return span->y0 < span->h;
}

static inline Uint32 *Pixel32(SDL_Surface *s, const MRect *r, int x, int y)
{
    return (Uint32 *)((Uint8 *)s->pixels + (r->top + y) * s->pitch) + r->left + x;
}

static inline Uint8 *Pixel8(SDL_Surface *s, const MRect *r, int x, int y)
{
    return (Uint8 *)s->pixels + (r->top + y) * s->pitch + r->left + x;
}

static inline int Width(const MRect *r) { return r->right - r->left; }
static inline int Height(const MRect *r) { return r->bottom - r->top; }

// (x * (256 - w) + c * w) >> 8 per channel. Red and blue share one multiply in
// the 0x00FF00FF lanes; no lane exceeds 16 bits, so the result is exact.
static inline Uint32 BlendToward(Uint32 x, Uint32 colourRB, Uint32 colourG, Uint32 keep)
{
    // colourRB and colourG arrive already multiplied by the weight, and keep is 256 minus it.
    // Weight 64 takes a channel of 200 toward 100 as (200 * 192 + 100 * 64) >> 8 = 175. The top
    // byte of the result is 0.
    Uint32 rb = (((x & 0x00FF00FF) * keep + colourRB) >> 8) & 0x00FF00FF;
    Uint32 g = (((x & 0x0000FF00) * keep + colourG) >> 8) & 0x0000FF00;
    return rb | g;
}

void CopyThroughMask(SDL_Surface *source, SDL_Surface *mask, SDL_Surface *dest,
                     const MRect *sourceRect, const MRect *maskRect, const MRect *destRect)
{
    Span s;
    if (!ClipSpan(dest, destRect, Width(sourceRect), Height(sourceRect), &s)) return;
    for (int y = s.y0; y < s.h; y++) {
        const Uint32 *from = Pixel32(source, sourceRect, s.x0, y);
        const Uint8 *m = Pixel8(mask, maskRect, s.x0, y);
        Uint32 *to = Pixel32(dest, destRect, s.x0, y);
        for (int x = s.x0; x < s.w; x++, from++, m++, to++)
            if (*m) *to = *from;
    }
}

void DrawSprite(const MRect *spriteRect, const MRect *destRect)
{
    CopyThroughMask(zoradSheet, zoradMask, CurrentSurface(), spriteRect, spriteRect, destRect);
}

void TintThroughMask(SDL_Surface *mask, SDL_Surface *dest, const MRect *maskRect,
                     const MRect *destRect, int red, int green, int blue, int weight)
{
    Span s;
    if (!ClipSpan(dest, destRect, Width(maskRect), Height(maskRect), &s)) return;
    // Worked out once per call, since the weight is the same for the whole rectangle. It must lie
    // in 0 to 256: 0 leaves the colour channels as they are, 256 gives the plain tint.
    Uint32 colourRB = (Uint32)((red << 16) | blue) * (Uint32)weight;
    Uint32 colourG = (Uint32)(green << 8) * (Uint32)weight;
    Uint32 keep = (Uint32)(256 - weight);
    for (int y = s.y0; y < s.h; y++) {
        const Uint8 *m = Pixel8(mask, maskRect, s.x0, y);
        Uint32 *to = Pixel32(dest, destRect, s.x0, y);
        for (int x = s.x0; x < s.w; x++, m++, to++)
            if (*m) *to = BlendToward(*to, colourRB, colourG, keep);
    }
}

void TintRect(SDL_Surface *source, SDL_Surface *dest, const MRect *sourceRect,
              const MRect *destRect, int red, int green, int blue, int weight)
{
    Span s;
    if (!ClipSpan(dest, destRect, Width(destRect), Height(destRect), &s)) return;
    Uint32 colourRB = (Uint32)((red << 16) | blue) * (Uint32)weight;
    Uint32 colourG = (Uint32)(green << 8) * (Uint32)weight;
    Uint32 keep = (Uint32)(256 - weight);
    for (int y = s.y0; y < s.h; y++) {
        const Uint32 *from = Pixel32(source, sourceRect, s.x0, y);
        Uint32 *to = Pixel32(dest, destRect, s.x0, y);
        for (int x = s.x0; x < s.w; x++, from++, to++)
            *to = BlendToward(*from, colourRB, colourG, keep);
    }
}

// Each channel (b * (255 - m) + a * m) >> 8.
static inline Uint32 MixByWeights(Uint32 a, Uint32 b, Uint32 m)
{
    Uint32 out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        Uint32 mc = (m >> shift) & 0xFF;
        // The weights sum to 255 but the shift divides by 256, so even full weight loses a little:
        // 200 at 255 gives 199. The caller therefore copies pixels whole when their weights are
        // all 255 or all 0.
        Uint32 ch = (((b >> shift) & 0xFF) * (255 - mc) + ((a >> shift) & 0xFF) * mc) >> 8;
        out |= ch << shift;
    }
    return out;
}

void BlendThroughWeightMap(SDL_Surface *first, SDL_Surface *second, SDL_Surface *weightMap,
                           SDL_Surface *dest, const MRect *firstRect, const MRect *secondRect,
                           const MRect *weightRect, const MRect *destRect)
{
    Span s;
    if (!ClipSpan(dest, destRect, Width(secondRect), Height(secondRect), &s)) return;
    for (int y = s.y0; y < s.h; y++) {
        const Uint32 *a = Pixel32(first, firstRect, s.x0, y);
        const Uint32 *b = Pixel32(second, secondRect, s.x0, y);
        const Uint32 *m = Pixel32(weightMap, weightRect, s.x0, y);
        Uint32 *to = Pixel32(dest, destRect, s.x0, y);
        for (int x = s.x0; x < s.w; x++, a++, b++, m++, to++) {
            Uint32 weights = *m & 0xFFFFFF;
            // White in the map selects first and black second, the reverse of BlendThroughMasks.
            if (weights == 0xFFFFFF)
                *to = *a;
            else if (weights == 0)
                *to = *b;
            else
                *to = MixByWeights(*a, *b, weights);
        }
    }
}

// Pixels BlendThroughMasks works on at once: enough for the compiler's vectors, few enough
// to stay in the first-level cache.
enum { BlendChunk = 64 };

// One chunk of a row, in plain loops the compiler does many bytes at a time: the first
// source copied aside (it may be the destination itself), every byte mixed by its weight
// scaled by amount, then per pixel the mix, or what the weights and the mask choose instead.
static void BlendChunkOfRow(const Uint32 *first, const Uint32 *second, const Uint8 *mask,
                            const Uint32 *weights, Uint32 *to, int n, Uint32 amount)
{
    Uint32 a[BlendChunk], mixed[BlendChunk], scaled[BlendChunk];
    memcpy(a, first, (size_t)n * 4);
    const Uint8 *__restrict fa = (const Uint8 *)a, *__restrict fb = (const Uint8 *)second;
    const Uint8 *__restrict fm = (const Uint8 *)weights;
    Uint8 *__restrict out = (Uint8 *)mixed, *__restrict sw = (Uint8 *)scaled;
    for (int i = 0; i < 4 * n; i++) {
        // amount runs from 0 to 256: 256 keeps the weight, 128 turns 200 into 100, and the product
        // stays within 16 bits. With 80 in first and 180 in second, a scaled weight of 100 mixes
        // to 30400 >> 8 = 118.
        Uint16 w = (Uint16)((Uint16)(fm[i] * amount) >> 8);
        sw[i] = (Uint8)w;
        out[i] = (Uint8)((Uint16)(fa[i] * (255 - w) + fb[i] * w) >> 8);
    }
    for (int x = 0; x < n; x++) {
        // The map's top byte takes no part in the choice. Full scaled weight needs an amount of
        // 256, as 255 * 255 >> 8 is only 254.
        Uint32 w = scaled[x] & 0xFFFFFF;
        Uint32 blended = w == 0 ? a[x] : w == 0xFFFFFF ? second[x] : mixed[x] & 0xFFFFFF;
        to[x] = mask[x] ? blended : to[x];
    }
}

// Per channel S = (weight * amount) >> 8: the second source weighted by S, the first by
// 255 - S; S of 0 everywhere is the first pixel whole, 255 the second.
void BlendThroughMasks(SDL_Surface *first, SDL_Surface *second, SDL_Surface *mask,
                       SDL_Surface *weightMap, SDL_Surface *dest, const MRect *firstRect,
                       const MRect *secondRect, const MRect *maskRect, const MRect *weightRect,
                       const MRect *destRect, int amount)
{
    Span s;
    if (!ClipSpan(dest, destRect, Width(secondRect), Height(secondRect), &s)) return;
    for (int y = s.y0; y < s.h; y++)
        for (int x = s.x0; x < s.w; x += BlendChunk) {
            // The arrays in BlendChunkOfRow hold 64 pixels, so n must not exceed that; a span of
            // 150 goes as 64, 64 and 22.
            int n = s.w - x < BlendChunk ? s.w - x : BlendChunk;
            BlendChunkOfRow(Pixel32(first, firstRect, x, y), Pixel32(second, secondRect, x, y),
                            Pixel8(mask, maskRect, x, y), Pixel32(weightMap, weightRect, x, y),
                            Pixel32(dest, destRect, x, y), n, (Uint32)amount);
        }
}

// One channel of a wash pixel: source shaded by (256 - w), plus the gradient stream.
static inline Uint32 WashPixel(Uint32 source, const int32_t stream[3], int32_t keep)
{
    // Both terms carry 20 fraction bits, 8 from the weight and 12 from the factor 4096. At weight
    // 128, source 200 and gradient 100 give 150.
    Uint32 r = (Uint32)(((int32_t)((source >> 16) & 0xFF) * keep + stream[0]) >> 20);
    Uint32 g = (Uint32)(((int32_t)((source >> 8) & 0xFF) * keep + stream[1]) >> 20);
    Uint32 b = (Uint32)(((int32_t)(source & 0xFF) * keep + stream[2]) >> 20);
    return (r << 16) | (g << 8) | b;
}

static void WashRow(const Uint32 *from, Uint32 *to, int columns, const int32_t left[3],
                    const int32_t right[3], int visibleWidth, bool evenRow, int32_t half,
                    int32_t keep)
{
    int32_t even[3], odd[3], step[3];
    for (int c = 0; c < 3; c++) {
        // Doubled because each stream moves once per pair of pixels; both pixels of a pair stand
        // at the same gradient position and differ only by the dither.
        step[c] = (right[c] - left[c]) * 2 / visibleWidth;
        even[c] = odd[c] = left[c];
        int32_t &dithered = evenRow ? even[c] : odd[c];
        // Half a colour level is taken from the first stream on even rows and from the second on
        // odd ones, a checkerboard that softens banding. It stops at 0 so a dark edge does not
        // start negative.
        dithered = dithered > half ? dithered - half : 0;
    }
    int x = 0;
    for (; x + 1 < columns; x += 2) {
        to[x] = WashPixel(from[x], even, keep);
        to[x + 1] = WashPixel(from[x + 1], odd, keep);
        for (int c = 0; c < 3; c++) {
            even[c] += step[c];
            odd[c] += step[c];
        }
    }
    if (x < columns) to[x] = WashPixel(from[x], even, keep);
}

void GradientWash(SDL_Surface *source, SDL_Surface *dest, const MRect *sourceRect,
                  const MRect *destRect, const WashColours *colours, int weight)
{
    Span s;
    if (!ClipSpan(dest, destRect, Width(destRect), Height(destRect), &s)) return;
    // The gradient is fitted to the visible part, so a clipped rectangle still runs between the
    // corner colours within what is seen.
    int visibleWidth = s.w - s.x0, visibleHeight = s.h - s.y0;
    if (visibleWidth <= 0 || visibleHeight <= 0) return;
    const int32_t e = weight * 4096; // 12 fraction bits
    int32_t left[3], right[3], leftStep[3], rightStep[3];
    for (int c = 0; c < 3; c++) {
        left[c] = colours->topLeft[c] * e;
        right[c] = colours->topRight[c] * e;
        // At weight 128, going from 0 to 200 over 100 rows adds 1048576 per row, which is one
        // output level. The last row stops one step short of the bottom colours.
        leftStep[c] = (colours->bottomLeft[c] * e - left[c]) / visibleHeight;
        rightStep[c] = (colours->bottomRight[c] * e - right[c]) / visibleHeight;
    }
    const int32_t keep = (256 - weight) * 4096;
    for (int y = s.y0; y < s.h; y++) {
        const Uint32 *from = Pixel32(source, sourceRect, s.x0, y);
        Uint32 *to = Pixel32(dest, destRect, s.x0, y);
        WashRow(from, to, visibleWidth, left, right, visibleWidth, (y & 1) == 0, e >> 1, keep);
        for (int c = 0; c < 3; c++) {
            left[c] += leftStep[c];
            right[c] += rightStep[c];
        }
    }
}
