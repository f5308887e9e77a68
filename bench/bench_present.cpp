// bench_present.cpp -- the cost of PresentFrame on both ways of presenting with nothing, a falling
// pair or a whole board changed, and of our scaler on a whole frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "prefs/prefs.h"
#include "shell/clock.h"
#include "video/present.h"
#include "video/scaler.h"

namespace {

// A clock the loop moves on by a sixtieth of a second per frame, as the display's pace
// would: presents never wait, and the whole-frame refresh comes once in sixty frames.
uint32_t benchMs;
uint32_t BenchMilliseconds(void) { return benchMs; }
void SleepOnBenchClock(uint32_t ms) { benchMs += ms; }

// A frame with detail everywhere, as the play screen has.
void DrawBusyFrame(SDL_Surface *frame)
{
    for (int y = 0; y < 480; y++) {
        uint32_t *row = (uint32_t *)((uint8_t *)frame->pixels + y * frame->pitch);
        for (int x = 0; x < 640; x++)
            row[x] = (uint32_t)(((x * 5 + y) & 255) << 16 | ((x ^ y) & 255) << 8 | (y & 255));
    }
}

enum Change { NothingChanged, PairMoved, BoardChanged };

// The first-run layout: full screen on a 1280x1024 display, widescreen, smooth scaling.
// Arguments: the way (0 renderer, which is SDL's software renderer on the dummy driver;
// 1 window surface) and what changes between frames.
void BM_PresentFrame(benchmark::State &state)
{
    SetTimeSource(BenchMilliseconds, SleepOnBenchClock);
    bool savedWide = widescreen;
    widescreen = true;
    OpenGameWindow(1280, 1024, false, state.range(0) == 0 ? ThroughRenderer : ThroughWindowSurface);
    FrameSurface = SDL_CreateRGBSurface(0, 640, 480, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    ApplyScalingSettings();
    DrawBusyFrame(FrameSurface);
    PresentFrame();
    SDL_Rect pair = {100, 150, 24, 48}, board = {76, 96, 144, 288};
    Change change = (Change)state.range(1);
    uint32_t colour = 0;
    for (auto _ : state) {
        benchMs += 17;
        colour ^= 0x804020;
        if (change == PairMoved) SDL_FillRect(FrameSurface, &pair, colour);
        if (change == BoardChanged) SDL_FillRect(FrameSurface, &board, colour);
        PresentFrame();
    }
    SDL_FreeSurface(FrameSurface);
    FrameSurface = nullptr;
    CloseGameWindow();
    widescreen = savedWide;
    SetTimeSource(nullptr, nullptr);
}

// The whole shown band scaled once, as every fade frame does. Arguments: window width
// and height, widescreen, crisp.
void BM_ScaleWholeFrame(benchmark::State &state)
{
    int w = (int)state.range(0), h = (int)state.range(1);
    SDL_Rect band = state.range(2) ? SDL_Rect{0, 60, 640, 360} : SDL_Rect{0, 0, 640, 480};
    ScaleLayout layout = ComputeScaleLayout(w, h, band, state.range(3) != 0);
    SDL_Surface *frame = SDL_CreateRGBSurface(0, 640, 480, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    DrawBusyFrame(frame);
    std::vector<uint32_t> out((size_t)w * h);
    for (auto _ : state) {
        ScaleFrame(layout, (const uint32_t *)frame->pixels, frame->pitch, out.data(), w * 4,
                   layout.viewport, 230);
        benchmark::DoNotOptimize(out.data());
    }
    SDL_FreeSurface(frame);
}

} // namespace

BENCHMARK(BM_PresentFrame)
    ->ArgNames({"surface", "change"})
    ->ArgsProduct({{0, 1}, {NothingChanged, PairMoved, BoardChanged}})
    ->Unit(benchmark::kMicrosecond);
// Twice the size (a 1280x960 window), and full screen 1280x1024 in widescreen; smooth and crisp.
BENCHMARK(BM_ScaleWholeFrame)
    ->ArgNames({"w", "h", "wide", "crisp"})
    ->Args({1280, 960, 0, 0})
    ->Args({1280, 960, 0, 1})
    ->Args({1280, 1024, 1, 0})
    ->Args({1280, 1024, 1, 1})
    ->Unit(benchmark::kMicrosecond);
