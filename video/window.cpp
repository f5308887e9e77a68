// window.cpp -- the game window: how frames reach it, opening it full screen, keeping it so.
#include "video/window.h"

#include <cstring>

#include "shell/clock.h"
#include "shell/shell.h"
#include "video/changes.h"
#include "video/present.h"
#include "video/xdisplay.h"

SDL_Window *gameWindow;
SDL_Renderer *gameRenderer;
PresentPath presentPath = ThroughWindowSurface;

enum { MostFullScreenAsks = 3, TicksBetweenAsks = 30 };
static int fullScreenAsks;   // times KeepFullScreenWhole asked again since the window opened
static int32_t lastAskTick;  // raw tick of the window's opening or the last ask
static SDL_Point windowed;   // the size worked out for the window out of full screen

static bool OpenGLDriver(const char *name) { return strncmp(name, "opengl", 6) == 0; }

bool SoftwareOpenGLName(const char *renderer)
{
    static const char *const names[] = {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"};
    for (const char *name : names)
        if (strstr(renderer, name)) return true;
    return false;
}

void ShowErrorBox(const char *title, const char *text)
{
    // Without a desktop window SDL falls back on boxes of its own that fork a child and
    // start zenity: in a process whose audio thread holds a lock at that moment, the
    // child can hang, and the program with it.
    const char *driver = SDL_GetCurrentVideoDriver();
    if (driver && (strcmp(driver, "dummy") == 0 || strcmp(driver, "offscreen") == 0)) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, nullptr);
}

// A hidden window with an OpenGL context, just to read the renderer's name. OpenGL stays
// loaded for the renderer when it is drawn on a graphics card.
static bool OpenGLOnGraphicsCard(void)
{
    if (SDL_GL_LoadLibrary(nullptr) != 0) return false;
    bool hardware = false;
    SDL_Window *probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = probe ? SDL_GL_CreateContext(probe) : nullptr;
    if (context) {
        typedef const unsigned char *(*GetStringFunction)(unsigned int);
        GetStringFunction getString = (GetStringFunction)SDL_GL_GetProcAddress("glGetString");
        const unsigned int glRenderer = 0x1F01;
        const char *name = getString ? (const char *)getString(glRenderer) : nullptr;
        hardware = name && !SoftwareOpenGLName(name);
        SDL_GL_DeleteContext(context);
    }
    if (probe) SDL_DestroyWindow(probe);
    if (!hardware) SDL_GL_UnloadLibrary();
    return hardware;
}

PresentPath ChoosePresentPath(bool *openGL)
{
    *openGL = false;
    const char *chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (chosen && *chosen) {
        *openGL = OpenGLDriver(chosen);
        return ThroughRenderer;
    }
    // SDL takes the first render driver that works and keeps software for last.
    const char *first = nullptr;
    for (int i = 0; i < SDL_GetNumRenderDrivers() && !first; i++) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && !(info.flags & SDL_RENDERER_SOFTWARE))
            first = info.name;
    }
    if (!first) return ThroughWindowSurface;
    if (!OpenGLDriver(first)) return ThroughRenderer;
    // Loading OpenGL alone costs a fifth of a second of processor time where it draws in
    // software; an X server without direct rendering can only draw so.
    if (XServerDirectRendering() == 0) return ThroughWindowSurface;
    if (!OpenGLOnGraphicsCard()) return ThroughWindowSurface;
    *openGL = true;
    return ThroughRenderer;
}

static void ShowBlackThroughRenderer(void)
{
    SDL_SetRenderDrawColor(gameRenderer, 0, 0, 0, 255);
    SDL_RenderClear(gameRenderer);
    SDL_RenderPresent(gameRenderer);
}

static void ShowBlackThroughSurface(void)
{
    SDL_Surface *surface = SDL_GetWindowSurface(gameWindow);
    if (!surface) return;
    SDL_FillRect(surface, nullptr, 0);
    SDL_UpdateWindowSurface(gameWindow);
}

static void CreateWindow(int width, int height, bool full, bool openGL)
{
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (openGL) flags |= SDL_WINDOW_OPENGL;
    SDL_Rect place = {(int)SDL_WINDOWPOS_CENTERED, (int)SDL_WINDOWPOS_CENTERED, width, height};
    if (full && SDL_GetDisplayBounds(0, &place) == 0) {
        // Made at the display's size and place, so that it covers the display even
        // where no window manager answers the full-screen request.
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    const char *title = "Fizzbane (source port v3.0.0)";
    gameWindow = SDL_CreateWindow(title, place.x, place.y, place.w, place.h, flags);
    if (!gameWindow && openGL) // the renderer will fail too, and the window surface serves
        gameWindow = SDL_CreateWindow(title, place.x, place.y, place.w, place.h,
                                      flags & ~(Uint32)SDL_WINDOW_OPENGL);
    if (!gameWindow) FatalError("SDL_CreateWindow failed");
    windowed = {width, height};
}

void SetFullscreen(bool on)
{
    SDL_SetWindowFullscreen(gameWindow, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (on) return;
    // Opened full screen, the window's own windowed size is the display's.
    SDL_Rect display = {0, 0, windowed.x, windowed.y};
    SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(gameWindow), &display);
    SDL_SetWindowSize(gameWindow, windowed.x, windowed.y);
    SDL_SetWindowPosition(gameWindow, display.x + (display.w - windowed.x) / 2,
                          display.y + (display.h - windowed.y) / 2);
}

void OpenGameWindow(int width, int height, bool full, PresentPath way)
{
    bool openGL = false;
    if (way == ChooseTheWay) {
        way = ChoosePresentPath(&openGL);
    } else if (way == ThroughRenderer) {
        const char *chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
        openGL = !chosen || !*chosen || OpenGLDriver(chosen);
    }
    CreateWindow(width, height, full, openGL);
    presentPath = way;
    if (way == ThroughRenderer) gameRenderer = SDL_CreateRenderer(gameWindow, -1, 0);
    if (!gameRenderer) presentPath = ThroughWindowSurface;
    // Our own scaler fills the window surface; SDL must not put a renderer behind it.
    if (presentPath == ThroughWindowSurface)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    fullScreenAsks = 0;
    lastAskTick = RawTicks();
    ForgetShownFrame();
    if (presentPath == ThroughRenderer) ShowBlackThroughRenderer();
    else ShowBlackThroughSurface();
}

void CloseGameWindow(void)
{
    DestroyFrameTexture();
    if (gameRenderer) SDL_DestroyRenderer(gameRenderer);
    if (gameWindow) SDL_DestroyWindow(gameWindow);
    gameRenderer = nullptr;
    gameWindow = nullptr;
    ForgetShownFrame();
}

bool FullScreenNeedsAsking(bool fullscreenOn, int windowW, int windowH, int displayW,
                           int displayH, int askedSoFar, int ticksSinceAsked)
{
    if (!fullscreenOn || (windowW == displayW && windowH == displayH)) return false;
    return askedSoFar < MostFullScreenAsks && ticksSinceAsked >= TicksBetweenAsks;
}

void KeepFullScreenWhole(void)
{
    if (!gameWindow) return;
    Uint32 flags = SDL_GetWindowFlags(gameWindow);
    if (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) return;
    bool on = (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    int w = 0, h = 0;
    SDL_GetWindowSize(gameWindow, &w, &h);
    SDL_Rect display = {0, 0, w, h};
    SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(gameWindow), &display);
    int32_t now = RawTicks();
    if (!FullScreenNeedsAsking(on, w, h, display.w, display.h, fullScreenAsks, now - lastAskTick))
        return;
    fullScreenAsks++;
    lastAskTick = now;
    SDL_SetWindowFullscreen(gameWindow, 0);
    SDL_SetWindowFullscreen(gameWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);
}
