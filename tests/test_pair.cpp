// test_pair.cpp -- the falling pair: spawn and loss check, the collision rule, kicks, keys, fast drop, landing.
#include <gtest/gtest.h>

#include <vector>

#include "game/combo.h"
#include "game/gravity.h"
#include "game/pair.h"
#include "game/pairdraw.h"
#include "game/statemachine.h"
#include "game_fixture.h"
#include "screens/match.h"
#include "video/keyboard.h"

namespace {

// Thirteen rows of six columns from top to bottom, "." for an empty cell; row 0 is the hidden row
// and row 12 the bottom one.
const char *const emptyRows[13] = {"......", "......", "......", "......", "......", "......", "......",
                                   "......", "......", "......", "......", "......", "......"};

class PairTest : public GameTest {
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        LeaveOutPlayer1();
    }
    // The key stays as set through any number of frames until a test changes it, so a long hold is
    // one call followed by Frames.
    void Hold(SDL_Scancode key, bool down) { keys[key] = down ? 1 : 0; }
    // One frame with the key pressed, then one with it released.
    void Tap(SDL_Scancode key)
    {
        Hold(key, true);
        Frame();
        Hold(key, false);
        Frame();
    }
};

struct LossCase {
    const char *name;
    const char *rows[13];
    int otherMode;
    bool loses;
};

// The cell at column 2, row 1 decides alone: a block there loses even with row 0 empty above it,
// and a board full everywhere else, "12.412" in row 1, still takes a new pair. The last case
// repeats the first board with the other player already in Losing, and then no loss is declared.
TEST_F(PairTest, TheLossCheckLooksAtColumn2Row1Only)
{
    const LossCase cases[] = {
        {"spawn cell taken", {"......", "..1...", "..2...", "..3...", "..4...", "..1...", "..2...",
                              "..3...", "..4...", "..1...", "..2...", "..3...", "..4..."}, Idle, true},
        {"full elsewhere, hidden row too", {"123412", "12.412", "234123", "341234", "412341", "123412",
                                            "234123", "341234", "412341", "123412", "234123", "341234",
                                            "412341"}, Idle, false},
        {"only the hidden row of column 2", {"..1...", "......", "..2...", "..3...", "..4...", "..1...",
                                             "..2...", "..3...", "..4...", "..1...", "..2...", "..3...",
                                             "..4..."}, Idle, false},
        {"the other player is already losing", {"......", "..1...", "..2...", "..3...", "..4...", "..1...",
                                                "..2...", "..3...", "..4...", "..1...", "..2...", "..3...",
                                                "..4..."}, Losing, false},
    };
    for (const LossCase &c : cases) {
        SetBoard(0, c.rows);
        // The case before left the player in Losing or PairFalling; Ready makes the next frame go
        // through the loss check and the spawn again.
        players[0].mode = Ready;
        players[1].mode = (int8_t)c.otherMode;
        Frame();
        EXPECT_EQ(players[0].mode == Losing, c.loses) << c.name;
        if (c.loses) {
            EXPECT_EQ(characterState[0], 3) << c.name;
            EXPECT_EQ(players[0].columnBounce[3], 99) << c.name;
        } else {
            EXPECT_EQ(players[0].mode, PairFalling) << c.name;
        }
    }
}

TEST_F(PairTest, SpawnTakesTheNextPairAndDealsAnother)
{
    // The high byte is not zero on purpose: the delay expected below is 0x23 (35), which a spawn
    // that took the whole 0x0123 (291) would miss.
    levelRecord[0].dropSpeed = 0x0123;
    players[0].nextPivotKind = 3;
    players[0].nextSatelliteKind = 5;
    players[0].nextIsCrazy = 1;
    // A single block in the bottom row, there to show that the combo record takes a copy of the
    // board as it stands at the spawn.
    boards[0].kind[CellIndex(4, 12)] = 2;
    level = 7;
    Frame();
    const PlayerState &s = players[0];
    EXPECT_EQ(s.mode, PairFalling);
    EXPECT_EQ(s.pivotKind, 3);
    EXPECT_EQ(s.satelliteKind, 5);
    EXPECT_EQ(s.pivotIsCrazy, 1);
    EXPECT_EQ(s.pairColumn, 2);
    EXPECT_EQ(s.pairRow, 0);
    EXPECT_EQ(s.pairRotation, 3);
    EXPECT_EQ(s.chainLevel, 1);
    EXPECT_EQ(s.dropDelay, 0x23); // the low byte of the drop speed
    EXPECT_EQ(s.stepTime, tick);
    // Which pair is dealt next is not fixed here, so the test asks only that the place was filled
    // again.
    EXPECT_NE(s.nextPivotKind, 0);
    const ComboRecord &r = comboRecord[0];
    EXPECT_EQ(r.board[CellIndex(4, 12)], 2);
    EXPECT_EQ(r.pivotKind, 3);
    EXPECT_EQ(r.satelliteKind, 5);
    EXPECT_EQ(r.pivotIsCrazy, 1);
    EXPECT_EQ(r.level, 7);
    EXPECT_EQ(r.player, 0);
    EXPECT_EQ(ComboScore(&r), 0);
}

TEST_F(PairTest, TheCrazyZoradCyclesThroughAllSevenColours)
{
    Frame(); // spawn; the first animation frame is due at once
    players[0].pivotIsCrazy = 1;
    // Starting from 6 takes the cycle over its end within the six frames: 7 is followed by 1, not
    // by 0. The changes come on frames 1, 2, 4 and 6, so 7 is seen once while 1 and 2 are seen
    // twice.
    players[0].pivotKind = 6;
    std::vector<int> seen;
    for (int k = 0; k < 6; k++) {
        Frame();
        seen.push_back(players[0].pivotKind);
    }
    // Five colours are in play here; the cycle still runs through 6 and 7 to 1, every 2 ticks.
    EXPECT_EQ(seen, (std::vector<int>{7, 1, 1, 2, 2, 3}));
}

// Column and row are the pivot's. The rotation says where the satellite sits: 0 right of the
// pivot, 1 below, 2 left, 3 above. dx and dy are the step asked about, and fits is the answer
// expected.
struct MoveCase {
    const char *name;
    int column, row, rotation, dx, dy;
    int blockColumn, blockRow; // -1: none
    bool fits;
};

TEST_F(PairTest, CollisionRule)
{
    // Both halves of the pair must fit after the step. In the last two cases the pivot is at row
    // -1 with the satellite below it in row 0; a step left takes the pivot to column 1, row -1,
    // which is free, and the satellite to column 1, row 0, so a block in that hidden cell is
    // enough to stop the pair.
    const MoveCase cases[] = {
        {"open board", 2, 5, 0, 1, 0, -1, -1, true},
        {"left wall", 0, 5, 3, -1, 0, -1, -1, false},
        {"satellite at the right wall", 4, 5, 0, 1, 0, -1, -1, false},
        {"floor", 2, 12, 3, 0, 1, -1, -1, false},
        {"satellite on the floor", 2, 11, 1, 0, 1, -1, -1, false},
        {"pivot blocked", 2, 5, 3, 0, 1, 2, 6, false},
        {"satellite blocked", 2, 5, 0, 0, 1, 3, 6, false},
        {"rows above the board are free", 2, -1, 1, -1, 0, -1, -1, true},
        {"the hidden row counts", 2, -1, 1, -1, 0, 1, 0, false},
    };
    for (const MoveCase &c : cases) {
        SetBoard(0, emptyRows);
        if (c.blockColumn >= 0) boards[0].kind[CellIndex(c.blockColumn, c.blockRow)] = 4;
        PutPair(0, c.column, c.row, c.rotation, 1, 2);
        EXPECT_EQ(CanPairMove(0, c.dx, c.dy), c.fits) << c.name;
    }
}

// The first four numbers are the pair before the turn, then one blocked cell (-1 for none), then
// the pair after it. kicks is the floor kick count, and spinSteps is 5 for a quarter turn and 10
// when a position is skipped.
struct TurnCase {
    const char *name;
    int column, row, rotation, halfStep;
    int blockColumn, blockRow;
    int column2, row2, rotation2, halfStep2, kicks, spinSteps;
};

// A turn adds one to the rotation, 3 going on to 0. A satellite that would enter a wall pushes the
// pair one column inwards, and if that column is blocked the turn skips to the next rotation. In
// the corner case, column 5, row 12, rotation 3 cannot become 0 because column 6 is outside and
// column 4 is taken; it becomes 1, whose satellite would be in row 13, so the pair also rises to
// row 11 and one floor kick is counted.
TEST_F(PairTest, RotationKicks)
{
    const TurnCase cases[] = {
        {"free turn", 2, 6, 3, 0, -1, -1, 2, 6, 0, 0, 0, 5},
        {"wall kick off the left wall", 0, 6, 1, 0, -1, -1, 1, 6, 2, 0, 0, 5},
        {"left wall, column 1 blocked: straight to the top", 0, 6, 1, 0, 1, 6, 0, 6, 3, 0, 0, 10},
        {"wall kick off the right wall", 5, 6, 3, 0, -1, -1, 4, 6, 0, 0, 0, 5},
        {"right wall, column 4 blocked: straight to the bottom", 5, 6, 3, 0, 4, 6, 5, 6, 1, 0, 0, 10},
        {"right wall in the bottom corner: bottom, then a floor kick", 5, 12, 3, 0, 4, 12, 5, 11, 1, 0, 1, 10},
        {"floor kick", 2, 12, 0, 0, -1, -1, 2, 11, 1, 0, 1, 5},
        {"floor kick from half a row: up half a row", 2, 11, 0, 1, -1, -1, 2, 11, 1, 0, 1, 5},
        {"floor kick from the hidden row leaves the board", 2, 0, 0, 0, 2, 1, 2, -1, 1, 0, 1, 5},
    };
    for (const TurnCase &c : cases) {
        SetBoard(0, emptyRows);
        if (c.blockColumn >= 0) boards[0].kind[CellIndex(c.blockColumn, c.blockRow)] = 4;
        PutPair(0, c.column, c.row, c.rotation, 1, 2);
        // With halfStep 1 the pair hangs half a row below its row. The half row case therefore
        // starts at row 11 and a half and ends at row 11 exactly: the row number stays and only
        // the half step goes.
        players[0].halfStep = (uint8_t)c.halfStep;
        RotatePair(0);
        const PlayerState &s = players[0];
        EXPECT_EQ(s.pairColumn, c.column2) << c.name;
        EXPECT_EQ(s.pairRow, c.row2) << c.name;
        EXPECT_EQ(s.pairRotation, c.rotation2) << c.name;
        EXPECT_EQ(s.halfStep, c.halfStep2) << c.name;
        EXPECT_EQ(s.floorKicks, c.kicks) << c.name;
        EXPECT_EQ(s.spinSteps, c.spinSteps) << c.name;
        EXPECT_EQ(s.mode, PairFalling) << c.name;
    }
}

TEST_F(PairTest, TheBombAndTheHandicapCursorNeverTurn)
{
    PutPair(0, 2, 5, 3, 9, 8);
    players[0].pairIsBomb = 1;
    EXPECT_FALSE(CanRotate(0));
    // The same kinds can turn once the flag is cleared, so it is the flag that stops the bomb and
    // not the kinds 9 and 8.
    players[0].pairIsBomb = 0;
    EXPECT_TRUE(CanRotate(0));
    players[0].mode = ChoosingHandicap;
    EXPECT_FALSE(CanRotate(0));
}

// Rotating a pair on the floor again and again: every fourth turn needs a floor kick,
// and the pair falls back between kicks. The fourth kick locks it.
TEST_F(PairTest, TheFourthFloorKickLocksThePair)
{
    PutPair(0, 2, 12, 0, 1, 2);
    int kicksAtLock = -1;
    for (int k = 0; k < 400 && kicksAtLock < 0; k++) {
        // Down on even frames and up on odd ones, because each turn needs a new press.
        Hold(SDL_SCANCODE_S, k % 2 == 0);
        Frame();
        if (players[0].mode == LandingLocked) kicksAtLock = players[0].floorKicks;
    }
    Hold(SDL_SCANCODE_S, false);
    // If the pair never locked within the 400 frames this is still -1, and the checks below would
    // mean nothing.
    ASSERT_EQ(kicksAtLock, 4);
    // Locked: keys do nothing and it cannot fall back to PairFalling; placed after 12 ticks.
    int rotation = players[0].pairRotation, column = players[0].pairColumn;
    // Eleven frames with the keys still working away must leave the pair locked; the single frame
    // after the loop is the twelfth and ends it.
    for (int k = 0; k < 11; k++) {
        Hold(SDL_SCANCODE_S, k % 2 == 0);
        Hold(SDL_SCANCODE_A, true);
        Frame();
        ASSERT_EQ(players[0].mode, LandingLocked) << k;
    }
    EXPECT_EQ(players[0].pairRotation, rotation);
    EXPECT_EQ(players[0].pairColumn, column);
    Frame();
    EXPECT_NE(players[0].mode, LandingLocked);
}

TEST_F(PairTest, LeftAndRightTogetherMoveLeftOnly)
{
    Frames(2); // spawn at column 2, then a control step with no key
    Hold(SDL_SCANCODE_A, true);
    Hold(SDL_SCANCODE_D, true);
    int columns[3];
    Frame();
    columns[0] = players[0].pairColumn;
    // The frame that made the first move counts as the first of the hold, so with these ten the
    // next one is the twelfth, where the repeat falls.
    Frames(10);
    columns[1] = players[0].pairColumn;
    Frame();
    columns[2] = players[0].pairColumn;
    EXPECT_EQ(columns[0], 1); // at once
    EXPECT_EQ(columns[1], 1); // nothing for the next 10 ticks
    EXPECT_EQ(columns[2], 0); // again after 12
}

TEST_F(PairTest, HeldKeyRepeatsEvery12TicksAndReleaseResetsTheRepeat)
{
    Frames(2);
    Hold(SDL_SCANCODE_D, true);
    Frame();
    EXPECT_EQ(players[0].pairColumn, 3);
    // Thirteen frames of holding in all, enough for one repeat but not for a second: column 3
    // becomes 4, not 5.
    Frames(12);
    EXPECT_EQ(players[0].pairColumn, 4);
    Hold(SDL_SCANCODE_D, false);
    Frames(3);
    Hold(SDL_SCANCODE_A, true);
    Frame();
    EXPECT_EQ(players[0].pairColumn, 3); // a new press moves at once
}

TEST_F(PairTest, BothKeySetsSteerTheLeftBoardInTheOnePlayerGame)
{
    gameType = 1;
    Frames(2);
    Hold(SDL_SCANCODE_RIGHT, true); // player 1's right key
    Frame();
    EXPECT_EQ(players[0].pairColumn, 3);
    gameType = 2;
    // The right key is still down, and twelve frames are long enough for a repeat. That the column
    // stays at 3 shows that in the two-player game this key no longer reaches the left board.
    Frames(12);
    EXPECT_EQ(players[0].pairColumn, 3);
}

TEST_F(PairTest, FastDropStartsOnANewPressAndTheSpawnClearsIt)
{
    Frame();
    int row = players[0].pairRow;
    Hold(SDL_SCANCODE_X, true);
    Frame();
    EXPECT_EQ(players[0].fastDrop, 1);
    // One half row per tick now.
    Frames(4);
    EXPECT_EQ(players[0].pairRow, row + 2);
    // Kept held into the next pair: the new pair falls at normal speed.
    ASSERT_TRUE(RunUntil(0, Settling));
    ASSERT_TRUE(RunUntil(0, PairFalling));
    EXPECT_EQ(players[0].fastDrop, 0);
    // At fast speed ten ticks would be ten half rows, or five rows; the limit of row 1 below tells
    // the two speeds apart.
    Frames(10);
    EXPECT_EQ(players[0].fastDrop, 0);
    EXPECT_LE(players[0].pairRow, 1);
    // One frame with the key up is needed before it can count as a new press.
    Hold(SDL_SCANCODE_X, false);
    Frame();
    Hold(SDL_SCANCODE_X, true);
    Frame();
    EXPECT_EQ(players[0].fastDrop, 1);
    Hold(SDL_SCANCODE_X, false);
    Frame();
    EXPECT_EQ(players[0].fastDrop, 0);
}

// A key held as the pair touches down has no effect in that frame; it acts in the next. The floor
// lies under every column, so after the slide the pair is still supported and stays in Landing.
TEST_F(PairTest, TheTouchdownFrameHasNoControlStep)
{
    PutPair(0, 2, 12, 3, 1, 2);
    players[0].stepTime = tick + 1; // touchdown at the next frame
    Hold(SDL_SCANCODE_A, true);
    Frame();
    EXPECT_EQ(players[0].mode, Landing);
    EXPECT_EQ(players[0].pairColumn, 2);
    Frame();
    EXPECT_EQ(players[0].pairColumn, 1);
    EXPECT_EQ(players[0].mode, Landing);
}

TEST_F(PairTest, SlidingOffTheSupportFallsAtOnceOnTheOldSchedule)
{
    // These fill rows 10 to 12 of column 2 only, so a pivot in row 9 rests on the stack while
    // column 1 beside it is open down to the floor.
    SetBottomRows(0, {"..3...", "..4...", "..3..."});
    PutPair(0, 2, 9, 3, 1, 2);
    players[0].stepTime = tick + 1;
    Frame(); // touchdown on the stack
    ASSERT_EQ(players[0].mode, Landing);
    Frames(5);
    Hold(SDL_SCANCODE_A, true);
    Frame();
    // The slide only changes the column and the mode. stepTime keeps its value from before,
    // already past, which is why the next frame drops the pair without a new delay.
    EXPECT_EQ(players[0].pairColumn, 1);
    EXPECT_EQ(players[0].mode, PairFalling);
    Hold(SDL_SCANCODE_A, false);
    Frame(); // stepTime is long due: half a row at once
    EXPECT_EQ(players[0].halfStep, 1);
    EXPECT_EQ(players[0].pairRow, 9);
}

TEST_F(PairTest, LandingGraceLengths)
{
    struct Case {
        bool fast;
        int ticks;
    } cases[] = {{false, 28}, {true, 16}};
    for (const Case &c : cases) {
        SetBoard(0, emptyRows);
        PutPair(0, 2, 12, 3, 1, 2);
        // The flag is set directly with no key held; the touchdown reads it to choose between the
        // two landing modes and so the length of the grace.
        players[0].fastDrop = c.fast;
        players[0].stepTime = tick + 1;
        Frame();
        ASSERT_EQ(players[0].mode, c.fast ? LandingFast : Landing);
        // The touchdown frame is not counted: after 27 more frames (15 when fast) the pair must
        // still be waiting, and the next one moves it on to PlacePair.
        Frames(c.ticks - 1);
        EXPECT_NE(players[0].mode, PlacePair) << c.ticks;
        Frame();
        EXPECT_EQ(players[0].mode, PlacePair) << c.ticks;
    }
}

TEST_F(PairTest, APairMemberAboveTheBoardIsLostAtPlacement)
{
    const char *rows[13] = {"......", "..1...", "..2...", "..3...", "..4...", "..1...", "..2...",
                            "..3...", "..4...", "..1...", "..2...", "..3...", "..4..."};
    SetBoard(0, rows);
    PutPair(0, 2, -1, 1, 5, 6); // the pivot above the board, the satellite in row 0
    // Column 2 is full from row 1 down, so row 0 takes the satellite, kind 6. The pivot, kind 5,
    // has no cell at row -1 and is dropped, yet the game goes on to Settling and the combo record
    // still notes the pair's column and rotation.
    PlaceLandedPair(0);
    EXPECT_EQ(Kind(0, 2, 0), 6);
    EXPECT_EQ(players[0].mode, Settling);
    EXPECT_EQ(comboRecord[0].placedRotation, 1);
    EXPECT_EQ(comboRecord[0].placedColumn, 2);
}

} // namespace
