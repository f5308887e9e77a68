// surface.cpp -- 16-bit rectangles and points, 8- and 32-bit surfaces, the acquire stack.
#include "video/surface.h"

#include "shell/shell.h"
#include "video/present.h"

// The acquired surfaces; the top entry is where mask, text and board drawers draw.
static SDL_Surface *surfaceStack[10];
static int surfaceStackTop = -1;

SDL_Rect *SDLRectFromMRect(const MRect *in, SDL_Rect *out)
{
    out->x = in->left;
    out->y = in->top;
    out->w = in->right - in->left;
    out->h = in->bottom - in->top;
    return out;
}

MRect *MRectFromSDLRect(const SDL_Rect *in, MRect *out)
{
    out->top = (int16_t)in->y;
    out->left = (int16_t)in->x;
    out->bottom = (int16_t)(in->y + in->h);
    out->right = (int16_t)(in->x + in->w);
    return out;
}

void OffsetMRect(MRect *r, int dh, int dv)
{
    r->top = (int16_t)(r->top + dv);
    r->bottom = (int16_t)(r->bottom + dv);
    r->left = (int16_t)(r->left + dh);
    r->right = (int16_t)(r->right + dh);
}

void UnionMRect(const MRect *a, const MRect *b, MRect *out)
{
    MRect u;
    u.top = a->top < b->top ? a->top : b->top;
    u.left = a->left < b->left ? a->left : b->left;
    u.bottom = a->bottom > b->bottom ? a->bottom : b->bottom;
    u.right = a->right > b->right ? a->right : b->right;
    *out = u;
}

uint32_t PackMPoint(MPoint p) { return (uint16_t)p.v | ((uint32_t)(uint16_t)p.h << 16); }

bool PointInMRect(uint32_t point, const MRect *r)
{
    int16_t v = (int16_t)(point & 0xFFFF);
    int16_t h = (int16_t)(point >> 16);
    return r->left <= h && h < r->right && r->top <= v && v < r->bottom;
}

void PlaceMRect(MRect *r, double fx, double fy)
{
    int width = r->right - r->left;
    int height = r->bottom - r->top;
    OffsetMRect(r, -r->left, -r->top);
    int16_t dh = (int16_t)(int)((640 - width) * fx);
    dh &= ~3;
    int dv = (int)((480 - height) * fy);
    OffsetMRect(r, dh, dv);
}

SDL_Surface *SDLU_InitSurface(const SDL_Rect *rect, int depth)
{
    SDL_Surface *surface;
    if (depth == 8) {
        surface = SDL_CreateRGBSurface(0, rect->w, rect->h, 8, 0, 0, 0, 0);
        if (surface) SDL_SetSurfacePalette(surface, greyPalette);
    } else if (depth == 32) {
        surface = SDL_CreateRGBSurface(0, rect->w, rect->h, 32, 0x00FF0000, 0x0000FF00,
                                       0x000000FF, 0);
    } else {
        FatalError("SDLU_InitSurface: invalid depth");
    }
    if (!surface) FatalError("SDLU_InitSurface: SDL_CreateRGBSurface");
    SDL_FillRect(surface, rect, SDL_MapRGB(surface->format, 255, 255, 255));
    return surface;
}

// SDL's own 32-to-8-bit blit squeezes colours through 3-3-2 bits before it looks
// up the palette, which would leave fonts and weight maps with eight grey levels.
// The nearest grey of the palette is the rounded mean of the three channels.
static void CopyAsNearestGrey(SDL_Surface *from, const SDL_Rect *clip, SDL_Surface *to)
{
    for (int y = 0; y < clip->h; y++) {
        const Uint32 *in =
            (const Uint32 *)((const Uint8 *)from->pixels + (clip->y + y) * from->pitch) + clip->x;
        Uint8 *out = (Uint8 *)to->pixels + y * to->pitch;
        for (int x = 0; x < clip->w; x++) {
            Uint32 p = in[x];
            Uint32 sum = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
            out[x] = (Uint8)(255 - (sum + 1) / 3);
        }
    }
}

void ChangeSurfaceDepth(SDL_Surface **surface, int depth)
{
    SDL_Surface *old = *surface;
    SDL_Rect clip = old->clip_rect;
    SDL_Surface *fresh = SDLU_InitSurface(&clip, depth);
    if (depth == 8 && old->format->BytesPerPixel == 4) {
        CopyAsNearestGrey(old, &clip, fresh);
    } else {
        SDL_Rect destClip = fresh->clip_rect;
        SDL_BlitSurface(old, &clip, fresh, &destClip);
    }
    SDL_FreeSurface(old);
    *surface = fresh;
}

void SDLU_AcquireSurface(SDL_Surface *surface)
{
    if (surfaceStackTop == 9) FatalError("SDLU_AcquireSurface: overflow");
    surfaceStack[++surfaceStackTop] = surface;
}

void SDLU_ReleaseSurface(SDL_Surface *surface)
{
    if (surfaceStackTop < 0) FatalError("SDLU_ReleaseSurface: underflow");
    if (surfaceStack[surfaceStackTop] != surface) FatalError("SDLU_ReleaseSurface: out of order");
    surfaceStackTop--;
}

SDL_Surface *CurrentSurface(void)
{
    return surfaceStackTop >= 0 ? surfaceStack[surfaceStackTop] : nullptr;
}

void SDLU_GetPixel(SDL_Surface *surface, int x, int y, uint8_t rgb[3])
{
    const uint8_t *row = (const uint8_t *)surface->pixels + y * surface->pitch;
    Uint32 value;
    switch (surface->format->BytesPerPixel) {
    case 1: value = row[x]; break;
    case 2: value = ((const Uint16 *)row)[x]; break;
    case 4: value = ((const Uint32 *)row)[x]; break;
    default: FatalError("SDLU_GetPixel: unrecognized surface format");
    }
    SDL_GetRGB(value, surface->format, &rgb[0], &rgb[1], &rgb[2]);
}

void BlitToFrame(SDL_Surface *source, const SDL_Rect *sourceRect, const SDL_Rect *destRect)
{
    BlitSurface(source, sourceRect, FrameSurface, destRect);
}

void BlitSurface(SDL_Surface *source, const SDL_Rect *sourceRect, SDL_Surface *dest,
                 const SDL_Rect *destRect)
{
    // SDL may change the destination rectangle it is given; ours stay untouched.
    SDL_Rect d;
    SDL_Rect *dp = nullptr;
    if (destRect) {
        d = *destRect;
        dp = &d;
    }
    SDL_BlitSurface(source, sourceRect, dest, dp);
}

void SDLU_FillBlack(SDL_Surface *surface, const MRect *r)
{
    SDL_Rect rect;
    SDL_FillRect(surface, r ? SDLRectFromMRect(r, &rect) : nullptr, 0);
}

void SDLU_SetClip(SDL_Surface *surface, const SDL_Rect *clip) { SDL_SetClipRect(surface, clip); }
