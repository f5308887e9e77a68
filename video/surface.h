// surface.h -- 16-bit rectangles and points, 8- and 32-bit surfaces, the acquire stack.
#pragma once
#include <SDL.h>
#include <cstdint>

// Rows top..bottom-1, columns left..right-1. The field order is the order of
// rectangle tables elsewhere in the game, so keep it.
struct MRect {
    int16_t top, left, bottom, right;
};

struct MPoint {
    int16_t v, h;
};

// Rectangle arithmetic wraps at 16 bits like the coordinates themselves.
SDL_Rect *SDLRectFromMRect(const MRect *in, SDL_Rect *out);
MRect *MRectFromSDLRect(const SDL_Rect *in, MRect *out);
void OffsetMRect(MRect *r, int dh, int dv);
void UnionMRect(const MRect *a, const MRect *b, MRect *out);
// point packs v in the low half and h in the high half.
bool PointInMRect(uint32_t point, const MRect *r);
uint32_t PackMPoint(MPoint p);
// Places r on the 640x480 screen at fractions of the free space (left edge to a multiple of 4).
void PlaceMRect(MRect *r, double fx, double fy);

// New 8-bit (grey palette) or 32-bit surface of rect's size, white inside rect.
SDL_Surface *SDLU_InitSurface(const SDL_Rect *rect, int depth);
// Replaces *surface by a copy at another depth (8 picks the nearest grey).
void ChangeSurfaceDepth(SDL_Surface **surface, int depth);

// Drawing routines without a destination draw into the top of this stack.
void SDLU_AcquireSurface(SDL_Surface *surface);
void SDLU_ReleaseSurface(SDL_Surface *surface);
SDL_Surface *CurrentSurface(void);

void SDLU_GetPixel(SDL_Surface *surface, int x, int y, uint8_t rgb[3]);

// Black over r (the whole surface when r is null), within the clip rectangle.
void SDLU_FillBlack(SDL_Surface *surface, const MRect *r);
// The clip rectangle every drawing routine keeps to; null restores the whole surface.
void SDLU_SetClip(SDL_Surface *surface, const SDL_Rect *clip);

// SDL's clipping blits; results are ignored as everywhere in the game.
void BlitToFrame(SDL_Surface *source, const SDL_Rect *sourceRect, const SDL_Rect *destRect);
void BlitSurface(SDL_Surface *source, const SDL_Rect *sourceRect, SDL_Surface *dest,
                 const SDL_Rect *destRect);
