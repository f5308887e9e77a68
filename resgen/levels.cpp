// levels.cpp -- the level art of every picture set: board, play-screen, next-pair and handicap pictures.
#include <cmath>
#include <cstdio>
#include <string>

#include "resgen/candies.h"
#include "resgen/paint.h"
#include "resgen/resgen.h"
#include "resgen/scenery.h"

// A quiet pattern for the boards, faint enough that candies always stand out.
static float PatternAt(int pattern, int x, int y, int seed)
{
    float fx = x + 0.5f, fy = y + 0.5f;
    switch (pattern) {
    case 0: { // polka dots
        float cx = std::floor(fx / 24) * 24 + 12, cy = std::floor(fy / 24) * 24 + 12;
        return Coverage(SdCircle(fx, fy, cx, cy, 4.5f));
    }
    case 1: { // gentle waves
        float w = std::sin(fx * 0.16f + std::sin(fy * 0.05f) * 2) * 4;
        return Coverage(std::fabs(std::fmod(fy + w + 240, 16.0f) - 8) - 1.6f);
    }
    case 2: // diagonal stripes
        return Coverage(std::fabs(std::fmod(fx + fy + 480, 20.0f) - 10) - 4.0f);
    case 3: { // diamonds
        float u = std::fabs(std::fmod(fx + 480, 24.0f) - 12), v = std::fabs(std::fmod(fy + 480, 24.0f) - 12);
        return Coverage(std::fabs(u + v - 8) - 1.2f);
    }
    case 4: // twinkles
        return Hash(x / 3, y / 3, seed) > 0.985f ? 1.0f : 0.0f;
    case 5: { // soft cells
        float n = Fractal(fx * 0.06f, fy * 0.06f, seed, 3);
        return SmoothStep(0.48f, 0.52f, n) * 0.6f;
    }
    default: { // checker of the cell grid
        return ((x / 24 + y / 24) & 1) ? 1.0f : 0.0f;
    }
    }
}

static Canvas BoardBackground(const Theme &t, int seed, bool mirrored)
{
    Canvas c = MakeCanvas(144, 288, t.boardTop);
    FillVertical(c, {t.boardTop, Mix(t.boardTop, t.boardBottom, 0.5f), t.boardBottom});
    for (int y = 0; y < c.h; y++)
        for (int x = 0; x < c.w; x++) {
            int px = mirrored ? c.w - 1 - x : x;
            float p = PatternAt(t.pattern, px, y, seed);
            float n = Fractal(px * 0.04f, y * 0.04f, seed + 7, 3);
            RGB &pixel = c.at(x, y);
            pixel = Mix(pixel, t.boardPattern, p * 0.35f);
            pixel = Mix(pixel, Lighten(pixel, 0.1f), n * 0.5f);
            // A soft vignette draws the eye to the middle of the board.
            float ex = (x + 0.5f) / c.w * 2 - 1, ey = (y + 0.5f) / c.h * 2 - 1;
            pixel = Darken(pixel, Clamp01((ex * ex * 0.6f + ey * ey * 0.4f) - 0.25f) * 0.5f);
        }
    // A faint rim of light along the top edge and the sides.
    for (int y = 0; y < c.h; y++)
        for (int x = 0; x < c.w; x++) {
            float edge = std::min(std::min(x + 0.5f, c.w - x - 0.5f), y + 0.5f);
            if (edge < 3) c.at(x, y) = Mix(c.at(x, y), t.accent, 0.18f * (1 - edge / 3));
        }
    return c;
}

// The handicap board: the board with a lit band across row 5 where the choices sit, and
// the words "easy" and "hard" at its two ends.
static Canvas HandicapBackground(const Theme &t, int seed)
{
    Canvas c = BoardBackground(t, seed + 50, false);
    for (RGB &p : c.px) p = Darken(p, 0.25f);
    for (int y = 90; y < 126; y++)
        for (int x = 0; x < c.w; x++) {
            float band = 1 - std::fabs(y + 0.5f - 108) / 18;
            c.at(x, y) = Mix(c.at(x, y), Lighten(t.boardPattern, 0.2f), Clamp01(band * 1.4f) * 0.55f);
        }
    TextStyle s;
    s.size = 10;
    s.top = s.bottom = Lighten(t.accent, 0.3f);
    s.shadowAlpha = 0.7f, s.shadowX = 1, s.shadowY = 1;
    DrawText(c, "EASY", 36, 84, s, 0.5f);
    DrawText(c, "HARD", 108, 84, s, 0.5f);
    TextStyle hint = s;
    hint.face = SansFace;
    hint.size = 9;
    DrawText(c, "choose a handicap", 72, 150, hint, 0.5f);
    return c;
}

// The next-pair box: a rounded window with the theme's rim; the pair sits in rows 22..70.
static Canvas NextPairBackdrop(const Theme &t)
{
    Canvas c = MakeCanvas(32, 72, t.boardBottom);
    FillVertical(c, {Darken(t.boardTop, 0.2f), t.boardBottom});
    FillShape(c, 0, 0, 32, 72, [](float x, float y) { return std::fabs(SdBox(x, y, 16, 36, 15.5f, 35.5f, 6)) - 1.0f; },
              t.accent, 0.9f);
    FillShape(c, 0, 0, 32, 72, [](float x, float y) { return std::fabs(SdBox(x, y, 16, 36, 13.5f, 33.5f, 5)) - 0.5f; },
              Darken(t.accent, 0.5f), 0.6f);
    TextStyle s;
    s.size = 8;
    s.top = s.bottom = Lighten(t.accent, 0.2f);
    DrawText(c, "NEXT", 16, 14, s, 0.5f);
    return c;
}

// A review picture of a round in play: both boards with candies on the set's play screen.
static bool WritePlayMock(const std::string &review, int set, const Canvas &screen, const Canvas &left,
                          const Canvas &right, const Canvas &next)
{
    if (candySheet.w == 0) return true;
    Canvas c = screen;
    Paste(c, left, 76, 96);
    Paste(c, right, 416, 96);
    Paste(c, next, 276, 102);
    Paste(c, next, 328, 102);
    // Column heights and colours from a fixed little scene; shapes joined as the game does.
    static const char *rows[6] = {"112233", "114234", "554776", "5S1S76", "222S33", "667711"};
    for (int board = 0; board < 2; board++)
        for (int r = 0; r < 6; r++)
            for (int col = 0; col < 6; col++) {
                char k = rows[r][(col + board * 2) % 6];
                int x = (board ? 416 : 76) + col * 24, y = 96 + (6 + r) * 24;
                if (k == 'S') {
                    DrawCandySprite(c, 9, 0, x, y);
                    continue;
                }
                auto same = [&](int rr, int cc) {
                    return rr >= 0 && rr < 6 && cc >= 0 && cc < 6 && rows[rr][(cc + board * 2) % 6] == k;
                };
                int bits = (same(r - 1, col) ? 1 : 0) | (same(r, col + 1) ? 2 : 0) | (same(r + 1, col) ? 4 : 0) |
                           (same(r, col - 1) ? 8 : 0);
                DrawCandySprite(c, k - '1', bits, x, y);
            }
    DrawCandySprite(c, 3, 0, 76 + 48, 96 + 48);
    DrawCandySprite(c, 3, 27, 76 + 48, 96 + 72);
    DrawCandySprite(c, 7, 0, 416 + 72, 96 + 24);
    DrawCandySprite(c, 8, 0, 416 + 72, 96 + 48);
    DrawCandySprite(c, 1, 0, 280, 124);
    DrawCandySprite(c, 2, 26, 280, 148);
    char name[64];
    snprintf(name, sizeof name, "/play-%d.png", set);
    return WritePNGFile(review + name, c);
}

static bool WriteLevels(const std::string &resources, const std::string &review)
{
    for (int set : artSets) {
        const Theme &t = ThemeOfSet(set);
        int base = 1000 + 100 * set, seed = 1000 + set * 37;
        Canvas screen = MakeCanvas(640, 480, t.skyTop);
        PaintScenery(screen, t, seed);
        Canvas left = BoardBackground(t, seed, false), right = BoardBackground(t, seed + 3, true);
        Canvas next = NextPairBackdrop(t);
        if (!WritePNG(resources, base + 0, left) || !WriteJPEG(resources, base + 1, screen) ||
            !WritePNG(resources, base + 2, next) ||
            !WritePNG(resources, base + 4, HandicapBackground(t, seed)) ||
            !WritePNG(resources, base + 5, right) || !WritePlayMock(review, set, screen, left, right, next))
            return false;
    }
    return true;
}

static GeneratorEntry levelsEntry("levels", WriteLevels);
