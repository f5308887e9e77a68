// shell.cpp -- start-up, the main loop, shutdown, program-wide flags and the fatal-error path.
#include "shell/shell.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>

#include "prefs/prefs.h"
#include "shell/clock.h"
#include "video/keyboard.h"
#include "video/present.h"

bool quitRequested;
bool showMainMenu = true;
bool needsFullRedraw;
bool pauseRequested;
void (*focusRegainedHook)(void) = DoNothingHook;
char resourcePrefix[512];
SDL_Surface *backgroundSurface;

void DoNothingHook(void) {}

[[noreturn]] void FatalError(const char *message)
{
    char text[1024];
    snprintf(text, sizeof text,
             "Sorry, a critical error has occurred. Please report the following error "
             "message:\n    %s",
             message);
    fprintf(stderr, "%s\n", text);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Fizzbane", text, nullptr);
    abort();
}

// Only a focus gain reported while the game step pumps events repaints the play screen.
static void RequestFullRedraw(void) { needsFullRedraw = true; }

static void OpenWindow(void)
{
    SDL_Rect usable = {0, 0, 640, 480};
    SDL_GetDisplayUsableBounds(0, &usable);
    int width, height;
    ComputeWindowSize(usable.w, usable.h, widescreen, crispUpscaling, &width, &height);
    if (SDL_CreateWindowAndRenderer(width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI,
                                    &gameWindow, &gameRenderer) != 0)
        FatalError("SDL_CreateWindowAndRenderer failed");
    SDL_RenderSetLogicalSize(gameRenderer, 640, widescreen ? 360 : 480);
    SDL_SetWindowTitle(gameWindow, "Fizzbane (source port v3.0.0)");
    SDL_SetRenderDrawColor(gameRenderer, 0, 0, 0, 255);
    SDL_RenderClear(gameRenderer);
    SDL_RenderPresent(gameRenderer);
}

static void StartUp(void)
{
    snprintf(resourcePrefix, sizeof resourcePrefix, "%s", "FizzbaneResources/");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) FatalError("SDL_Init failed");
    atexit(SDL_Quit);
    InitVideoLayer();
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
    OpenWindow();
    FrameSurface = SDL_CreateRGBSurface(0, 640, 480, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    if (!FrameSurface) FatalError("SDL_CreateRGBSurface failed");
    ApplyScalingSettings();
    SetFullscreen(fullscreen);
}

// The play screen from scratch, after focus returns or the band changes.
static void RepaintPlayScreen(void)
{
    if (backgroundSurface) BlitToFrame(backgroundSurface, nullptr, nullptr);
}

bool MainLoopPass(void)
{
    if (showMainMenu) {
        showMainMenu = false;
        if (quitRequested) return false;
    }
    focusRegainedHook = RequestFullRedraw;
    ReadKeyboard();
    focusRegainedHook = DoNothingHook;
    if (needsFullRedraw) {
        RepaintPlayScreen();
        needsFullRedraw = false;
    }
    PresentFrame();
    return !quitRequested;
}

int RunProgram(void)
{
    StartUp();
    while (MainLoopPass()) {
    }
    return 0;
}
