// test_seethrough.cpp -- announcing and cancelling see-through candies, laying out a drop, the drop and its bounce.
#include <gtest/gtest.h>

#include "game/bounce.h"
#include "game/seethrough.h"
#include "game_fixture.h"
#include "screens/match.h"
#include "support.h"
#include "video/present.h"

namespace {

// Follows see-through candies from being sent, through the pending and ready counts, into stacks
// given by dropCount and dropY, and down onto the board with its bounce. The tests write the
// starting state straight into the shared players array, then either call one game function or run
// Frame to let the game step itself. Set-up takes player 1 off after the base fixture is ready, so
// drops run on board 0 alone. A test that needs the other side sets the fields of players[1]
// itself.
class SeeThroughTest : public GameTest {
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        LeaveOutPlayer1();
    }
    int Dropped(int player)
    {
        int n = 0;
        for (int c = 0; c < 6; c++) n += players[player].dropCount[c];
        return n;
    }
};

// The first argument of SendSeeThrough is the receiver, so player 0 is the sender here. What is
// sent first reduces the sender's own pending and ready counts, neither going below zero, and just
// the excess reaches the other player. With 10 pending, 3 ready and 4 sent, pending falls to 6 and
// ready stops at 0; with 14 sent, 10 cancel and 4 go on.
TEST_F(SeeThroughTest, SendingCancelsWhatIsAnnouncedToTheSenderFirst)
{
    struct Case {
        int pending, ready, sent;
        int pendingAfter, readyAfter, received;
    } cases[] = {
        {10, 10, 4, 6, 6, 0},
        {10, 3, 4, 6, 0, 0},
        {10, 10, 14, 0, 0, 4},
        {10, 10, 10, 0, 0, 0},
        {0, 0, 5, 0, 0, 5},
    };
    for (const Case &c : cases) {
        players[0].pendingSeeThrough = c.pending;
        players[0].readySeeThrough = c.ready;
        players[1].pendingSeeThrough = 0;
        SendSeeThrough(1, c.sent);
        EXPECT_EQ(players[0].pendingSeeThrough, c.pendingAfter) << c.pending << " " << c.sent;
        EXPECT_EQ(players[0].readySeeThrough, c.readyAfter) << c.pending << " " << c.sent;
        EXPECT_EQ(players[1].pendingSeeThrough, c.received) << c.pending << " " << c.sent;
    }
}

// The layout takes from the ready count, not from all that is pending: 7 make a full row of 6 plus
// 1, and 9 - 7 = 2 stay pending.
TEST_F(SeeThroughTest, SevenReadyCandiesMakeOneRowAndOneRandomColumn)
{
    players[0].pendingSeeThrough = 9;
    players[0].readySeeThrough = 7;
    PrepareSeeThroughDrop(0);
    int twos = 0;
    for (int c = 0; c < 6; c++) {
        EXPECT_GE(players[0].dropCount[c], 1) << c;
        EXPECT_LE(players[0].dropCount[c], 2) << c;
        twos += players[0].dropCount[c] == 2;
        // Each stack starts at its own height, at most 35 pixels above the board's top.
        EXPECT_LE(players[0].dropY[c], 0);
        EXPECT_GT(players[0].dropY[c], -36);
    }
    // The column that gets the extra candy is random, so the test counts the twos instead of
    // naming a column.
    EXPECT_EQ(twos, 1);
    EXPECT_EQ(players[0].pendingSeeThrough, 2);
    EXPECT_EQ(players[0].readySeeThrough, 0);
}

TEST_F(SeeThroughTest, RoomIsCountedFromTheHiddenRowDown)
{
    // Column 0 is full to the top, column 1 has only row 0 free, the rest is open.
    const char *rows[13] = {"1.....", "12....", "21....", "12....", "21....", "12....", "21....",
                            "12....", "21....", "12....", "21....", "12....", "21...."};
    SetBoard(0, rows);
    players[0].pendingSeeThrough = players[0].readySeeThrough = 10;
    PrepareSeeThroughDrop(0);
    // A row of five (column 0 has no room), then the remainder of five: one for each
    // of the four columns with two free cells, and one left over.
    EXPECT_EQ(players[0].dropCount[0], 0); // row 0 taken: nothing
    EXPECT_EQ(players[0].dropCount[1], 1); // one from the row, none from the remainder
    for (int c = 2; c < 6; c++) EXPECT_EQ(players[0].dropCount[c], 2) << c;
    // Nine of the ten were laid out, 5 + 4, so one stays in both counts.
    EXPECT_EQ(players[0].pendingSeeThrough, 1);
    EXPECT_EQ(players[0].readySeeThrough, 1);
}

TEST_F(SeeThroughTest, WithNoRoomAnywhereTheyStayAnnounced)
{
    const char *rows[13] = {"111111", "222222", "111111", "222222", "111111", "222222", "111111",
                            "222222", "111111", "222222", "111111", "222222", "111111"};
    SetBoard(0, rows);
    players[0].pendingSeeThrough = players[0].readySeeThrough = 8;
    PrepareSeeThroughDrop(0);
    EXPECT_EQ(Dropped(0), 0);
    EXPECT_EQ(players[0].pendingSeeThrough, 8);
    EXPECT_EQ(players[0].readySeeThrough, 8);
    // With every dropCount at zero the dropping mode has nothing to move, so one frame must bring
    // the player back to Ready instead of leaving the game waiting.
    players[0].mode = DroppingSeeThrough;
    players[0].stepTime = tick;
    Frame();
    EXPECT_EQ(players[0].mode, Ready);
    EXPECT_EQ(players[0].readySeeThrough, 8); // tried again at the end of the next turn
}

TEST_F(SeeThroughTest, TheStacksFallAccelerateLandAndBounce)
{
    SetBottomRows(0, {"..3..."});
    // Twelve is exactly two full rows, so no random remainder can change the result.
    players[0].pendingSeeThrough = players[0].readySeeThrough = 12;
    PrepareSeeThroughDrop(0);
    players[0].mode = DroppingSeeThrough;
    players[0].stepTime = tick + 1;
    // Fixed heights replace the ones the layout chose, so the positions can be worked out: column
    // 0 enters the board after one step while the others are still above it.
    for (int c = 0; c < 6; c++) players[0].dropY[c] = c == 0 ? -4 : -20;
    Frame();
    EXPECT_EQ(players[0].dropY[0], 0);   // 4 pixels a tick above the board
    EXPECT_EQ(players[0].dropY[1], -16);
    Frame();
    EXPECT_EQ(players[0].dropY[0], 4);   // inside: plus a sixth
    Frame();
    EXPECT_EQ(players[0].dropY[0], 9);
    ASSERT_TRUE(RunUntil(0, Ready, 300));
    for (int c = 0; c < 6; c++) {
        // Column 2 already holds a candy in row 12, so its stack ends one row higher, in rows 11
        // and 10.
        int bottom = c == 2 ? 11 : 12;
        EXPECT_EQ(Kind(0, c, bottom), SeeThrough) << c;
        EXPECT_EQ(Kind(0, c, bottom - 1), SeeThrough) << c;
        EXPECT_EQ(Kind(0, c, bottom - 2), Empty) << c;
        // A bounce of -1 means none is running: Ready comes after the bounce is over, while the
        // row it used is left in place.
        EXPECT_EQ(players[0].columnBounce[c], -1) << c;
        EXPECT_EQ(players[0].columnBounceRow[c], bottom + 1) << c; // the lowest empty row at landing, + 1
    }
    EXPECT_EQ(players[0].pendingSeeThrough, 0);
}

// The counter runs from 0 to 20 and then becomes -1. Step 1 takes it from 0 to 1, step 20 reaches
// 20, and step 21 ends it. The freeze value 99 ends in a single step.
TEST_F(SeeThroughTest, ABounceLasts21StepsAndTheEndOfRoundFreezeEndsToo)
{
    players[0].columnBounce[0] = 0;
    players[0].columnBounce[1] = 20;
    players[0].columnBounce[2] = 99;
    players[0].columnBounceRow[0] = players[0].columnBounceRow[1] = 12;
    BounceColumns(0);
    EXPECT_EQ(players[0].columnBounce[0], 1);
    EXPECT_EQ(players[0].columnBounce[1], -1);
    EXPECT_EQ(players[0].columnBounce[2], -1);
    EXPECT_EQ(players[0].columnBounce[3], -1);
    int steps = 1;
    // The limit of 100 keeps a bounce that never ends from hanging the test.
    while (players[0].columnBounce[0] != -1 && steps < 100) {
        BounceColumns(0);
        steps++;
    }
    EXPECT_EQ(steps, 21);
}

TEST_F(SeeThroughTest, TheReleaseComesWithTheOtherPlayersNextPair)
{
    // Set-up removed player 1, so it needs a control again before it can take a pair. Player 0 is
    // Idle and takes no turn of its own in this frame.
    players[1].control = Keyboard;
    players[1].mode = Ready;
    players[0].mode = Idle;
    players[0].pendingSeeThrough = 5;
    Frame();
    EXPECT_EQ(players[0].readySeeThrough, 5);
}

TEST_F(SeeThroughTest, TheIndicatorShowsLargeIconsCandiesAndTheRemainder)
{
    InitSeeThroughIndicator();
    // The 39 candies split into 24, 12 and 3, drawn from x = 4 in cells 24 pixels wide. The large
    // icon fills the first cell, two candies worth 6 each the next two, and the picture for 3 the
    // cells at 76 and 100, so 124 is bare.
    players[0].pendingSeeThrough = 24 + 12 + 3;
    DrawSeeThroughIndicator(0);
    // Samples one row at mid-cell; the mask drops the top byte, which is no part of the colour.
    auto at = [](int x) { return Pixel32At(indicatorSurface, x, 16) & 0xFFFFFF; };
    EXPECT_EQ(at(4 + 12), SheetColour(4, 24)); // the large icon for 24
    EXPECT_NE(at(28 + 12), BackgroundColour);  // two see-through candies for 12
    EXPECT_NE(at(52 + 12), BackgroundColour);
    EXPECT_NE(at(76 + 12), BackgroundColour); // the two-cell picture for 3
    EXPECT_NE(at(76 + 12), at(28 + 12));
    EXPECT_NE(at(100 + 12), BackgroundColour);
    EXPECT_EQ(at(124 + 12), BackgroundColour);
    EXPECT_EQ(at(2), BackgroundColour);
    EXPECT_EQ(Pixel32At(FrameSurface, pendingRect[0].left + 16, pendingRect[0].top + 16) & 0xFFFFFF,
              SheetColour(4, 24));
    // An absent board has no indicator.
    players[1].pendingSeeThrough = 24;
    // Even with 24 pending, the place for player 1 keeps the frame's colour.
    DrawSeeThroughIndicator(1);
    EXPECT_EQ(Pixel32At(FrameSurface, pendingRect[1].left + 16, pendingRect[1].top + 16) & 0xFFFFFF, FrameColour);
}

} // namespace
