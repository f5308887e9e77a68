// round.cpp -- computer-against-computer rounds with the real rules on a clock that runs as fast as it can.
#include "opponent/runner/round.h"

#include <cstring>

#include "game/board.h"
#include "game/combo.h"
#include "game/draw.h"
#include "game/idle.h"
#include "game/random.h"
#include "game/score.h"
#include "game/seethrough.h"
#include "game/statemachine.h"
#include "graphics/blit.h"
#include "graphics/font.h"
#include "graphics/picture.h"
#include "opponent/character.h"
#include "opponent/preview.h"
#include "opponent/target.h"
#include "shell/clock.h"
#include "video/present.h"

// The runner's own time: every frame is exactly one game tick later.
static uint32_t runnerMs;
static uint32_t RunnerMilliseconds(void) { return runnerMs; }
static void RunnerSleep(uint32_t ms) { runnerMs += ms; }

// The ladder as the level table has it; the glow layers colour the portrait.
static const LevelRecord ladder[12] = {
    {0, 3, 1, {8, 8, 8, 8, 8, 8}, 13, 9, 0, 25, {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}, 1},
    {1, 6, 2, {10, 9, 8, 8, 9, 10}, 12, 7, 1, 20, {{0, 0, 49, 255, 7}, {0, 0, 0, 0, 0}}, 1},
    {2, 9, 3, {7, 7, 7, 11, 7, 7}, 10, 6, 2, 17, {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}, 0},
    {3, 12, 4, {11, 10, 9, 8, 7, 6}, 8, 5, 3, 13, {{0, 255, 255, 255, 4}, {0, 132, 132, 132, 4}}, 0},
    {4, 15, 0, {5, 9, 10, 10, 9, 5}, 7, 4, 4, 10, {{0, 255, 255, 255, 1}, {0, 0, 0, 0, 0}}, 0},
    {5, 17, 1, {4, 7, 11, 11, 6, 3}, 7, 2, 5, 8, {{0, 115, 123, 156, 8}, {0, 0, 0, 0, 0}}, 0},
    {6, 18, 2, {7, 9, 10, 10, 9, 7}, 6, 4, 6, 7, {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}, 0},
    {7, 20, 3, {5, 10, 10, 10, 10, 5}, 5, 3, 7, 5, {{0, 74, 123, 0, 2}, {0, 165, 165, 255, 3}}, 0},
    {8, 21, 4, {11, 11, 10, 10, 9, 9}, 4, 3, 8, 5, {{0, 255, 255, 16, 5}, {0, 0, 0, 0, 0}}, 0},
    {9, 22, 0, {11, 7, 11, 7, 11, 7}, 3, 1, 9, 4, {{0, 255, 156, 33, 5}, {0, 132, 255, 132, 3}}, 0},
    {10, 23, 1, {11, 11, 11, 11, 11, 11}, 2, 1, 10, 2, {{0, 49, 49, 8, 1}, {0, 0, 0, 0, 0}}, 0},
    {11, 24, 2, {11, 11, 11, 11, 11, 11}, 2, 1, 11, 2, {{1, 255, 255, 255, 7}, {0, 0, 0, 0, 0}}, 0},
};

bool RunnerLevel(int level, LevelRecord *out)
{
    if (level < 1 || level > 12) return false;
    *out = ladder[level - 1];
    return true;
}

void PrepareRunner(bool picturesFromFolder, uint32_t startMs)
{
    runnerMs = startMs;
    SetTimeSource(RunnerMilliseconds, RunnerSleep);
    ResetGameClock();
    SDL_Rect frame = {0, 0, 640, 480};
    if (!FrameSurface) FrameSurface = SDLU_InitSurface(&frame, 32);
    if (picturesFromFolder) {
        LoadBoardPictures();
        LoadFonts();
    }
    InitPreview();
    InitScoreDisplay();
    InitSeeThroughIndicator();
    InitCharacter();
    PlaceBoards();
    ClearDirtyMaps();
    CreateBoardSurfaces();
}

static void FreeSurface(SDL_Surface **s)
{
    if (*s) SDL_FreeSurface(*s);
    *s = nullptr;
}

void FinishRunner(void)
{
    SDL_Surface **made[] = {&boardCells[0],     &boardView[0],      &boardCells[1],      &boardView[1],
                            &boardBackground[0], &boardBackground[1], &zoradSheet,        &zoradMask,
                            &tintMask,          &blastSheet,        &blastWeights,       &previewSurface,
                            &nextPairBackdrop,  &portraitSurface,   &characterSheet,     &glowMaskSheet,
                            &indicatorSurface,  &scoreSurface,      &bigGlyphs,          &bigGlyphMask,
                            &FrameSurface};
    for (SDL_Surface **s : made) FreeSurface(s);
    SetTimeSource(nullptr, nullptr);
}

void StartRunnerRound(int leftLevel, int rightLevel)
{
    memset(comboRecord, 0, sizeof comboRecord);
    comboRecord[1].player = 1;
    int levels[2] = {leftLevel, rightLevel};
    for (int p = 0; p < 2; p++) {
        PlayerState &s = players[p];
        s.control = Computer;
        s.score = s.shownScore = s.roundStartScore = 0;
        if (!RunnerLevel(levels[p], &levelRecord[p])) RunnerLevel(1, &levelRecord[p]);
        seeThroughDivisor[p] = 90;
        showBoard[p] = showNextPair[p] = showScore[p] = showPending[p] = 1;
        seeThroughSent[p] = 0;
    }
    gameType = 0;
    level = rightLevel;
    SeedRound(5);
    ResetBoards();
    StartCharacter(levelRecord[1].artSet);
    int32_t now = GameTicks();
    roundStartTime = now;
    for (int p = 0; p < 2; p++) {
        PlayerState &s = players[p];
        s.stepTime = s.fadeTime = s.hintGlowTime = s.blinkTime = now;
        nextActionTime[p] = now;
        RestartPreview(p);
    }
    shimmerTime[0] = now;
    shimmerTime[1] = now + 60;
}

void RunnerFrame(void)
{
    // The first millisecond of the next tick: every frame is exactly one tick.
    int32_t next = GameTicks() + 1;
    while (GameTicks() < next) runnerMs++;
    UpdatePlayers();
    AnimateCharacter();
}

void PlayRunnerRound(int leftLevel, int rightLevel, int32_t tickLimit, RoundResult *result)
{
    memset(result, 0, sizeof *result);
    result->winner = -1;
    StartRunnerRound(leftLevel, rightLevel);
    for (;;) {
        RunnerFrame();
        for (int p = 0; p < 2; p++)
            if (players[p].chainLevel - 1 > result->longestChain[p]) result->longestChain[p] = players[p].chainLevel - 1;
        result->ticks = GameTicks() - roundStartTime;
        if (players[0].mode == Losing || players[1].mode == Losing) {
            result->winner = players[0].mode == Losing ? 1 : 0;
            break;
        }
        if (result->ticks >= tickLimit) break;
    }
    for (int p = 0; p < 2; p++) {
        result->score[p] = players[p].score;
        result->seeThroughSent[p] = seeThroughSent[p];
    }
}
