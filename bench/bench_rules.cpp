// bench_rules.cpp -- the cost of one UpdatePlayers frame: both boards busy, drawing and presenting included.
#include <benchmark/benchmark.h>

#include <cstring>

#include "game/board.h"
#include "game/draw.h"
#include "game/pairdraw.h"
#include "game/random.h"
#include "game/statemachine.h"
#include "graphics/blit.h"
#include "screens/match.h"
#include "shell/clock.h"
#include "video/keyboard.h"
#include "video/present.h"

namespace {

uint32_t benchMs;
uint32_t BenchMilliseconds(void) { return benchMs; }
void NoSleep(uint32_t) {}

// A candy sheet, masks, backgrounds, the board surfaces and a frame, as the loading
// sequence would leave them.
struct RulesScene {
    RulesScene()
    {
        SDL_Rect sheet = {0, 0, 28 * 24, 11 * 24}, background = {0, 0, 144, 288}, frame = {0, 0, 640, 480};
        zoradSheet = SDLU_InitSurface(&sheet, 32);
        for (int i = 0; i < 28 * 11; i++) {
            SDL_Rect cell = {(i % 28) * 24, (i / 28) * 24, 24, 24};
            SDL_FillRect(zoradSheet, &cell, (Uint32)(i * 0x030507));
        }
        zoradMask = SDLU_InitSurface(&sheet, 8);
        SDL_FillRect(zoradMask, nullptr, 255);
        tintMask = SDLU_InitSurface(&sheet, 8);
        SDL_FillRect(tintMask, nullptr, 255);
        for (int p = 0; p < 2; p++) {
            boardBackground[p] = SDLU_InitSurface(&background, 32);
            SDL_FillRect(boardBackground[p], nullptr, 0x203040);
        }
        FrameSurface = SDLU_InitSurface(&frame, 32);
        CreateBoardSurfaces();
        ClearDirtyMaps();
        PlaceBoards();
    }
    ~RulesScene()
    {
        SDL_FreeSurface(zoradSheet);
        SDL_FreeSurface(zoradMask);
        SDL_FreeSurface(tintMask);
        for (int p = 0; p < 2; p++) SDL_FreeSurface(boardBackground[p]);
        SDL_FreeSurface(FrameSurface);
        zoradSheet = zoradMask = tintMask = FrameSurface = nullptr;
        boardBackground[0] = boardBackground[1] = nullptr;
    }
};

// Player 0's pair falls fast with a move and a turn still swinging; player 1's board
// has four columns of eight candies over a three-row gap, all falling at once.
void SetUpBusyBoards(int32_t now, bool wholeStep)
{
    memset(boards, 0, sizeof boards);
    memset(players, 0, sizeof players);
    memset(levelRecord, 0, sizeof levelRecord);
    gameType = 2;
    for (int p = 0; p < 2; p++) {
        players[p].control = Keyboard;
        showBoard[p] = showScore[p] = showPending[p] = 1;
        levelRecord[p].hints = 1;
        for (int c = 0; c < BoardColumns; c++) players[p].columnBounce[c] = -1;
        players[p].blinkTime = players[p].hintGlowTime = players[p].fadeTime = now;
    }
    for (int c = 0; c < 6; c++)
        for (int r = 7; r < 13; r++) boards[0].kind[CellIndex(c, r)] = (uint8_t)(1 + (c + r) % 5);
    PlayerState &a = players[0];
    a.mode = PairFalling;
    a.pairColumn = 2;
    a.pairRow = 3;
    a.pairRotation = 1;
    a.pivotKind = 2;
    a.satelliteKind = 3;
    a.fastDrop = 1;
    a.stepTime = a.frameTime = a.slideTime = a.spinTime = a.fallTime = now;
    a.slideSteps = 4;
    a.slideDir = 1;
    a.spinSteps = 3;
    a.fallSteps = 2;
    a.shadowOffset = 6;
    for (int c = 1; c < 5; c++)
        for (int r = 1; r < 9; r++) boards[1].kind[CellIndex(c, r)] = (uint8_t)(1 + (c * 3 + r) % 5);
    for (int r = 12; r > 9; r--) boards[1].kind[CellIndex(0, r)] = boards[1].kind[CellIndex(5, r)] = 1;
    PlayerState &b = players[1];
    b.mode = Settling;
    b.stepTime = now;
    b.halfStep = wholeStep ? 1 : 0; // the next step flips it
}

void BM_UpdatePlayersFallingAndSettling(benchmark::State &state)
{
    RulesScene scene;
    SetTimeSource(BenchMilliseconds, NoSleep);
    benchMs = 100000;
    int32_t now = GameTicks();
    bool wholeStep = state.range(0) == 1;
    SetUpBusyBoards(now, wholeStep);
    RedrawBoard(0);
    RedrawBoard(1);
    DrawPair(0, 0);
    Board savedBoards[2];
    PlayerState savedPlayers[2];
    memcpy(savedBoards, boards, sizeof boards);
    memcpy(savedPlayers, players, sizeof players);
    memset(heldFrames, 0, sizeof heldFrames);
    for (auto _ : state) {
        // Every frame starts from the same busy moment.
        memcpy(boards, savedBoards, sizeof boards);
        memcpy(players, savedPlayers, sizeof players);
        UpdatePlayers();
    }
    SetTimeSource(nullptr, nullptr);
}

// All 78 candies of the left board popping in the same tick, each with its six
// fragments in flight, and the score text rising; the right board sits out.
void BM_FullBoardVaporizing(benchmark::State &state)
{
    RulesScene scene;
    SetTimeSource(BenchMilliseconds, NoSleep);
    benchMs = 100000;
    int32_t now = GameTicks();
    SetUpBusyBoards(now, false);
    players[1].control = Absent;
    players[1].mode = Idle;
    levelRecord[0].popStyle = (int16_t)state.range(0);
    for (int i = 0; i < BoardCells; i++) {
        boards[0].kind[i] = (uint8_t)(1 + i % 5);
        boards[0].look[i] = LookVaporize;
        boards[0].popDelay[i] = 6;
    }
    players[0].mode = Vaporizing;
    players[0].stepTime = now;
    RedrawBoard(0);
    Board saved = boards[0];
    PlayerState savedPlayer = players[0];
    for (auto _ : state) {
        boards[0] = saved;
        players[0] = savedPlayer;
        UpdatePlayers();
    }
    SetTimeSource(nullptr, nullptr);
}

} // namespace

BENCHMARK(BM_UpdatePlayersFallingAndSettling)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
// Argument: the pop style (0..4).
BENCHMARK(BM_FullBoardVaporizing)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
