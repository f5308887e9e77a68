// present_probe.cpp -- shows one picture through one way of presenting, for the whole-program
// test that compares both ways on a real X server.
//   present_probe renderer|surface     (in the folder that holds FizzbaneResources)
// Opens a window at the top left of the screen and reads lines "WIDTH HEIGHT WIDE CRISP"
// from standard input: sizes the window, applies the settings, presents title picture 300
// with a block of one-pixel checks over it, and answers "shown" once the window has its
// size. Ends at the end of its input.
#include <SDL.h>
#include <cstdio>

#include "graphics/picture.h"
#include "prefs/prefs.h"
#include "shell/clock.h"
#include "shell/shell.h"
#include "video/present.h"

static void DrawProbePicture(void)
{
    SDL_FillRect(FrameSurface, nullptr, 0);
    DrawPicture(FrameSurface, 300);
    // Fine checks where the band is shown in both layouts: any sampling slip shows there.
    for (int y = 200; y < 240; y++)
        for (int x = 300; x < 340; x++) {
            uint32_t *p = (uint32_t *)((uint8_t *)FrameSurface->pixels + y * FrameSurface->pitch) + x;
            *p = (x + y) % 2 ? 0xFFFFFF : 0x000000;
        }
}

// Presents until the window has the asked size and a few frames have gone out.
static void ShowAt(int w, int h)
{
    SDL_SetWindowSize(gameWindow, w, h);
    for (int frames = 0; frames < 200; frames++) {
        IdleAndPump();
        DrainEvents();
        PresentFrame();
        int now_w = 0, now_h = 0;
        SDL_GetWindowSize(gameWindow, &now_w, &now_h);
        if (now_w == w && now_h == h && frames >= 10) return;
    }
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: present_probe renderer|surface\n");
        return 2;
    }
    snprintf(resourcePrefix, sizeof resourcePrefix, "%s", "FizzbaneResources/");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    InitVideoLayer();
    PresentPath way = argv[1][0] == 'r' ? ThroughRenderer : ThroughWindowSurface;
    OpenGameWindow(640, 480, false, way);
    if (presentPath != way) {
        fprintf(stderr, "present_probe: could not present through the %s\n", argv[1]);
        return 1;
    }
    SDL_SetWindowPosition(gameWindow, 0, 0);
    FrameSurface = SDL_CreateRGBSurface(0, 640, 480, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    int w, h, wide, crisp;
    while (scanf("%d %d %d %d", &w, &h, &wide, &crisp) == 4) {
        widescreen = wide != 0;
        crispUpscaling = crisp != 0;
        ApplyScalingSettings();
        DrawProbePicture();
        ShowAt(w, h);
        printf("shown\n");
        fflush(stdout);
    }
    SDL_Quit();
    return 0;
}
