// font.h -- the eleven bitmap fonts (ids 250..260) and drawing text one glyph at a time.
#pragma once
#include <SDL.h>
#include <cstdint>

#include "video/surface.h"

enum { FirstFontID = 250, LastFontID = 260, FontCount = 11 };

struct FontRecord {
    SDL_Surface *surface; // 8-bit: byte value is darkness
    uint32_t width[256];  // 0 for characters the font lacks
    uint32_t xOffset[256];
};

// The glyphs of each font picture from left to right, indexed by id - 250.
extern const char *const fontCharacterSets[FontCount];

// The loading sequence calls this once; a missing or malformed picture is fatal.
void LoadFonts(void);
// Reads the glyph bounds from the bottom row of the picture. Fatal when the picture
// is missing or has too few marker runs for the set.
FontRecord *LoadFont(FontRecord *font, int pictureNumber, const char *characterSet);
// LoadFont without the fatal end, for the font fuzz target: false where LoadFont would
// end the program. The record then holds the picture and the glyphs read so far.
bool ReadFont(FontRecord *font, int pictureNumber, const char *characterSet);
// Any id outside 250..260 is fatal.
FontRecord *GetFont(int fontID);

// Draw into CurrentSurface with the glyph's top-left at the pen, then advance the pen
// by the glyph width even when the glyph did not fit inside the clip rectangle.
void DrawChar(const FontRecord *font, uint8_t c, MPoint *pen, int red, int green, int blue,
              int shadow);
// Opacity 0..256; opacity 0 draws nothing and does not move the pen.
void DrawCharFaded(const FontRecord *font, uint8_t c, MPoint *pen, int red, int green, int blue,
                   int opacity);
// DrawChar for each character of a zero-terminated text, in one colour.
void DrawText(const FontRecord *font, const char *text, MPoint *pen, int red, int green, int blue,
              int shadow);
int TextWidth(const FontRecord *font, const char *text);
// Breaks text between words into at most maxLines lines no wider than width pixels in
// font (a word wider than that gets a line of its own) and returns how many it made.
// Each line holds at most 127 characters; words that do not fit in maxLines are left out.
// The network notices and the online dialogs lay their messages out with it.
enum { WrappedLineSize = 128 };
int WrapText(const FontRecord *font, const char *text, int width, char (*lines)[WrappedLineSize],
             int maxLines);
