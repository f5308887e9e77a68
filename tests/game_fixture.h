// game_fixture.h -- a fixture for the game rules: a small candy sheet, both boards, a clock and keys the test drives.
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "game/board.h"

// Every test starts at tick 1000 with two Keyboard players on empty boards in Ready,
// colours dealt from a fixed seed, the hints off and a drop speed of 10 ticks.
class GameTest : public testing::Test {
  protected:
    uint8_t keys[SDL_NUM_SCANCODES] = {};
    int32_t tick = 1000;

    void SetUp() override;
    void TearDown() override;

    // The clock at a tick (never backwards).
    void SetTick(int32_t t);
    // One main-loop pass per tick: keyboard, then UpdatePlayers.
    void Frames(int count);
    void Frame() { Frames(1); }
    // Runs frames until the player reaches the mode; false after the limit.
    bool RunUntil(int player, int mode, int limit = 2000);

    // Board rows as text, row 0 first: '.' empty, '1'..'7' colours, 'S' see-through.
    void SetBoard(int player, const char *const rows[13]);
    // The same for the bottom rows only; the rows above are empty.
    void SetBottomRows(int player, std::initializer_list<const char *> rows);
    std::string KindRows(int player) const;
    // The look layer of rows 1..12 as numbers, one line per row.
    std::string LookRows(int player) const;
    int Kind(int player, int column, int row) const { return boards[player].kind[CellIndex(column, row)]; }
    int Look(int player, int column, int row) const { return boards[player].look[CellIndex(column, row)]; }

    // Player 1's board takes no part (Absent, Idle).
    void LeaveOutPlayer1();
    // Puts the falling pair of a player where the test wants it, in PairFalling.
    void PutPair(int player, int column, int row, int rotation, int pivot, int satellite);
};

// The test sheet's colour of a picture (kind row, picture column), and the board
// background and frame colours the fixture fills in.
uint32_t SheetColour(int kind, int picture);
const uint32_t BackgroundColour = 0x203040;
const uint32_t FrameColour = 0x000001;
