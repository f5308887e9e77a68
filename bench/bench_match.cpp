// bench_match.cpp -- the hitch of a round start: the level's pictures decoded into the board, screen, preview and portrait surfaces, and the play screen repainted.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "game/board.h"
#include "game/draw.h"
#include "game/score.h"
#include "game/seethrough.h"
#include "graphics/picture.h"
#include "opponent/character.h"
#include "opponent/preview.h"
#include "screens/match.h"
#include "shell/clock.h"
#include "shell/shell.h"
#include "video/present.h"

namespace {

// A clock that waits without sleeping, so presenting costs no real time.
uint32_t clockMs;
uint32_t ClockNow(void) { return clockMs; }
void ClockSleep(uint32_t ms) { clockMs += ms ? ms : 1; }

// Everything the loading sequence prepares that a round start draws into, from the
// generated resource folder of this build.
bool LoadFromBuildFolder(void)
{
    snprintf(resourcePrefix, sizeof resourcePrefix, "%s", FIZZ_RESOURCE_FOLDER);
    if (!PictureExists(1000)) return false;
    SDL_Rect frame = {0, 0, 640, 480};
    FrameSurface = SDLU_InitSurface(&frame, 32);
    backgroundSurface = LoadPicture(1001, 32);
    LoadBoardPictures();
    InitPreview();
    InitScoreDisplay();
    InitSeeThroughIndicator();
    InitCharacter();
    ClearDirtyMaps();
    CreateBoardSurfaces();
    return true;
}

// One-player rounds at every level in turn, as the winner's sequence starts them
// (music left out: the audio device is not part of this measurement).
void BM_StartRoundWithLevelPictures(benchmark::State &state)
{
    SetTimeSource(ClockNow, ClockSleep);
    ResetGameClock();
    if (!LoadFromBuildFolder()) {
        state.SkipWithError("the generated resource folder is missing: build with FIZZ_RESOURCES");
        return;
    }
    SetUpGame(Keyboard, Computer);
    int next = 1;
    for (auto _ : state) {
        level = next;
        StartRound(false);
        next = next % 12 + 1;
    }
    SetTimeSource(nullptr, nullptr);
}

} // namespace

BENCHMARK(BM_StartRoundWithLevelPictures)->Unit(benchmark::kMillisecond);
