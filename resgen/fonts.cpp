// fonts.cpp -- the eleven font pictures 250..260: DejaVu glyphs dark on white, bounds in the bottom row.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "graphics/font.h"
#include "resgen/paint.h"
#include "resgen/resgen.h"

// White columns between glyphs; half of it lies before each glyph's pixels.
static const int glyphSpacing = 2;

// How one font is made: the face and size of its letters and where the baseline sits.
struct FontStyle {
    FaceId face;
    float size;
    int baseline; // row of the baseline inside the glyph box
    int height;   // whole picture, marker row included
    int pad;      // extra columns on each side of every glyph (room for outlines)
};

static const FontStyle menuFont = {SansBoldFace, 15, 15, 20, 0};     // 250
static const FontStyle largeFont = {SansBoldFace, 21, 21, 28, 0};    // 251
static const FontStyle countdownFont = {SansBoldFace, 82, 62, 66, 1}; // 252
static const FontStyle bubbleFont = {SansFace, 14, 14, 28, 0};       // 253
static const FontStyle scoreFont = {SansBoldFace, 14, 12, 15, 1};    // 254, 255
static const FontStyle labelFont = {SansBoldFace, 17, 17, 22, 1};    // 256
static const FontStyle smallFont = {SansFace, 12, 11, 15, 0};        // 258

// A glyph of a font: its ink, as wide as the glyph's advance and one row shorter than the
// picture (the bottom row belongs to the markers).
static GreyMap BlankGlyph(int width, const FontStyle &s) { return MakeGreyMap(width, s.height - 1, 0); }

static void Stamp(GreyMap &into, const GreyMap &from, int x, int y)
{
    for (int j = 0; j < from.h; j++)
        for (int i = 0; i < from.w; i++) {
            int tx = x + i, ty = y + j;
            if (tx < 0 || ty < 0 || tx >= into.w || ty >= into.h) continue;
            into.at(tx, ty) = std::min(1.0f, into.at(tx, ty) + from.at(i, j));
        }
}

// One character rendered with the font's face; the width is its rounded advance, widened
// only when the ink would stick out of it.
static GreyMap TextGlyph(int codepoint, const FontStyle &s)
{
    GlyphImage g = RenderGlyph(s.face, codepoint, s.size);
    int shift = std::max(0, -g.left);
    int width = std::max((int)std::lround(g.advance) + shift, g.left + shift + g.map.w);
    GreyMap m = BlankGlyph(std::max(width, 1) + 2 * s.pad, s);
    Stamp(m, g.map, s.pad + shift + g.left, s.baseline + g.top);
    return m;
}

// A whole word as one glyph (the round-time and bonus labels).
static GreyMap WordGlyph(const char *word, const FontStyle &s)
{
    int ox, oy;
    GreyMap line = RenderLine(s.face, word, s.size, 0, &ox, &oy);
    int width = (int)std::ceil(TextAdvance(s.face, word, s.size)) + 2 * s.pad;
    GreyMap m = BlankGlyph(width, s);
    Stamp(m, line, s.pad - ox, s.baseline - oy);
    return m;
}

// Paints a distance-field shape into a glyph, anti-aliased.
template <class Distance> static void Paint(GreyMap &m, Distance sd, float amount = 1)
{
    for (int y = 0; y < m.h; y++)
        for (int x = 0; x < m.w; x++) {
            float a = Coverage(sd(x + 0.5f, y + 0.5f)) * amount;
            if (a > m.at(x, y)) m.at(x, y) = a;
        }
}

template <class Distance> static void Erase(GreyMap &m, Distance sd)
{
    for (int y = 0; y < m.h; y++)
        for (int x = 0; x < m.w; x++) m.at(x, y) *= 1 - Coverage(sd(x + 0.5f, y + 0.5f));
}

// Font 250's marks: 1 on, 2 off, 3 bullet, 4 and 5 spare ornaments (heart, diamond).
static GreyMap MenuMark(int code)
{
    const FontStyle &s = menuFont;
    GreyMap m = BlankGlyph(16, s);
    float cx = 7.5f, cy = s.baseline - 5.5f;
    auto ring = [&](float x, float y) { return std::fabs(SdCircle(x, y, cx, cy, 5.6f)) - 0.9f; };
    switch (code) {
    case 1:
        Paint(m, ring);
        Paint(m, [&](float x, float y) { return SdCircle(x, y, cx, cy, 3.0f); });
        break;
    case 2: Paint(m, ring); break;
    case 3: Paint(m, [&](float x, float y) { return SdStar(x, y, cx, cy, 6.5f, 2.9f, 5, 0); }); break;
    case 4: Paint(m, [&](float x, float y) { return SdHeart(x, y, cx, cy - 1, 5.0f); }); break;
    default:
        Paint(m, [&](float x, float y) {
            float p[8] = {cx, cy - 6.5f, cx + 5, cy, cx, cy + 6.5f, cx - 5, cy};
            return SdPolygon(x, y, p, 4);
        });
        break;
    }
    return m;
}

// The speech bubble's tail: 1 its black rim, 2 its white inside, drawn over each other from
// the same pen two rows above the bubble's bottom edge so the inside opens into the bubble.
static GreyMap BubbleTail(int code)
{
    GreyMap m = BlankGlyph(34, bubbleFont);
    auto tail = [](float x, float y) {
        float p[8] = {6, -3, 22, -3, 28, 12, 31, 25};
        return SdPolygon(x, y, p, 4) - 0.3f;
    };
    if (code == 1) Paint(m, [&](float x, float y) { return tail(x, y) - 1.6f; });
    else Paint(m, tail);
    return m;
}

// Font 255 is the ring around font 254's glyphs: drawn in black after the coloured glyph,
// it outlines it without covering it.
static GreyMap OutlineRing(const GreyMap &glyph)
{
    GreyMap grown = Dilate(glyph, 1.5f), ring = grown;
    for (size_t i = 0; i < ring.v.size(); i++)
        ring.v[i] = Clamp01(grown.v[i] - glyph.v[i] * 1.2f);
    return ring;
}

// The ending's badge ('*' of font 257): a frosted card drawn in white over the page, with a
// rosette on top; the heading sits 45 rows down, the credit lines below it.
static GreyMap Badge()
{
    FontStyle s = {SansFace, 0, 0, 210, 0};
    GreyMap m = BlankGlyph(272, s);
    auto card = [](float x, float y) { return SdBox(x, y, 136, 114, 132, 88, 16); };
    Paint(m, card, 0.78f);
    Paint(m, [&](float x, float y) { return std::fabs(card(x, y) + 4) - 1.3f; });
    auto rosette = [](float x, float y) { return SdStar(x, y, 136, 24, 23, 19, 14, 0); };
    Paint(m, rosette);
    Erase(m, [](float x, float y) { return SdStar(x, y, 136, 24.5f, 13, 5.8f, 5, 0); });
    Paint(m, [](float x, float y) { return SdStar(x, y, 136, 24.5f, 9.5f, 4.2f, 5, 0); }, 0.55f);
    for (int side = -1; side <= 1; side += 2) {
        float cx = 136 + side * 96;
        Paint(m, [&](float x, float y) { return SdStar(x, y, cx, 30, 6, 2.6f, 4, 0.125f); });
    }
    return m;
}

static GreyMap Dot()
{
    FontStyle s = {SansFace, 0, 0, 7, 0};
    GreyMap m = BlankGlyph(16, s);
    Paint(m, [](float x, float y) { return SdCircle(x, y, 8, 3, 1.7f); });
    return m;
}

// Lays the glyphs side by side with the marker row below: spacing, then per glyph one
// marker pixel and a white run of its width plus the spacing.
static GreyMap AssembleStrip(const std::vector<GreyMap> &glyphs, int height)
{
    int width = glyphSpacing;
    for (const GreyMap &g : glyphs) width += 1 + g.w + glyphSpacing;
    GreyMap strip = MakeGreyMap(width, height, 0);
    int x = glyphSpacing;
    for (const GreyMap &g : glyphs) {
        strip.at(x, height - 1) = 1;
        x += 1;
        Stamp(strip, g, x + glyphSpacing / 2, 0);
        x += g.w + glyphSpacing;
    }
    return strip;
}

static GreyMap ByStyle(uint8_t c, const FontStyle &s)
{
    // The score text shows its factor as a proper multiplication sign.
    int codepoint = (&s == &scoreFont && c == '*') ? 0xD7 : c;
    return TextGlyph(codepoint, s);
}

static GreyMap FontGlyph(int id, uint8_t c)
{
    switch (id) {
    case 250: return c >= 1 && c <= 5 ? MenuMark(c) : ByStyle(c, menuFont);
    case 251: return ByStyle(c, largeFont);
    case 252: return ByStyle(c, countdownFont);
    case 253: return c == 1 || c == 2 ? BubbleTail(c) : ByStyle(c, bubbleFont);
    case 254: return ByStyle(c, scoreFont);
    case 255: return OutlineRing(ByStyle(c, scoreFont));
    case 256: return WordGlyph(c == 'A' ? "TIME" : "BONUS", labelFont);
    case 257: return Badge();
    case 258: return ByStyle(c, smallFont);
    case 259: return Dot();
    default: return TextGlyph('X', largeFont);
    }
}

static bool WriteFonts(const std::string &resources, const std::string &)
{
    for (int id = FirstFontID; id <= LastFontID; id++) {
        std::vector<GreyMap> glyphs;
        for (const char *c = fontCharacterSets[id - FirstFontID]; *c; c++)
            glyphs.push_back(FontGlyph(id, (uint8_t)*c));
        int height = glyphs.front().h + 1;
        if (!WriteDarknessPNG(resources, id, AssembleStrip(glyphs, height))) return false;
    }
    return true;
}

static GeneratorEntry fontsEntry("fonts", WriteFonts);
