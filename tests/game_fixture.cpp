// game_fixture.cpp -- a fixture for the game rules: a small candy sheet, both boards, a clock and keys the test drives.
#include "game_fixture.h"

#include <cstring>

#include "game/bomb.h"
#include "game/combo.h"
#include "game/draw.h"
#include "game/idle.h"
#include "game/pairdraw.h"
#include "game/random.h"
#include "game/score.h"
#include "game/scoretext.h"
#include "game/seethrough.h"
#include "game/statemachine.h"
#include "graphics/blit.h"
#include "screens/match.h"
#include "shell/clock.h"
#include "support.h"
#include "video/keyboard.h"
#include "video/present.h"

// Puts the game's global state into a known start for each test, then moves it on one tick at a
// time with no real time, screen or keyboard input. SetUp installs the test clock, builds the
// surfaces in memory, zeroes the boards and players and then sets the fields that need other
// values; TearDown detaches the keys, frees the surfaces and removes the clock. Between them a
// test lays out cells from text rows, places a falling pair, runs frames and reads the cells back
// as text to compare.
enum { SheetColumns = 28, SheetRows = 11 };

// Gives each cell of the sheet its own colour, so a pixel tells which picture was drawn: kind 3,
// picture 5 is 0x302880. The largest values, 0xB0 for kind 11 and 0xD8 for picture 27, still fit
// their bytes.
uint32_t SheetColour(int kind, int picture)
{
    return (uint32_t)(0x10 * kind) << 16 | (uint32_t)(8 * picture) << 8 | 0x80;
}

static SDL_Surface *MakeSheet(void)
{
    SDL_Surface *s = MakeSurface32(SheetColumns * 24, SheetRows * 24, 0);
    for (int row = 0; row < SheetRows; row++)
        for (int column = 0; column < SheetColumns; column++) {
            SDL_Rect r = {column * 24, row * 24, 24, 24};
            // Kinds start at 1, so sheet row 0 holds kind 1.
            SDL_FillRect(s, &r, SheetColour(row + 1, column));
        }
    return s;
}

// Nulls the caller's pointer too, so no global is left pointing at a freed surface.
static void FreeSurface(SDL_Surface **s)
{
    if (*s) SDL_FreeSurface(*s);
    *s = nullptr;
}

void GameTest::SetUp()
{
    testclock::Install(testclock::MsForTick(tick));
    ResetGameClock();
    FrameSurface = MakeSurface32(640, 480, FrameColour);
    CreateBoardSurfaces();
    ClearDirtyMaps();
    PlaceBoards();
    zoradSheet = MakeSheet();
    zoradMask = MakeSurface8(SheetColumns * 24, SheetRows * 24, 255);
    tintMask = MakeSurface8(SheetColumns * 24, SheetRows * 24, 255);
    for (int p = 0; p < 2; p++) boardBackground[p] = MakeSurface32(144, 288, BackgroundColour);
    SetKeyboardStateForTest(keys, SDL_NUM_SCANCODES);
    memset(heldFrames, 0, sizeof heldFrames);
    RestoreDefaultKeyBindings();

    // Must come before the loop below, whose non-zero settings it would otherwise wipe.
    memset(boards, 0, sizeof boards);
    memset(players, 0, sizeof players);
    memset(comboRecord, 0, sizeof comboRecord);
    memset(levelRecord, 0, sizeof levelRecord);
    for (int p = 0; p < 2; p++) {
        players[p].control = Keyboard;
        levelRecord[p].dropSpeed = 10;
        seeThroughDivisor[p] = 90;
        showBoard[p] = showScore[p] = showPending[p] = 1;
        shimmerFrame[p] = 0;
        shimmerTime[p] = tick + 100000; // shimmer stays out of the way unless a test wants it
        scoreTime[p] = 0;
        blastFrame[p] = 15;
        scoreTextFrame[p] = 36;
    }
    gameType = 2;
    level = 1;
    sharedSeed = 1;
    // Fixed seeds, so a test meets the same random draws on each run.
    SeedRound(5);
    ResetBoards();
    // After ResetBoards, so that nothing it does to blinkTime can undo this.
    for (int p = 0; p < 2; p++) players[p].blinkTime = tick + 100000; // no idle blinks by default
}

void GameTest::TearDown()
{
    SetKeyboardStateForTest(nullptr, 0);
    FreeSurface(&zoradSheet);
    FreeSurface(&zoradMask);
    FreeSurface(&tintMask);
    for (int p = 0; p < 2; p++) FreeSurface(&boardBackground[p]);
    FreeSurface(&FrameSurface);
    testclock::Uninstall();
}

// Moves tick and the test clock together; setting tick alone would leave the game's clock behind.
void GameTest::SetTick(int32_t t)
{
    tick = t;
    testclock::Set(testclock::MsForTick(t));
}

void GameTest::Frames(int count)
{
    for (int k = 0; k < count; k++) {
        // The clock moves first, so keys and players both see the new time: from tick 100,
        // Frames(3) updates at 101, 102 and 103.
        SetTick(tick + 1);
        ReadKeyboard();
        UpdatePlayers();
    }
}

// Tests before each frame, so a player already in the mode runs none.
bool GameTest::RunUntil(int player, int mode, int limit)
{
    for (int k = 0; k < limit; k++) {
        if (players[player].mode == mode) return true;
        Frame();
    }
    // Catches a mode reached by the very last frame.
    return players[player].mode == mode;
}

static uint8_t KindFromChar(char c)
{
    if (c >= '1' && c <= '7') return (uint8_t)(c - '0');
    if (c == 'S') return SeeThrough;
    // Anything else is an empty cell, including '8' and '9', which CharFromKind can print but this
    // does not read back.
    return Empty;
}

static char CharFromKind(int k)
{
    if (k >= 1 && k <= 9) return (char)('0' + k);
    if (k == SeeThrough) return 'S';
    // A kind with no character of its own shows as '?', so it cannot pass for an empty cell.
    return k == Empty ? '.' : '?';
}

// Row 0 is the top, and each string needs at least BoardColumns characters. Looks, overlays and
// hints are cleared, so nothing from an earlier layout remains.
void GameTest::SetBoard(int player, const char *const rows[13])
{
    Board &b = boards[player];
    for (int r = 0; r < BoardRows; r++)
        for (int c = 0; c < BoardColumns; c++) {
            int i = CellIndex(c, r);
            b.kind[i] = KindFromChar(rows[r][c]);
            b.look[i] = 0;
            b.overlay[i] = 0;
            b.hint[i] = 0;
        }
    RedrawBoard(player);
}

// Takes at most BoardRows rows. With 13 board rows, two given rows land in rows 11 and 12 below
// eleven empty ones.
void GameTest::SetBottomRows(int player, std::initializer_list<const char *> rows)
{
    const char *all[BoardRows];
    int first = BoardRows - (int)rows.size();
    for (int r = 0; r < first; r++) all[r] = "......";
    int r = first;
    for (const char *row : rows) all[r++] = row;
    SetBoard(player, all);
}

std::string GameTest::KindRows(int player) const
{
    std::string out;
    for (int r = 0; r < BoardRows; r++) {
        for (int c = 0; c < BoardColumns; c++) out += CharFromKind(Kind(player, c, r));
        out += '\n';
    }
    return out;
}

std::string GameTest::LookRows(int player) const
{
    std::string out;
    // Starts at row 1, unlike KindRows, so the first line of the text is board row 1.
    for (int r = 1; r < BoardRows; r++) {
        for (int c = 0; c < BoardColumns; c++) {
            if (c) out += ' ';
            out += std::to_string(Look(player, c, r));
        }
        out += '\n';
    }
    return out;
}

void GameTest::LeaveOutPlayer1()
{
    players[1].control = Absent;
    players[1].mode = Idle;
}

// Replaces the player's current pair without checking that the cells are free.
void GameTest::PutPair(int player, int column, int row, int rotation, int pivot, int satellite)
{
    PlayerState &s = players[player];
    s.pairColumn = (int8_t)column;
    s.pairRow = (int8_t)row;
    s.pairRotation = (int8_t)rotation;
    s.pivotKind = (int8_t)pivot;
    s.satelliteKind = (int8_t)satellite;
    s.halfStep = 0;
    s.floorKicks = 0;
    s.pairIsBomb = s.pivotIsCrazy = 0;
    s.mode = PairFalling;
    s.dropDelay = 10;
    // Matches dropDelay: at tick 100 the step time is 110, while frameTime is the current tick.
    s.stepTime = tick + 10;
    s.frameTime = tick;
    s.chainLevel = 1;
    // Last, because DrawPair is given only the player and the animation, not the pair's place or
    // kinds.
    DrawPair(player, PairFallingAnimation);
}
