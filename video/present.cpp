// present.cpp -- the window, frame presentation, scaling, fades, cursors and the event filter.
#include "video/present.h"

#include "prefs/prefs.h"
#include "shell/clock.h"
#include "shell/shell.h"
#include "video/keyboard.h"

SDL_Window *gameWindow;
SDL_Renderer *gameRenderer;
SDL_Surface *FrameSurface;
SDL_Rect widescreenBand = {0, 60, 640, 360};
SDL_Palette *greyPalette;
bool windowFocused = true;
int mouseButtonDown;
uint32_t mousePressCount;

static SDL_Texture *frameTexture;  // 640x480 RGB888, recreated by every ApplyScalingSettings
static float frameBrightness = 1.0f; // below 1 darkens the presented frame (fades)
static SDL_Cursor *arrowCursor;
static SDL_Cursor *handCursor;
static MPoint mousePosition;         // window coordinates of the last mouse event
static int32_t lastPresentTick = -1; // raw tick at which the last present returned

static void StoreMousePosition(int x, int y)
{
    mousePosition.v = (int16_t)y;
    mousePosition.h = (int16_t)x;
}

void InitVideoLayer(void)
{
    SDL_SetEventFilter(EventFilter, nullptr);
    greyPalette = SDL_AllocPalette(256);
    SDL_Color colours[256];
    for (int i = 0; i < 256; i++) {
        Uint8 level = (Uint8)(255 - i);
        colours[i] = {level, level, level, 255};
    }
    SDL_SetPaletteColors(greyPalette, colours, 0, 256);
    arrowCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    handCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
}

static int LogicalHeight(void) { return widescreen ? 360 : 480; }

// Steps shared by ApplyScalingSettings and the resize event.
static void ApplyScalingToRenderer(void)
{
    bool crisp = false;
    if (crispUpscaling) {
        int w = 0, h = 0;
        SDL_GetWindowSizeInPixels(gameWindow, &w, &h);
        crisp = w >= 640 && h >= LogicalHeight();
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, crisp ? "0" : "best");
    SDL_RenderSetIntegerScale(gameRenderer, crisp ? SDL_TRUE : SDL_FALSE);
    // SDL takes the scale quality of a texture when it is created.
    DestroyFrameTexture();
    frameTexture = SDL_CreateTexture(gameRenderer, SDL_PIXELFORMAT_RGB888,
                                     SDL_TEXTUREACCESS_STREAMING, 640, 480);
    SDL_RenderSetLogicalSize(gameRenderer, 640, LogicalHeight());
}

void DestroyFrameTexture(void)
{
    if (frameTexture) SDL_DestroyTexture(frameTexture);
    frameTexture = nullptr;
}

void ApplyScalingSettings(void)
{
    if (!gameRenderer) return;
    ApplyScalingToRenderer();
}

void SetFullscreen(bool on)
{
    SDL_SetWindowFullscreen(gameWindow, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void ComputeWindowSize(int usableWidth, int usableHeight, bool wide, bool crisp, int *width,
                       int *height)
{
    int logicalHeight = wide ? 360 : 480;
    float widthFit = (float)(usableWidth * 75 / 100) / 640.0f;
    float heightFit = (float)(usableHeight * 75 / 100) / (float)logicalHeight;
    float scale = widthFit < heightFit ? widthFit : heightFit;
    if (crisp) scale = (float)(int)scale;
    if (scale < 1.0f) scale = 1.0f;
    *width = (int)(640.0f * scale);
    *height = (int)((float)logicalHeight * scale);
}

// Vertical sync is what paces the main loop; under Xvfb and in many virtual machines
// presents return at once, so hold each frame to the next sixtieth of a second.
static void WaitForNextTickIfEarly(void)
{
    int32_t now = RawTicks();
    while (now == lastPresentTick) {
        uint32_t nextTickMs = (uint32_t)((double)(now + 1) / 0.06) + 1;
        uint32_t ms = Milliseconds();
        SleepMilliseconds(nextTickMs > ms ? nextTickMs - ms : 1);
        now = RawTicks();
    }
    lastPresentTick = now;
}

void PresentFrame(void)
{
    SDL_SetRenderDrawColor(gameRenderer, 0, 0, 0, 255);
    if (frameTexture) SDL_UpdateTexture(frameTexture, nullptr, FrameSurface->pixels,
                                        FrameSurface->pitch);
    SDL_RenderClear(gameRenderer);
    if (frameTexture) SDL_RenderCopy(gameRenderer, frameTexture,
                                     widescreen ? &widescreenBand : nullptr, nullptr);
    if (frameBrightness < 1.0f) {
        SDL_SetRenderDrawBlendMode(gameRenderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(gameRenderer, 0, 0, 0, (Uint8)(int)((1.0f - frameBrightness) * 255));
        SDL_RenderFillRect(gameRenderer, nullptr);
    }
    SDL_RenderPresent(gameRenderer);
    WaitForNextTickIfEarly();
}

void SetFrameBrightness(float level) { frameBrightness = level; }
float FrameBrightness(void) { return frameBrightness; }

// Each level stays up for the rest of the raw tick in which it was set.
static void ShowBrightnessForOneTick(float level)
{
    int32_t tick = RawTicks();
    SetFrameBrightness(level);
    while (RawTicks() == tick) {
        PresentFrame();
        IdleAndPump();
    }
}

void FadeIn(void)
{
    for (float level = 0.0f; level < 1.0f; level += 0.04f) ShowBrightnessForOneTick(level);
    SetFrameBrightness(1.0f);
    SleepMilliseconds(200);
}

void FadeOut(void)
{
    for (float level = 1.0f; level > 0.0f; level -= 0.04f) ShowBrightnessForOneTick(level);
    SetFrameBrightness(0.0f);
    PresentFrame();
    PresentFrame();
    SleepMilliseconds(200);
}

void SetMouseCursor(int kind)
{
    switch (kind) {
    case CursorHidden:
        SDL_ShowCursor(SDL_DISABLE);
        SDL_SetCursor(arrowCursor);
        break;
    case CursorArrow:
        SDL_SetCursor(arrowCursor);
        SDL_ShowCursor(SDL_ENABLE);
        break;
    case CursorHand:
        SDL_SetCursor(handCursor);
        SDL_ShowCursor(SDL_ENABLE);
        break;
    default: break;
    }
}

MPoint GetMousePosition(void)
{
    DrainEvents();
    int pointW = 1, pointH = 1, pixelW = 1, pixelH = 1;
    SDL_GetWindowSize(gameWindow, &pointW, &pointH);
    SDL_GetWindowSizeInPixels(gameWindow, &pixelW, &pixelH);
    float x = mousePosition.h, y = mousePosition.v;
    if (pointW != pixelW || pointH != pixelH) {
        x = (float)(int)(((float)pixelW / (float)pointW) * x);
        y = (float)(int)(((float)pixelH / (float)pointH) * y);
    }
    SDL_Rect viewport = {0, 0, 0, 0};
    float sx = 1.0f, sy = 1.0f;
    SDL_RenderGetViewport(gameRenderer, &viewport);
    SDL_RenderGetScale(gameRenderer, &sx, &sy);
    MPoint result;
    result.h = (int16_t)(int)(x / sx - (float)viewport.x);
    result.v = (int16_t)(int)(y / sy - (float)viewport.y);
    if (widescreen) {
        result.h = (int16_t)(result.h + widescreenBand.x);
        result.v = (int16_t)(result.v + widescreenBand.y);
    }
    return result;
}

static void HandleWindowEvent(const SDL_WindowEvent *event)
{
    switch (event->event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (windowFocused) {
            PauseGameClock();
            windowFocused = false;
        }
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (!windowFocused) {
            ResumeGameClock();
            windowFocused = true;
            focusRegainedHook();
        }
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (gameRenderer) ApplyScalingToRenderer();
        break;
    default: break;
    }
}

int EventFilter(void *, SDL_Event *event)
{
    switch (event->type) {
    case SDL_QUIT: quitRequested = true; break;
    case SDL_WINDOWEVENT: HandleWindowEvent(&event->window); break;
    case SDL_KEYDOWN: QueueKeyPress(event->key.keysym.sym); break;
    case SDL_TEXTINPUT:
        for (const char *c = event->text.text; *c; c++) QueueTypedChar((uint8_t)*c);
        break;
    case SDL_MOUSEMOTION:
        StoreMousePosition(event->motion.x, event->motion.y);
        mouseButtonDown = event->motion.state & 1;
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event->button.button == SDL_BUTTON_LEFT) {
            mouseButtonDown = 1;
            mousePressCount++;
        }
        StoreMousePosition(event->button.x, event->button.y);
        break;
    case SDL_MOUSEBUTTONUP:
        if (event->button.button == SDL_BUTTON_LEFT) mouseButtonDown = 0;
        StoreMousePosition(event->button.x, event->button.y);
        break;
    default: break;
    }
    return 1;
}
