// window.h -- the game window: how frames reach it, opening it full screen, keeping it so.
#pragma once
#include <SDL.h>

// How frames reach the window. Where SDL's renderer would draw in software, the window's
// own surface and our scaler do the same for much less work.
enum PresentPath { ChooseTheWay, ThroughRenderer, ThroughWindowSurface };

// Created once at start-up by the shell (tests and benchmarks open and close their own);
// gameRenderer stays null on the window-surface path.
extern SDL_Window *gameWindow;
extern SDL_Renderer *gameRenderer;
// The way chosen when the window opened.
extern PresentPath presentPath;

// Start-up: opens the titled window, full screen from the start when `full` (with the
// given size kept for leaving full screen), chooses the way of presenting (a renderer the
// SDL_RENDER_DRIVER hint names is always used), and shows it black. Fatal when no window
// can be made.
void OpenGameWindow(int width, int height, bool full, PresentPath way);
// Tests and benchmarks: the renderer, its texture and the window go.
void CloseGameWindow(void);
// The video dialog: desktop full screen, or a window of the size OpenGameWindow was given.
void SetFullscreen(bool on);

// The fatal-error paths, just before they abort: the text in a box with the title. Not
// under the headless drivers (dummy, offscreen), where no one can see a box.
void ShowErrorBox(const char *title, const char *text);

// The way OpenGameWindow takes for ChooseTheWay, from SDL's first render driver: the
// window surface for SDL's software renderer and for OpenGL drawn in software.
PresentPath ChoosePresentPath(bool *openGL);
// A GL_RENDERER string of OpenGL drawn by the processor (Mesa's llvmpipe, softpipe, swrast).
bool SoftwareOpenGLName(const char *renderer);

// PresentFrame, every frame: a full-screen window that does not cover its display (a
// window manager busy taking the window on can miss the request) is asked again, a few
// times at most, half a second apart.
void KeepFullScreenWhole(void);
// The rule KeepFullScreenWhole applies: whether to ask again now.
bool FullScreenNeedsAsking(bool fullscreenOn, int windowW, int windowH, int displayW,
                           int displayH, int askedSoFar, int ticksSinceAsked);
