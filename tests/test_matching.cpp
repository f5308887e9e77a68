// test_matching.cpp -- groups, chains, the multiplier and its cap, scoring, see-through candies sent, the score text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/combo.h"
#include "game/groups.h"
#include "game/matching.h"
#include "game/scoretext.h"
#include "game_fixture.h"
#include "graphics/font.h"
#include "screens/match.h"

namespace {

// Puts player 0 in the state FindGroups expects: Matching mode with chainLevel 1, the level at
// which the chain factor is still 1. Tests then need only lay out a board and call FindGroups(0).
class MatchingTest : public GameTest {
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        LeaveOutPlayer1();
        players[0].mode = Matching;
        players[0].chainLevel = 1;
    }
};

// One board with its settings and the results expected from a single FindGroups call. The rows run
// from the top, row 0 being the hidden one, with six columns each and '.' for an empty cell.
struct ScoreCase {
    const char *name;
    const char *rows[13];
    int chainLevel, gameType, level, divisor;
    // What the round adds to the score, how many see-through candies it sends, and the combo's
    // score, which leaves out the level factor: 40 against 200 in the level 5 case.
    int score, sent, comboScore;
    const char *text;
};

TEST_F(MatchingTest, ScoringRounds)
{
    // Each cleared candy is worth 10 and the sum is multiplied: groups of 4 and 5 give 90, times 5
    // is 450, and 450 / 90 sends 5. The division drops the remainder, so 320 / 90 sends 3 and 40 /
    // 90 sends none. A multiplier of 1 is left out of the text.
    const ScoreCase cases[] = {
        {"four connected", {"......", "......", "......", "......", "......", "......", "......", "......",
                            "......", "......", "......", "1.....", "111..."}, 1, 2, 1, 90, 40, 0, 40, "40"},
        {"groups of 4 and 5", {"......", "......", "......", "......", "......", "......", "......", "......",
                               "......", "......", "2.....", "2...33", "22.333"}, 1, 2, 1, 90, 450, 5, 450, "90*5"},
        {"a chain round of 4", {"......", "......", "......", "......", "......", "......", "......", "......",
                                "......", "......", "......", "1.....", "111..."}, 2, 2, 1, 90, 320, 3, 320, "40*8"},
        {"the multiplier stops at 999", {"......", "......", "......", "......", "......", "......", "......",
                                         "......", "......", "......", "......", "1.....", "111..."},
         10, 2, 1, 90, 39960, 444, 39960, "40*999"},
        {"a group in the hidden row", {"4444..", "......", "......", "......", "......", "......", "......",
                                       "......", "......", "......", "......", "......", "......"},
         1, 2, 1, 90, 40, 0, 40, "40"},
        {"divisor 90, group of 5", {"......", "......", "......", "......", "......", "......", "......",
                                    "......", "......", "......", "......", "5.....", "5555.."}, 1, 2, 1, 90, 100,
         1, 100, "50*2"},
        {"divisor 90, group of 9", {"......", "......", "......", "......", "......", "......", "......",
                                    "......", "......", "......", "666...", "666...", "666..."}, 1, 2, 1, 90, 540,
         6, 540, "90*6"},
        {"one player at level 5", {"......", "......", "......", "......", "......", "......", "......",
                                   "......", "......", "......", "......", "1.....", "111..."}, 1, 1, 5, 90, 200, 0,
         40, "200"},
        {"divisor 50", {"......", "......", "......", "......", "......", "......", "......", "......", "......",
                        "......", "......", "5.....", "5555.."}, 1, 2, 1, 50, 100, 2, 100, "50*2"},
    };
    for (const ScoreCase &c : cases) {
        SetBoard(0, c.rows);
        players[0].mode = Matching;
        // Starting from 1000 rather than 0 shows that the round adds to the score instead of
        // replacing it.
        players[0].score = 1000;
        players[0].chainLevel = c.chainLevel;
        players[0].popRounds = 0;
        players[1].pendingSeeThrough = 0;
        // The record, the pending count and popRounds are cleared for each case, so that nothing
        // from the case before enters the exact values checked below.
        memset(&comboRecord[0], 0, sizeof comboRecord[0]);
        gameType = c.gameType;
        level = c.level;
        seeThroughDivisor[0] = c.divisor;
        FindGroups(0);
        EXPECT_EQ(players[0].score - 1000, c.score) << c.name;
        EXPECT_EQ(players[1].pendingSeeThrough, c.sent) << c.name;
        EXPECT_EQ(ComboScore(&comboRecord[0]), c.comboScore) << c.name;
        EXPECT_STREQ(scoreText[0], c.text) << c.name;
        EXPECT_EQ(players[0].mode, Vaporizing) << c.name;
        // FindGroups raises the chain level itself, so a further match in the same turn would
        // score with the next multiplier.
        EXPECT_EQ(players[0].chainLevel, c.chainLevel + 1) << c.name;
        EXPECT_EQ(players[0].popRounds, 1) << c.name;
    }
}

TEST_F(MatchingTest, MarkingWalksDownAndStaggersThePops)
{
    // The three strings fill rows 10 to 12. The four 2s form one group, and each S touches one of
    // them from the side.
    SetBottomRows(0, {"2S....", "2.....", "22S..."});
    FindGroups(0);
    // Found at (1, 12), the last cell of the bottom row scanned right to left.
    EXPECT_EQ(boards[0].popDelay[CellIndex(1, 12)], -12);
    // Each further cell of the walk gets a delay 3 lower than the one before: -12 at the corner,
    // then -15, -18 and -21 going up column 0.
    EXPECT_EQ(boards[0].popDelay[CellIndex(0, 12)], -15);
    EXPECT_EQ(boards[0].popDelay[CellIndex(0, 11)], -18);
    EXPECT_EQ(boards[0].popDelay[CellIndex(0, 10)], -21);
    for (int r = 10; r <= 12; r++) EXPECT_EQ(Look(0, 0, r), 37) << r;
    // See-through candies touching the group are marked to clear with it.
    EXPECT_EQ(Look(0, 1, 10), 1);
    EXPECT_EQ(Look(0, 2, 12), 1);
    EXPECT_EQ(boards[0].popDelay[CellIndex(2, 12)], -11);
}

TEST_F(MatchingTest, NoGroupEndsTheTurn)
{
    // Three connected 1s and a lone 2: one candy short of a group of four.
    SetBottomRows(0, {"1.....", "112..."});
    players[0].pendingSeeThrough = players[0].readySeeThrough = 2;
    FindGroups(0);
    EXPECT_EQ(players[0].mode, DroppingSeeThrough);
    EXPECT_EQ(players[0].pendingSeeThrough, 0);
    // Only the sum over the columns is checked, so the test does not depend on which columns the
    // two candies fall in.
    int dropped = 0;
    for (int c = 0; c < 6; c++) dropped += players[0].dropCount[c];
    EXPECT_EQ(dropped, 2);
    EXPECT_EQ(players[0].score, 0);
}

TEST_F(MatchingTest, CountGroupLeavesTheArrayAsItWas)
{
    uint8_t kind[BoardCells] = {};
    // The first five cells connect edge to edge; (5, 12) stands apart and must not be counted with
    // them.
    const int cells[][2] = {{0, 0}, {0, 1}, {1, 1}, {2, 1}, {2, 2}, {5, 12}};
    for (const auto &c : cells) kind[CellIndex(c[0], c[1])] = 3;
    uint8_t before[BoardCells];
    memcpy(before, kind, sizeof kind);
    EXPECT_EQ(CountGroup(kind, 2, 2, 3), 5);
    EXPECT_NE(memcmp(before, kind, sizeof kind), 0); // visited cells are negated
    // Restoring starts from the same cell and kind as the count, and must bring back every byte.
    RestoreGroup(kind, 2, 2, 3);
    EXPECT_EQ(memcmp(before, kind, sizeof kind), 0);
    EXPECT_EQ(GroupSize(kind, 5, 12, 3), 1);
    // An empty cell, a column past the right edge and a row above the top all give size 0 rather
    // than reading outside the board.
    EXPECT_EQ(GroupSize(kind, 4, 12, 3), 0);
    EXPECT_EQ(GroupSize(kind, 6, 0, 3), 0);
    EXPECT_EQ(GroupSize(kind, 0, -1, 3), 0);
}

TEST_F(MatchingTest, MultiplierByChain)
{
    // From level 2 on the value doubles with each level: 8, 16, 32. The function does not apply
    // the cap of 999 itself; that shows only in the scored round, as in the "40*999" case.
    EXPECT_EQ(ChainMultiplier(1), 1);
    EXPECT_EQ(ChainMultiplier(2), 8);
    EXPECT_EQ(ChainMultiplier(3), 16);
    EXPECT_EQ(ChainMultiplier(4), 32);
    EXPECT_GT(ChainMultiplier(40), 999); // long past the cap, and still defined
}

// Gives the digits and '*' of font 254 known widths, so that text positions can be checked to the
// pixel. The font is shared, so its record is saved first and put back afterwards.
class ScoreTextTest : public MatchingTest {
  protected:
    FontRecord saved;
    void SetUp() override
    {
        MatchingTest::SetUp();
        memcpy(&saved, GetFont(254), sizeof saved);
        for (int c = '0'; c <= '9'; c++) GetFont(254)->width[c] = 10;
        GetFont(254)->width['*'] = 8;
    }
    void TearDown() override
    {
        memcpy(GetFont(254), &saved, sizeof saved);
        MatchingTest::TearDown();
    }
};

TEST_F(ScoreTextTest, PlacedAtTheLastCellAndKeptInsideTheBoard)
{
    // Arguments after the player are value, multiplier, column, row and kind. The width is 3 * 10
    // + 8 = 38; cells are 24 pixels wide and the text is inset by 6, so left is 24 + 6 = 30 and
    // top is 7 * 24 + 6 = 174.
    SetScoreText(0, 40, 8, 1, 7, 3);
    EXPECT_STREQ(scoreText[0], "40*8");
    EXPECT_EQ(scoreTextWidth[0], 38);
    EXPECT_EQ(scoreTextLeft[0], 30);
    EXPECT_EQ(scoreTextTop[0], 174);
    EXPECT_EQ(scoreTextColour[0][0], 255);
    EXPECT_EQ(scoreTextColour[0][1], 148);
    SetScoreText(0, 40, 8, 4, 7, 3); // 102 + 38 + 8 > 144
    // Text that would come within 8 pixels of the right edge is moved left until it ends at 144 -
    // 8 = 136.
    EXPECT_EQ(scoreTextLeft[0], 136 - 38);
    SetScoreText(0, 300, 1, 0, 0, 8); // the bomb's grey, value alone
    EXPECT_STREQ(scoreText[0], "300");
    EXPECT_EQ(scoreTextColour[0][2], 165);
    // Out of range: nothing changes.
    SetScoreText(0, 0, 4, 0, 0, 1);
    // Each call breaks one limit: value 0 above, then multiplier 0, column 6, row 13 and kind 9.
    // The earlier "300" must survive them all.
    SetScoreText(0, 40, 0, 0, 0, 1);
    SetScoreText(0, 40, 2, 6, 0, 1);
    SetScoreText(0, 40, 2, 0, 13, 1);
    SetScoreText(0, 40, 2, 0, 0, 9);
    EXPECT_STREQ(scoreText[0], "300");
}

} // namespace
