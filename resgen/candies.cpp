// candies.cpp -- the candy pictures: sheet 200 with masks 201/202, score glyphs 203/204, blast 205/206.
#include <algorithm>
#include <cmath>
#include <string>

#include "resgen/candies.h"
#include "resgen/paint.h"
#include "resgen/resgen.h"

// Paints the candy sheet, its two masks, the score glyphs and the bomb blast, and writes them as
// pictures 200 to 206. WriteCandies, registered by the entry at the end, allocates the sheet and
// both masks first, because the drawing functions write straight into them. Most pictures are
// built in a CellArt with soft coverage, which PlaceSprite then cuts to a hard edge and stores at
// the same place in the sheet and both masks; grey weight maps go through PlaceWeights instead.
// The glyphs and the blast use canvases of their own. DrawCandySprite lets other drawing code copy
// cells from the sheet once it has been filled.
enum { Cell = 24, SheetColumns = 28, SheetRows = 11 };

// Outside every sprite the sheet holds this colour, which no sprite pixel uses; the
// resource tests rely on it to compare the sheet with its mask.
const RGB sheetKey = {1, 0, 1};

// Sprite edges are blended toward a deep shade before the hard mask cuts them, so they
// read as anti-aliased on the dark-to-mid board backgrounds.
static const RGB edgeBackdrop = {0.10f, 0.09f, 0.14f};

// Pixels of a sprite whose coverage reaches this are part of it (the mask is all or nothing).
static const float maskThreshold = 0.42f;

// The sheet under construction.
Canvas candySheet;          // 200
GreyMap candySpriteMask;    // 201: 1 where a sprite (or a weight map's footprint) is
static GreyMap innerMask;   // 202: 1 inside the outline, for tints and decals
// These two are other names for the shared objects above, not copies, so whatever the drawing
// functions store here is what DrawCandySprite reads.
static Canvas &sheet = candySheet;
static GreyMap &spriteMask = candySpriteMask;

// Copies one cell to c with its top left corner at x, y, taking the pixels the mask marks at full
// strength, so the key colour never travels along. Row and column are not checked and must lie
// within the 11 rows and 28 columns.
void DrawCandySprite(Canvas &c, int row, int column, int x, int y)
{
    // A sheet that has not been allocated has no pixels to index, so the call draws nothing.
    if (candySheet.w == 0) return;
    for (int j = 0; j < Cell; j++)
        for (int i = 0; i < Cell; i++)
            if (candySpriteMask.at(column * Cell + i, row * Cell + j) > 0)
                BlendPixel(c, x + i, y + j, candySheet.at(column * Cell + i, row * Cell + j), 1);
}

// One 24 x 24 picture before it goes onto the sheet.
struct CellArt {
    // The colour starts as the edge backdrop, not black or the key colour, so that a half-covered
    // edge pixel blends toward the shade the finished edge should have.
    Canvas colour = MakeCanvas(Cell, Cell, edgeBackdrop);
    // Soft coverage from 0 to 1. Anything painted into colour without raising this is cut away by
    // PlaceSprite wherever the shape itself does not reach.
    GreyMap cover = MakeGreyMap(Cell, Cell, 0);
    // Set to 1 where the shape is more than 1.5 pixels deep, which keeps tints off the outline.
    GreyMap inner = MakeGreyMap(Cell, Cell, 0);
};

// Turns soft coverage into the all-or-nothing mask and writes the same cell of the sheet and both
// masks, so the three cannot drift apart. A cell placed twice keeps the later picture entirely,
// since outside pixels are written too.
static void PlaceSprite(const CellArt &art, int row, int column)
{
    for (int y = 0; y < Cell; y++)
        for (int x = 0; x < Cell; x++) {
            int sx = column * Cell + x, sy = row * Cell + y;
            float a = art.cover.at(x, y);
            bool in = a >= maskThreshold;
            // The factor 1.15 lets nearly covered pixels keep their whole colour: coverage 0.87 or
            // more gives the full colour, while a pixel just at the threshold of 0.42 takes about
            // 48 percent of it and the rest from the backdrop.
            RGB c = in ? Mix(edgeBackdrop, art.colour.at(x, y), std::min(1.0f, a * 1.15f)) : sheetKey;
            // Keep sprite pixels off the key colour so the two can always be told apart.
            if (in && c.r > 0.996f && c.g < 0.004f && c.b > 0.996f) c.g = 0.01f;
            sheet.at(sx, sy) = c;
            spriteMask.at(sx, sy) = in ? 1 : 0;
            // The test on in comes first, so the inner mask is always a part of the sprite mask.
            innerMask.at(sx, sy) = in && art.inner.at(x, y) > 0.5f ? 1 : 0;
        }
}

// Weight-map cells carry grey weights; their footprint (where the weight does anything)
// is what the mask marks. idle is the weight that leaves things alone.
static void PlaceWeights(const GreyMap &weight, float idle, int row, int column)
{
    for (int y = 0; y < Cell; y++)
        for (int x = 0; x < Cell; x++) {
            int sx = column * Cell + x, sy = row * Cell + y;
            // Rounding to steps of 1/255 before the comparison with idle makes the mask agree with
            // an eight-bit picture. With idle 0, a weight of 0.001 rounds to 0 and stays unmarked,
            // while 0.002 rounds up to 1/255 and is marked.
            float w = std::round(Clamp01(weight.at(x, y)) * 255) / 255;
            sheet.at(sx, sy) = {w, w, w};
            spriteMask.at(sx, sy) = std::fabs(w - idle) > 0.001f ? 1 : 0;
            innerMask.at(sx, sy) = 0;
        }
}

// ---------------------------------------------------------------- coloured candies

// Seven colours that differ in hue and in lightness, each with its own emblem so they
// can be told apart without colour vision.
enum Emblem { Drop, Triangle, Heart, Diamond, Star, Ring, Moon };
struct CandyColour {
    unsigned base;
    Emblem emblem;
};
// The index is also the candy's row on the sheet, so changing the order moves the pictures.
static const CandyColour candyColours[7] = {
    {0x2E86F5, Drop},    {0x3CC83A, Triangle}, {0xE04ADB, Heart}, {0xEB2A3C, Diamond},
    {0xFAD21E, Star},    {0xFA8A1A, Ring},     {0xE6DCF5, Moon},
};

// The candy's outline: a round core joined by bars to the neighbours its bits name. The
// neighbour's core is part of the shape too, so a joined pair shades as one blob.
struct Blob {
    // One bit for each joined side: 1 up, 2 right, 4 down, 8 left, in the order of the tables in
    // BlobDistance. A value of 6 joins the candy to the right and downward.
    int bits = 0;
    // The centre and radii are in pixels of the cell. With 10.6 around the middle of a 24-pixel
    // cell, 1.4 pixels stay free on each side.
    float cx = 12, cy = 12, rx = 10.6f, ry = 10.6f;
};

// Gives the signed distance to the outline, negative inside, which is what ShadeBlob needs for
// coverage, shading and the inner mask alike.
static float BlobDistance(const Blob &b, float x, float y)
{
    float d = b.rx == b.ry ? SdCircle(x, y, b.cx, b.cy, b.rx) : SdEllipse(x, y, b.cx, b.cy, b.rx, b.ry);
    static const int dx[4] = {0, 1, 0, -1}, dy[4] = {-1, 0, 1, 0};
    for (int i = 0; i < 4; i++) {
        if (!(b.bits & (1 << i))) continue;
        // A neighbour's centre lies one whole cell away, so the right one of a centred candy is at
        // (36, 12). The bar therefore runs out through the cell's edge and meets the matching bar
        // of the next cell there.
        float nx = b.cx + dx[i] * Cell, ny = b.cy + dy[i] * Cell;
        float bar = SdSegment(x, y, b.cx, b.cy, nx, ny, 7.6f);
        d = SmoothMin(d, bar, 4.0f);
        // The neighbour is taken as a circle of radius rx. That fits because the joined pictures
        // all use round blobs; the squashed and stretched ones have no bits set.
        d = SmoothMin(d, SdCircle(x, y, nx, ny, b.rx), 4.0f);
    }
    return d;
}

// Signed distance to an emblem centred near cx, cy, negative inside. All parts scale with s except
// a few small fixed offsets, so one function serves the normal, squashed and stretched candies.
static float EmblemDistance(Emblem e, float x, float y, float cx, float cy, float s)
{
    switch (e) {
    case Drop:
        return SmoothMin(SdCircle(x, y, cx, cy + s * 0.3f, s * 0.62f),
                         SdSegment(x, y, cx, cy - s * 0.85f, cx, cy + 0.1f, 0.45f), s * 0.6f);
    case Triangle: {
        float p[6] = {cx, cy - s * 0.85f, cx + s * 0.9f, cy + s * 0.7f, cx - s * 0.9f, cy + s * 0.7f};
        // Taking 0.4 off the distance moves the outline outward by that much and rounds the
        // corners.
        return SdPolygon(x, y, p, 3) - 0.4f;
    }
    case Heart: return SdHeart(x, y, cx, cy - s * 0.15f, s * 0.68f);
    case Diamond: {
        float p[8] = {cx, cy - s, cx + s * 0.72f, cy, cx, cy + s, cx - s * 0.72f, cy};
        return SdPolygon(x, y, p, 4);
    }
    case Star: return SdStar(x, y, cx, cy + 0.3f, s * 1.05f, s * 0.45f, 5, 0);
    // The absolute value makes the circle's line the centre of a band, and the subtraction gives
    // it width. At size 4 the line has radius 2.48 and half-width 1.12, so the ring spans 1.36 to
    // 3.6.
    case Ring: return std::fabs(SdCircle(x, y, cx, cy, s * 0.62f)) - s * 0.28f;
    default:
        // The moon: the larger of one distance and the negative of another cuts the second circle
        // out of the first, leaving a crescent open to the upper right.
        return std::max(SdCircle(x, y, cx, cy, s * 0.85f),
                        -SdCircle(x, y, cx + s * 0.45f, cy - s * 0.3f, s * 0.72f));
    }
}

// The slope of the candy's rounded edge: steep at the rim, flat in the middle.
static RGB ShadeJelly(RGB base, float d, float gx, float gy, float y, float rimBoost)
{
    // Depth below the outline. The distance d is negative inside, so t grows toward the middle.
    float t = -d;
    float u = Clamp01(t / 6.0f);
    // The tilt falls from 2.6 at the rim through 0.65 at 3 pixels deep to 0 at 6 pixels, beyond
    // which the surface faces the viewer. The gradient gx, gy points outward and gives the tilt
    // its direction.
    float slope = (1 - u) * (1 - u) * 2.6f;
    float nx = gx * slope, ny = gy * slope, nz = 1;
    float len = std::sqrt(nx * nx + ny * ny + nz * nz);
    nx /= len, ny /= len, nz /= len;
    // Direction to the light: left, up (y grows downward) and toward the viewer. The length is
    // already about 1, so it is not normalised. The pivot of every highlight is here, and Gloss
    // puts its main spot on the same side.
    const float lx = -0.48f, ly = -0.66f, lz = 0.58f;
    float diffuse = std::max(0.0f, nx * lx + ny * ly + nz * lz);
    // The halfway vector between the light and a viewer straight in front, hence the 1 added to z.
    // It is not of unit length, so the product below is divided by hl.
    float hx = lx, hy = ly, hz = lz + 1;
    float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
    float specular = std::pow(std::max(0.0f, (nx * hx + ny * hy + nz * hz) / hl), 28.0f);
    RGB shadow = Mix(Darken(base, 0.55f), HSV(0.72f, 0.5f, 0.35f), 0.25f);
    RGB c = Mix(shadow, Lighten(base, 0.12f), Clamp01(0.15f + 0.95f * diffuse));
    // Light passing through the candy brightens the rim opposite the light.
    float back = Clamp01(gy * 0.8f + gx * 0.4f) * (1 - u) * 0.55f;
    c = Mix(c, Lighten(base, 0.45f), back);
    c = Mix(c, Lighten(base, 0.1f), Clamp01((y - 12) / 24) * 0.15f);
    c = Add(c, Scale({1, 1, 1}, specular * 0.55f));
    // The outline is at full strength to half a pixel deep and gone at 1.5, exactly where
    // ShadeBlob begins the inner mask.
    float outline = Clamp01(1.5f - t);
    // A positive rimBoost swaps the dark outline for a nearly white one and is also its strength;
    // zero means the ordinary dark outline at full strength.
    RGB ink = rimBoost > 0 ? Mix(Lighten(base, 0.75f), RGB{1, 1, 1}, 0.5f) : Darken(base, 0.62f);
    return Mix(c, ink, outline * (rimBoost > 0 ? rimBoost : 1));
}

// Takes any signed distance function, so candies and arrows share one shading. It fills colour,
// cover and inner together and has to run before Gloss, which looks at the coverage.
template <class Distance> static void ShadeBlob(CellArt &art, Distance sd, RGB base, float rim = 0)
{
    for (int y = 0; y < Cell; y++)
        for (int x = 0; x < Cell; x++) {
            float fx = x + 0.5f, fy = y + 0.5f, d = sd(fx, fy);
            float a = Coverage(d);
            if (a <= 0) continue;
            // The slope of the distance is measured between points half a pixel to either side, so
            // no shape has to supply its own gradient. For a true distance the result has a length
            // of about 1.
            float gx = sd(fx + 0.5f, fy) - sd(fx - 0.5f, fy), gy = sd(fx, fy + 0.5f) - sd(fx, fy - 0.5f);
            BlendPixel(art.colour, x, y, ShadeJelly(base, d, gx, gy, fy, rim), a);
            art.cover.at(x, y) = std::max(art.cover.at(x, y), a);
            if (d < -1.5f) art.inner.at(x, y) = 1;
        }
}

// The gloss spot and a small reflection, placed on the candy's own core.
static void Gloss(CellArt &art, float cx, float cy, float size, float strength)
{
    for (int y = 0; y < Cell; y++)
        for (int x = 0; x < Cell; x++) {
            // Only pixels that are practically fully covered receive gloss, so it cannot brighten
            // the soft edge and the coverage needs no change.
            if (art.cover.at(x, y) < 0.99f) continue;
            float fx = x + 0.5f, fy = y + 0.5f;
            float d = SdEllipse(fx, fy, cx - 4.4f * size, cy - 5.3f * size, 2.7f * size, 1.6f * size);
            // The spot is full from half a pixel inside its ellipse and fades to nothing 0.75
            // pixels outside.
            float a = Clamp01(0.6f - d * 0.8f) * strength;
            float d2 = SdCircle(fx, fy, cx + 5.2f * size, cy + 5.0f * size, 0.9f * size);
            a = std::max(a, Clamp01(0.5f - d2) * 0.4f * strength);
            BlendPixel(art.colour, x, y, {1, 1, 1}, a);
        }
}

static void DrawEmblem(CellArt &art, const CandyColour &cc, float cx, float cy, float size)
{
    RGB base = Hex(cc.base);
    // Light candies get a dark emblem with a light rim, dark candies the reverse, so the emblem
    // stands out on both.
    bool light = Luma(base) > 0.62f;
    RGB fill = light ? Darken(base, 0.42f) : Lighten(base, 0.72f);
    RGB edge = light ? Lighten(base, 0.8f) : Darken(base, 0.5f);
    // Pressed into the candy: a rim on the far side of the light, the fill on top.
    FillShape(art.colour, 0, 0, Cell, Cell,
              [&](float x, float y) { return EmblemDistance(cc.emblem, x - 0.7f, y - 0.8f, cx, cy, size); },
              edge, 0.75f);
    FillShape(art.colour, 0, 0, Cell, Cell,
              [&](float x, float y) { return EmblemDistance(cc.emblem, x, y, cx, cy, size); }, fill, 0.95f);
}

// Changes colours alone. Rays that reach past the candy are lost to the mask unless the caller
// adds the star to the coverage, as Fragment does.
static void Sparkle(Canvas &c, float cx, float cy, float size, RGB colour, float alpha)
{
    FillShape(c, 0, 0, c.w, c.h,
              [&](float x, float y) { return SdStar(x, y, cx, cy, size, size * 0.22f, 4, 0); }, colour, alpha);
    Glow(c, cx, cy, size * 0.9f, {1, 1, 1}, 0.5f * alpha);
}

static CellArt PlainCandy(const CandyColour &cc, const Blob &blob, float rim = 0, float lighten = 0)
{
    CellArt art;
    RGB base = Lighten(Hex(cc.base), lighten);
    ShadeBlob(art, [&](float x, float y) { return BlobDistance(blob, x, y); }, base, rim);
    return art;
}

// The order matters: the emblem goes on the shaded body and the gloss on top of both.
static CellArt Candy(const CandyColour &cc, const Blob &blob)
{
    CellArt art = PlainCandy(cc, blob);
    // The emblem follows the candy's height. The squashed candy, with ry 8.6, gets a factor of
    // about 0.81 and so an emblem of size 3.2 instead of 4.
    float k = blob.ry / 10.6f;
    DrawEmblem(art, cc, blob.cx + 0.4f, blob.cy + 1.0f * k, 4.0f * k);
    Gloss(art, blob.cx, blob.cy, blob.rx / 10.6f, 0.85f);
    return art;
}

// A piece of a vaporizing candy: a small jelly drop, the last one a glint.
static CellArt Fragment(const CandyColour &cc, int stage)
{
    static const float radius[4] = {6.4f, 4.9f, 3.6f, 2.4f};
    Blob b;
    b.rx = b.ry = radius[stage];
    CellArt art = PlainCandy(cc, b, 0, 0.15f + 0.1f * stage);
    Gloss(art, 12, 12, b.rx / 10.6f, 0.9f);
    // The last two drops have radii of 3.6 and 2.4, but their stars reach 7 and 8 pixels. The loop
    // below adds the same star to the coverage; without it the mask would cut the rays off at the
    // drop's outline.
    if (stage >= 2) {
        Sparkle(art.colour, 12, 12, 5.0f + stage, Lighten(Hex(cc.base), 0.7f), 0.9f);
        for (int y = 0; y < Cell; y++)
            for (int x = 0; x < Cell; x++) {
                float s = Coverage(SdStar(x + 0.5f, y + 0.5f, 12, 12, 5.0f + stage, (5.0f + stage) * 0.22f, 4, 0));
                art.cover.at(x, y) = std::max(art.cover.at(x, y), s);
            }
    }
    return art;
}

// Fills all 28 columns of one colour's row. The column numbers are fixed positions that code using
// the sheet depends on, so a new picture must not shift them.
static void DrawCandyRow(int row)
{
    const CandyColour &cc = candyColours[row];
    RGB base = Hex(cc.base);
    // The column is the set of joined sides itself: column 0 is a lone candy and column 15 one
    // joined on all four sides.
    for (int bits = 0; bits < 16; bits++) {
        Blob b;
        b.bits = bits;
        PlaceSprite(Candy(cc, b), row, bits);
    }
    Blob puffed;
    puffed.rx = puffed.ry = 11.6f;
    CellArt pop = PlainCandy(cc, puffed, 0.9f, 0.35f);
    Gloss(pop, 12, 12, 1.1f, 1);
    Sparkle(pop.colour, 12, 12, 7, {1, 1, 1}, 0.85f);
    PlaceSprite(pop, row, 16);
    Blob squash;
    // The centre moves down as the candy flattens, so its lower edge stays near the floor of the
    // cell at 23.2, against 22.6 for the round candy, while the top sinks from 1.4 to 6.
    squash.rx = 11.6f, squash.ry = 8.6f, squash.cy = 14.6f;
    PlaceSprite(Candy(cc, squash), row, 17);
    Blob stretch;
    stretch.rx = 9.4f, stretch.ry = 11.3f, stretch.cy = 12.4f;
    PlaceSprite(Candy(cc, stretch), row, 18);
    for (int stage = 0; stage < 4; stage++) PlaceSprite(Fragment(cc, stage), row, 19 + stage);

    Blob plain;
    CellArt twinkle = Candy(cc, plain);
    Sparkle(twinkle.colour, 16.0f, 6.5f, 4.8f, {1, 1, 1}, 1);
    PlaceSprite(twinkle, row, 23);
    CellArt twinkle2 = Candy(cc, plain);
    Sparkle(twinkle2.colour, 16.0f, 6.5f, 7.2f, {1, 1, 1}, 1);
    Sparkle(twinkle2.colour, 7.0f, 16.5f, 3.4f, {1, 1, 1}, 0.85f);
    PlaceSprite(twinkle2, row, 24);
    CellArt glowing = PlainCandy(cc, plain, 0, 0.38f);
    DrawEmblem(glowing, cc, 12.4f, 13, 4.0f);
    Gloss(glowing, 12, 12, 1, 1);
    PlaceSprite(glowing, row, 25);

    // The flash, which the preview also uses for the Crazy Zorad: bleached, with a rainbow rim
    // and a star.
    CellArt flash = PlainCandy(cc, plain, 0, 0.55f);
    for (int y = 0; y < Cell; y++)
        for (int x = 0; x < Cell; x++) {
            float d = SdCircle(x + 0.5f, y + 0.5f, 12, 12, 10.6f);
            if (d > -3.2f && d < 0.5f) {
                float hue = std::atan2(y + 0.5f - 12, x + 0.5f - 12) / 6.2831853f;
                // The two clamped factors fade the band over one pixel at each side, so the
                // rainbow is strongest between 1 and 2.2 pixels deep.
                BlendPixel(flash.colour, x, y, HSV(hue, 0.75f, 1), 0.8f * Clamp01(-d) * Clamp01(3.2f + d));
            }
        }
    FillShape(flash.colour, 0, 0, Cell, Cell,
              [](float x, float y) { return SdStar(x, y, 12, 12.6f, 6.2f, 2.7f, 5, 0); }, {1, 1, 1});
    FillShape(flash.colour, 0, 0, Cell, Cell,
              [](float x, float y) { return std::fabs(SdStar(x, y, 12, 12.6f, 6.2f, 2.7f, 5, 0)) - 0.5f; },
              Darken(base, 0.3f), 0.8f);
    PlaceSprite(flash, row, 26);

    CellArt pivot = PlainCandy(cc, plain, 1, 0.12f);
    for (int y = 0; y < Cell; y++)
        for (int x = 0; x < Cell; x++) {
            float d = SdCircle(x + 0.5f, y + 0.5f, 12, 12, 10.6f);
            // A white ring centred 2.2 pixels inside the outline, at radius 8.4, fading out 1.2
            // pixels to either side. The emblem and gloss are painted later and stay on top of it.
            if (d < 0) BlendPixel(pivot.colour, x, y, {1, 1, 1}, 0.85f * Clamp01(1 - std::fabs(d + 2.2f) / 1.2f));
        }
    DrawEmblem(pivot, cc, 12.4f, 13, 4.0f);
    Gloss(pivot, 12, 12, 1, 1);
    PlaceSprite(pivot, row, 27);
}

// ---------------------------------------------------------------- the bomb

// One 24 x 48 picture of the upright bomb; the upper half goes to row 7, the lower to row 8.
static void DrawBomb(int frame)
{
    // The bomb is drawn in one piece, two cells high, and cut in half at the end, so shading that
    // crosses the cut has no seam.
    Canvas colour = MakeCanvas(Cell, 2 * Cell, edgeBackdrop);
    GreyMap cover = MakeGreyMap(Cell, 2 * Cell, 0), inner = MakeGreyMap(Cell, 2 * Cell, 0);
    auto body = [](float x, float y) { return SdCircle(x, y, 12, 33.6f, 10.8f); };
    auto cap = [](float x, float y) { return SdBox(x, y, 12, 22.0f, 4.6f, 3.0f, 1.2f); };
    // The fuse: a short curve of rope from the cap to the spark.
    auto fuse = [](float x, float y) {
        float d = 1e9f;
        float px = 12, py = 19.5f;
        for (int i = 1; i <= 8; i++) {
            float t = i / 8.0f;
            // The rope is a chain of eight straight pieces from the cap at (12, 19.5) to about
            // (17.9, 8), which lies under the spark.
            float qx = 12 + 6.0f * t - 2.0f * std::sin(t * 3.1f), qy = 19.5f - 11.5f * t;
            d = std::min(d, SdSegment(x, y, px, py, qx, qy, 1.25f));
            px = qx, py = qy;
        }
        return d;
    };
    for (int y = 0; y < 2 * Cell; y++)
        for (int x = 0; x < Cell; x++) {
            float fx = x + 0.5f, fy = y + 0.5f;
            float db = body(fx, fy), dc = cap(fx, fy), df = fuse(fx, fy);
            RGB c = edgeBackdrop;
            float a = 0;
            // Fuse, cap and body are layered in this order, each covering the one before, so the
            // lower end of each part disappears behind the next.
            if (Coverage(df) > 0) {
                bool stripe = ((int)((fx + fy) * 0.9f) & 1) != 0;
                c = Mix(c, stripe ? Hex(0xB07A3E) : Hex(0x7A4E22), Coverage(df));
                a = std::max(a, Coverage(df));
            }
            if (Coverage(dc) > 0) {
                float shine = Clamp01(1 - std::fabs(fx - 10.5f) / 4);
                RGB metal = Mix(Hex(0x5C6270), Hex(0xD8DCE6), shine);
                c = Mix(c, Mix(metal, Hex(0x1A1C22), Clamp01(1.3f + dc)), Coverage(dc));
                a = std::max(a, Coverage(dc));
            }
            if (Coverage(db) > 0) {
                float gx = body(fx + 0.5f, fy) - body(fx - 0.5f, fy);
                float gy = body(fx, fy + 0.5f) - body(fx, fy - 0.5f);
                // The body lies in the lower cell and ShadeJelly expects y counted within a single
                // cell, hence the 24 taken off.
                RGB shaded = ShadeJelly(Hex(0x3A3F5A), db, gx, gy, fy - 24, 0);
                c = Mix(c, shaded, Coverage(db));
                a = std::max(a, Coverage(db));
                // Only the body enters the inner mask; the cap, the fuse and the spark stay out of
                // it.
                if (db < -1.5f) inner.at(x, y) = 1;
            }
            colour.at(x, y) = c;
            cover.at(x, y) = a;
        }
    // Gloss on the body, and the spark, which flickers through the six frames.
    FillShape(colour, 0, 0, Cell, 2 * Cell,
              [](float x, float y) { return SdEllipse(x, y, 8.2f, 28.6f, 3.4f, 2.3f); }, {1, 1, 1}, 0.75f);
    Glow(colour, 16.8f, 35.5f, 3.0f, {1, 1, 1}, 0.25f);
    static const float sparkSize[6] = {5.6f, 7.0f, 4.8f, 6.6f, 7.6f, 5.2f};
    float sx = 16.2f, sy = 7.6f, s = sparkSize[frame];
    auto spark = [&](float x, float y) {
        return SdStar(x, y, sx, sy, s, s * 0.38f, 8, frame * 0.07f);
    };
    FillShape(colour, 0, 0, Cell, Cell, spark, Hex(0xFF8A1C));
    FillShape(colour, 0, 0, Cell, Cell,
              [&](float x, float y) { return SdStar(x, y, sx, sy, s * 0.62f, s * 0.3f, 8, frame * 0.07f + 0.06f); },
              Hex(0xFFE45A));
    FillShape(colour, 0, 0, Cell, Cell, [&](float x, float y) { return SdCircle(x, y, sx, sy, s * 0.22f); },
              {1, 1, 1});
    Scatter bits(40 + frame);
    std::vector<std::pair<float, float>> embers;
    for (int i = 0; i < 3; i++) {
        float angle = bits.Range(0, 6.283f), r = bits.Range(s + 0.5f, s + 3.5f);
        // The lower limit keeps an ember of radius 0.9 clear of the cell's top edge, since with
        // the largest spark it could otherwise land above the picture.
        embers.push_back({sx + std::cos(angle) * r, std::max(1.2f, sy + std::sin(angle) * r)});
    }
    for (auto &e : embers)
        FillShape(colour, 0, 0, Cell, Cell, [&](float x, float y) { return SdCircle(x, y, e.first, e.second, 0.9f); },
                  Hex(0xFFD040));
    // The spark and embers were painted into the colour only. Their shapes are added to the
    // coverage here, or the mask would remove whatever lies off the fuse.
    for (int y = 0; y < Cell; y++)
        for (int x = 0; x < Cell; x++) {
            float a = Coverage(spark(x + 0.5f, y + 0.5f));
            for (auto &e : embers) a = std::max(a, Coverage(SdCircle(x + 0.5f, y + 0.5f, e.first, e.second, 0.9f)));
            cover.at(x, y) = std::max(cover.at(x, y), a);
        }
    for (int half = 0; half < 2; half++) {
        CellArt art;
        for (int y = 0; y < Cell; y++)
            for (int x = 0; x < Cell; x++) {
                art.colour.at(x, y) = colour.at(x, y + half * Cell);
                art.cover.at(x, y) = cover.at(x, y + half * Cell);
                art.inner.at(x, y) = inner.at(x, y + half * Cell);
            }
        PlaceSprite(art, 7 + half, frame);
    }
}

// Soot decals 6..15 left on candies around a landed bomb, each darkest on the side that
// faced the blast. The direction is from the decal's cell toward the bomb.
static void DrawDecal(int decal)
{
    static const float towards[10][2] = {{1, 1.5f},  {-1, 1.5f},  {1, 0.5f},  {-1, 0.5f}, {1, -0.5f},
                                         {-1, -0.5f}, {1, -1.5f}, {0, -2.5f}, {-1, -1.5f}, {0, 0}};
    float dx = towards[decal - 6][0], dy = towards[decal - 6][1];
    float len = std::sqrt(dx * dx + dy * dy);
    // The last decal has no direction and a length of 0, so it must skip this division.
    if (len > 0) dx /= len, dy /= len;
    CellArt art;
    GreyMap weight = MakeGreyMap(Cell, Cell, 0);
    for (int y = 0; y < Cell; y++)
        for (int x = 0; x < Cell; x++) {
            float px = x + 0.5f - 12, py = y + 0.5f - 12;
            // With a direction, this is the pixel's position along it, largest toward the bomb.
            // Without one it falls from the centre outward, so the soot is darkest in the middle.
            float along = len > 0 ? (px * dx + py * dy) : 6 - std::sqrt(px * px + py * py);
            float n = Fractal(x * 0.35f + decal * 7, y * 0.35f, 90 + decal, 3);
            // The noise is read across the direction of the blast, so it stays constant along it
            // and shows as streaks.
            float streak = ValueNoise((px * dy - py * dx) * 0.5f, decal * 3.0f, 77);
            float w = SmoothStep(-6, 11, along + (n - 0.5f) * 10 + (streak - 0.5f) * 6);
            w = w * w * 0.95f;
            // Squaring leaves a long faint tail, which is cut here so the decal has a definite
            // footprint. A smooth value of 0.17 becomes 0.027 and is dropped, while 0.18 becomes
            // 0.031 and stays.
            if (w < 0.03f) w = 0;
            weight.at(x, y) = w;
            float ember = Clamp01((along - 7) / 5) * Hash(x, y, decal) > 0.55f ? 1 : 0;
            RGB soot = Mix(Hex(0x1E1814), Hex(0x4A3A30), n);
            art.colour.at(x, y) = ember > 0 ? Hex(0xFF9A2E) : soot;
            // Coverage is all or nothing because the softness of the soot is carried by the weight
            // map; the picture and its weights end up with the same footprint.
            art.cover.at(x, y) = w > 0 ? 1 : 0;
        }
    PlaceSprite(art, 7, decal);
    // Weight maps for decals: white shows the decal, black keeps the candy.
    PlaceWeights(weight, 0, 8, decal);
}

// ---------------------------------------------------------------- see-through candies

static const RGB glassTint = {0.78f, 0.89f, 1.0f};

// A glass bubble: the colour picture (row 9) and how much of what lies beneath shows
// through it (row 10, white = all). shimmer 0..3 sweeps a band of light across it.
static void Bubble(CellArt &art, GreyMap &weight, float cx, float cy, float r, float shimmer)
{
    for (int y = 0; y < Cell; y++)
        for (int x = 0; x < Cell; x++) {
            float fx = x + 0.5f, fy = y + 0.5f;
            float d = SdCircle(fx, fy, cx, cy, r), a = Coverage(d);
            if (a <= 0) continue;
            float t = -d;
            float rim = Clamp01(1.0f - t / 2.2f);
            float innerRing = Clamp01(1 - std::fabs(t - r * 0.45f) / 1.3f) * 0.35f;
            float band = 0;
            if (shimmer > 0) {
                // The band runs diagonally and moves toward the lower right as shimmer rises. For
                // radius 10.6 its offset is about -5.6, 3.6 and 12.8 for shimmer 1, 2 and 3;
                // shimmer 0 has no band.
                float pos = (fx - cx) + (fy - cy) - (-r + shimmer * r * 0.62f) * 1.4f;
                band = Clamp01(1 - std::fabs(pos) / 3.2f) * (0.55f + 0.15f * shimmer);
            }
            RGB c = Mix(glassTint, Hex(0x4A6A9E), rim * 0.85f);
            c = Mix(c, Hex(0xA8C8F0), innerRing);
            c = Mix(c, {1, 1, 1}, band);
            // The clear middle lets 62 percent show through and the very rim 7 percent. The band
            // can push this below 0, which is why it is clamped before it becomes a weight.
            float see = 0.62f - rim * 0.55f - innerRing * 0.6f - band;
            // The gloss: opaque white.
            float gloss = Clamp01(0.6f - SdEllipse(fx, fy, cx - r * 0.36f, cy - r * 0.42f, r * 0.3f, r * 0.19f));
            c = Mix(c, {1, 1, 1}, gloss);
            see *= 1 - gloss;
            BlendPixel(art.colour, x, y, c, a);
            art.cover.at(x, y) = std::max(art.cover.at(x, y), a);
            if (t > 1.5f) art.inner.at(x, y) = 1;
            // Coverage pulls the weight from 1, nothing drawn, toward the glass's own value. With
            // 0.62 see-through, a fully covered pixel gets 0.62 and a half-covered one 0.81.
            float w = 1 - a * (1 - Clamp01(see));
            // Neighbouring indicator bubbles overlap slightly, and the smaller weight keeps the
            // more opaque of the two.
            weight.at(x, y) = std::min(weight.at(x, y), w);
        }
}

// Row 9 pictures and their row 10 weight maps; cells drawn only as opaque sprites get
// weights of 0 (no see-through) so both rows keep one footprint.
static void PlaceGlass(CellArt &art, GreyMap &weight, int column)
{
    // This has to come first: the loop below reads the sprite mask it has just written, to reset
    // weights under soft edge pixels that the mask dropped. The caller's weight map is changed in
    // the process.
    PlaceSprite(art, 9, column);
    for (int y = 0; y < Cell; y++)
        for (int x = 0; x < Cell; x++)
            if (!spriteMask.at(column * Cell + x, 9 * Cell + y)) weight.at(x, y) = 1;
    PlaceWeights(weight, 1, 10, column);
}

static void DrawArrow(int column, int direction)
{
    CellArt art;
    GreyMap weight = MakeGreyMap(Cell, Cell, 1);
    // The sign mirrors the outline about the middle of the cell. Direction 1 puts the tip at x 3,
    // pointing left, and -1 puts it at 21, pointing right.
    float s = (float)direction;
    auto arrow = [s](float x, float y) {
        float p[14] = {12 - 9 * s, 12, 12 - 1 * s, 4, 12 - 1 * s, 8.5f, 12 + 8 * s, 8.5f,
                       12 + 8 * s, 15.5f, 12 - 1 * s, 15.5f, 12 - 1 * s, 20};
        return SdPolygon(x, y, p, 7) - 0.8f;
    };
    ShadeBlob(art, arrow, Hex(0x8CC4FF));
    Gloss(art, 12, 12, 0.8f, 0.5f);
    for (int y = 0; y < Cell; y++)
        for (int x = 0; x < Cell; x++)
            if (art.cover.at(x, y) >= maskThreshold) weight.at(x, y) = 0;
    PlaceGlass(art, weight, column);
}

static void DrawSeeThroughRow(void)
{
    for (int frame = 0; frame < 4; frame++) {
        CellArt art;
        GreyMap weight = MakeGreyMap(Cell, Cell, 1);
        Bubble(art, weight, 12, 12, 10.6f, (float)frame);
        PlaceGlass(art, weight, frame);
    }
    // Indicator pictures for 1..5 pending candies, two cells wide each.
    for (int n = 1; n <= 5; n++) {
        for (int half = 0; half < 2; half++) {
            CellArt art;
            GreyMap weight = MakeGreyMap(Cell, Cell, 1);
            // The row of bubbles is centred on the 48-pixel pair, and the right half sees the same
            // row shifted by one cell. For two bubbles the centres are 19.4 and 28.6, which become
            // -4.6 and 4.6 in the right half, so a bubble on the seam continues across it.
            float gap = 9.2f, start = 24 - gap * (n - 1) / 2.0f - half * Cell;
            for (int i = 0; i < n; i++) Bubble(art, weight, start + gap * i, 12, 5.0f, 0);
            // Any pixel a bubble touches becomes fully opaque, so these small pictures hide what
            // lies beneath.
            for (float &w : weight.v) w = w < 1 ? 0 : 1;
            // One candy uses columns 8 and 9, five use 16 and 17.
            PlaceGlass(art, weight, 6 + 2 * n + half);
        }
    }
    static const float splash[4] = {5.0f, 4.0f, 3.0f, 2.1f};
    for (int i = 0; i < 4; i++) {
        CellArt art;
        GreyMap weight = MakeGreyMap(Cell, Cell, 1);
        Bubble(art, weight, 12, 12, splash[i], 0);
        PlaceGlass(art, weight, 19 + i);
    }
    // The handicap choice's markers at the board's two edges point outward.
    DrawArrow(25, 1);
    DrawArrow(26, -1);
}

// ---------------------------------------------------------------- score glyphs

static const char bigGlyphs[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ.0123456789!\"#$";

// The score and level labels are 32 x 32 pictures cut into two glyphs each.
static void LabelPicture(Canvas &colour, GreyMap &cover, bool level)
{
    if (!level) {
        auto star = [](float x, float y) { return SdStar(x, y, 16, 17, 14.5f, 6.4f, 5, 0); };
        auto inner = [](float x, float y) { return SdStar(x, y, 16, 17.3f, 11.8f, 5.0f, 5, 0); };
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++) {
                float fx = x + 0.5f, fy = y + 0.5f;
                float a = Coverage(star(fx, fy) - 1.2f);
                if (a <= 0) continue;
                RGB c = Hex(0x6A3A08);
                float i = Coverage(inner(fx, fy));
                c = Mix(c, Mix(Hex(0xFFF2A0), Hex(0xFFA81E), Clamp01((fy - 6) / 22)), i);
                if (fy < 15 && i > 0) c = Lighten(c, 0.3f);
                BlendPixel(colour, x, y, c, a);
                cover.at(x, y) = a;
            }
        return;
    }
    TextStyle s;
    s.size = 19;
    s.top = Hex(0xD8FFF0);
    s.bottom = Hex(0x3CD7A0);
    s.outline = 1.6f;
    s.outlineColour = Hex(0x0B3A30);
    Canvas scratch = MakeCanvas(32, 32, {0, 0, 0});
    DrawText(scratch, "LV", 16, 24, s, 0.5f);
    Canvas white = MakeCanvas(32, 32, {1, 1, 1});
    DrawText(white, "LV", 16, 24, s, 0.5f);
    // Coverage from drawing the same label on black and on white.
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            RGB b = scratch.at(x, y), w = white.at(x, y);
            // On black a pixel is colour times coverage, and on white it is that plus the
            // uncovered share. The difference, averaged over the three channels, is therefore 1
            // minus the coverage.
            float a = 1 - (w.r - b.r + w.g - b.g + w.b - b.b) / 3;
            cover.at(x, y) = Clamp01(a);
            // Dividing the version on black by the coverage recovers the plain colour. Almost
            // empty pixels are left alone, since dividing by so little would only magnify noise.
            if (a > 0.01f) colour.at(x, y) = Scale(b, 1 / std::max(a, 0.01f));
        }
}

static bool WriteScoreGlyphs(const std::string &resources)
{
    // The terminating zero is not a glyph. The 41 that remain, 16 pixels each, make a picture 656
    // pixels wide.
    const int count = (int)sizeof bigGlyphs - 1;
    Canvas colour = MakeCanvas(16 * count, 32, edgeBackdrop);
    GreyMap cover = MakeGreyMap(16 * count, 32, 0);
    for (int i = 0; i < count; i++) {
        char c = bigGlyphs[i];
        if (c == '!' || c == '#') {
            Canvas pc = MakeCanvas(32, 32, edgeBackdrop);
            GreyMap pm = MakeGreyMap(32, 32, 0);
            LabelPicture(pc, pm, c == '#');
            for (int y = 0; y < 32; y++)
                for (int x = 0; x < 32; x++) {
                    colour.at(16 * i + x, y) = pc.at(x, y);
                    cover.at(16 * i + x, y) = pm.at(x, y);
                }
            // The label filled two cells, so its second character is skipped as well. Both
            // characters of a pair must therefore stay next to each other in bigGlyphs.
            i++;
            continue;
        }
        char text[2] = {c, 0};
        TextStyle s;
        s.size = c >= 'A' && c <= 'Z' ? 21 : 25;
        s.top = Hex(0xFFFFF4);
        s.bottom = Hex(0xFFC21E);
        s.outline = 1.7f;
        s.outlineColour = Hex(0x5A2A06);
        float width = TextAdvance(s.face, text, s.size);
        // Squeeze wide letters into the 16-column cell.
        if (width > 13.5f) s.size *= 13.5f / width;
        Canvas onBlack = MakeCanvas(16, 32, {0, 0, 0}), onWhite = MakeCanvas(16, 32, {1, 1, 1});
        DrawText(onBlack, text, 8, 26, s, 0.5f);
        DrawText(onWhite, text, 8, 26, s, 0.5f);
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 16; x++) {
                RGB b = onBlack.at(x, y), w = onWhite.at(x, y);
                float a = Clamp01(1 - (w.r - b.r + w.g - b.g + w.b - b.b) / 3);
                cover.at(16 * i + x, y) = a;
                if (a > 0.01f) colour.at(16 * i + x, y) = Mix(edgeBackdrop, Scale(b, 1 / a), std::min(1.0f, a * 1.2f));
            }
    }
    GreyMap mask = MakeGreyMap(colour.w, colour.h, 0);
    for (size_t i = 0; i < mask.v.size(); i++) {
        mask.v[i] = cover.v[i] >= 0.45f ? 1 : 0;
        if (!mask.v[i]) colour.px[i] = sheetKey;
    }
    return WritePNG(resources, 203, colour) && WriteDarknessPNG(resources, 204, mask);
}

// ---------------------------------------------------------------- bomb blast

// Fourteen 72 x 72 frames: a flash, a fireball that swells and cools, a shock ring and
// sparks, then thinning smoke. The weight map is white where the board shows through.
static bool WriteBlast(const std::string &resources)
{
    const int frames = 14, size = 72;
    Canvas colour = MakeCanvas(frames * size, size, {0, 0, 0});
    Canvas weight = MakeCanvas(frames * size, size, {1, 1, 1});
    for (int f = 0; f < frames; f++) {
        float t = f / (float)(frames - 1);
        // The fireball grows quickly and then slows: radius 7 at the start, 25.75 halfway and 32
        // at the end.
        float radius = 7 + 25 * (1 - (1 - t) * (1 - t));
        float ring = 11 + 34 * std::pow(t, 0.6f);
        Scatter sparks(500 + f);
        for (int y = 0; y < size; y++)
            for (int x = 0; x < size; x++) {
                float px = x + 0.5f - 36, py = y + 0.5f - 36;
                float dist = std::sqrt(px * px + py * py), angle = std::atan2(py, px);
                // The noise is read along a circle instead of by the angle itself, so the ragged
                // edge closes without a jump where the angle wraps from pi to -pi.
                float wobble = Fractal(std::cos(angle) * 2 + 10, std::sin(angle) * 2 + f * 0.35f, 31, 3);
                float edge = radius * (0.78f + 0.42f * wobble);
                float inside = Clamp01((edge - dist) / 3.0f);
                // Time cools the whole ball. In the last frame the heat is at most 0.15, below the
                // 0.2 where flame begins, so only the smoky colours remain.
                float heat = Clamp01(1 - dist / edge) * (1.15f - t);
                RGB fire = heat > 0.55f ? Mix(Hex(0xFFB030), Hex(0xFFFBE0), (heat - 0.55f) / 0.45f)
                         : heat > 0.2f ? Mix(Hex(0xE0401A), Hex(0xFFB030), (heat - 0.2f) / 0.35f)
                                       : Mix(Hex(0x4A4048), Hex(0xE0401A), heat / 0.2f);
                float puff = Fractal(px * 0.12f + f * 0.2f, py * 0.12f, 57, 4);
                float alpha = inside * Clamp01(1.25f - t * t * 1.1f) * (0.75f + 0.5f * puff);
                float ringA = Clamp01(1 - std::fabs(dist - ring) / 1.8f) * (1 - t) * 0.7f;
                // The ring tints the fire by its share of the combined opacity. The lower limit
                // avoids a division by zero where neither is present.
                RGB c = Mix(fire, Hex(0xFFF4C8), ringA / std::max(alpha + ringA, 0.01f));
                alpha = std::max(Clamp01(alpha), ringA);
                colour.at(f * size + x, y) = c;
                float w = 1 - alpha;
                weight.at(f * size + x, y) = {w, w, w};
            }
        // Sparks fly out on straight lines.
        for (int i = 0; i < 12; i++) {
            float angle = sparks.Range(0, 6.283f), speed = sparks.Range(0.75f, 1.15f);
            // The head of a spark travels from about 6 to 36 pixels, varied by its speed, while
            // its tail shrinks from 5 pixels to 1 and trails toward the centre.
            float r = (6 + 30 * t) * speed, len = 4 * (1 - t) + 1;
            float ax = 36 + std::cos(angle) * r, ay = 36 + std::sin(angle) * r;
            float bx = 36 + std::cos(angle) * (r - len), by = 36 + std::sin(angle) * (r - len);
            for (int y = 0; y < size; y++)
                for (int x = 0; x < size; x++) {
                    float a = Coverage(SdSegment(x + 0.5f, y + 0.5f, ax, ay, bx, by, 0.8f)) * (1 - t * 0.8f);
                    if (a <= 0) continue;
                    RGB &c = colour.at(f * size + x, y);
                    RGB &w = weight.at(f * size + x, y);
                    c = Mix(c, Hex(0xFFE890), a);
                    // Lowering the weight by the same coverage makes the spark hide the board;
                    // otherwise its colour would be lost wherever the fire is transparent.
                    w = Scale(w, 1 - a);
                }
        }
    }
    return WritePNG(resources, 205, colour) && WritePNG(resources, 206, weight);
}

// ---------------------------------------------------------------- the generator

static bool WriteCandies(const std::string &resources, const std::string &)
{
    // Assigning through the reference fills candySheet itself, 672 by 264 pixels. Starting from
    // the key colour and empty masks leaves the unused cells correct without any further drawing.
    sheet = MakeCanvas(SheetColumns * Cell, SheetRows * Cell, sheetKey);
    spriteMask = MakeGreyMap(sheet.w, sheet.h, 0);
    innerMask = MakeGreyMap(sheet.w, sheet.h, 0);
    // Unused weight-map cells leave everything alone.
    for (int y = 10 * Cell; y < 11 * Cell; y++)
        for (int x = 0; x < sheet.w; x++) sheet.at(x, y) = {1, 1, 1};
    for (int row = 0; row < 7; row++) DrawCandyRow(row);
    for (int frame = 0; frame < 6; frame++) DrawBomb(frame);
    for (int decal = 6; decal <= 15; decal++) DrawDecal(decal);
    DrawSeeThroughRow();
    // Writing stops at the first picture that fails, so a false result can leave some of the seven
    // written and the rest not.
    return WritePNG(resources, 200, sheet) && WriteDarknessPNG(resources, 201, spriteMask) &&
           WriteDarknessPNG(resources, 202, innerMask) && WriteScoreGlyphs(resources) &&
           WriteBlast(resources);
}

// A static object, constructed at program start, that ties the name to WriteCandies; nothing in
// this code calls the function directly.
static GeneratorEntry candiesEntry("candies", WriteCandies);
