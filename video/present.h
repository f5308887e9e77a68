// present.h -- the window, frame presentation, scaling, fades, cursors and the event filter.
#pragma once
#include <SDL.h>

#include "video/surface.h"
#include "video/window.h"

// The 640x480 32-bit surface every screen is composed on.
extern SDL_Surface *FrameSurface;
// Rows of FrameSurface shown in widescreen; the game-over screen moves it for a moment.
extern SDL_Rect widescreenBand;
// Index 0 white .. 255 black; every 8-bit surface uses it.
extern SDL_Palette *greyPalette;
extern bool windowFocused;
extern int mouseButtonDown;
// Left-button presses seen so far. A click shorter than a frame is pressed and released
// between two looks at mouseButtonDown; the menu compares this count to still see it.
extern uint32_t mousePressCount;

// Start-up, before the preferences: event filter, grey palette, cursors.
void InitVideoLayer(void);
// Start-up, the video dialog and every resize: scale quality, integer scaling,
// the texture and the logical size.
void ApplyScalingSettings(void);
// The texture goes with its renderer: whoever destroys the renderer (only tests do)
// calls this first, so no later ApplyScalingSettings frees it a second time.
void DestroyFrameTexture(void);

// The window size the shell opens, from the display's usable area and the settings.
void ComputeWindowSize(int usableWidth, int usableHeight, bool widescreen, bool crisp,
                       int *width, int *height);

// Shows FrameSurface: only what changed since the last present, through the renderer
// or scaled into the window surface; nothing when nothing changed, neither the
// brightness nor the window. Where presenting does not wait for the vertical blank,
// it waits for the next sixtieth of a second instead.
void PresentFrame(void);
void SetFrameBrightness(float level);
float FrameBrightness(void);
void FadeIn(void);
void FadeOut(void);

enum { CursorHidden = 0, CursorArrow = 1, CursorHand = 2 };
void SetMouseCursor(int kind);
// Where the shown band lies in the window, as SDL reports a renderer's logical
// viewport (in frame pixels) and scale, on either way of presenting.
void PresentedPlacement(SDL_Rect *viewport, float *scaleX, float *scaleY);
// Mouse position in FrameSurface coordinates; outside the shown area it lies
// outside 0..639, 0..479.
MPoint GetMousePosition(void);

// The program's only event handler; SDL calls it as it queues each event.
int EventFilter(void *userdata, SDL_Event *event);
