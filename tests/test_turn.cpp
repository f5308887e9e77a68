// test_turn.cpp -- whole turns on both boards, driven by keys and the clock from spawn to the next Ready.
#include <gtest/gtest.h>

#include <string>

#include "game/combo.h"
#include "game/gravity.h"
#include "game/scoretext.h"
#include "game_fixture.h"
#include "screens/match.h"
#include "video/keyboard.h"

namespace {

class TurnTest : public GameTest {
  protected:
    std::string kindAtReady[2], lookAtReady[2];
    int framesToReady[2] = {-1, -1};

    // Frames until both players have come back to Ready, noting each board as it gets there.
    void PlayUntilBothReady(int limit)
    {
        for (int k = 0; k < limit && (framesToReady[0] < 0 || framesToReady[1] < 0); k++) {
            Frame();
            for (int p = 0; p < 2; p++) {
                if (framesToReady[p] >= 0 || players[p].mode != Ready) continue;
                framesToReady[p] = k;
                kindAtReady[p] = KindRows(p);
                lookAtReady[p] = LookRows(p);
            }
        }
    }
    void Press(SDL_Scancode a, SDL_Scancode b)
    {
        keys[a] = keys[b] = 1;
        Frame();
        keys[a] = keys[b] = 0;
        Frame();
    }
};

TEST_F(TurnTest, AScriptedTurnOnBothBoards)
{
    const char *left[13] = {"......", "......", "......", "......", "......", "......", "......",
                            "......", "......", "......", "......", "2.....", "21.4.."};
    const char *right[13] = {"......", "......", "......", "......", "......", "......", "......",
                             "......", "......", "......", "....1.", "...22.", "..431."};
    SetBoard(0, left);
    SetBoard(1, right);
    for (int p = 0; p < 2; p++) {
        UpdateConnections(p);
        players[p].nextPivotKind = 1;
        players[p].nextSatelliteKind = 4;
        players[p].nextIsCrazy = 0;
    }
    Frame(); // both spawn
    ASSERT_EQ(players[0].mode, PairFalling);
    ASSERT_EQ(players[1].mode, PairFalling);
    Press(SDL_SCANCODE_A, SDL_SCANCODE_RIGHT); // left board to column 1, right board to column 3
    Press(SDL_SCANCODE_A, SDL_SCANCODE_UNKNOWN);
    Press(SDL_SCANCODE_S, SDL_SCANCODE_UNKNOWN); // the left satellite turns to the right
    keys[SDL_SCANCODE_X] = keys[SDL_SCANCODE_DOWN] = 1;
    PlayUntilBothReady(600);
    ASSERT_GE(framesToReady[0], 0);
    ASSERT_GE(framesToReady[1], 0);

    // Left: the pivot stays on the stack, the satellite drops from row 10 into row 11.
    EXPECT_EQ(kindAtReady[0], "......\n......\n......\n......\n......\n......\n......\n"
                              "......\n......\n......\n1.....\n24....\n21.4..\n");
    EXPECT_EQ(lookAtReady[0], "0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 0 0 0\n"
                              "0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 0 0 0\n"
                              "4 0 0 0 0 0\n1 0 0 0 0 0\n");
    // Right: the upright pair lands on column 3 and joins the 1 to its right.
    EXPECT_EQ(kindAtReady[1], "......\n......\n......\n......\n......\n......\n......\n"
                              "......\n......\n...4..\n...11.\n...22.\n..431.\n");
    EXPECT_EQ(lookAtReady[1], "0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 0 0 0\n"
                              "0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 0 0 0\n0 0 0 2 8 0\n"
                              "0 0 0 2 8 0\n0 0 0 0 0 0\n");
    // The left board's satellite fell a row and bounced, so it settled later.
    EXPECT_GT(framesToReady[0], framesToReady[1]);
    EXPECT_EQ(players[0].score, 0);
    EXPECT_EQ(players[1].score, 0);
}

// Player 0's pair of two 1s goes one column left and sets off two rounds: the 1s
// (40 points) and then the 2s that fall next to two others (40 at multiplier 8).
const char *const chainRows[13] = {"......", "......", "......", "......", "......", "......", "......",
                                   "......", "......", "2.....", "2.....", "1.....", "122..."};

void GivePair(int player, int pivot, int satellite)
{
    players[player].nextPivotKind = (uint8_t)pivot;
    players[player].nextSatelliteKind = (uint8_t)satellite;
    players[player].nextIsCrazy = 0;
}

TEST_F(TurnTest, AChainReactionFromPlacementToReady)
{
    LeaveOutPlayer1();
    SetBoard(0, chainRows);
    UpdateConnections(0);
    GivePair(0, 1, 1);
    Frame();
    Press(SDL_SCANCODE_A, SDL_SCANCODE_UNKNOWN);
    keys[SDL_SCANCODE_X] = 1;
    ASSERT_TRUE(RunUntil(0, Vaporizing, 300));
    EXPECT_EQ(players[0].score, 40);
    EXPECT_STREQ(scoreText[0], "40");
    EXPECT_EQ(players[1].pendingSeeThrough, 0);
    ASSERT_TRUE(RunUntil(0, Settling, 300));
    ASSERT_TRUE(RunUntil(0, Vaporizing, 300));
    EXPECT_EQ(players[0].score, 40 + 320);
    EXPECT_STREQ(scoreText[0], "40*8");
    EXPECT_EQ(players[1].pendingSeeThrough, 320 / 90);
    ASSERT_TRUE(RunUntil(0, Ready, 300));
    EXPECT_EQ(players[0].chainLevel, 3);
    EXPECT_EQ(players[0].popRounds, 2);
    EXPECT_EQ(ComboScore(&comboRecord[0]), 360);
    EXPECT_EQ(KindRows(0).substr(9 * 7), "......\n......\n......\n......\n");
}

TEST_F(TurnTest, ASeeThroughCandyBetweenTwoGroupsClearsOnce)
{
    LeaveOutPlayer1();
    SetBottomRows(0, {"..3...", "11S22.", "11.22."});
    players[0].mode = Matching;
    players[0].chainLevel = 1;
    Frame();
    EXPECT_EQ(Look(0, 2, 11), 1);
    EXPECT_EQ(players[0].score, 80 * 4); // two groups: multiplier 1 + 3
    ASSERT_TRUE(RunUntil(0, Matching, 300));
    // The 3 fell through the cleared cell to the floor and stays.
    EXPECT_EQ(KindRows(0).substr(10 * 7), "......\n......\n..3...\n");
    EXPECT_EQ(Look(0, 2, 12), 0);
}

// Player 0's chain announces three see-through candies to player 1 while player 1's
// pair is still falling. They become ready when player 0 takes its next pair and fall
// on player 1 when player 1's turn ends: three candies, one each in three columns.
TEST_F(TurnTest, AChainSendsSeeThroughCandiesThatFallAfterTheOtherTurn)
{
    SetBoard(0, chainRows);
    UpdateConnections(0);
    GivePair(0, 1, 1);
    GivePair(1, 3, 4);
    levelRecord[1].dropSpeed = 20; // player 1 lets its pair fall slowly
    Frame();
    Press(SDL_SCANCODE_A, SDL_SCANCODE_UNKNOWN);
    keys[SDL_SCANCODE_X] = 1;
    ASSERT_TRUE(RunUntil(0, DroppingSeeThrough, 400));
    EXPECT_EQ(players[1].pendingSeeThrough, 3);
    EXPECT_EQ(players[1].readySeeThrough, 0);
    EXPECT_EQ(players[1].mode, PairFalling);
    ASSERT_TRUE(RunUntil(0, PairFalling, 100)); // player 0's next pair releases them
    EXPECT_EQ(players[1].readySeeThrough, 3);
    EXPECT_EQ(players[1].mode, PairFalling);
    ASSERT_TRUE(RunUntil(1, DroppingSeeThrough, 800));
    int falling = 0;
    for (int c = 0; c < 6; c++) {
        EXPECT_LE(players[1].dropCount[c], 1) << c;
        falling += players[1].dropCount[c];
    }
    EXPECT_EQ(falling, 3);
    EXPECT_EQ(players[1].pendingSeeThrough, 0);
    ASSERT_TRUE(RunUntil(1, Ready, 300));
    int onBoard = 0;
    for (int i = 0; i < BoardCells; i++) onBoard += boards[1].kind[i] == SeeThrough;
    EXPECT_EQ(onBoard, 3);
    EXPECT_EQ(Kind(1, 2, 12), 3); // player 1's own pair underneath
    EXPECT_EQ(Kind(1, 2, 11), 4);
    EXPECT_EQ(players[0].score, 360);
}

} // namespace
