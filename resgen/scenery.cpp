// scenery.cpp -- the level themes and their landscapes, shared by the level art and the screens.
#include "resgen/scenery.h"

#include <algorithm>
#include <cmath>

// Paints whole landscapes onto a canvas from a fixed palette, along with the small effects they
// are built from. A caller picks a palette with ThemeOfSet and hands it to PaintScenery, which
// lays the sky gradient and then switches on the set number to stack sun, clouds, ridges, trees
// and particles from back to front. Nothing is sorted afterwards, so the order of the calls is the
// depth order of the picture. The painters keep no state between calls: each scatters its items
// from a generator seeded by its argument, so the same seed, size and theme repeat the same
// picture.
const int artSets[13] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13};

// Every set's palette. The board colours stay deep and calm so candies read on them.
static const Theme themes[13] = {
    // 0 candy meadow
    {0, Hex(0x5EB8F2), Hex(0xCDEFFF), Hex(0x7CCB6A), Hex(0x3E9E48), Hex(0x1F4A2C), Hex(0x12301C),
     Hex(0x2E6A3C), Hex(0xFFE27A), 0},
    // 1 under the sea
    {1, Hex(0x3FB4E6), Hex(0x0B3A78), Hex(0x1E6A9E), Hex(0x0F4C7A), Hex(0x123E6E), Hex(0x0A2146),
     Hex(0x1C5590), Hex(0x7FE8FF), 1},
    // 2 desert sunset
    {2, Hex(0xF7A35C), Hex(0xFFE1A8), Hex(0xE08A4E), Hex(0xB85C32), Hex(0x5A2E1E), Hex(0x341A12),
     Hex(0x7A4028), Hex(0xFFD06A), 2},
    // 3 snowy peaks
    {3, Hex(0x8FC4EE), Hex(0xEAF6FF), Hex(0xB8CCE4), Hex(0x7F98BC), Hex(0x2C3E62), Hex(0x1A2640),
     Hex(0x40588A), Hex(0xFFFFFF), 3},
    // 4 starry night
    {4, Hex(0x0B0E2E), Hex(0x3A2A6E), Hex(0x1C1A44), Hex(0x0E0C26), Hex(0x1A1640), Hex(0x0C0A22),
     Hex(0x2C2660), Hex(0xFFF1A0), 4},
    // 5 crystal cave
    {5, Hex(0x241C36), Hex(0x4A3A64), Hex(0x3A2E52), Hex(0x221A32), Hex(0x2A2238), Hex(0x16121F),
     Hex(0x44385C), Hex(0xB8A8FF), 5},
    // 6 autumn wood
    {6, Hex(0xF5B04A), Hex(0xFFE6A6), Hex(0xC0602A), Hex(0x7A3018), Hex(0x4A2418), Hex(0x2A140E),
     Hex(0x6A3620), Hex(0xFF9A3C), 6},
    // 7 jungle
    {7, Hex(0x2E7A4A), Hex(0xA8D860), Hex(0x1E6A36), Hex(0x0E4A22), Hex(0x163A22), Hex(0x0A2214),
     Hex(0x24583A), Hex(0xD8FF6A), 1},
    // 8 thunderstorm
    {8, Hex(0x262C40), Hex(0x6A7088), Hex(0x3A4054), Hex(0x1E2232), Hex(0x22263A), Hex(0x121422),
     Hex(0x363C58), Hex(0xFFF04A), 2},
    // 9 volcano
    {9, Hex(0x3A0E0E), Hex(0xB8401A), Hex(0x4A1A14), Hex(0x240A08), Hex(0x3A1410), Hex(0x1E0806),
     Hex(0x5A2016), Hex(0xFF9A22), 3},
    // 10 misty swamp
    {10, Hex(0x2E3E2A), Hex(0x8A9A6A), Hex(0x3A4A30), Hex(0x1E2A18), Hex(0x26301E), Hex(0x141A10),
     Hex(0x3A4830), Hex(0xC8F07A), 5},
    // 11 cosmic
    {11, Hex(0x100828), Hex(0x4A1A5E), Hex(0x2A1248), Hex(0x140828), Hex(0x201038), Hex(0x0E061C),
     Hex(0x3A1E60), Hex(0xFF8AF0), 4},
    // 13 the tutorial's candy land
    {13, Hex(0xFF9ED2), Hex(0xFFF0C8), Hex(0xFFC2E2), Hex(0xF28ABE), Hex(0x3A2450), Hex(0x241636),
     Hex(0x553470), Hex(0xFFFFFF), 0},
};

// Maps a set number to an index in the table, where set 13 sits in the last slot, 12. Anything
// from 13 up gives that slot and the rest is clamped to 0..11, so 20 gives set 13, 12 gives set 11
// and -3 gives set 0. The colours come from Hex calls that may run at start-up, so do not call
// this from a static initialiser in another file.
const Theme &ThemeOfSet(int set) { return themes[set >= 13 ? 12 : std::max(0, std::min(set, 11))]; }

// ---------------------------------------------------------------- helpers

void Ridge(Canvas &c, float baseY, float amplitude, float frequency, int seed, RGB colour,
           float sharp)
{
    // Works column by column and fills from the ridge line down to the bottom of the canvas, which
    // is why a later ridge hides the lower part of whatever was painted before it. The amplitude
    // is in pixels and lifts the line above baseY.
    for (int x = 0; x < c.w; x++) {
        // The second coordinate is constant, so the noise is a one-dimensional profile along x;
        // another seed is what gives another outline.
        float n = Fractal(x * frequency, 0.5f, seed, 4);
        // Folds the noise around 0.5 to turn smooth hills into pointed peaks: n = 0.5 becomes 1,
        // while 0 and 1 both become 0. Mix serves here as a plain number blend through the red
        // channel, so sharp = 0.8 is mostly the folded shape with a little of the smooth one.
        if (sharp > 0) n = Mix({n, 0, 0}, {1 - std::fabs(2 * n - 1), 0, 0}, sharp).r;
        float top = baseY - amplitude * n;
        // Starts one row early, where the alpha clamps to 0, and softens the edge by the part of
        // the row below the line: with top = 10.25, row 10 gets 10 + 1 - 10.25 = 0.75 and row 11
        // gets the full 1.
        for (int y = std::max(0, (int)top - 1); y < c.h; y++)
            BlendPixel(c, x, y, colour, Clamp01(y + 0.5f - top + 0.5f));
    }
}

// Scatters stars between the top and maxY. Each star takes four draws from the generator in a
// fixed order, so adding, dropping or swapping a draw moves every star after it; the same holds
// for the other scattering painters below.
void StarField(Canvas &c, int count, int seed, float maxY, float brightness)
{
    Scatter s(seed);
    for (int i = 0; i < count; i++) {
        float x = s.Range(0, (float)c.w), y = s.Range(0, maxY), size = s.Range(0.4f, 1.3f);
        float a = s.Range(0.35f, 1.0f) * brightness;
        FillShape(c, (int)x - 2, (int)y - 2, (int)x + 3, (int)y + 3,
                  [&](float px, float py) { return SdCircle(px, py, x, y, size); }, {1, 1, 0.92f}, a);
        // The largest stars also get a four-pointed flare. Its reach is at most 1.3 * 4 = 5.2
        // pixels, which the box of 6 around the star still holds; a larger size range needs a
        // larger box or the points are cut off.
        if (size > 1.15f) {
            FillShape(c, (int)x - 6, (int)y - 6, (int)x + 7, (int)y + 7,
                      [&](float px, float py) { return SdStar(px, py, x, y, size * 4, 0.5f, 4, 0); },
                      {1, 1, 1}, a * 0.7f);
        }
    }
}

// Thresholds noise into clouds inside a horizontal strip, thinning them toward its top and bottom
// so that the strip shows no hard edge.
void Clouds(Canvas &c, float y0, float height, RGB colour, float amount, int seed)
{
    for (int y = std::max(0, (int)y0); y < std::min(c.h, (int)(y0 + height)); y++) {
        // Runs from 0 at both edges of the strip to 1 in its middle.
        float band = 1 - std::fabs((y - y0) / height * 2 - 1);
        for (int x = 0; x < c.w; x++) {
            // The y step is 2.5 times the x step, which stretches the noise into wide, flat banks.
            float n = Fractal(x * 0.012f, y * 0.03f, seed, 5);
            // The band shifts the threshold: in the middle the noise is multiplied by 1.2, so
            // clouds begin at n = 0.5 / 1.2 = 0.42, while at the edges the factor is 0.6 and n
            // must pass 0.83.
            float a = SmoothStep(0.5f, 0.7f, n * (0.6f + 0.6f * band)) * amount;
            // The dense cores, above n = 0.6, turn up to 15% darker, which gives the clouds some
            // body.
            BlendPixel(c, x, y, Mix(colour, Darken(colour, 0.15f), Clamp01((n - 0.6f) * 3)), a);
        }
    }
}

// Scatters points of light between y0 and y1, each a wide faint glow with a small bright core. The
// glow goes first so that the core stays crisp on top of it.
void Sparkles(Canvas &c, int count, int seed, RGB colour, float y0, float y1)
{
    Scatter s(seed);
    for (int i = 0; i < count; i++) {
        float x = s.Range(0, (float)c.w), y = s.Range(y0, y1), r = s.Range(0.8f, 2.2f);
        Glow(c, x, y, r * 3.5f, colour, 0.45f);
        FillShape(c, (int)x - 4, (int)y - 4, (int)x + 5, (int)y + 5,
                  [&](float px, float py) { return SdCircle(px, py, x, y, r * 0.6f); }, Lighten(colour, 0.6f));
    }
}

static const unsigned candyBase[7] = {0x2E86F5, 0x3CC83A, 0xE04ADB, 0xEB2A3C, 0xFAD21E, 0xFA8A1A, 0xE6DCF5};

// Draws a glossy ball: a shaded disc with a dark rim, then a white highlight at the upper left,
// which has to come last or the body would cover it.
void BigCandy(Canvas &c, float cx, float cy, float r, int colour)
{
    // Wraps any colour number into 0..6, negative ones too: -1 % 7 is -1 in C++, and adding 7
    // before the second remainder gives 6.
    RGB base = Hex(candyBase[((colour % 7) + 7) % 7]);
    int x0 = (int)(cx - r - 2), y0 = (int)(cy - r - 2), x1 = (int)(cx + r + 3), y1 = (int)(cy + r + 3);
    ShadeShape(c, x0, y0, x1, y1, [&](float x, float y) { return SdCircle(x, y, cx, cy, r); },
               [&](float x, float y, float d) {
                   float nx = (x - cx) / r, ny = (y - cy) / r;
                   // Light falls from the upper left, as y grows downward. The last term bulges
                   // the middle, so the centre gets 0.55 + 0.25 = 0.8.
                   float light = Clamp01(0.55f - 0.45f * nx - 0.6f * ny + 0.25f * (1 - nx * nx - ny * ny));
                   RGB col = Mix(Darken(base, 0.5f), Lighten(base, 0.15f), light);
                   // Adds a paler patch of reflected light near the lower edge: straight below the
                   // centre, at ny = 1, it blends in 0.45 * 0.7 = 0.315.
                   col = Mix(col, Lighten(base, 0.4f), Clamp01(ny * 0.8f + nx * 0.3f - 0.35f) * 0.7f);
                   // d is negative inside, so this is 1 at the edge and fades to 0 inward over a
                   // tenth of the radius, but at least 1.5 pixels. With r = 40 and d = -1 it is 1
                   // - 1/4 = 0.75.
                   float rim = Clamp01(1 - (-d) / std::max(1.5f, r * 0.1f));
                   return Mix(col, Darken(base, 0.65f), rim);
               });
    FillShape(c, x0, y0, x1, y1,
              [&](float x, float y) { return SdEllipse(x, y, cx - r * 0.38f, cy - r * 0.45f, r * 0.3f, r * 0.18f); },
              {1, 1, 1}, 0.85f);
}

// ---------------------------------------------------------------- the landscapes

static void Sun(Canvas &c, float x, float y, float r, RGB colour)
{
    Glow(c, x, y, r * 3.2f, colour, 0.35f);
    FillShape(c, (int)(x - r - 2), (int)(y - r - 2), (int)(x + r + 3), (int)(y + r + 3),
              [&](float px, float py) { return SdCircle(px, py, x, y, r); }, Lighten(colour, 0.35f));
}

// Plants trees around groundY, with heights scaled to the canvas but a fixed trunk width. Each
// tree draws its trunk first so that the crown covers the upper part of it. Feet vary from 10
// pixels above groundY to 25 below, so a ridge painted afterwards can bury them.
static void Trees(Canvas &c, float groundY, int count, int seed, RGB trunk, RGB crown, bool pine)
{
    Scatter s(seed);
    for (int i = 0; i < count; i++) {
        float x = s.Range(0, (float)c.w), h = s.Range(40, 90) * c.h / 480.0f;
        float base = groundY + s.Range(-10, 25);
        RGB leaf = Mix(crown, Darken(crown, 0.35f), s.Unit());
        FillShape(c, (int)(x - 4), (int)(base - h), (int)(x + 5), (int)base + 2,
                  [&](float px, float py) { return SdBox(px, py, x, base - h * 0.3f, 2.2f, h * 0.3f, 1); }, trunk);
        if (pine) {
            for (int k = 0; k < 3; k++) {
                // Three tiers step down by 0.22h and widen. Each is 0.42h tall, so they overlap,
                // and the lowest ends at 0.44h + 0.42h = 0.86h from the top, leaving the last
                // 0.14h of trunk bare.
                float top = base - h + k * h * 0.22f, w = h * (0.22f + 0.1f * k);
                float p[6] = {x, top, x + w, top + h * 0.42f, x - w, top + h * 0.42f};
                FillShape(c, (int)(x - w - 2), (int)top - 2, (int)(x + w + 3), (int)(top + h * 0.45f),
                          [&](float px, float py) { return SdPolygon(px, py, p, 3); }, leaf);
            }
        } else {
            float r = h * 0.32f;
            for (int k = 0; k < 3; k++) {
                // Three overlapping discs, the middle one raised and paler. The crown peaks at
                // 0.72h + 0.4r + r, about 1.17h above the base, so a round tree stands a little
                // taller than h.
                float bx = x + (k - 1) * r * 0.6f, by = base - h * 0.72f - (k == 1 ? r * 0.4f : 0);
                FillShape(c, (int)(bx - r - 2), (int)(by - r - 2), (int)(bx + r + 3), (int)(by + r + 3),
                          [&](float px, float py) { return SdCircle(px, py, bx, by, r); },
                          k == 1 ? Lighten(leaf, 0.12f) : leaf);
            }
        }
    }
}

static void Bubbles(Canvas &c, int count, int seed)
{
    Scatter s(seed);
    for (int i = 0; i < count; i++) {
        float x = s.Range(0, (float)c.w), y = s.Range(0, (float)c.h), r = s.Range(2, 7);
        // Taking the absolute distance and subtracting 0.6 turns the disc into an outline 1.2
        // pixels wide, leaving the inside clear.
        FillShape(c, (int)(x - r - 2), (int)(y - r - 2), (int)(x + r + 3), (int)(y + r + 3),
                  [&](float px, float py) { return std::fabs(SdCircle(px, py, x, y, r)) - 0.6f; },
                  {0.8f, 0.95f, 1}, 0.6f);
        FillShape(c, (int)(x - r), (int)(y - r), (int)x, (int)y,
                  [&](float px, float py) { return SdCircle(px, py, x - r * 0.35f, y - r * 0.35f, r * 0.25f); },
                  {1, 1, 1}, 0.8f);
    }
}

// Grows crystals down from the top edge or up from the bottom one. Sizes are in pixels and do not
// scale with the canvas.
static void Crystals(Canvas &c, int count, int seed, RGB tint, bool hanging)
{
    Scatter s(seed);
    for (int i = 0; i < count; i++) {
        float x = s.Range(0, (float)c.w), h = s.Range(30, 110), w = h * s.Range(0.18f, 0.3f);
        // Only standing crystals take this draw, so the same seed gives different shapes for the
        // hanging and the standing kind.
        float base = hanging ? 0 : c.h - s.Range(0, 40);
        float dir = hanging ? 1 : -1, tilt = s.Range(-0.25f, 0.25f) * h;
        // Five corners: two at the base, two shoulders at three quarters of the height and the
        // tip. The tilt shifts the shoulders by 0.7 of what it shifts the tip, so the crystal
        // leans as a whole. It is at most 0.25h, within the 0.3h margin of the box below.
        float p[10] = {x - w, base, x - w * 0.9f + tilt * 0.7f, base + dir * h * 0.75f, x + tilt, base + dir * h,
                       x + w * 0.9f + tilt * 0.7f, base + dir * h * 0.75f, x + w, base};
        RGB col = HSV(0.7f + s.Range(-0.12f, 0.12f), 0.45f, 0.9f);
        col = Mix(col, tint, 0.4f);
        int y0 = (int)std::min(base, base + dir * h) - 2, y1 = (int)std::max(base, base + dir * h) + 2;
        ShadeShape(c, (int)(x - w - h * 0.3f), y0, (int)(x + w + h * 0.3f), y1,
                   [&](float px, float py) { return SdPolygon(px, py, p, 5); },
                   [&](float px, float, float d) {
                       // Splits the crystal into a bright left facet and a plain right one along a
                       // vertical line halfway to the tip's shift; the blend below darkens the
                       // outer 1.5 pixels as an outline.
                       float side = px < x + tilt * 0.5f ? 0.25f : -0.2f;
                       return Mix(Lighten(col, 0.2f + side), Darken(col, 0.5f), Clamp01(1 + d / 1.5f));
                   });
        Glow(c, x + tilt, base + dir * h * 0.6f, w * 2.5f, col, 0.25f);
    }
}

// Walks downward in random steps, joining the points with thin segments over a soft glow. Each
// step goes down by at least 14 pixels, so the loop ends, and the last point may pass y + length
// by up to 30. A length of 0 draws nothing.
static void Bolt(Canvas &c, float x, float y, float length, int seed)
{
    Scatter s(seed);
    float px = x, py = y;
    while (py < y + length) {
        float nx = px + s.Range(-18, 18), ny = py + s.Range(14, 30);
        Glow(c, nx, ny, 16, Hex(0xFFF08A), 0.18f);
        FillShape(c, (int)std::min(px, nx) - 4, (int)py - 4, (int)std::max(px, nx) + 5, (int)ny + 5,
                  [&](float qx, float qy) { return SdSegment(qx, qy, px, py, nx, ny, 1.6f); }, Hex(0xFFFBD0));
        px = nx, py = ny;
    }
}

static void Rain(Canvas &c, int count, int seed, RGB colour)
{
    Scatter s(seed);
    for (int i = 0; i < count; i++) {
        float x = s.Range(0, (float)c.w), y = s.Range(0, (float)c.h), len = s.Range(6, 14);
        FillShape(c, (int)x - 5, (int)y - 1, (int)x + 2, (int)(y + len) + 2,
                  [&](float px, float py) { return SdSegment(px, py, x, y, x - 3, y + len, 0.5f); }, colour, 0.35f);
    }
}

// Scatters ellipses at random angles; scale multiplies their length, so large values give big
// foliage and small ones drifting leaves.
static void Leaves(Canvas &c, int count, int seed, RGB colour, float scale)
{
    Scatter s(seed);
    for (int i = 0; i < count; i++) {
        float x = s.Range(0, (float)c.w), y = s.Range(0, (float)c.h);
        float len = s.Range(10, 30) * scale, angle = s.Range(0, 6.283f);
        float ex = x + std::cos(angle) * len, ey = y + std::sin(angle) * len;
        RGB col = Mix(colour, Darken(colour, 0.4f), s.Unit());
        FillShape(c, (int)(std::min(x, ex) - len), (int)(std::min(y, ey) - len), (int)(std::max(x, ex) + len),
                  (int)(std::max(y, ey) + len),
                  [&](float px, float py) {
                      float mx = (x + ex) / 2, my = (y + ey) / 2;
                      // Turns the pixel into the leaf's own frame around its midpoint, with ux
                      // along the leaf and uy across it, because SdEllipse only handles upright
                      // axes. At a quarter turn, ux is simply py - my.
                      float ux = (px - mx) * std::cos(angle) + (py - my) * std::sin(angle);
                      float uy = -(px - mx) * std::sin(angle) + (py - my) * std::cos(angle);
                      return SdEllipse(ux, uy, 0, 0, len * 0.5f, len * 0.2f);
                  },
                  col);
    }
}

// Draws a banded ball lit from the upper left, then the optional ring over it.
static void Planet(Canvas &c, float x, float y, float r, RGB colour, bool ringed)
{
    ShadeShape(c, (int)(x - r - 2), (int)(y - r - 2), (int)(x + r + 3), (int)(y + r + 3),
               [&](float px, float py) { return SdCircle(px, py, x, y, r); },
               [&](float px, float py, float) {
                   float l = Clamp01(0.6f - 0.5f * (px - x) / r - 0.5f * (py - y) / r);
                   // The stripes follow height: 9 radians per radius make 18 across the disc,
                   // nearly three light and dark pairs, and the noise bends them. Its seed is
                   // fixed at 3, so the bending changes with the planet's position only.
                   float band = 0.15f * std::sin((py - y) / r * 9 + Fractal(px * 0.05f, py * 0.05f, 3, 2) * 4);
                   return Mix(Darken(colour, 0.7f), Lighten(colour, 0.2f + band), l);
               });
    if (ringed)
        FillShape(c, (int)(x - r * 2), (int)(y - r), (int)(x + r * 2), (int)(y + r),
                  [&](float px, float py) {
                      float d = std::fabs(SdEllipse(px, py, x, y, r * 1.8f, r * 0.42f)) - 1.6f;
                      // Hides the ring where its upper half crosses the disc, so it seems to pass
                      // behind. Returning a distance of 1 gives zero coverage; the lower half is
                      // left to cover the planet, which must already be painted.
                      bool behind = py < y && SdCircle(px, py, x, y, r) < 0;
                      return behind ? 1.0f : d;
                  },
                  Lighten(colour, 0.45f), 0.8f);
}

static void Lollipops(Canvas &c, float groundY, int count, int seed)
{
    Scatter s(seed);
    for (int i = 0; i < count; i++) {
        float x = s.Range(10, (float)c.w - 10), h = s.Range(50, 110), r = s.Range(14, 24);
        // top is the centre of the sweet as well as the upper end of the stick, so the disc, drawn
        // second, hides that end.
        float top = groundY + s.Range(0, 40) - h;
        FillShape(c, (int)x - 3, (int)top, (int)x + 4, (int)(top + h) + 2,
                  [&](float px, float py) { return SdBox(px, py, x, top + h / 2, 1.8f, h / 2, 1); }, Hex(0xFFF6EA));
        int colour = (int)(s.Unit() * 7);
        RGB a = Hex(candyBase[colour]);
        ShadeShape(c, (int)(x - r - 2), (int)(top - r - 2), (int)(x + r + 3), (int)(top + r + 3),
                   [&](float px, float py) { return SdCircle(px, py, x, top, r); },
                   [&](float px, float py, float d) {
                       float ang = std::atan2(py - top, px - x), dist = std::hypot(px - x, py - top);
                       // Twice the angle gives two coloured arms and two pale ones, and the
                       // distance term winds them into a spiral, one full cycle per 18 pixels or
                       // so. The angle's factor must stay a whole number, or a seam shows at the
                       // left where atan2 jumps from pi to -pi.
                       float swirl = std::sin(ang * 2 + dist * 0.35f);
                       RGB col = swirl > 0 ? a : Hex(0xFFF8F0);
                       return Mix(col, Darken(a, 0.5f), Clamp01(1 + d / 1.5f));
                   });
    }
}

// The landscape of each theme; y positions scale with the canvas height so the same
// painter serves 480-row screens and 730-row ending pages.
void PaintScenery(Canvas &c, const Theme &t, int seed)
{
    // k is 1 on a 480-row canvas and about 1.52 on 730 rows, where a ridge at 300 moves to 456.
    // Ridge amplitudes and sun radii are passed without it and keep their pixel size. Most layers
    // add their own offset to seed, so that they do not share one pattern.
    float H = (float)c.h, k = H / 480.0f;
    FillVertical(c, {t.skyTop, Mix(t.skyTop, t.skyBottom, 0.6f), t.skyBottom});
    switch (t.set) {
    case 0:
        Sun(c, c.w * 0.82f, 70 * k, 34, Hex(0xFFE070));
        Clouds(c, 40 * k, 120 * k, {1, 1, 1}, 0.9f, seed + 1);
        Ridge(c, 300 * k, 70, 0.006f, seed + 2, Mix(t.far, t.skyBottom, 0.35f));
        Ridge(c, 360 * k, 60, 0.009f, seed + 3, t.far);
        Trees(c, 380 * k, 7, seed + 4, Hex(0x6A4028), Hex(0x3E9E48), false);
        Ridge(c, 430 * k, 40, 0.011f, seed + 5, t.near);
        Sparkles(c, 40, seed + 6, Hex(0xFFF0A0), 420 * k, H);
        break;
    case 1:
        // Seven slanting shafts of light, each brightest along its middle and fading to nothing at
        // the bottom. They come before the sea bed so that the ridges cover their ends.
        for (int i = 0; i < 7; i++) {
            float x = 40.0f + i * 95 + Hash(i, 0, seed) * 40;
            for (int y = 0; y < c.h; y++)
                for (int dx = -30; dx <= 30; dx++) {
                    // The peak is 0.08 at the surface; halfway down it is 0.04, and 30 pixels to
                    // either side it is 0.
                    float a = (1 - std::fabs(dx) / 30.0f) * 0.08f * (1 - y / H);
                    BlendPixel(c, (int)(x + dx + y * 0.25f), y, {0.8f, 1, 1}, a);
                }
        }
        Ridge(c, 420 * k, 40, 0.01f, seed + 2, Hex(0xC8B078));
        Ridge(c, 450 * k, 25, 0.02f, seed + 3, Hex(0xA89058));
        Leaves(c, 18, seed + 4, Hex(0x2E8A5A), 1.6f * k);
        Bubbles(c, 60, seed + 5);
        break;
    case 2:
        Sun(c, c.w * 0.3f, 200 * k, 60, Hex(0xFFC060));
        Ridge(c, 330 * k, 60, 0.004f, seed + 2, t.far);
        Ridge(c, 390 * k, 50, 0.006f, seed + 3, Mix(t.far, t.near, 0.5f));
        Ridge(c, 450 * k, 40, 0.008f, seed + 4, t.near);
        Sparkles(c, 25, seed + 5, Hex(0xFFE0A0), 0, 150 * k);
        break;
    case 3:
        Clouds(c, 30 * k, 100 * k, {1, 1, 1}, 0.7f, seed + 1);
        Ridge(c, 330 * k, 200, 0.005f, seed + 2, t.far, 0.8f);
        // A lower, paler range in front of the tall one. Its separate seed keeps the two sets of
        // peaks from lining up.
        Ridge(c, 340 * k, 120, 0.007f, seed + 12, Lighten(t.far, 0.5f), 0.8f);
        Ridge(c, 400 * k, 80, 0.008f, seed + 3, t.near, 0.6f);
        Trees(c, 440 * k, 12, seed + 4, Hex(0x3A2A20), Hex(0x2A5A48), true);
        Ridge(c, 460 * k, 20, 0.01f, seed + 5, Hex(0xF4FAFF));
        Sparkles(c, 70, seed + 6, {1, 1, 1}, 0, H);
        break;
    case 4:
        StarField(c, 260, seed + 1, H * 0.8f, 1);
    {
        float mx = c.w * 0.78f, my = 90 * k;
        Glow(c, mx, my, 80, Hex(0xFFF4C0), 0.25f);
        // The larger value of one distance and the negated other cuts the second disc out of the
        // first. The cutter sits 14 pixels right and 8 up, so a crescent remains on the lower
        // left.
        FillShape(c, (int)mx - 30, (int)my - 30, (int)mx + 30, (int)my + 30,
                  [&](float x, float y) { return std::max(SdCircle(x, y, mx, my, 26), -SdCircle(x, y, mx + 14, my - 8, 24)); },
                  Hex(0xFFF4C0));
    }
        Ridge(c, 400 * k, 60, 0.006f, seed + 2, t.far);
        Ridge(c, 445 * k, 40, 0.01f, seed + 3, t.near);
        Sparkles(c, 20, seed + 4, Hex(0xFFF08A), 300 * k, H);
        break;
    case 5:
        // Crystals hang from the ceiling first and then rise from the floor, so where the two meet
        // the standing ones are in front.
        Crystals(c, 26, seed + 1, t.accent, true);
        Crystals(c, 34, seed + 2, t.accent, false);
        Sparkles(c, 50, seed + 3, t.accent, 0, H);
        break;
    case 6:
        Sun(c, c.w * 0.6f, 120 * k, 40, Hex(0xFFD070));
        Ridge(c, 330 * k, 50, 0.006f, seed + 2, Mix(t.far, t.skyBottom, 0.4f));
        Trees(c, 390 * k, 14, seed + 3, Hex(0x4A2A18), t.far, false);
        Ridge(c, 440 * k, 30, 0.01f, seed + 4, t.near);
        Leaves(c, 50, seed + 5, Hex(0xE06A2A), k);
        break;
    case 7:
        // Shafts like those under the sea, but leaning left and equally strong all the way down.
        // Columns can fall outside the canvas, as 60 - 40 - 0.3 * 479 does, so a direct c.at write
        // here would leave the pixel array.
        for (int i = 0; i < 5; i++) {
            float x = 60.0f + i * 130;
            for (int y = 0; y < c.h; y++)
                for (int dx = -40; dx <= 40; dx++)
                    BlendPixel(c, (int)(x + dx - y * 0.3f), y, Hex(0xF4FFB0), (1 - std::fabs(dx) / 40.0f) * 0.07f);
        }
        Leaves(c, 60, seed + 1, t.far, 2.2f * k);
        Leaves(c, 40, seed + 2, t.near, 2.8f * k);
        Sparkles(c, 30, seed + 3, t.accent, 0, H);
        break;
    case 8:
        Clouds(c, 0, 200 * k, Hex(0x4A5068), 1, seed + 1);
        Clouds(c, 60 * k, 180 * k, Hex(0x343A50), 0.9f, seed + 2);
        // The bolts follow the clouds so that they show in front of them, and the rain comes last
        // to cover the whole scene.
        Bolt(c, c.w * 0.2f, 90 * k, 240 * k, seed + 3);
        Bolt(c, c.w * 0.72f, 60 * k, 300 * k, seed + 4);
        Ridge(c, 430 * k, 40, 0.008f, seed + 5, t.near);
        Rain(c, 500, seed + 6, Hex(0xC0D0F0));
        break;
    case 9: {
        float vx = c.w * 0.5f;
        // The glow goes down before the cone, which then covers its lower part and leaves the
        // light around the crater.
        Glow(c, vx, 230 * k, 220, Hex(0xFF6A1A), 0.45f);
        for (int y = 0; y < c.h; y++)
            for (int x = 0; x < c.w; x++) {
                // The slope drops 0.9 pixel for each pixel away from the axis. Within 40 pixels of
                // it the next line replaces the slope with a nearly flat crater, only 2 pixels
                // deep at the centre.
                float top = 230 * k + std::fabs(x - vx) * 0.9f - 30;
                if (std::fabs(x - vx) < 40) top = 230 * k + (40 - std::fabs(x - vx)) * 0.05f;
                if (y + 0.5f > top) BlendPixel(c, x, y, t.far, Clamp01(y + 0.5f - top));
                // The lava stream swings 20 pixels either way as it descends and widens by 2
                // pixels on each side per 100 rows. The y > top test keeps it off the sky.
                float lava = std::fabs(x - vx - std::sin(y * 0.04f) * 20) < 5 + (y - top) * 0.02f && y > top;
                if (lava) BlendPixel(c, x, y, Hex(0xFF7A1A), 0.8f);
            }
        Ridge(c, 440 * k, 40, 0.01f, seed + 2, t.near);
        Sparkles(c, 80, seed + 3, Hex(0xFF8A2A), 0, H);
        break;
    }
    case 10:
        Trees(c, 380 * k, 9, seed + 1, Hex(0x1E2418), Hex(0x2A3420), false);
        // The mist is painted after the trees so that it veils them, and before the ridge so that
        // the near ground stays clear.
        Clouds(c, 280 * k, 120 * k, Hex(0xB8C8A0), 0.55f, seed + 2);
        Ridge(c, 430 * k, 20, 0.01f, seed + 3, t.near);
        Sparkles(c, 45, seed + 4, t.accent, 150 * k, H);
        break;
    case 11:
        for (int y = 0; y < c.h; y++)
            for (int x = 0; x < c.w; x++) {
                float n = Fractal(x * 0.006f, y * 0.008f, seed + 1, 5);
                // Noise below 0.45 leaves the sky as it is, and the cover never passes 0.55. The
                // stars follow so that the nebula does not tint them, and the planets come last to
                // hide the stars behind them.
                BlendPixel(c, x, y, HSV(0.8f + n * 0.3f, 0.7f, 0.6f), SmoothStep(0.45f, 0.8f, n) * 0.55f);
            }
        StarField(c, 320, seed + 2, H, 1);
        Planet(c, c.w * 0.2f, 110 * k, 40, Hex(0xE08A4A), true);
        Planet(c, c.w * 0.82f, 330 * k, 26, Hex(0x6AA8FF), false);
        break;
    // Takes set 13 and any number without a case of its own.
    default:
        Clouds(c, 30 * k, 120 * k, {1, 1, 1}, 0.9f, seed + 1);
        Ridge(c, 360 * k, 60, 0.007f, seed + 2, t.far);
        Lollipops(c, 400 * k, 9, seed + 3);
        Ridge(c, 430 * k, 40, 0.01f, seed + 4, t.near);
        // Diagonal stripes over the ground: pixels with x + y in 0..13 are lightened, 14..27 are
        // not, and so on. They come after the ridge, which would otherwise cover them.
        for (int x = 0; x < c.w; x++)
            for (int y = (int)(400 * k); y < c.h; y++)
                if (((x + y) / 14) % 2 == 0) BlendPixel(c, x, y, {1, 1, 1}, 0.12f);
        Sparkles(c, 40, seed + 5, {1, 1, 1}, 0, H);
        break;
    }
}
