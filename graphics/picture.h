// picture.h -- resource paths and numbered pictures (JPEG before PNG) loaded into surfaces.
#pragma once
#include <SDL.h>

// Formats into one shared 1024-byte buffer and returns it: use the path before
// asking for the next one. Number 0 leaves out the underscore and the number.
const char *ResourcePath(const char *kind, int number, const char *extension);
bool FileExists(const char *path);
bool PictureExists(int number);

// Depth 0 keeps the decoded 32-bit picture, 8 gives grey levels, 32 a fresh copy.
// Returns null when neither PICT_n.jpg nor PICT_n.png exists; an undecodable
// file gives an empty (0 by 0) surface. The caller frees the surface.
SDL_Surface *LoadPicture(int number, int depth);
// Copies the picture to dest's clip origin; draws nothing when it is missing or dest is null.
void DrawPicture(SDL_Surface *dest, int number);

// The blitters read whatever size their callers name, so a picture smaller than its
// readers expect (a damaged or modded file) would be read outside its pixels. Loaders
// of pictures read that way call this right after loading: it ends the program with
// "<operation>: <file> is W by H pixels, needs at least width by height" when the
// picture is smaller. A missing picture (null) passes; its readers draw nothing.
void RequirePictureSize(const char *operation, int number, const SDL_Surface *picture,
                        int width, int height);

// A whole-screen picture at 32 bits for a screen to compose on (the menu, the
// high-score screen): RequirePictureSize for 640 by 480 under operation, and a black
// surface of that size when the picture is missing. The caller frees it.
SDL_Surface *LoadScreenPicture(const char *operation, int number);
