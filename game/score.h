// score.h -- the score display under each board: big glyphs and a number that counts up.
#pragma once
#include <SDL.h>
#include <cstdint>

#include "video/surface.h"

// The 144x32 surface a score is composed on, and the big glyph picture (203) with
// its mask (204): A..Z, the full stop, 0..9 and four label glyphs ! " # $.
extern SDL_Surface *scoreSurface;
extern SDL_Surface *bigGlyphs;
extern SDL_Surface *bigGlyphMask;
extern int32_t scoreTime[2]; // tick of the next count-up step

// Start-up: both scoreRects placed, the surface and the glyph pictures, scores zero.
void InitScoreDisplay(void);
// Every frame from UpdatePlayers: the shown score creeps up by 1525, 175 or 25 a
// tick depending on how far behind it is.
void CountUpScore(int player);
// The shown score right-aligned after its label, copied to scoreRect on the frame.
void DrawScore(int player);
// One 16x32 glyph at r on the current surface; characters without a glyph draw nothing.
void DrawBigGlyph(char c, const MRect *r);
