// font_fuzz.cpp -- libFuzzer target: the font loader over arbitrary picture bytes, then every character drawn at the edges of a surface, plain and faded.
//
// Input: one byte choosing the font (and so its character set), then the picture file.
#include <SDL.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "graphics/font.h"
#include "shell/shell.h"
#include "video/present.h"
#include "video/surface.h"

enum { Width = 64, Height = 48, Sentinel = 0x5A };

static std::string pictureFile; // the one picture this target writes and loads

static void StartOnce(void)
{
    if (!pictureFile.empty()) return;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) abort();
    InitVideoLayer();
    char folder[] = "/tmp/fizzfont.XXXXXX";
    if (!mkdtemp(folder)) abort();
    snprintf(resourcePrefix, sizeof resourcePrefix, "%s/", folder);
    pictureFile = std::string(folder) + "/PICT_250.jpg"; // the content decides the format
}

static bool WritePicture(const uint8_t *bytes, size_t size)
{
    FILE *f = fopen(pictureFile.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes, 1, size, f) == size;
    return fclose(f) == 0 && ok;
}

// Pens just inside and just outside each edge of the clip rectangle for a glyph of
// w by h: the fit test decides at exactly these places.
static void DrawAtEdges(const FontRecord *font, uint8_t c, const SDL_Rect &clip)
{
    const int w = (int)font->width[c], h = font->surface->h;
    const int across[4] = {clip.x - 1, clip.x, clip.x + clip.w - w, clip.x + clip.w - w + 1};
    const int down[4] = {clip.y - 1, clip.y, clip.y + clip.h - h, clip.y + clip.h - h + 1};
    static const int shadows[3] = {0, 1, 3};
    static const int opacities[5] = {0, 1, 128, 255, 256};
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) {
            const MPoint start = {(int16_t)down[j], (int16_t)across[i]};
            for (int shadow : shadows) {
                MPoint pen = start;
                DrawChar(font, c, &pen, 250, 40, 90, shadow);
            }
            for (int opacity : opacities) {
                MPoint pen = start;
                DrawCharFaded(font, c, &pen, 20, 200, 120, opacity);
            }
        }
}

// Every character onto a surface whose pixels are exactly one block, so the
// sanitizer sees any write past it; with an inner clip rectangle, nothing outside
// that rectangle may change either.
static void DrawEverything(const FontRecord *font, const SDL_Rect *clip)
{
    uint32_t *pixels = (uint32_t *)malloc(Width * Height * 4);
    memset(pixels, Sentinel, Width * Height * 4);
    SDL_Surface *dest =
        SDL_CreateRGBSurfaceFrom(pixels, Width, Height, 32, Width * 4, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_SetClipRect(dest, clip);
    SDLU_AcquireSurface(dest);
    for (int c = 0; c < 256; c++) DrawAtEdges(font, (uint8_t)c, dest->clip_rect);
    SDLU_ReleaseSurface(dest);
    const SDL_Rect &r = dest->clip_rect;
    for (int y = 0; y < Height; y++)
        for (int x = 0; x < Width; x++) {
            bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
            if (!inside && pixels[y * Width + x] != Sentinel * 0x01010101u) abort();
        }
    SDL_FreeSurface(dest);
    free(pixels);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) return 0;
    StartOnce();
    const int index = data[0] % FontCount;
    if (!WritePicture(data + 1, size - 1)) abort();
    FontRecord font;
    memset(&font, 0, sizeof font);
    if (ReadFont(&font, FirstFontID, fontCharacterSets[index])) {
        DrawEverything(&font, nullptr);
        const SDL_Rect inner = {5, 3, Width - 12, Height - 9};
        DrawEverything(&font, &inner);
    }
    if (font.surface) SDL_FreeSurface(font.surface);
    return 0;
}
