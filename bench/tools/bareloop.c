/* bareloop.c -- the floor: a bare SDL2 program presenting a 640x480 streaming texture at 60 Hz.
 *   fizz_bareloop [window]
 * Full screen on the desktop, or a 640x480 window; the renderer SDL picks, vertical sync
 * asked for, every frame uploaded whole and presented, paced to a sixtieth of a second
 * where presenting does not wait. Ends on the quit event (window closed, SIGTERM). */
#include <SDL.h>
#include <string.h>

int main(int argc, char **argv)
{
    int windowed = argc > 1 && strcmp(argv[1], "window") == 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "best");
    Uint32 flags = windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window *window = SDL_CreateWindow("bare loop", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, 640, 480, flags);
    SDL_Renderer *renderer = window ? SDL_CreateRenderer(window, -1, 0) : NULL;
    SDL_Texture *texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                                        SDL_TEXTUREACCESS_STREAMING, 640, 480)
                                    : NULL;
    if (!texture) return 1;
    SDL_RenderSetLogicalSize(renderer, 640, 480);
    static Uint32 pixels[640 * 480];
    for (int i = 0; i < 640 * 480; i++) pixels[i] = 0x406080 + (Uint32)(i % 640);
    for (Uint32 frame = 0;; frame++) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) {
                SDL_Quit();
                return 0;
            }
        Uint32 due = SDL_GetTicks() + 16;
        pixels[frame % (640 * 480)] ^= 0xFFFFFF; // a changing frame, as a game's
        SDL_UpdateTexture(texture, NULL, pixels, 640 * 4);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, NULL, NULL);
        SDL_RenderPresent(renderer);
        Uint32 now = SDL_GetTicks();
        if ((Sint32)(due - now) > 0) SDL_Delay(due - now);
    }
}
