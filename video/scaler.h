// scaler.h -- our own scaling of the frame's shown band into window pixels, smooth or
// pixel-exact, letterboxed as SDL's logical size places it, with the fade brightness.
#pragma once
#include <SDL.h>
#include <cstdint>

// Where the shown band of the frame lands in a window, in window pixels.
struct ScaleLayout {
    int outWidth, outHeight; // the window's pixels
    SDL_Rect band;           // the frame pixels shown (all 640x480, or the widescreen band)
    SDL_Rect viewport;       // the window pixels the band covers; black bars around it
    float scale;             // window pixels per frame pixel, as SDL reports it (the band
                             // is stretched over the whole viewport, a little off that)
    bool exact;              // whole-number scale, nearest pixel (crisp upscaling)
};

// The layout SDL's logical size and integer scaling give a window of outWidth x
// outHeight. Crisp upscaling falls back to smooth scaling in a window smaller than the band.
// Called by the window-surface presentation and the mouse mapping.
ScaleLayout ComputeScaleLayout(int outWidth, int outHeight, const SDL_Rect &band, bool crisp);
bool SameLayout(const ScaleLayout &a, const ScaleLayout &b);

// The window pixels (inside the viewport) whose colour depends on any frame pixel of
// `changed`; empty (w or h 0) when none does.
SDL_Rect WindowAreaOf(const ScaleLayout &layout, const SDL_Rect &changed);

// Fills `area` of the window pixels `out` (32-bit XRGB, pitch in bytes) with the frame
// (32-bit XRGB, 640x480) scaled by the layout: bilinear as a graphics card filters, or
// nearest pixel when the layout is exact; every colour times brightness / 256
// (0..256). The area must lie inside the viewport.
void ScaleFrame(const ScaleLayout &layout, const uint32_t *frame, int framePitch,
                uint32_t *out, int outPitch, const SDL_Rect &area, int brightness);
