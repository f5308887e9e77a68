// test_bomb.cpp -- the bomb's targets, decals, diagonal waves and blast; the Crazy Zorad's colour.
#include <gtest/gtest.h>

#include "game/bomb.h"
#include "game/crazy.h"
#include "game/draw.h"
#include "game/gravity.h"
#include "game/scoretext.h"
#include "game_fixture.h"
#include "opponent/target.h"
#include "screens/match.h"
#include "support.h"

namespace {

class BombTest : public GameTest {
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        LeaveOutPlayer1();
    }
    void LandBomb(int column, int row)
    {
        PutPair(0, column, row, 3, BombBottom, BombTop);
        players[0].pairIsBomb = 1;
        players[0].mode = PlacePair;
        Frame();
    }
};

TEST_F(BombTest, OnTheFloorItClearsTheCellsAroundIt)
{
    SetBottomRows(0, {".S.3..", "12.45."});
    LandBomb(2, 12);
    ASSERT_EQ(players[0].mode, Vaporizing);
    EXPECT_EQ(Look(0, 1, 12), 37);
    EXPECT_EQ(Look(0, 3, 11), 37);
    EXPECT_EQ(Look(0, 3, 12), 37);
    EXPECT_EQ(Look(0, 1, 11), 1);
    EXPECT_EQ((uint8_t)boards[0].popDelay[CellIndex(1, 11)], 250);
    EXPECT_EQ(Look(0, 0, 12), 0);
    EXPECT_EQ(Look(0, 4, 12), 0);
    // The waves run diagonally: the delay is the sum of the offsets, not the distance.
    EXPECT_EQ(boards[0].popDelay[CellIndex(1, 12)], -1);
    EXPECT_EQ(boards[0].popDelay[CellIndex(3, 11)], 0);
    EXPECT_EQ(boards[0].popDelay[CellIndex(3, 12)], -1);
    // Decals on the coloured neighbours, none on see-through candies.
    EXPECT_EQ(boards[0].overlay[CellIndex(1, 12)], 0xFA);
    EXPECT_EQ(boards[0].overlay[CellIndex(3, 11)], 0xF9);
    EXPECT_EQ(boards[0].overlay[CellIndex(3, 12)], 0xFB);
    EXPECT_EQ(boards[0].overlay[CellIndex(1, 11)], 0);
    EXPECT_EQ(players[0].score, 300);
    EXPECT_STREQ(scoreText[0], "100*3");
    EXPECT_EQ(scoreTextColour[0][0], 165);
    EXPECT_EQ(players[1].pendingSeeThrough, 0); // the bomb sends nothing
    EXPECT_EQ(players[0].chainLevel, 1);
    EXPECT_EQ(Kind(0, 2, 12), Empty); // the bomb itself never enters the board
    ASSERT_TRUE(RunUntil(0, Settling, 200));
    EXPECT_EQ(KindRows(0).substr(11 * 7), "......\n1...5.\n");
}

TEST_F(BombTest, OnAColourItClearsThatColourEverywhere)
{
    const char *rows[13] = {"4.....", "......", "......", "......", "......", "......", "......",
                            "......", "......", "....S.", "4...4S", "S.4.2.", "1.41S1"};
    SetBoard(0, rows);
    level = 3;
    LandBomb(2, 10);
    ASSERT_EQ(players[0].mode, Vaporizing);
    const int fours[][2] = {{0, 0}, {0, 10}, {4, 10}, {2, 11}, {2, 12}};
    for (const auto &f : fours) EXPECT_EQ(Look(0, f[0], f[1]), 37) << f[0] << "," << f[1];
    EXPECT_EQ(boards[0].popDelay[CellIndex(0, 0)], -12); // |(-2) + (-10)|
    EXPECT_EQ(boards[0].popDelay[CellIndex(4, 10)], -2);
    // Touching see-through candies go too; the others stay.
    EXPECT_EQ(Look(0, 0, 11), 1);
    EXPECT_EQ(Look(0, 4, 9), 1);
    EXPECT_EQ(Look(0, 5, 10), 1);
    EXPECT_EQ(Look(0, 4, 12), 0);
    EXPECT_EQ(Look(0, 3, 12), 0); // colour 1 stays
    EXPECT_EQ(players[0].score, 5 * 300);
    EXPECT_STREQ(scoreText[0], "300*5");
    ASSERT_TRUE(RunUntil(0, Settling, 200));
    EXPECT_EQ(Kind(0, 0, 0), Empty);
    EXPECT_EQ(Kind(0, 4, 12), SeeThrough);
}

TEST_F(BombTest, HittingNothingStillShowsTheWholeBlast)
{
    SDL_Surface *sheet = MakeSurface32(72 * 14, 72, 0xFF0000);
    SDL_Surface *weights = MakeSurface32(72 * 14, 72, 0x000000); // all of the blast picture
    blastSheet = sheet;
    blastWeights = weights;
    scoreText[0][0] = 0;
    LandBomb(2, 12);
    EXPECT_EQ(players[0].score, 0);
    EXPECT_STREQ(scoreText[0], "");
    int ticksInVaporizing = 0;
    while (players[0].mode == Vaporizing && ticksInVaporizing < 100) {
        Frame();
        ticksInVaporizing++;
        if (ticksInVaporizing == 5) {
            EXPECT_EQ(Pixel32At(boardView[0], 48 + 10, 24 * 12 - 20) & 0xFFFFFF, 0xFF0000u);
        }
    }
    EXPECT_EQ(ticksInVaporizing, 15); // 14 blast frames, then the restore
    EXPECT_EQ(players[0].mode, Settling);
    EXPECT_EQ(Pixel32At(boardView[0], 48 + 10, 24 * 12 - 20) & 0xFFFFFF, BackgroundColour);
    blastSheet = blastWeights = nullptr;
    SDL_FreeSurface(sheet);
    SDL_FreeSurface(weights);
}

class CrazyTest : public BombTest {};

TEST_F(CrazyTest, TakesTheColourThatMakesTheLargestGroup)
{
    SetBottomRows(0, {"4.....", "44...."});
    PutPair(0, 1, 11, 0, 1, 2); // pivot lands on (1, 11), next to the three 4s
    players[0].pivotIsCrazy = 1;
    players[0].mode = PlacePair;
    Frame();
    EXPECT_EQ(Kind(0, 1, 11), 4);
    EXPECT_EQ(Kind(0, 2, 11), 2);     // placed where it stood; it falls later
    EXPECT_EQ(Kind(0, 2, 12), Empty); // where it was written for the choice: cleared again
}

TEST_F(CrazyTest, TiesGoToTheLowerColourAndColoursOutOfPlayCount)
{
    SetBottomRows(0, {"7.76.."});
    EXPECT_EQ(BestCrazyColour(0, 1, 12), 7); // all seven are tried, in play or not
    boards[0].kind[CellIndex(0, 12)] = 5;
    boards[0].kind[CellIndex(2, 12)] = 4;
    EXPECT_EQ(BestCrazyColour(0, 1, 12), 4);  // 4 and 5 tie at two
    EXPECT_EQ(BestCrazyColour(0, 5, 12), 1); // no neighbour at all
}

TEST_F(CrazyTest, ARestingCellInTheTakenHiddenRowGetsItsCandyBack)
{
    const char *rows[13] = {"...2..", "...1..", "...2..", "...1..", "...2..", "...1..", "...2..",
                            "...1..", "...2..", "...1..", "...2..", "...1..", "...2.."};
    SetBoard(0, rows);
    PutPair(0, 2, 11, 0, 5, 3); // the satellite would come to rest on the taken (3, 0)
    players[0].pivotIsCrazy = 1;
    ChooseCrazyColour(0);
    EXPECT_EQ(Kind(0, 3, 0), 2);
    EXPECT_GE(players[0].pivotKind, 1);
    EXPECT_LE(players[0].pivotKind, 7);
    // Over a full column with the satellite below, the pivot would rest above the board.
    for (int r = 0; r < 13; r++) boards[0].kind[CellIndex(2, r)] = (uint8_t)(1 + r % 2);
    PutPair(0, 2, 0, 1, 5, 3);
    players[0].pivotIsCrazy = 1;
    ChooseCrazyColour(0);
    EXPECT_EQ(players[0].pivotKind, 5);
    EXPECT_EQ(Kind(0, 2, 0), 1);
}

} // namespace
