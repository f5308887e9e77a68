// scaler.cpp -- our own scaling of the frame's shown band into window pixels, smooth or
// pixel-exact, letterboxed as SDL's logical size places it, with the fade brightness.
#include "video/scaler.h"

#include <cmath>
#include <cstring>
#include <vector>

enum { FrameWidth = 640, FrameHeight = 480 };

// One output column or row: the two frame pixels it mixes and the second one's weight (0..256).
struct Tap {
    uint16_t first, second;
    uint16_t weight;
};

static ScaleLayout tableLayout;           // the layout the tap tables below were built for
static bool tablesBuilt;                  // tableLayout is valid
static std::vector<Tap> columnTaps;       // one per viewport column
static std::vector<Tap> rowTaps;          // one per viewport row
static std::vector<uint32_t> rowCache[2]; // frame rows already scaled across, per slot
static std::vector<uint16_t> byteWeights; // each column tap's weight, once per byte of a pixel
static std::vector<uint32_t> firstTaps, secondTaps; // a row's two frame pixels per column
// Smooth doubling (a 1280x960 window): columns 2j and 2j + 1 mix frame pixels k - 1, k and
// k, k + 1 by 192 and 64, which needs no gathering. Per column: where the run of such
// pairs that starts there ends (itself when none starts), and where the next run starts.
static std::vector<int> doublingEnd, nextDoubling;
static int cachedRow[2];                  // the frame row each slot holds, -1 for none

bool SameLayout(const ScaleLayout &a, const ScaleLayout &b)
{
    return a.outWidth == b.outWidth && a.outHeight == b.outHeight && a.band.x == b.band.x &&
           a.band.y == b.band.y && a.band.w == b.band.w && a.band.h == b.band.h &&
           a.viewport.x == b.viewport.x && a.viewport.y == b.viewport.y &&
           a.viewport.w == b.viewport.w && a.viewport.h == b.viewport.h &&
           a.scale == b.scale && a.exact == b.exact;
}

// SDL's integer scaling: the whole number of times the band fits, at least once.
static void IntegerLayout(ScaleLayout *l, float wantAspect, float realAspect)
{
    int times = wantAspect > realAspect ? l->outWidth / l->band.w : l->outHeight / l->band.h;
    if (times < 1) times = 1;
    l->scale = (float)times;
    l->viewport.w = l->band.w * times;
    l->viewport.h = l->band.h * times;
    l->viewport.x = (l->outWidth - l->viewport.w) / 2;
    l->viewport.y = (l->outHeight - l->viewport.h) / 2;
}

ScaleLayout ComputeScaleLayout(int outWidth, int outHeight, const SDL_Rect &band, bool crisp)
{
    ScaleLayout l;
    l.outWidth = outWidth > 0 ? outWidth : 1;
    l.outHeight = outHeight > 0 ? outHeight : 1;
    l.band = band;
    l.exact = crisp && l.outWidth >= band.w && l.outHeight >= band.h;
    float wantAspect = (float)band.w / (float)band.h;
    float realAspect = (float)l.outWidth / (float)l.outHeight;
    l.viewport = {0, 0, l.outWidth, l.outHeight};
    if (l.exact) {
        IntegerLayout(&l, wantAspect, realAspect);
    } else if (std::fabs(wantAspect - realAspect) < 0.0001f) {
        l.scale = (float)l.outWidth / (float)band.w;
    } else if (wantAspect > realAspect) { // bars above and below
        l.scale = (float)l.outWidth / (float)band.w;
        l.viewport.h = (int)std::floor((float)band.h * l.scale);
        l.viewport.y = (l.outHeight - l.viewport.h) / 2;
    } else { // bars left and right
        l.scale = (float)l.outHeight / (float)band.h;
        l.viewport.w = (int)std::floor((float)band.w * l.scale);
        l.viewport.x = (l.outWidth - l.viewport.w) / 2;
    }
    return l;
}

static int Clamp(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

// Output pixel i of the viewport samples the band at (i + 0.5) * bandSize / count, as a
// graphics card does: SDL stretches the band over the whole viewport, whole pixels wide
// and high. The card's texture is the whole frame, so its edge pixels clamp to the frame,
// not to the band.
static void BuildTaps(std::vector<Tap> *taps, int count, int bandStart, int bandSize,
                      int frameSize, bool exact)
{
    taps->resize((size_t)count);
    int times = count / bandSize;
    for (int i = 0; i < count; i++) {
        Tap &t = (*taps)[(size_t)i];
        if (exact) {
            t.first = t.second = (uint16_t)Clamp(bandStart + i / times, 0, frameSize - 1);
            t.weight = 0;
            continue;
        }
        double at = bandStart + (i + 0.5) * bandSize / (double)count - 0.5;
        double whole = std::floor(at);
        int weight = (int)((at - whole) * 256.0 + 0.5);
        int first = (int)whole;
        if (weight == 256) {
            first++;
            weight = 0;
        }
        t.first = (uint16_t)Clamp(first, 0, frameSize - 1);
        t.second = (uint16_t)Clamp(first + 1, 0, frameSize - 1);
        t.weight = (uint16_t)weight;
    }
}

static bool PairDoubles(const Tap &a, const Tap &b)
{
    return a.weight == 192 && a.second == a.first + 1 && b.weight == 64 && b.first == a.second &&
           b.second == b.first + 1;
}

static void FindDoublings(void)
{
    int n = (int)columnTaps.size();
    doublingEnd.assign((size_t)n + 2, 0);
    nextDoubling.assign((size_t)n + 2, n);
    doublingEnd[(size_t)n] = n;
    doublingEnd[(size_t)n + 1] = n + 1;
    for (int i = n - 1; i >= 0; i--) {
        const Tap *t = &columnTaps[(size_t)i];
        bool doubles = i + 1 < n && PairDoubles(t[0], t[1]);
        // A run goes on only to the next frame pixel.
        bool goesOn = i + 2 < n && t[2].first == t[0].first + 1;
        doublingEnd[(size_t)i] = !doubles ? i : goesOn ? doublingEnd[(size_t)i + 2] : i + 2;
        nextDoubling[(size_t)i] = doubles ? i : nextDoubling[(size_t)i + 1];
    }
}

static void PrepareTables(const ScaleLayout &l)
{
    if (tablesBuilt && SameLayout(l, tableLayout)) return;
    BuildTaps(&columnTaps, l.viewport.w, l.band.x, l.band.w, FrameWidth, l.exact);
    BuildTaps(&rowTaps, l.viewport.h, l.band.y, l.band.h, FrameHeight, l.exact);
    byteWeights.resize(columnTaps.size() * 4);
    for (size_t i = 0; i < byteWeights.size(); i++) byteWeights[i] = columnTaps[i / 4].weight;
    firstTaps.resize(columnTaps.size());
    secondTaps.resize(columnTaps.size());
    FindDoublings();
    tableLayout = l;
    tablesBuilt = true;
}

// The first and one-past-last output pixels whose taps reach into frame pixels [from, to).
static void AffectedSpan(const std::vector<Tap> &taps, int from, int to, int *begin, int *end)
{
    int n = (int)taps.size();
    int lo = 0, hi = n; // first tap whose second pixel is at or after `from`
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (taps[(size_t)mid].second < from) lo = mid + 1; else hi = mid;
    }
    *begin = lo;
    lo = *begin;
    hi = n; // first tap whose first pixel is at or after `to`
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (taps[(size_t)mid].first < to) lo = mid + 1; else hi = mid;
    }
    *end = lo;
}

SDL_Rect WindowAreaOf(const ScaleLayout &layout, const SDL_Rect &changed)
{
    PrepareTables(layout);
    int x0, x1, y0, y1;
    AffectedSpan(columnTaps, changed.x, changed.x + changed.w, &x0, &x1);
    AffectedSpan(rowTaps, changed.y, changed.y + changed.h, &y0, &y1);
    if (x1 <= x0 || y1 <= y0) return {layout.viewport.x, layout.viewport.y, 0, 0};
    return {layout.viewport.x + x0, layout.viewport.y + y0, x1 - x0, y1 - y0};
}

// One byte of a and b mixed, b weighted by w (0..256). Pixels are mixed byte by byte (the
// padding byte too, which no one reads) in 16 bits, so the compiler does sixteen at once.
static inline uint8_t MixByte(uint8_t a, uint8_t b, uint16_t w)
{
    return (uint8_t)((uint16_t)(a * (uint16_t)(256 - w) + b * w) >> 8);
}

// Output row from two scaled rows: mixed by weight 0..256 of the lower row, then times
// level / 256.
static void MixRows(const uint32_t *upper, const uint32_t *lower, uint32_t *dst, int n,
                    uint32_t weight, uint32_t level)
{
    const uint8_t *__restrict a = (const uint8_t *)upper;
    const uint8_t *__restrict b = (const uint8_t *)lower;
    uint8_t *__restrict d = (uint8_t *)dst;
    const uint16_t w = (uint16_t)weight, l = (uint16_t)level;
    if (level == 256) {
        for (int i = 0; i < n * 4; i++) d[i] = MixByte(a[i], b[i], w);
        return;
    }
    for (int i = 0; i < n * 4; i++) d[i] = (uint8_t)((uint16_t)(MixByte(a[i], b[i], w) * l) >> 8);
}

// Output columns [from, to) of one frame row, any layout.
static void MixColumns(const uint32_t *src, int from, int to, uint32_t *out)
{
    // The two pixels of each column side by side first; then their bytes are mixed, each
    // by its own column's weight.
    const Tap *taps = columnTaps.data();
    int n = to - from;
    uint32_t *first = firstTaps.data(), *second = secondTaps.data();
    for (int i = 0; i < n; i++) {
        first[i] = src[taps[from + i].first];
        second[i] = src[taps[from + i].second];
    }
    const uint8_t *__restrict a = (const uint8_t *)first;
    const uint8_t *__restrict b = (const uint8_t *)second;
    const uint16_t *__restrict w = byteWeights.data() + (size_t)from * 4;
    uint8_t *__restrict d = (uint8_t *)out;
    for (int i = 0; i < n * 4; i++) d[i] = MixByte(a[i], b[i], w[i]);
}

// `pairs` pairs of doubled columns from frame pixel `src` (the k - 1 of the first pair) on:
// the even columns and the odd ones apart, then side by side, each loop a plain one that
// the compiler does sixteen bytes at a time.
static void DoubleColumns(const uint32_t *src, uint32_t *out, int pairs)
{
    const uint8_t *__restrict s = (const uint8_t *)src;
    uint8_t *__restrict even = (uint8_t *)firstTaps.data();
    uint8_t *__restrict odd = (uint8_t *)secondTaps.data();
    for (int b = 0; b < 4 * pairs; b++) even[b] = MixByte(s[b], s[b + 4], 192);
    for (int b = 0; b < 4 * pairs; b++) odd[b] = MixByte(s[b + 4], s[b + 8], 64);
    const uint32_t *__restrict e = firstTaps.data(), *__restrict o = secondTaps.data();
    uint32_t *__restrict d = out;
    for (int j = 0; j < pairs; j++) {
        d[2 * j] = e[j];
        d[2 * j + 1] = o[j];
    }
}

// Frame row `row` scaled across output columns [from, to) of the viewport, kept in a slot.
static const uint32_t *ScaledRow(const uint32_t *frame, int framePitch, int row, int from,
                                 int to, int avoidSlot)
{
    for (int s = 0; s < 2; s++)
        if (cachedRow[s] == row) return rowCache[s].data();
    // Rows come in rising order: the slot holding the lower row is the one to reuse.
    int slot = avoidSlot >= 0 ? 1 - avoidSlot : (cachedRow[0] <= cachedRow[1] ? 0 : 1);
    std::vector<uint32_t> &cache = rowCache[slot];
    if (cache.size() < (size_t)(to - from)) cache.resize((size_t)(to - from));
    const uint32_t *src = (const uint32_t *)((const uint8_t *)frame + (size_t)row * framePitch);
    const Tap *taps = columnTaps.data();
    int n = to - from;
    if (tableLayout.exact) { // nearest pixel: every weight is 0
        for (int i = 0; i < n; i++) cache[(size_t)i] = src[taps[from + i].first];
        cachedRow[slot] = row;
        return cache.data();
    }
    for (int i = from; i < to;) {
        int end = doublingEnd[(size_t)i];
        if (end > to) end = i + ((to - i) & ~1);
        if (end > i) {
            DoubleColumns(src + taps[i].first, &cache[(size_t)(i - from)], (end - i) / 2);
        } else {
            end = nextDoubling[(size_t)i] < to ? nextDoubling[(size_t)i] : to;
            if (end == i) end = i + 1; // half a pair at the end of the area
            MixColumns(src, i, end, &cache[(size_t)(i - from)]);
        }
        i = end;
    }
    cachedRow[slot] = row;
    return cache.data();
}

static int SlotOf(int row) { return cachedRow[0] == row ? 0 : 1; }

void ScaleFrame(const ScaleLayout &layout, const uint32_t *frame, int framePitch,
                uint32_t *out, int outPitch, const SDL_Rect &area, int brightness)
{
    PrepareTables(layout);
    int from = area.x - layout.viewport.x, to = from + area.w;
    if (from < 0 || to > layout.viewport.w || area.w <= 0) return;
    cachedRow[0] = cachedRow[1] = -1;
    uint32_t level = (uint32_t)Clamp(brightness, 0, 256);
    for (int y = area.y; y < area.y + area.h; y++) {
        int v = y - layout.viewport.y;
        if (v < 0 || v >= layout.viewport.h) continue;
        const Tap &t = rowTaps[(size_t)v];
        const uint32_t *upper = ScaledRow(frame, framePitch, t.first, from, to, -1);
        const uint32_t *lower = upper;
        if (t.weight) lower = ScaledRow(frame, framePitch, t.second, from, to, SlotOf(t.first));
        uint32_t *dst = (uint32_t *)((uint8_t *)out + (size_t)y * outPitch) + area.x;
        int n = area.w;
        if (!t.weight && level == 256)
            memcpy(dst, upper, (size_t)n * 4);
        else
            MixRows(upper, lower, dst, n, t.weight, level);
    }
}
