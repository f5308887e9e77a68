// present.cpp -- the window, frame presentation, scaling, fades, cursors and the event filter.
#include "video/present.h"

#include "prefs/prefs.h"
#include "shell/clock.h"
#include "shell/shell.h"
#include "video/changes.h"
#include "video/gamepad.h"
#include "video/keyboard.h"
#include "video/scaler.h"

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
static bool presentWhole = true;     // exposed, resized or set up anew: show everything again
static int32_t wholeShownTick;       // raw tick of the last whole present
static SDL_Rect shownBand;           // the frame rows and columns of the last present
static int shownLevel = -1;          // its brightness, 0..256
static ScaleLayout shownLayout;      // window-surface path: where the last present put the band
static SDL_Surface *shownSurface;    // window-surface path: the window surface it went to
static SDL_Surface *convertedSurface; // our pixels, where the window surface has another format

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
    presentWhole = true;
}

void DestroyFrameTexture(void)
{
    if (frameTexture) SDL_DestroyTexture(frameTexture);
    frameTexture = nullptr;
}

void ApplyScalingSettings(void)
{
    // The window-surface path takes the settings up at its next present.
    presentWhole = true;
    if (!gameRenderer) return;
    ApplyScalingToRenderer();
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
        SleepServing(nextTickMs > ms ? nextTickMs - ms : 1);
        now = RawTicks();
    }
    lastPresentTick = now;
}

static SDL_Rect ShownBand(void)
{
    if (widescreen) return widescreenBand;
    return {0, 0, 640, 480};
}

// Smooth scaling reads one pixel past the band's edges, as a graphics card does.
static SDL_Rect SampledArea(const SDL_Rect &band)
{
    int x0 = band.x > 0 ? band.x - 1 : 0, y0 = band.y > 0 ? band.y - 1 : 0;
    int x1 = band.x + band.w < 640 ? band.x + band.w + 1 : 640;
    int y1 = band.y + band.h < 480 ? band.y + band.h + 1 : 480;
    return {x0, y0, x1 - x0, y1 - y0};
}

// The renderer darkens with black of alpha (1 - brightness) * 255; the same as 0..256.
static int BrightnessLevel(void)
{
    if (frameBrightness >= 1.0f) return 256;
    int alpha = (int)((1.0f - frameBrightness) * 255);
    if (alpha > 255) alpha = 255;
    return ((255 - alpha) * 256 + 127) / 255;
}

static bool SameRect(const SDL_Rect &a, const SDL_Rect &b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

static const uint32_t *FramePixelsAt(int x, int y)
{
    return (const uint32_t *)((const uint8_t *)FrameSurface->pixels +
                              (size_t)y * FrameSurface->pitch) + x;
}

// Uploads only what changed; with nothing changed nothing is drawn or presented.
static void PresentThroughRenderer(void)
{
    SDL_Rect band = ShownBand();
    int level = BrightnessLevel();
    bool whole = presentWhole || level != shownLevel || !SameRect(band, shownBand);
    if (whole) ForgetShownFrame();
    SDL_Rect changes[MaxFrameChanges];
    int count = CollectFrameChanges(FrameSurface, SampledArea(band), changes);
    if (count == 0 && !whole) return;
    for (int i = 0; i < count && frameTexture; i++)
        SDL_UpdateTexture(frameTexture, &changes[i], FramePixelsAt(changes[i].x, changes[i].y),
                          FrameSurface->pitch);
    SDL_SetRenderDrawColor(gameRenderer, 0, 0, 0, 255);
    SDL_RenderClear(gameRenderer);
    if (frameTexture) SDL_RenderCopy(gameRenderer, frameTexture, widescreen ? &band : nullptr, nullptr);
    if (frameBrightness < 1.0f) {
        SDL_SetRenderDrawBlendMode(gameRenderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(gameRenderer, 0, 0, 0, (Uint8)(int)((1.0f - frameBrightness) * 255));
        SDL_RenderFillRect(gameRenderer, nullptr);
    }
    SDL_RenderPresent(gameRenderer);
    presentWhole = false;
    shownBand = band;
    shownLevel = level;
}

// Our scaler writes XRGB pixels; a window surface of another format gets them converted.
static void ScaleInto(SDL_Surface *out, const ScaleLayout &layout, SDL_Rect area, int level)
{
    const uint32_t *frame = (const uint32_t *)FrameSurface->pixels;
    SDL_PixelFormat *f = out->format;
    if (f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 && f->Gmask == 0xFF00 && f->Bmask == 0xFF) {
        if (SDL_MUSTLOCK(out)) SDL_LockSurface(out);
        ScaleFrame(layout, frame, FrameSurface->pitch, (uint32_t *)out->pixels, out->pitch, area, level);
        if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
        return;
    }
    if (!convertedSurface || convertedSurface->w != out->w || convertedSurface->h != out->h) {
        if (convertedSurface) SDL_FreeSurface(convertedSurface);
        convertedSurface = SDL_CreateRGBSurface(0, out->w, out->h, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        if (!convertedSurface) return;
    }
    ScaleFrame(layout, frame, FrameSurface->pitch, (uint32_t *)convertedSurface->pixels,
               convertedSurface->pitch, area, level);
    SDL_Rect to = area;
    SDL_BlitSurface(convertedSurface, &area, out, &to);
}

// Black bars and the whole band, after anything that makes the window's pixels unknown.
static void ShowWholeSurface(SDL_Surface *out, const ScaleLayout &layout, int level)
{
    SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, 0, 0, 0));
    ScaleInto(out, layout, layout.viewport, level);
    SDL_UpdateWindowSurface(gameWindow);
}

// Scales and sends to the window only the pixels that changed.
static void PresentThroughSurface(void)
{
    SDL_Surface *out = SDL_GetWindowSurface(gameWindow);
    if (!out) return;
    ScaleLayout layout = ComputeScaleLayout(out->w, out->h, ShownBand(), crispUpscaling);
    int level = BrightnessLevel();
    bool whole = presentWhole || level != shownLevel || out != shownSurface ||
                 !SameLayout(layout, shownLayout);
    if (whole) ForgetShownFrame();
    SDL_Rect changes[MaxFrameChanges];
    int count = CollectFrameChanges(FrameSurface, SampledArea(layout.band), changes);
    if (whole) {
        ShowWholeSurface(out, layout, level);
    } else if (count > 0) {
        SDL_Rect areas[MaxFrameChanges];
        int shown = 0;
        for (int i = 0; i < count; i++) {
            SDL_Rect area = WindowAreaOf(layout, changes[i]);
            if (area.w <= 0 || area.h <= 0) continue;
            ScaleInto(out, layout, area, level);
            areas[shown++] = area;
        }
        if (shown) SDL_UpdateWindowSurfaceRects(gameWindow, areas, shown);
    }
    presentWhole = false;
    shownLevel = level;
    shownLayout = layout;
    shownSurface = out;
}

// Once a second the whole frame goes out again, for about a third of a percent of a
// core at 1280x1024: an X server without backing store can lose a still window's pixels while a
// window manager takes the window on, and not every such loss is reported as an expose.
enum { WholeRefreshTicks = 60 };

void PresentFrame(void)
{
    KeepFullScreenWhole();
    int32_t now = RawTicks();
    if ((uint32_t)(now - wholeShownTick) >= (uint32_t)WholeRefreshTicks) presentWhole = true;
    if (presentWhole) wholeShownTick = now;
    if (presentPath == ThroughRenderer) PresentThroughRenderer();
    else if (gameWindow) PresentThroughSurface();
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

void PresentedPlacement(SDL_Rect *viewport, float *scaleX, float *scaleY)
{
    if (!gameWindow) { // nothing is scaled before a window opens: frame pixels as they are
        *viewport = {0, 0, 0, 0};
        *scaleX = *scaleY = 1.0f;
        return;
    }
    if (presentPath == ThroughRenderer) {
        SDL_RenderGetViewport(gameRenderer, viewport);
        SDL_RenderGetScale(gameRenderer, scaleX, scaleY);
        return;
    }
    int w = 1, h = 1;
    SDL_GetWindowSizeInPixels(gameWindow, &w, &h);
    ScaleLayout layout = ComputeScaleLayout(w, h, ShownBand(), crispUpscaling);
    // As SDL reports a renderer's viewport: in frame pixels, truncated.
    *viewport = {(int)((float)layout.viewport.x / layout.scale),
                 (int)((float)layout.viewport.y / layout.scale),
                 (int)((float)layout.viewport.w / layout.scale),
                 (int)((float)layout.viewport.h / layout.scale)};
    *scaleX = *scaleY = layout.scale;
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
    PresentedPlacement(&viewport, &sx, &sy);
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
        presentWhole = true;
        if (gameRenderer) ApplyScalingToRenderer();
        break;
    case SDL_WINDOWEVENT_EXPOSED: presentWhole = true; break;
    default: break;
    }
}

int EventFilter(void *, SDL_Event *event)
{
    switch (event->type) {
    case SDL_QUIT: quitRequested = true; break;
    case SDL_WINDOWEVENT: HandleWindowEvent(&event->window); break;
    case SDL_KEYDOWN:
        QueueKeyPress(event->key.keysym.sym);
        QueueMenuStepForKey(event->key.keysym.sym);
        break;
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
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN: GamepadEvent(event); break;
    default: break;
    }
    return 1;
}
