// bench_main.cpp -- runs every benchmark with SDL on its dummy video and audio drivers.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cstdlib>

#include "video/present.h"

int main(int argc, char **argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    InitVideoLayer();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SDL_Quit();
    return 0;
}
