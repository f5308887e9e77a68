// test_main.cpp -- runs every unit test with SDL on its dummy video and audio drivers.
#include <SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>

#include "net/portmap.h"
#include "support.h"
#include "video/present.h"

int main(int argc, char **argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Hosting in a test never asks a router past this machine.
    PortMapKeepToThisMachine();
    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    InitVideoLayer();
    MakeScratchFolder();
    int status = RUN_ALL_TESTS();
    RemoveScratchFolder();
    SDL_Quit();
    return status;
}
