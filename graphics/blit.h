// blit.h -- the software blitters: masked copies, tints, weight-map blends and gradient washes.
#pragma once
#include <SDL.h>

#include "video/surface.h"

// The candy sheet (picture 200, 32-bit) and its mask (201, 8-bit) that DrawSprite
// reads; the loading sequence fills them.
extern SDL_Surface *zoradSheet;
extern SDL_Surface *zoradMask;

// Every blitter clips to the destination's clip rectangle and reads each other
// rectangle only from its top-left corner; the size comes from the rectangle
// named in each comment. Weights run 0..256, blends shift by 8.

// Source pixel wherever the mask byte is non-zero. Size: the source rectangle.
void CopyThroughMask(SDL_Surface *source, SDL_Surface *mask, SDL_Surface *dest,
                     const MRect *sourceRect, const MRect *maskRect, const MRect *destRect);
// CopyThroughMask from the candy sheet into CurrentSurface. Size: the sprite rectangle.
void DrawSprite(const MRect *spriteRect, const MRect *destRect);
// Blends dest toward the colour wherever the mask is set. Size: the mask rectangle.
void TintThroughMask(SDL_Surface *mask, SDL_Surface *dest, const MRect *maskRect,
                     const MRect *destRect, int red, int green, int blue, int weight);
// dest = source blended toward the colour; may work in place. Size: the destination rectangle.
void TintRect(SDL_Surface *source, SDL_Surface *dest, const MRect *sourceRect,
              const MRect *destRect, int red, int green, int blue, int weight);
// White weight selects the first source, black the second. Size: the second rectangle.
void BlendThroughWeightMap(SDL_Surface *first, SDL_Surface *second, SDL_Surface *weightMap,
                           SDL_Surface *dest, const MRect *firstRect, const MRect *secondRect,
                           const MRect *weightRect, const MRect *destRect);
// Where the mask is set, dissolves first into second along the weight map as
// amount rises 0..255. Size: the second rectangle.
void BlendThroughMasks(SDL_Surface *first, SDL_Surface *second, SDL_Surface *mask,
                       SDL_Surface *weightMap, SDL_Surface *dest, const MRect *firstRect,
                       const MRect *secondRect, const MRect *maskRect, const MRect *weightRect,
                       const MRect *destRect, int amount);

// Corner colours of a GradientWash, each {red, green, blue}.
struct WashColours {
    int topLeft[3], topRight[3], bottomLeft[3], bottomRight[3];
};
// Shades source toward a four-corner gradient with a 2x2 dither. Size: the destination rectangle.
void GradientWash(SDL_Surface *source, SDL_Surface *dest, const MRect *sourceRect,
                  const MRect *destRect, const WashColours *colours, int weight);
