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
// Sleeping adds the requested time to the clock and returns at once, so code that waits through
// the time source costs no real time.
static void RunnerSleep(uint32_t ms) { runnerMs += ms; }

bool RunnerLevel(int level, LevelRecord *out)
{
    if (level < 1 || level > LastLadderLevel) return false;
    *out = LevelTable[level];
    return true;
}

void PrepareRunner(bool picturesFromFolder, uint32_t startMs)
{
    // The start value and the time source are in place before the game clock is reset, so the
    // reset already works on the runner's time.
    runnerMs = startMs;
    SetTimeSource(RunnerMilliseconds, RunnerSleep);
    ResetGameClock();
    SDL_Rect frame = {0, 0, 640, 480};
    // A frame that already exists is kept, but FinishRunner frees it all the same.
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
    // Clearing the pointer makes a second FinishRunner harmless and lets a later PrepareRunner see
    // that FrameSurface has to be made again.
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
    // Entry 0 already has player 0 from the memset.
    comboRecord[1].player = 1;
    int levels[2] = {leftLevel, rightLevel};
    for (int p = 0; p < 2; p++) {
        PlayerState &s = players[p];
        s.control = Computer;
        s.score = s.shownScore = s.roundStartScore = 0;
        // A level RunnerLevel refuses, such as 0, is played with the record of level 1.
        if (!RunnerLevel(levels[p], &levelRecord[p])) RunnerLevel(1, &levelRecord[p]);
        seeThroughDivisor[p] = 90;
        showBoard[p] = showNextPair[p] = showScore[p] = showPending[p] = 1;
        seeThroughSent[p] = 0;
    }
    gameType = 0;
    level = rightLevel;
    SeedRound(5);
    ResetBoards();
    // The character belongs to the right board, so the loop above must have filled levelRecord[1]
    // first.
    StartCharacter(levelRecord[1].artSet);
    StartRoundClocks();
    for (int p = 0; p < 2; p++) RestartPreview(p);
}

void AdvanceRunnerClock(void)
{
    // The first millisecond of the next tick: every frame is exactly one tick.
    int32_t next = GameTicks() + 1;
    while (GameTicks() < next) runnerMs++;
}

void RunnerFrame(void)
{
    AdvanceRunnerClock();
    UpdatePlayers();
    AnimateCharacter();
}

static bool LocalFrame(void)
{
    RunnerFrame();
    return true;
}

void PlayRunnerRound(int leftLevel, int rightLevel, int32_t tickLimit, RoundResult *result)
{
    PlayRunnerRoundWith(leftLevel, rightLevel, tickLimit, LocalFrame, result);
}

// The frame callback must move the clock itself, as RunnerFrame does; otherwise ticks would stand
// still and tickLimit would never end the loop.
bool PlayRunnerRoundWith(int leftLevel, int rightLevel, int32_t tickLimit, bool (*frame)(void),
                         RoundResult *result)
{
    memset(result, 0, sizeof *result);
    // Zero would name the left player as winner, so "nobody yet" needs its own value.
    result->winner = -1;
    StartRunnerRound(leftLevel, rightLevel);
    bool going = true;
    for (;;) {
        going = frame();
        // A refused frame leaves ticks and longestChain as the last full frame set them; scores
        // and hash are still read below.
        if (!going) break;
        // A chainLevel of 4 counts as 3 rounds; 0 and 1 never raise the zeroed maximum.
        for (int p = 0; p < 2; p++)
            if (players[p].chainLevel - 1 > result->longestChain[p]) result->longestChain[p] = players[p].chainLevel - 1;
        result->ticks = GameTicks() - roundStartTime;
        if (players[0].mode == Losing || players[1].mode == Losing) {
            // If both players are Losing after the same frame, player 0 is looked at first and 1
            // wins.
            result->winner = players[0].mode == Losing ? 1 : 0;
            break;
        }
        // Tested after the loss, so a loss on the very last tick still has a winner.
        if (result->ticks >= tickLimit) break;
    }
    for (int p = 0; p < 2; p++) {
        result->score[p] = players[p].score;
        result->seeThroughSent[p] = seeThroughSent[p];
    }
    result->boardsHash = BoardsHash();
    // True for a loss and for the tick limit alike; winner tells them apart.
    return going;
}
