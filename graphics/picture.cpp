// picture.cpp -- resource paths and numbered pictures (JPEG before PNG) loaded into surfaces.
#include "graphics/picture.h"

#include <cstdio>
#include <cstdlib>

#include "graphics/decode.h"
#include "shell/shell.h"
#include "video/surface.h"

// Turns a picture number into a file path, decodes that file and hands the pixels on as an SDL
// surface. PicturePath chooses the file, LoadPicture decodes and converts it, and DrawPicture and
// LoadScreenPicture build on LoadPicture. Paths all pass through this one buffer, so a pointer
// from PicturePath also goes stale at the next ResourcePath call.
static char pathBuffer[1024]; // shared result of ResourcePath

// "PICT", 200 and ".jpg" give the prefix followed by PICT_200.jpg; snprintf cuts a longer path to
// 1023 characters.
const char *ResourcePath(const char *kind, int number, const char *extension)
{
    if (number != 0)
        snprintf(pathBuffer, sizeof pathBuffer, "%s%s_%d%s", resourcePrefix, kind, number,
                 extension);
    else
        snprintf(pathBuffer, sizeof pathBuffer, "%s%s%s", resourcePrefix, kind, extension);
    return pathBuffer;
}

bool FileExists(const char *path)
{
    FILE *f = fopen(path, "rb");
    if (!f) return false;
    fclose(f);
    return true;
}

// The choice rests on opening alone: a damaged .jpg still hides a good .png of the same number.
static const char *PicturePath(int number)
{
    const char *path = ResourcePath("PICT", number, ".jpg");
    if (FileExists(path)) return path;
    path = ResourcePath("PICT", number, ".png");
    if (FileExists(path)) return path;
    return nullptr;
}

bool PictureExists(int number) { return PicturePath(number) != nullptr; }

// Decoded RGB bytes into the surface's X-R-G-B pixels.
static void CopyDecodedPixels(SDL_Surface *surface, const unsigned char *rgb, int width,
                              int height)
{
    SDL_LockSurface(surface);
    for (int y = 0; y < height; y++) {
        // Surface rows are pitch bytes apart and may be padded, while decoded rows are packed at
        // width * 3.
        Uint32 *out = (Uint32 *)((Uint8 *)surface->pixels + y * surface->pitch);
        const unsigned char *in = rgb + (size_t)y * width * 3;
        // Bytes 0x12, 0x34, 0x56 become 0xFF123456.
        for (int x = 0; x < width; x++, in += 3)
            out[x] = 0xFF000000u | ((Uint32)in[0] << 16) | ((Uint32)in[1] << 8) | in[2];
    }
    SDL_UnlockSurface(surface);
}

SDL_Surface *LoadPicture(int number, int depth)
{
    const char *path = PicturePath(number);
    if (!path) return nullptr;
    int width, height;
    // A failed decode leaves both sizes at 0, which makes the surface below empty rather than
    // null.
    unsigned char *rgb = DecodePictureFile(path, &width, &height);
    SDL_Rect rect = {0, 0, width, height};
    SDL_Surface *surface = SDLU_InitSurface(&rect, 32);
    if (rgb) CopyDecodedPixels(surface, rgb, width, height);
    free(rgb);
    if (depth != 0) ChangeSurfaceDepth(&surface, depth);
    return surface;
}

void DrawPicture(SDL_Surface *dest, int number)
{
    if (!dest) return; // a surface whose own picture was missing at start-up
    SDL_Surface *picture = LoadPicture(number, 0);
    if (!picture) return;
    SDL_Rect from = picture->clip_rect;
    // A copy, because SDL_BlitSurface writes the clipped rectangle back into it.
    SDL_Rect to = dest->clip_rect;
    SDL_BlitSurface(picture, &from, dest, &to);
    SDL_FreeSurface(picture);
}

// Not inlined: GCC's truncation check misreads the message's buffer inside
// LoadScreenPicture, and the fatal path gains nothing from inlining.
[[gnu::noinline]] void RequirePictureSize(const char *operation, int number,
                                          const SDL_Surface *picture, int width, int height)
{
    // One short side is enough: 640 by 479 fails a 640 by 480 check, as does the 0 by 0 surface of
    // an undecodable file.
    if (!picture || (picture->w >= width && picture->h >= height)) return;
    const char *path = PicturePath(number);
    char message[1024];
    snprintf(message, sizeof message, "%s: %s is %d by %d pixels, needs at least %d by %d",
             operation, path ? path : ResourcePath("PICT", number, ""), picture->w, picture->h,
             width, height);
    FatalError(message);
}

SDL_Surface *LoadScreenPicture(const char *operation, int number)
{
    SDL_Surface *p = LoadPicture(number, 32);
    RequirePictureSize(operation, number, p, 640, 480);
    // Null got through the size check, so only a missing picture reaches the black surface.
    if (p) return p;
    SDL_Rect whole = {0, 0, 640, 480};
    p = SDLU_InitSurface(&whole, 32);
    SDLU_FillBlack(p, nullptr);
    return p;
}
