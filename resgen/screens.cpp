// screens.cpp -- the screen pictures: title 300, credits 301, menu 302, game over 303, ending 304..310, dialog header 500..502.
#include <algorithm>
#include <cmath>
#include <string>

#include "resgen/paint.h"
#include "resgen/resgen.h"
#include "resgen/scenery.h"

// Paints the screen pictures in memory and writes each under a resource number. WriteScreens is
// tied to the name "screens" by the entry at the end; it goes through the pictures in turn and
// gives up at the first write that fails. Painting runs back to front, so the order of calls
// decides what covers what. Scattered details come from Scatter objects with fixed seeds, so
// adding or removing a draw shifts those after it. These letter colours serve both the logo and
// the ending's fireworks.
static const unsigned letterColours[7] = {0xFF5A6E, 0xFFB02E, 0xFFE040, 0x5AD84A, 0x3AA8FF, 0xB06AFF, 0xFF6AD0};

// The game's name in fat candy letters, each its own colour, with a dark rim and a shadow.
static void Logo(Canvas &c, const char *text, float cx, float baseline, float size, float rim = 0)
{
    // A rim of zero or less means 9% of the size: size 100 gets a rim of 9.
    if (rim <= 0) rim = size * 0.09f;
    // The whole word goes down first as one dark layer. Rimming the letters one by one would let a
    // rim cover the face of the letter before it.
    TextStyle back;
    back.size = size;
    back.top = back.bottom = Hex(0x2A1040);
    back.outline = rim;
    back.outlineColour = Hex(0x2A1040);
    back.shadowX = size * 0.04f, back.shadowY = size * 0.07f, back.shadowAlpha = 0.45f;
    DrawText(c, text, cx, baseline, back, 0.5f);
    // The dark layer is centred on cx, so the coloured letters start half the word's advance to
    // its left. Both styles keep the default face, which is why one measure fits both.
    float left = cx - TextAdvance(back.face, text, size) / 2;
    char prefix[64] = {0};
    for (int i = 0; text[i] && i < 63; i++) {
        prefix[i] = 0;
        // A letter starts where the text before it ends, which keeps it over its dark copy.
        float x = left + TextAdvance(back.face, prefix, size);
        char letter[2] = {text[i], 0};
        prefix[i] = text[i];
        TextStyle s;
        s.size = size;
        // Colours repeat after seven, so the eighth letter of the name takes the first colour
        // again.
        RGB colour = Hex(letterColours[i % 7]);
        s.top = Lighten(colour, 0.45f);
        s.bottom = colour;
        s.shine = 0.25f;
        DrawText(c, letter, x, baseline, s, 0);
    }
}

// Equal top and bottom colours give a flat fill. Callers add outline, shadow or a gradient to the
// returned copy.
static TextStyle Plain(float size, RGB colour, FaceId face = SansBoldFace)
{
    TextStyle s;
    s.face = face;
    s.size = size;
    s.top = s.bottom = colour;
    return s;
}

// The rectangle bounds the centres only, so a candy can reach up to r1 beyond it.
static void ScatterCandies(Canvas &c, int count, int seed, float x0, float y0, float x1, float y1, float r0, float r1)
{
    Scatter s(seed);
    for (int i = 0; i < count; i++)
        BigCandy(c, s.Range(x0, x1), s.Range(y0, y1), s.Range(r0, r1), (int)(s.Unit() * 7));
}

// ---------------------------------------------------------------- title

static Canvas Title(void)
{
    Canvas c = MakeCanvas(640, 480, {1, 1, 1});
    FillVertical(c, {Hex(0x6A3AB8), Hex(0xE86AB8), Hex(0xFFD0A8), Hex(0xFFF4E0), Hex(0xFFFBF2)});
    for (int y = 0; y < 300; y++)
        for (int x = 0; x < 640; x++) {
            // Fourteen faint rays fan out from (320, 170). A whole number of waves per turn hides
            // the seam on the left, where atan2 jumps from pi to -pi.
            float a = std::atan2(y - 170.0f, x - 320.0f);
            float ray = 0.5f + 0.5f * std::sin(a * 14);
            // The rays add at most 8% white and fade downwards: half strength at row 150, nothing
            // by row 300.
            BlendPixel(c, x, y, {1, 1, 1}, ray * 0.08f * (1 - y / 300.0f));
        }
    StarField(c, 60, 7, 160, 0.8f);
    Clouds(c, 300, 90, {1, 1, 1}, 0.8f, 21);
    // The two bands of candies, centred on rows 16 to 96 and 300 to 350, leave the middle to the
    // name and its subtitle.
    ScatterCandies(c, 12, 3, 20, 16, 620, 96, 10, 22);
    ScatterCandies(c, 14, 5, 30, 300, 610, 350, 10, 18);
    Logo(c, "Fizzbane", 320, 200, 100);
    TextStyle sub = Plain(22, Hex(0x5A1E6A));
    DrawText(c, "a fizzy falling-candy puzzle", 320, 262, sub, 0.5f);
    // The lower part stays light: the dark version line is printed there.
    return c;
}

// ---------------------------------------------------------------- credits

static Canvas Credits(void)
{
    Canvas c = MakeCanvas(640, 480, {0, 0, 0});
    PaintScenery(c, ThemeOfSet(4), 404);
    // The calm panel behind the scrolling names (columns 50..349).
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            // The box runs from row -10 to 490, beyond the canvas, so only its sides, at columns
            // 40 and 360, show as edges.
            float d = SdBox(x + 0.5f, y + 0.5f, 200, 240, 160, 250, 24);
            // The edge is 12 pixels soft: 82% cover from 6 pixels inside, 41% on the edge itself,
            // none from 6 pixels outside.
            float a = Clamp01(0.5f - d / 12) * 0.82f;
            BlendPixel(c, x, y, Mix(Hex(0x140A2A), Hex(0x24123E), y / 480.0f), a);
        }
    Logo(c, "Fizzbane", 500, 120, 46);
    TextStyle s = Plain(22, {1, 1, 1});
    s.shadowAlpha = 0.6f, s.shadowX = 2, s.shadowY = 2;
    DrawText(c, "Credits", 500, 160, s, 0.5f);
    ScatterCandies(c, 9, 77, 400, 230, 600, 440, 10, 22);
    return c;
}

// ---------------------------------------------------------------- main menu

struct MenuEntry {
    const char *text;
    // Mind the order when editing the table: Tutorial Mode's 155, 203, 207, 426 is a button 223
    // wide and 52 high.
    int top, left, bottom, right;
    // Colours at the left and right ends of the button.
    unsigned from, to;
};

static const MenuEntry menuEntries[8] = {
    {"Tutorial Mode", 155, 203, 207, 426, 0xCC4389, 0x654ACF},
    {"One Player Game", 225, 179, 281, 451, 0x231FF0, 0x51EDFC},
    {"Two Player Game", 297, 182, 352, 454, 0xD4C230, 0xFFC438},
    {"Solitaire Fizzbane", 358, 183, 428, 458, 0x66F76A, 0x7DEDB3},
    {"High Scores", 429, 280, 478, 390, 0xEAF484, 0xC0DA55},
    {"Controls", 430, 187, 479, 280, 0x4058D4, 0x3E57CD},
    {"Credits", 6, 370, 59, 423, 0xF5074E, 0xFE809C},
    {"Quit", 433, 390, 477, 446, 0x6B696A, 0xA9A7A8},
};

// Each entry is a glossy candy button filling its rectangle, its name on one line as large
// as fits; the menu darkens the ones not pointed at, so they are painted at full brightness.
static void MenuButton(Canvas &c, const MenuEntry &e)
{
    float cx = (e.left + e.right) / 2.0f, cy = (e.top + e.bottom) / 2.0f;
    // The inset of 3 keeps the shape clear of its rectangle's border on every side.
    float hw = (e.right - e.left) / 2.0f - 3, hh = (e.bottom - e.top) / 2.0f - 3;
    // The corner radius may not exceed half the height: Quit is 44 high, so hh and the radius are
    // both 19 and its ends are fully round.
    float radius = std::min(hh, 22.0f);
    RGB from = Hex(e.from), to = Hex(e.to);
    auto shape = [&](float x, float y) { return SdBox(x, y, cx, cy, hw, hh, radius); };
    ShadeShape(c, e.left, e.top, e.right, e.bottom, shape, [&](float x, float y, float d) {
        RGB base = Mix(from, to, Clamp01((x - e.left) / (e.right - e.left)));
        // v is 0 at the button's top and 1 at its bottom.
        float v = (y - (cy - hh)) / (2 * hh);
        RGB col = Mix(Lighten(base, 0.25f), Darken(base, 0.3f), v);
        // The gloss starts at 22% white on the top edge and is gone at 45% of the height.
        if (v < 0.45f) col = Mix(col, {1, 1, 1}, 0.22f * (1 - v / 0.45f));
        // d is negative inside the shape, so this darkens a rim 2 pixels deep, strongest right at
        // the edge.
        return Mix(col, Darken(base, 0.65f), Clamp01(1 + d / 2.0f));
    });
    float size = e.right - e.left < 100 ? 13 : 24;
    // The advance at size 1 tells how large the name may grow with 12 pixels free at each end. A
    // button 110 wide leaves 86, so a name measuring 5 would get size 17.2.
    size = std::min(size, (e.right - e.left - 24) / TextAdvance(SansBoldFace, e.text, 1));
    TextStyle s = Plain(size, {1, 1, 1});
    s.outline = size > 16 ? 2.2f : 1.4f;
    s.outlineColour = Darken(Mix(from, to, 0.5f), 0.7f);
    s.shadowAlpha = 0.4f, s.shadowX = 1, s.shadowY = 2;
    // About 72% of the ascent stands for the height of a capital; putting the baseline half of
    // that below the centre centres the text vertically.
    float ascent = FaceAscent(SansBoldFace, size) * 0.72f;
    DrawText(c, e.text, cx, cy + ascent / 2, s, 0.5f);
}

static Canvas Menu(void)
{
    // Black all round: the menu erases its falling candies with black in both margins.
    Canvas c = MakeCanvas(640, 480, {0, 0, 0});
    for (int y = 0; y < 150; y++)
        for (int x = 140; x < 500; x++) {
            // The glow spans columns 150 to 490 and deepens over 40 pixels inwards, so it has
            // faded to nothing before it reaches the black margins.
            float d = SdBox(x + 0.5f, y + 0.5f, 320, 80, 170, 60, 40);
            BlendPixel(c, x, y, Hex(0x2A1448), Clamp01(-d / 40) * 0.8f);
        }
    Scatter s(31);
    for (int i = 0; i < 40; i++) {
        float x = s.Range(150, 490), y = s.Range(8, 145);
        // The box must hold a star of radius 2.6. Truncating x and y moves it left and up, hence
        // the extra pixel on the far sides.
        FillShape(c, (int)x - 3, (int)y - 3, (int)x + 4, (int)y + 4,
                  [&](float px, float py) { return SdStar(px, py, x, y, 2.6f, 0.6f, 4, 0); }, {1, 1, 0.85f},
                  s.Range(0.3f, 0.9f));
    }
    BigCandy(c, 172, 30, 12, 0);
    BigCandy(c, 196, 44, 8, 4);
    BigCandy(c, 464, 34, 9, 2);
    Logo(c, "Fizzbane", 318, 124, 60);
    for (const MenuEntry &e : menuEntries) MenuButton(c, e);
    return c;
}

// ---------------------------------------------------------------- game over

static Canvas GameOver(void)
{
    Canvas c = MakeCanvas(640, 480, {0, 0, 0});
    PaintScenery(c, ThemeOfSet(8), 303);
    // Only the landscape is dimmed, because candies and text are painted afterwards.
    for (RGB &p : c.px) p = Darken(p, 0.35f);
    Scatter s(12);
    for (int i = 0; i < 9; i++) {
        float x = 120 + i * 50.0f + s.Range(-10, 10), y = 330 + s.Range(-8, 16);
        BigCandy(c, x, y, s.Range(12, 18), i);
        // A thin dark stroke over the finished candy makes it look cracked.
        FillShape(c, (int)x - 20, (int)y - 20, (int)x + 20, (int)y + 20,
                  [&](float px, float py) { return SdSegment(px, py, x - 6, y - 12, x + 3, y + 10, 1.0f); },
                  Hex(0x1A1020), 0.8f);
    }
    TextStyle big = Plain(86, Hex(0xF0E8FF));
    big.top = Hex(0xFFFFFF), big.bottom = Hex(0xA898D0);
    big.outline = 6, big.outlineColour = Hex(0x1A0A2A);
    big.shadowAlpha = 0.6f, big.shadowX = 4, big.shadowY = 6;
    DrawText(c, "GAME OVER", 320, 220, big, 0.5f);
    TextStyle sub = Plain(22, Hex(0xFFE08A));
    sub.shadowAlpha = 0.7f, sub.shadowX = 2, sub.shadowY = 2;
    DrawText(c, "The candies got the better of you this time!", 320, 272, sub, 0.5f);
    return c;
}

// ---------------------------------------------------------------- ending

static void Firework(Canvas &c, float x, float y, float r, RGB colour, int seed)
{
    Scatter s(seed);
    Glow(c, x, y, r * 1.2f, colour, 0.25f);
    for (int i = 0; i < 26; i++) {
        // Spokes are about 0.24 radians apart and stray by at most 0.05, so they never change
        // places.
        float a = i / 26.0f * 6.2832f + s.Range(-0.05f, 0.05f), len = r * s.Range(0.7f, 1.0f);
        float ex = x + std::cos(a) * len, ey = y + std::sin(a) * len;
        // A spoke can point in any direction, so min and max sort its ends for the box. It starts
        // 35% of the way out, leaving the centre open.
        FillShape(c, (int)std::min(x, ex) - 3, (int)std::min(y, ey) - 3, (int)std::max(x, ex) + 4,
                  (int)std::max(y, ey) + 4,
                  [&](float px, float py) { return SdSegment(px, py, x + (ex - x) * 0.35f, y + (ey - y) * 0.35f, ex, ey, 1.1f); },
                  Lighten(colour, 0.3f), 0.85f);
        FillShape(c, (int)ex - 3, (int)ey - 3, (int)ex + 4, (int)ey + 4,
                  [&](float px, float py) { return SdCircle(px, py, ex, ey, 1.8f); }, {1, 1, 1});
    }
}

static Canvas EndingPage(int page)
{
    // Indexed by page, which must be 0 to 6.
    static const int sets[7] = {13, 0, 1, 3, 6, 4, 11};
    Canvas c = MakeCanvas(640, 730, {0, 0, 0});
    PaintScenery(c, ThemeOfSet(sets[page]), 3040 + page);
    Scatter s(600 + page);
    // The first and last pages get seven bursts, enough to show every letter colour once; the
    // others get three.
    int bursts = page == 0 || page == 6 ? 7 : 3;
    for (int i = 0; i < bursts; i++)
        Firework(c, s.Range(60, 580), s.Range(40, 400), s.Range(40, 80), Hex(letterColours[(i + page) % 7]), 700 + i);
    // Confetti of little candies over the whole page.
    ScatterCandies(c, 24, 800 + page, 0, 0, 640, 730, 4, 9);
    return c;
}

// ---------------------------------------------------------------- dialog header

static bool WriteDialogHeader(const std::string &resources)
{
    Canvas colour = MakeCanvas(246, 111, Hex(0x2A1448));
    for (int y = 0; y < 111; y++)
        for (int x = 0; x < 246; x++) colour.at(x, y) = Mix(Hex(0x3A1E64), Hex(0x1E0E36), y / 111.0f);
    StarField(colour, 30, 55, 100, 0.9f);
    BigCandy(colour, 26, 52, 13, 0);
    BigCandy(colour, 42, 74, 9, 4);
    BigCandy(colour, 220, 50, 12, 2);
    BigCandy(colour, 205, 73, 8, 5);
    Logo(colour, "Fizzbane", 123, 64, 38);
    // The header dissolves in over the dialog: solid in the middle, feathered to nothing at
    // its edges and faded out toward the text below it.
    GreyMap weight = MakeGreyMap(246, 111, 0);
    for (int y = 0; y < 111; y++)
        for (int x = 0; x < 246; x++) {
            float d = SdEllipse(x + 0.5f, y + 0.5f, 123, 50, 118, 46);
            // The first factor feathers the ellipse over 14 pixels. The second fades the bottom:
            // full at row 80, half at 92, zero from 104.
            float w = Clamp01(-d / 14) * Clamp01((104 - y) / 24.0f);
            // Rounding comes before the mask is made, so that the two agree: 0.001 becomes 0 and
            // stays out of the mask, 0.002 becomes 1/255 and is in it.
            weight.at(x, y) = std::round(w * 255) / 255;
        }
    Canvas weightPicture = MakeCanvas(246, 111, {0, 0, 0});
    GreyMap mask = MakeGreyMap(246, 111, 0);
    // One index serves all three pictures, so their sizes must stay equal.
    for (size_t i = 0; i < weight.v.size(); i++) {
        float w = weight.v[i];
        weightPicture.px[i] = {w, w, w};
        mask.v[i] = w > 0 ? 1 : 0;
    }
    return WritePNG(resources, 500, colour) && WritePNG(resources, 501, weightPicture) &&
           WriteDarknessPNG(resources, 502, mask);
}

static bool WriteScreens(const std::string &resources, const std::string &)
{
    // The chain stops at a failure, leaving later pictures unpainted and earlier files in place.
    // The menu is a PNG, which is lossless, so its black stays exactly black.
    if (!WriteJPEG(resources, 300, Title()) || !WriteJPEG(resources, 301, Credits()) ||
        !WritePNG(resources, 302, Menu()) || !WriteJPEG(resources, 303, GameOver()))
        return false;
    for (int page = 0; page < 7; page++)
        if (!WriteJPEG(resources, 304 + page, EndingPage(page))) return false;
    return WriteDialogHeader(resources);
}

static GeneratorEntry screensEntry("screens", WriteScreens);
