// bench_blit.cpp -- the cost of each blitter on one 24x24 cell and on a whole 640x480 frame.
#include <benchmark/benchmark.h>

#include "graphics/blit.h"
#include "video/present.h"

namespace {

// Times each blitter on surfaces filled with fixed patterns. Every benchmark builds its own Scene
// before the timed loop, so allocation and filling stay out of the measurement, and the destructor
// frees the surfaces afterwards. The blitters that take a side run on a small square and on the
// whole frame, with AreaFor turning the argument into a rectangle. The black fill and the margin
// copy use fixed rectangles instead.
struct Scene {
    SDL_Surface *a, *b, *dest, *mask, *weights;
    Scene()
    {
        SDL_Rect r = {0, 0, 640, 480};
        a = SDLU_InitSurface(&r, 32);
        b = SDLU_InitSurface(&r, 32);
        dest = SDLU_InitSurface(&r, 32);
        weights = SDLU_InitSurface(&r, 32);
        mask = SDLU_InitSurface(&r, 8);
        // pitch counts bytes, so each row is found through a byte pointer before the cast to
        // 32-bit pixels. The weights repeat one value in three colour bytes: x 200, y 100 gives
        // 300 & 255 = 44, or 0x2C2C2C. The mask alternates 0 and 1 like a chessboard, so
        // neighbouring pixels differ.
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 640; x++) {
                ((Uint32 *)((Uint8 *)a->pixels + y * a->pitch))[x] = (Uint32)(x * 7 + y * 13);
                ((Uint32 *)((Uint8 *)b->pixels + y * b->pitch))[x] = (Uint32)(x * 3 ^ y * 5);
                ((Uint32 *)((Uint8 *)weights->pixels + y * weights->pitch))[x] =
                    (Uint32)((x + y) & 0xFF) * 0x010101u;
                ((Uint8 *)mask->pixels)[y * mask->pitch + x] = (Uint8)((x ^ y) & 1);
            }
    }
    ~Scene()
    {
        SDL_FreeSurface(a);
        SDL_FreeSurface(b);
        SDL_FreeSurface(dest);
        SDL_FreeSurface(weights);
        SDL_FreeSurface(mask);
    }
};

MRect AreaFor(int side) // side 0 is the whole frame
{
    // MRect runs top, left, bottom, right, hence 480 before 640. Side 24 gives {100, 100, 124,
    // 124}, whose left edge is 400 bytes into the row, a multiple of 16.
    MRect r = {0, 0, 480, 640};
    if (side) r = {100, 100, (int16_t)(100 + side), (int16_t)(100 + side)};
    return r;
}

void BM_CopyThroughMask(benchmark::State &state)
{
    Scene s;
    MRect r = AreaFor((int)state.range(0));
    for (auto _ : state) CopyThroughMask(s.a, s.mask, s.dest, &r, &r, &r);
    benchmark::DoNotOptimize(s.dest->pixels);
}

void BM_TintThroughMask(benchmark::State &state)
{
    Scene s;
    MRect r = AreaFor((int)state.range(0));
    // dest is the only 32-bit surface passed, so each pass starts from the pixels the last one
    // left there.
    for (auto _ : state) TintThroughMask(s.mask, s.dest, &r, &r, 200, 100, 50, 96);
}

void BM_TintRect(benchmark::State &state)
{
    Scene s;
    MRect r = AreaFor((int)state.range(0));
    for (auto _ : state) TintRect(s.a, s.dest, &r, &r, 0, 0, 0, 128);
}

void BM_BlendThroughWeightMap(benchmark::State &state)
{
    Scene s;
    MRect r = AreaFor((int)state.range(0));
    for (auto _ : state) BlendThroughWeightMap(s.a, s.b, s.weights, s.dest, &r, &r, &r, &r);
}

void BM_BlendThroughMasks(benchmark::State &state)
{
    Scene s;
    MRect r = AreaFor((int)state.range(0));
    // The same rectangle serves all five surfaces, as they share one size.
    for (auto _ : state) BlendThroughMasks(s.a, s.b, s.mask, s.weights, s.dest, &r, &r, &r, &r, &r, 128);
}

void BM_GradientWash(benchmark::State &state)
{
    Scene s;
    MRect r = AreaFor((int)state.range(0));
    WashColours c = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    for (auto _ : state) GradientWash(s.a, s.dest, &r, &r, &c, 160);
}

// The menu's erase of one candy, and its copy of a margin's changed area to the frame;
// neither starts on 16 bytes.
void BM_FillBlackCandy(benchmark::State &state)
{
    Scene s;
    // Top 100, left 13: a 24x24 cell starting 52 bytes into its row.
    MRect r = {100, 13, 124, 37};
    for (auto _ : state) SDLU_FillBlack(s.dest, &r);
    benchmark::DoNotOptimize(s.dest->pixels);
}

void BM_BlitMarginArea(benchmark::State &state)
{
    Scene s;
    // An SDL_Rect, so x, y, width, height: 100 pixels wide and 400 high from x 13.
    SDL_Rect r = {13, 40, 100, 400};
    for (auto _ : state) BlitSurface(s.a, &r, s.dest, &r);
    benchmark::DoNotOptimize(s.dest->pixels);
}

} // namespace

// These two take no Arg because their functions never read state.range.
BENCHMARK(BM_FillBlackCandy);
BENCHMARK(BM_BlitMarginArea);
// Each Arg registers a separate run: 24 covers 576 pixels, 0 the full 307200.
BENCHMARK(BM_CopyThroughMask)->Arg(24)->Arg(0);
BENCHMARK(BM_TintThroughMask)->Arg(24)->Arg(0);
BENCHMARK(BM_TintRect)->Arg(24)->Arg(0);
BENCHMARK(BM_BlendThroughWeightMap)->Arg(24)->Arg(0);
BENCHMARK(BM_BlendThroughMasks)->Arg(24)->Arg(0);
BENCHMARK(BM_GradientWash)->Arg(24)->Arg(0);
