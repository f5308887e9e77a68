// font.cpp -- the eleven bitmap fonts (ids 250..260) and drawing text one glyph at a time.
#include "graphics/font.h"

#include <cstdio>
#include <cstring>

#include "graphics/picture.h"
#include "shell/shell.h"

static FontRecord fonts[FontCount]; // indexed by id - 250

void LoadFonts(void)
{
    for (int i = 0; i < FontCount; i++)
        LoadFont(&fonts[i], FirstFontID + i, fontCharacterSets[i]);
}

FontRecord *LoadFont(FontRecord *font, int pictureNumber, const char *characterSet)
{
    if (!ReadFont(font, pictureNumber, characterSet))
        FatalError("LoadFont: files are missing or corrupt");
    return font;
}

// Glyph bounds live in the bottom row: white spacing, then per glyph a marker run and
// a white run of the glyph's width plus the spacing. False when the row runs out.
static bool ReadGlyphBounds(FontRecord *font, const char *characterSet)
{
    const SDL_Surface *surface = font->surface;
    const Uint8 *row = (const Uint8 *)surface->pixels + (surface->h - 1) * surface->pitch;
    const int end = surface->w;
    int x = 0;
    while (x < end && row[x] == 0) x++;
    const int spacing = x;
    for (const char *c = characterSet; *c; c++) {
        while (x < end && row[x] != 0) x++;
        if (x >= end) return false;
        int start = x;
        while (x < end && row[x] == 0) x++;
        // A white run shorter than the spacing would give a negative width.
        if (x - start < spacing) return false;
        uint8_t byte = (uint8_t)*c;
        font->xOffset[byte] = (uint32_t)(start + spacing / 2);
        font->width[byte] = (uint32_t)(x - start - spacing);
    }
    return true;
}

bool ReadFont(FontRecord *font, int pictureNumber, const char *characterSet)
{
    SDL_Surface *picture = LoadPicture(pictureNumber, 8);
    if (!picture) return false;
    SDL_Rect rect = {0, 0, picture->w, picture->h};
    SDL_Surface *surface = SDLU_InitSurface(&rect, 8);
    SDL_BlitSurface(picture, nullptr, surface, nullptr);
    SDL_FreeSurface(picture);
    if (font->surface) SDL_FreeSurface(font->surface);
    memset(font, 0, sizeof *font);
    font->surface = surface;
    if (surface->w == 0 || surface->h == 0) return false;
    return ReadGlyphBounds(font, characterSet);
}

FontRecord *GetFont(int fontID)
{
    if (fontID < FirstFontID || fontID > LastFontID) FatalError("GetFont: fontID");
    return &fonts[fontID - FirstFontID];
}

// Whether the whole glyph box at the pen lies inside the clip rectangle.
static bool GlyphFits(SDL_Surface *dest, const MPoint *pen, int w, int h)
{
    MRect clip;
    MRectFromSDLRect(&dest->clip_rect, &clip);
    return pen->h + w <= clip.right && pen->v + h <= clip.bottom && clip.left <= pen->h &&
           clip.top <= pen->v;
}

static inline Uint32 BlendChannels(Uint32 p, Uint32 colour, int a)
{
    Uint32 out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        Uint32 ch = (((p >> shift) & 0xFF) * (256 - a) + ((colour >> shift) & 0xFF) * a) >> 8;
        out |= ch << shift;
    }
    return out;
}

static inline Uint32 Darken(Uint32 p, int a) { return BlendChannels(p, 0, a); }

static inline Uint32 *DestPixel(SDL_Surface *dest, int x, int y)
{
    return (Uint32 *)((Uint8 *)dest->pixels + y * dest->pitch) + x;
}

// The shadow is not part of the fit test, so a glyph at the clip edge would cast
// its shadow outside the surface: those shadow pixels are left out.
static void DrawShadow(SDL_Surface *dest, int x, int y, int a)
{
    const SDL_Rect &clip = dest->clip_rect;
    if (x >= clip.x + clip.w || y >= clip.y + clip.h || x < clip.x || y < clip.y) return;
    Uint32 *s = DestPixel(dest, x, y);
    *s = a == 255 ? 0 : Darken(*s, a);
}

// Runs draw(x, y, darkness, pixel) over every inked glyph pixel, rows top to bottom,
// when the whole glyph fits; then advances the pen by the glyph's width either way.
template <typename PixelFunction>
static void WalkGlyph(const FontRecord *font, uint8_t c, MPoint *pen, PixelFunction draw)
{
    SDL_Surface *dest = CurrentSurface();
    int w = (int)font->width[c], h = font->surface ? font->surface->h : 0;
    if (w > 0 && GlyphFits(dest, pen, w, h)) {
        for (int y = 0; y < h; y++) {
            const Uint8 *glyph =
                (const Uint8 *)font->surface->pixels + y * font->surface->pitch + font->xOffset[c];
            Uint32 *p = DestPixel(dest, pen->h, pen->v + y);
            for (int x = 0; x < w; x++)
                if (glyph[x]) draw(pen->h + x, pen->v + y, glyph[x], &p[x]);
        }
    }
    pen->h = (int16_t)(pen->h + w);
}

static inline Uint32 PackColour(int red, int green, int blue)
{
    return ((Uint32)red << 16) | ((Uint32)green << 8) | (Uint32)blue;
}

void DrawChar(const FontRecord *font, uint8_t c, MPoint *pen, int red, int green, int blue,
              int shadow)
{
    SDL_Surface *dest = CurrentSurface();
    const Uint32 colour = PackColour(red, green, blue);
    WalkGlyph(font, c, pen, [=](int x, int y, int a, Uint32 *p) {
        if (shadow) DrawShadow(dest, x + shadow, y + shadow, a);
        *p = a == 255 ? colour : BlendChannels(*p, colour, a);
    });
}

void DrawCharFaded(const FontRecord *font, uint8_t c, MPoint *pen, int red, int green, int blue,
                   int opacity)
{
    if (opacity == 256) {
        DrawChar(font, c, pen, red, green, blue, 0);
        return;
    }
    if (opacity == 0) return;
    const Uint32 colour = PackColour(red, green, blue);
    WalkGlyph(font, c, pen, [=](int, int, int darkness, Uint32 *p) {
        int a = (darkness * opacity) >> 8;
        if (a) *p = BlendChannels(*p, colour, a);
    });
}

int TextWidth(const FontRecord *font, const char *text)
{
    int width = 0;
    for (const uint8_t *c = (const uint8_t *)text; *c; c++) width += (int)font->width[*c];
    return width;
}

int WrapText(const FontRecord *font, const char *text, int width, char (*lines)[WrappedLineSize],
             int maxLines)
{
    int count = 0;
    if (maxLines <= 0) return 0;
    lines[0][0] = 0;
    for (const char *word = text; *word;) {
        size_t length = strcspn(word, " ");
        char trial[WrappedLineSize];
        snprintf(trial, sizeof trial, "%s%s%.*s", lines[count], lines[count][0] ? " " : "",
                 (int)length, word);
        if (lines[count][0] && TextWidth(font, trial) > width) {
            if (++count == maxLines) return count;
            snprintf(trial, sizeof trial, "%.*s", (int)length, word);
        }
        snprintf(lines[count], sizeof lines[count], "%s", trial);
        word += length;
        while (*word == ' ') word++;
    }
    return lines[count][0] ? count + 1 : count;
}

void DrawText(const FontRecord *font, const char *text, MPoint *pen, int red, int green, int blue,
              int shadow)
{
    for (const char *c = text; *c; c++) DrawChar(font, (uint8_t)*c, pen, red, green, blue, shadow);
}
