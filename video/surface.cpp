// surface.cpp -- 16-bit rectangles and points, 8- and 32-bit surfaces, the acquire stack.
#include "video/surface.h"

#include <cstring>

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

// SDL's own copy and fill cost most of a microsecond a row when a row does not start on
// 16 bytes, however short it is (measured: a 100x400 copy 35 times slower than memcpy, a
// candy's 24x24 fill 16 us), and the menu copies and erases a thousand areas a second.
// Copies between surfaces of one 32-bit format, with no key, blending or modulation, are
// therefore plain row copies, clipped exactly as SDL clips them.
static bool PlainCopy(SDL_Surface *source, SDL_Surface *dest)
{
    SDL_BlendMode mode;
    Uint8 alpha, r, g, b;
    if (source == dest || source->format->format != dest->format->format) return false;
    if (source->format->BytesPerPixel != 4 || source->format->palette) return false;
    // SDL refuses a blit between locked surfaces; that stays its answer.
    if (SDL_MUSTLOCK(source) || SDL_MUSTLOCK(dest) || source->locked || dest->locked) return false;
    if (!source->pixels || !dest->pixels) return false;
    if (SDL_HasColorKey(source)) return false;
    if (SDL_GetSurfaceBlendMode(source, &mode) != 0 || mode != SDL_BLENDMODE_NONE) return false;
    if (SDL_GetSurfaceAlphaMod(source, &alpha) != 0 || alpha != 255) return false;
    return SDL_GetSurfaceColorMod(source, &r, &g, &b) == 0 && r == 255 && g == 255 && b == 255;
}

// SDL_UpperBlit's clipping: the source rectangle to the source surface (moving the
// destination with it), then the destination to its clip rectangle; the destination's own
// width and height are ignored.
static void CopyRows(SDL_Surface *source, const SDL_Rect *sourceRect, SDL_Surface *dest,
                     const SDL_Rect *destRect)
{
    SDL_Rect from = sourceRect ? *sourceRect : SDL_Rect{0, 0, source->w, source->h};
    SDL_Point to = destRect ? SDL_Point{destRect->x, destRect->y} : SDL_Point{0, 0};
    if (from.x < 0) from.w += from.x, to.x -= from.x, from.x = 0;
    if (from.y < 0) from.h += from.y, to.y -= from.y, from.y = 0;
    if (from.w > source->w - from.x) from.w = source->w - from.x;
    if (from.h > source->h - from.y) from.h = source->h - from.y;
    const SDL_Rect &clip = dest->clip_rect;
    int d = clip.x - to.x;
    if (d > 0) from.w -= d, to.x += d, from.x += d;
    d = to.x + from.w - clip.x - clip.w;
    if (d > 0) from.w -= d;
    d = clip.y - to.y;
    if (d > 0) from.h -= d, to.y += d, from.y += d;
    d = to.y + from.h - clip.y - clip.h;
    if (d > 0) from.h -= d;
    for (int y = 0; y < from.h && from.w > 0; y++)
        memcpy((Uint8 *)dest->pixels + (size_t)(to.y + y) * dest->pitch + (size_t)to.x * 4,
               (const Uint8 *)source->pixels + (size_t)(from.y + y) * source->pitch + (size_t)from.x * 4,
               (size_t)from.w * 4);
}

void BlitSurface(SDL_Surface *source, const SDL_Rect *sourceRect, SDL_Surface *dest,
                 const SDL_Rect *destRect)
{
    if (source && dest && PlainCopy(source, dest)) {
        CopyRows(source, sourceRect, dest, destRect);
        return;
    }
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
    SDL_Rect area = surface->clip_rect, rect;
    if (r && !SDL_IntersectRect(SDLRectFromMRect(r, &rect), &surface->clip_rect, &area)) return;
    if (SDL_RectEmpty(&area) || !surface->pixels) return;
    int bytes = surface->format->BytesPerPixel;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    for (int y = area.y; y < area.y + area.h; y++)
        memset((Uint8 *)surface->pixels + (size_t)y * surface->pitch + (size_t)area.x * bytes, 0,
               (size_t)area.w * bytes);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

void SDLU_SetClip(SDL_Surface *surface, const SDL_Rect *clip) { SDL_SetClipRect(surface, clip); }
