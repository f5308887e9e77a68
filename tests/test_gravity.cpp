// test_gravity.cpp -- placing the landed pair, candies falling at half and whole rows, bounces, connections.
#include <gtest/gtest.h>

#include "game/draw.h"
#include "game/gravity.h"
#include "game/pairdraw.h"
#include "game_fixture.h"
#include "support.h"

namespace {

class GravityTest : public GameTest {
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        LeaveOutPlayer1();
    }
    void StartSettling(int player)
    {
        players[player].mode = Settling;
        players[player].stepTime = tick + 1;
        players[player].halfStep = 0;
    }
};

TEST_F(GravityTest, AHangingCandyFallsThreeRowsInSixTicksThenBounces)
{
    SetBottomRows(0, {"..5...", "..6...", "..5..."});
    PutPair(0, 2, 9, 0, 1, 2); // pivot on the stack, satellite over column 3
    players[0].mode = PlacePair;
    Frame();
    ASSERT_EQ(players[0].mode, Settling);
    EXPECT_EQ(Kind(0, 3, 9), 2);
    int rowAfter[6];
    for (int k = 0; k < 6; k++) {
        Frame();
        rowAfter[k] = Kind(0, 3, 10) == 2 ? 10 : Kind(0, 3, 11) == 2 ? 11 : Kind(0, 3, 12) == 2 ? 12 : 9;
    }
    EXPECT_EQ(rowAfter[0], 9); // half step: drawn lower, data unchanged
    EXPECT_EQ(rowAfter[1], 10);
    EXPECT_EQ(rowAfter[3], 11);
    EXPECT_EQ(rowAfter[5], 12);
    EXPECT_EQ(Look(0, 3, 12), 28); // landed: the bounce starts
    EXPECT_EQ(Look(0, 2, 9), 0);   // the pivot did not fall and does not bounce
    // Eight bouncing full steps, then one that finds nothing moving.
    Frames(16);
    EXPECT_EQ(players[0].mode, Settling);
    EXPECT_EQ(Look(0, 3, 12), 36);
    Frames(2);
    EXPECT_EQ(players[0].mode, Matching);
    EXPECT_EQ(Look(0, 3, 12), 0); // no neighbour of colour 2
}

TEST_F(GravityTest, AStackOverAGapFallsTogetherAndEveryCandyBounces)
{
    SetBottomRows(0, {"1.....", "2.....", "S.....", "......", "......", "......"});
    StartSettling(0);
    Frames(6);
    EXPECT_EQ(KindRows(0).substr(7 * 7), "......\n......\n......\n1.....\n2.....\nS.....\n");
    EXPECT_EQ(Look(0, 0, 10), 28);
    EXPECT_EQ(Look(0, 0, 11), 28);
    EXPECT_EQ(Look(0, 0, 12), 0); // a see-through candy does not bounce
}

TEST_F(GravityTest, HalfStepsOnlyDrawAndWholeStepsMove)
{
    SetBottomRows(0, {".3....", "......", "......"});
    StartSettling(0);
    Frame(); // half step
    EXPECT_EQ(Kind(0, 1, 10), 3);
    EXPECT_EQ(players[0].halfStep, 1);
    // The candy is drawn 12 pixels lower on the view: the cell's lower half shows it
    // and the upper half of the cell above is background again.
    EXPECT_EQ(Pixel32At(boardView[0], 24 + 5, 24 * 11 + 3) & 0xFFFFFF, SheetColour(3, 0));
    EXPECT_EQ(Pixel32At(boardView[0], 24 + 5, 24 * 10 + 3) & 0xFFFFFF, BackgroundColour);
    Frame();
    EXPECT_EQ(Kind(0, 1, 10), 0);
    EXPECT_EQ(Kind(0, 1, 11), 3);
    EXPECT_EQ(Pixel32At(boardView[0], 24 + 5, 24 * 11 + 3) & 0xFFFFFF, SheetColour(3, 0));
    EXPECT_EQ(Pixel32At(boardView[0], 24 + 5, 24 * 10 + 20) & 0xFFFFFF, BackgroundColour);
}

TEST_F(GravityTest, ACandyInTheHiddenRowFallsIntoTheField)
{
    const char *rows[13] = {"....4.", "......", "....1.", "....2.", "....1.", "....2.", "....1.",
                            "....2.", "....1.", "....2.", "....1.", "....2.", "....1."};
    SetBoard(0, rows);
    StartSettling(0);
    Frames(2);
    EXPECT_EQ(Kind(0, 4, 0), 0);
    EXPECT_EQ(Kind(0, 4, 1), 4);
    EXPECT_EQ(Look(0, 4, 1), 28);
}

TEST_F(GravityTest, ConnectionsIgnoreTheHiddenRowAndKeepBlinksOfLoneCandies)
{
    const char *rows[13] = {"2.....", "2.....", "2.3...", "..3...", "......", "......", "......",
                            "......", "......", "......", "......", "4.....", "44...."};
    SetBoard(0, rows);
    boards[0].look[CellIndex(2, 2)] = 23; // blinking, but now connected below
    boards[0].look[CellIndex(0, 2)] = 24; // blinking and connected above
    boards[0].look[CellIndex(0, 0)] = 23; // the hidden row is never examined
    boards[0].kind[CellIndex(5, 12)] = 5;
    boards[0].look[CellIndex(5, 12)] = 23; // blinking and alone
    UpdateConnections(0);
    EXPECT_EQ(Look(0, 0, 1), 4);  // below only: row 0 is not a neighbour
    EXPECT_EQ(Look(0, 0, 2), 1);  // above only
    EXPECT_EQ(Look(0, 2, 2), 4);
    EXPECT_EQ(Look(0, 2, 3), 1);
    EXPECT_EQ(Look(0, 0, 11), 4);
    EXPECT_EQ(Look(0, 0, 12), 1 + 2);
    EXPECT_EQ(Look(0, 1, 12), 8);
    EXPECT_EQ(Look(0, 5, 12), 23); // still unconnected: keeps its blink frame
    EXPECT_EQ(Look(0, 0, 0), 23);
}

} // namespace
