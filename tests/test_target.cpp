// test_target.cpp -- the computer player's target choice: ratings, the bomb, the opening, the search, chains and scores.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "audio/mixer.h"
#include "audio/modstream.h"
#include "audio/sound.h"
#include "audiofixture.h"
#include "game/random.h"
#include "game_fixture.h"
#include "opponent/target.h"
#include "screens/match.h"
#include "shell/clock.h"
#include "support.h"

namespace {

// Fills n cells of a board from the bottom row up, left to right, with colours that
// never make a group of four.
void FillFromBottom(int player, int n)
{
    // Colours are 1 to 3. A step sideways changes the sum by 1 and a step up or down by 2, so no
    // two touching cells match. For i = 7: row 11, column 1, colour 1 + 23 % 3 = 3. Cells that are
    // not filled keep their old contents, so clear the board first.
    for (int i = 0; i < n; i++) {
        int row = BoardRows - 1 - i / BoardColumns, column = i % BoardColumns;
        boards[player].kind[CellIndex(column, row)] = (uint8_t)(1 + (column + 2 * row) % 3);
    }
}

// Column heights from the bottom, in colours that never make a group of four.
void FillHeights(int player, const int heights[6])
{
    // k counts upwards from the floor, so k = 0 is row 12. Neighbours differ by 1 both ways, and
    // cells above the given height are left as they were.
    for (int c = 0; c < BoardColumns; c++)
        for (int k = 0; k < heights[c]; k++)
            boards[player].kind[CellIndex(c, BoardRows - 1 - k)] = (uint8_t)(1 + (c + k) % 3);
}

// Rows as text, row 0 first: '.' empty, '1'..'7' colours, 'S' see-through.
void ScratchFromRows(const char *const rows[13])
{
    for (int r = 0; r < BoardRows; r++)
        for (int c = 0; c < BoardColumns; c++) {
            // Every cell is written, so nothing remains from an earlier case. A character other
            // than '.' and 'S' is taken as a digit without a check.
            char ch = rows[r][c];
            scratchBoard[CellIndex(c, r)] = ch == 'S' ? (uint8_t)SeeThrough : ch == '.' ? (uint8_t)Empty : (uint8_t)(ch - '0');
        }
}

// The inverse of ScratchFromRows, with a newline after every row including the last, so a whole
// board can be compared with one string literal.
std::string ScratchRows()
{
    std::string out;
    for (int r = 0; r < BoardRows; r++) {
        for (int c = 0; c < BoardColumns; c++) {
            int k = scratchBoard[CellIndex(c, r)];
            out += k == SeeThrough ? 'S' : k == Empty ? '.' : (char)('0' + k);
        }
        out += '\n';
    }
    return out;
}

// Gives each test empty boards, even ratings and a round already past its opening, so that
// ChooseTarget reaches the search unless a test sets up a bomb or an opening.
class TargetTest : public GameTest {
  protected:
    void SetUp() override
    {
        // The base set-up goes first, because the lines below replace parts of the state it
        // leaves.
        GameTest::SetUp();
        // The tests take a zeroed board as an empty one.
        memset(boards, 0, sizeof boards);
        roundStartTime = tick - 10000; // past the opening unless a test wants it
        characterState[0] = characterState[1] = 0;
    }
    void SetSkill(int player, int skill) { levelRecord[player].cpuSkill = (int16_t)skill; }
    // Sets only the colours and clears the bomb flag, which would otherwise make ChooseTarget skip
    // both the opening and the search. Positions and rotations are passed separately; rotation 0
    // puts the satellite right of the pivot, 1 below, 2 left and 3 above.
    void SetPair(int player, int pivot, int satellite)
    {
        players[player].pivotKind = (int8_t)pivot;
        players[player].satelliteKind = (int8_t)satellite;
        players[player].pairIsBomb = 0;
    }
};

// ---- RateBoard ----

struct RateCase {
    const char *name;
    // Candy counts for player 0, who is rated, and for player 1.
    int own, other;
    bool ownTop; // one of own's candies sits in row 1
    int mode;
    // 0 is even, 1 behind, 2 ahead and 3 in danger or losing.
    int expected;
};

TEST_F(TargetTest, RateBoardByCountsTopRowsAndRoundEnd)
{
    // More candies means worse off, and the gap must reach 12: 30 against 18 is behind, 30 against
    // 19 is even. Danger needs both 49 candies and one near the top, and it shows although 49
    // against 60 is a gap of only 11. Losing and Winning decide the rating whatever the boards
    // hold.
    const RateCase cases[] = {
        {"49 with rows 0-2 empty, even", 49, 49, false, Ready, 0},
        {"49 with rows 0-2 empty, behind", 49, 37, false, Ready, 1},
        {"49 with rows 0-2 empty, ahead", 49, 61, false, Ready, 2},
        {"49 reaching row 1: danger", 49, 60, true, Ready, 3},
        {"48 reaching row 1 is no danger", 48, 48, true, Ready, 0},
        {"30 against 18", 30, 18, false, Ready, 1},
        {"30 against 19", 30, 19, false, Ready, 0},
        {"18 against 30", 18, 30, false, Ready, 2},
        {"losing", 0, 0, false, Losing, 3},
        {"winning", 60, 0, true, Winning, 2},
    };
    for (const RateCase &c : cases) {
        SCOPED_TRACE(c.name);
        memset(boards, 0, sizeof boards);
        // One candy fewer when another is put in row 1 below, so the total stays at `own`.
        FillFromBottom(0, c.ownTop ? c.own - 1 : c.own);
        if (c.ownTop) boards[0].kind[CellIndex(0, 1)] = 4;
        FillFromBottom(1, c.other);
        players[0].mode = (int8_t)c.mode;
        EXPECT_EQ(RateBoard(0), c.expected);
    }
}

TEST_F(TargetTest, SpawnStoresTheRatingAndTheComputerTarget)
{
    // Twenty candies against none is past the gap of 12, so player 0 rates as ahead and player 1
    // as behind.
    FillFromBottom(1, 20);
    players[0].control = Computer;
    SetSkill(0, 24);
    Frame(); // both spawn
    ASSERT_EQ(players[0].mode, PairFalling);
    EXPECT_EQ(characterState[0], 2);
    EXPECT_EQ(characterState[1], 1);
    // The first action is due on the tick after the spawn.
    EXPECT_EQ(nextActionTime[0], tick + 1);
    EXPECT_EQ(hurry[0], 0);
}

// ---- The bomb ----

TEST_F(TargetTest, BombGoesWhereItsColourIsMostCommon)
{
    struct BombCase {
        const char *name;
        const char *rows[13];
        int column;
    };
    // A column is judged by the colour of its top candy, counted over the whole board. In the last
    // case column 0 shows a 4, of which there are two, while column 1 shows a 5, of which there
    // are five. See-through candies on top give a column no colour, and with no candidate column 2
    // stays.
    const BombCase cases[] = {
        {"empty board: column 2",
         {"......", "......", "......", "......", "......", "......", "......", "......", "......",
          "......", "......", "......", "......"},
         2},
        {"only see-through on top: column 2",
         {"......", "......", "......", "......", "......", "......", "......", "......", "......",
          "......", "......", "S...S.", "1...1."},
         2},
        {"the most common colour under a column wins",
         {"......", "......", "......", "......", "......", "......", "......", "......", "......",
          "......", "....3.", ".2..3.", "12.13."},
         4},
        {"a tie keeps the lower column",
         {"......", "......", "......", "......", "......", "......", "......", "......", "......",
          "......", "......", "......", "1122.."},
         0},
        {"only the colour right under the bomb counts for a column",
         {"......", "......", "......", "......", "......", "......", "......", "......", "......",
          "......", "4.....", "5.....", "5555.4"},
         1},
    };
    for (const BombCase &c : cases) {
        SCOPED_TRACE(c.name);
        SetBoard(0, c.rows);
        // The flag alone picks this branch. No skill or pair colours are set, and rotation, hurry
        // and action time come out the same for every board.
        players[0].pairIsBomb = 1;
        ChooseTarget(0);
        EXPECT_EQ(targetColumn[0], c.column);
        EXPECT_EQ(targetRotation[0], 3);
        EXPECT_EQ(hurry[0], 1);
        EXPECT_EQ(nextActionTime[0], tick + 1);
    }
}

// ---- The opening ----

TEST_F(TargetTest, OpeningBuildsTowardsTheShape)
{
    // The leftmost column still short of its shape gets the pair. Two or more short takes both
    // candies upright. One short lays the satellite to the right if that column is short as well,
    // and otherwise stands it on top of the pivot.
    struct OpeningCase {
        const char *name;
        int heights[6];
        int column, rotation;
    };
    // Shape 8 everywhere: a column of four candies has its lowest empty row at 8.
    const OpeningCase cases[] = {
        {"empty board: both candies into column 0", {0, 0, 0, 0, 0, 0}, 0, 1},
        {"two short: upright", {4, 2, 0, 0, 0, 0}, 1, 1},
        {"one short, right neighbour short too", {3, 3, 4, 4, 4, 4}, 0, 0},
        {"one short after a finished column, right one short", {4, 3, 3, 4, 4, 4}, 1, 0},
        {"one short with finished neighbours: satellite above", {4, 3, 4, 4, 4, 4}, 1, 3},
        {"one short at the right edge", {4, 4, 4, 4, 4, 3}, 5, 3},
        {"over the height counts as finished", {6, 4, 4, 4, 4, 2}, 5, 1},
    };
    for (const OpeningCase &c : cases) {
        SCOPED_TRACE(c.name);
        memset(boards, 0, sizeof boards);
        FillHeights(0, c.heights);
        for (int k = 0; k < 6; k++) levelRecord[0].cpuShape[k] = 8;
        // Zero ticks into the round, so the opening applies again despite what SetUp chose.
        roundStartTime = tick;
        SetPair(0, 1, 2);
        // An even rating would give hurry 0 in the search, so the 1 expected below can only come
        // from the opening.
        characterState[0] = 0;
        ChooseTarget(0);
        EXPECT_EQ(targetColumn[0], c.column);
        EXPECT_EQ(targetRotation[0], c.rotation);
        EXPECT_EQ(hurry[0], 1); // the opening always hurries
    }
}

TEST_F(TargetTest, OpeningLastsTheFirstMinuteAndEndsWhenTheShapeIsBuilt)
{
    // Shape 8 is reached by four candies in a column, which is what the `built` case fills in
    // everywhere.
    for (int k = 0; k < 6; k++) levelRecord[0].cpuShape[k] = 8;
    SetSkill(0, 24);
    SetPair(0, 1, 2);
    struct Case {
        const char *name;
        // Ticks since the round began. 3600 is the last one that still belongs to the opening.
        int elapsed;
        bool built;
        bool opening;
    };
    const Case cases[] = {
        {"tick 3600 of the round", 3600, false, true},
        {"tick 3601", 3601, false, false},
        {"shape built", 100, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        memset(boards, 0, sizeof boards);
        if (c.built) {
            const int heights[6] = {4, 4, 4, 4, 4, 4};
            FillHeights(0, heights);
        }
        roundStartTime = tick - c.elapsed;
        ChooseTarget(0);
        // The search recomputes hurry from the rating (0 here); the opening leaves it 1.
        EXPECT_EQ(hurry[0], c.opening ? 1 : 0);
        if (c.opening) {
            // With the board empty, column 0 is two or more short, so the opening stands the pair
            // there.
            EXPECT_EQ(targetColumn[0], 0);
            EXPECT_EQ(targetRotation[0], 1);
        }
    }
}

// ---- The search ----

TEST_F(TargetTest, PlacementMaskKeepsSkillEntriesAndNeverTheOutsideOnes)
{
    // `fewest` is two below the skill where possible, because up to two of the chosen entries can
    // be the outside ones, which are switched off. Skill 24 chooses both of them every time, hence
    // exactly 22.
    struct Case {
        int skill, fewest, most;
    };
    const Case cases[] = {{24, 22, 22}, {3, 1, 3}, {12, 10, 12}, {0, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.skill);
        // A sorted set, so its last element is the largest count seen.
        std::set<int> counts;
        for (uint32_t seed = 1; seed <= 300; seed++) {
            // Seeding before each shuffle gives 300 different but repeatable masks.
            sharedSeed = seed;
            uint8_t mask[24];
            ShufflePlacementMask(c.skill, mask);
            int on = 0;
            for (int k = 0; k < 24; k++) on += mask[k] != 0;
            // Entries are numbered column * 4 + rotation. Entry 2 is column 0 with the satellite
            // to the left and entry 20 is column 5 with it to the right, both outside the board.
            EXPECT_EQ(mask[2], 0);
            EXPECT_EQ(mask[20], 0);
            EXPECT_GE(on, c.fewest);
            EXPECT_LE(on, c.most);
            counts.insert(on);
        }
        // Over many shuffles, some keep every entry they were given.
        EXPECT_EQ(*counts.rbegin(), c.most);
    }
}

TEST_F(TargetTest, TopSkillAlwaysFindsTheOneBestPlacement)
{
    // Only an upright pair in column 5 (satellite 3 below, pivot 1 on top) sets off a
    // two-round chain: the 3s pop, then the 1 falls beside the 1s. Column 3 is built
    // up so that nothing reaches the 1s from there.
    const char *rows[13] = {"......", "......", "......", "......", "......", "......", "......",
                            "......", "......", "...523", "...613", "...513", "...612"};
    // Column 5 holds 3, 3, 3, 2 from row 9 down. The satellite makes the fourth 3 at row 8; once
    // they pop, the pivot drops to row 11 beside the 1s of column 4 and completes their group.
    SetBoard(0, rows);
    SetPair(0, 1, 3);
    SetSkill(0, 24);
    int32_t best = -9999999;
    int bestCount = 0, bestColumn = -1, bestRotation = -1;
    for (int c = 0; c < 6; c++)
        for (int r = 0; r < 4; r++) {
            // The two placements that would put the satellite outside the board, the same ones the
            // mask leaves out.
            if ((c == 0 && r == 2) || (c == 5 && r == 0)) continue;
            int32_t v = EvaluatePlacement(0, c, r);
            if (v > best) {
                best = v;
                bestCount = 0;
                bestColumn = c;
                bestRotation = r;
            }
            // A new best resets the count to 0 just above, and this line then counts it as the
            // first. Later equal values add to it.
            bestCount += v == best;
        }
    // With a tie the expected target would depend on the order of the search, so the board must
    // have one clear winner before ChooseTarget is tested.
    ASSERT_EQ(bestCount, 1);
    ASSERT_EQ(bestColumn, 5);
    ASSERT_EQ(bestRotation, 1);
    int lowSkillMisses = 0;
    for (uint32_t seed = 1; seed <= 40; seed++) {
        sharedSeed = seed;
        ChooseTarget(0);
        EXPECT_EQ(targetColumn[0], 5);
        EXPECT_EQ(targetRotation[0], 1);
        SetSkill(0, 3);
        // Seeded again so that the low skill choice depends on this seed alone, not on what the
        // choice above drew.
        sharedSeed = seed;
        ChooseTarget(0);
        lowSkillMisses += targetColumn[0] != 5 || targetRotation[0] != 1;
        // Back to full skill for the next seed, since the loop starts with the top skill choice.
        SetSkill(0, 24);
    }
    // Three placements out of 24 seldom include the best one.
    EXPECT_GT(lowSkillMisses, 20);
}

TEST_F(TargetTest, SearchHurriesWhenBehindOrInDanger)
{
    SetSkill(0, 12);
    SetPair(0, 1, 2);
    // Indexed by rating: only 1, behind, and 3, in danger, hurry.
    const int expected[4] = {0, 1, 0, 1};
    for (int state = 0; state < 4; state++) {
        // Written by hand while the board stays empty, which shows that the search goes by the
        // stored rating and does not rate the board again.
        characterState[0] = state;
        ChooseTarget(0);
        EXPECT_EQ(hurry[0], expected[state]) << "characterState " << state;
    }
}

TEST_F(TargetTest, NoSkillLeavesThePairWhereItSpawned)
{
    // Skill 0 switches no placement on, so the search has nothing to compare and the starting
    // target, column 2 with the satellite above, stands.
    SetSkill(0, 0);
    SetPair(0, 1, 2);
    ChooseTarget(0);
    EXPECT_EQ(targetColumn[0], 2);
    EXPECT_EQ(targetRotation[0], 3);
}

// ---- EvaluatePlacement ----

TEST_F(TargetTest, ChainBonusBySkill)
{
    // Column 0 holds three 1s, column 1 three 2s. The pair (pivot 1, satellite 2 above)
    // in column 0 pops the 1s; the 2 then falls beside the 2s: two rounds. Lying in
    // column 3 it pops nothing.
    const char *rows[13] = {"......", "......", "......", "......", "......", "......", "......",
                            "......", "......", "......", "12....", "12....", "12...."};
    // Without the 2s in column 1, the falling satellite finds nothing to join and the chain ends
    // after one round.
    const char *single[13] = {"......", "......", "......", "......", "......", "......", "......",
                              "......", "......", "......", "1.....", "1.....", "1....."};
    struct Case {
        const char *name;
        const char *const *board;
        int skill, column, rotation;
        int32_t bonus;
    };
    // The bonus is 50 times 10 for each round: 50, 500, 5000. From skill 17 on, a placement must
    // set off at least two rounds to earn any of it, so 16 and 17 are tested on either side of
    // that step.
    const Case cases[] = {
        {"skill 16, no pop", rows, 16, 3, 0, 50},
        {"skill 16, one pop", single, 16, 0, 3, 500},
        {"skill 16, two rounds", rows, 16, 0, 3, 5000},
        {"skill 17, no pop", rows, 17, 3, 0, 0},
        {"skill 17, one pop earns nothing", single, 17, 0, 3, 0},
        {"skill 17, two rounds", rows, 17, 0, 3, 5000},
        {"skill 24, two rounds", rows, 24, 0, 3, 5000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetBoard(0, c.board);
        SetPair(0, 1, 2);
        SetSkill(0, c.skill);
        // The result is the score of the board left behind plus the bonus. Subtracting BoardScore
        // isolates the bonus, and that works only while scratchBoard is still as this call left
        // it.
        int32_t v = EvaluatePlacement(0, c.column, c.rotation);
        // scratchBoard holds the board the chains left.
        EXPECT_EQ(v - BoardScore(), c.bonus);
    }
}

TEST_F(TargetTest, PlacementsDropStraightDownOntoTheRealBoard)
{
    // Column 2 is full up to row 1 with no group; row 0 is free.
    const char *rows[13] = {"......", "..1...", "..2...", "..3...", "..1...", "..2...", "..3...",
                            "..1...", "..2...", "..3...", "..1...", "..2...", "4.3..."};
    // Where each candy should land. A column of -1 means that it found no room and must not be
    // written anywhere.
    struct Case {
        const char *name;
        int column, rotation;
        int pivotColumn, pivotRow, satelliteColumn, satelliteRow; // -1: not placed
    };
    // The lower candy of an upright pair goes in first, so in the full column it takes row 0 and
    // the other is dropped. Lying pairs fall separately: with the satellite left, the pivot
    // reaches row 12 while the satellite stops at row 11 on the 4.
    const Case cases[] = {
        {"full column, satellite above: pivot into row 0 only", 2, 3, 2, 0, -1, -1},
        {"full column, satellite below: satellite into row 0 only", 2, 1, -1, -1, 2, 0},
        {"satellite right falls in its own column", 1, 0, 1, 12, 2, 0},
        {"satellite left lands on the candy there", 1, 2, 1, 12, 0, 11},
        {"upright on an empty column", 5, 1, 5, 11, 5, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetBoard(0, rows);
        // Colours 5 and 6 do not occur on this board, so the landed candies are easy to tell apart
        // and cannot complete a group.
        SetPair(0, 5, 6);
        SetSkill(0, 24);
        EvaluatePlacement(0, c.column, c.rotation);
        int written = 0;
        // Counting every changed cell also catches a candy written to a wrong place or over
        // another one.
        for (int i = 0; i < BoardCells; i++) written += scratchBoard[i] != boards[0].kind[i];
        EXPECT_EQ(written, (c.pivotColumn >= 0) + (c.satelliteColumn >= 0));
        if (c.pivotColumn >= 0) {
            EXPECT_EQ(scratchBoard[CellIndex(c.pivotColumn, c.pivotRow)], 5);
        }
        if (c.satelliteColumn >= 0) {
            EXPECT_EQ(scratchBoard[CellIndex(c.satelliteColumn, c.satelliteRow)], 6);
        }
    }
}

// ---- The chain simulation ----

TEST_F(TargetTest, SimulateChainsPopsCompactsAndTakesTouchingSeeThrough)
{
    // `after` is the whole board in the form ScratchRows gives, so candies that should have stayed
    // or fallen are checked as well as those that popped.
    struct Case {
        const char *name;
        const char *before[13];
        int rounds;
        const char *after;
    };
    // Touching means side by side or one above the other. In the second case the see-through candy
    // at column 2, row 11 touches no 1, so it stays and falls to row 12. In the third the four 3s
    // pop, the 2 from row 0 drops to row 4 onto three more 2s, and that makes the second round.
    const Case cases[] = {
        {"nothing pops",
         {"......", "......", "......", "......", "......", "......", "......", "......", "......",
          "......", "1.....", "1.....", "1S...."},
         0,
         "......\n......\n......\n......\n......\n......\n......\n......\n......\n......\n"
         "1.....\n1.....\n1S....\n"},
        {"a group takes the see-through candies it touches, not the others",
         {"......", "......", "......", "......", "......", "......", "......", "......", "......",
          "S.....", "1S....", "1.S...", "11S..."},
         1,
         "......\n......\n......\n......\n......\n......\n......\n......\n......\n......\n"
         "......\n......\n..S...\n"},
        {"the hidden row falls into a chain",
         {"2.....", "3.....", "3.....", "3.....", "3.....", "2.....", "2.....", "2.....", "4.....",
          "4.....", "4.....", "5.....", "5....."},
         2,
         "......\n......\n......\n......\n......\n......\n......\n......\n4.....\n4.....\n"
         "4.....\n5.....\n5.....\n"},
        {"two groups in one round",
         {"......", "......", "......", "......", "......", "......", "......", "......", "......",
          "5....6", "5....6", "5....6", "5....6"},
         1,
         "......\n......\n......\n......\n......\n......\n......\n......\n......\n......\n"
         "......\n......\n......\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFromRows(c.before);
        // The simulation works on scratchBoard in place, so the rows have to be read after it.
        EXPECT_EQ(SimulateChains(), c.rounds);
        EXPECT_EQ(ScratchRows(), c.after);
    }
}

TEST_F(TargetTest, BoardScoreWeighsSpaceSeeThroughAndConnections)
{
    // One term for each column, left to right: 38267 in all for a board with nothing on it.
    const int32_t emptyBoard = 1505 + 1720 + 11209 + 11209 + 11119 + 1505;
    struct Case {
        const char *name;
        const char *rows[13];
        int32_t expected;
    };
    // A direct neighbour of the same colour is worth 50 to each candy, so a pair adds 100. For the
    // buried candy 50 / 4 is cut to 12. A diagonal match above counts 20, one below 10, and one
    // two cells away in the same column 10.
    const Case cases[] = {
        {"empty board",
         {"......", "......", "......", "......", "......", "......", "......", "......", "......",
          "......", "......", "......", "......"},
         emptyBoard},
        {"see-through over column 4 costs its space twice",
         {"....S.", "......", "......", "......", "......", "......", "......", "......", "......",
          "......", "......", "......", "......"},
         emptyBoard - 2 * 9999},
        {"the table is not mirrored: column 1 costs less",
         {".S....", "......", "......", "......", "......", "......", "......", "......", "......",
          "......", "......", "......", "......"},
         emptyBoard - 2 * 600},
        {"two connected candies, open",
         {"......", "......", "......", "......", "......", "......", "......", "......", "......",
          "......", "......", "3.....", "3....."},
         emptyBoard + 100},
        // (0,12) has a 5 above (+50) but is walled in and (0,8) is taken: a quarter.
        {"a buried candy counts a quarter",
         {"......", "......", "......", "......", "......", "......", "......", "......", "6.....",
          "......", "......", "5.....", "56...."},
         emptyBoard + 12 + 50},
        {"diagonal and two-away neighbours",
         {"......", "......", "......", "......", "......", "......", "......", "......", "......",
          "......", "2.....", ".2....", "2....."},
         // (0,10): down-right +10, two below +10; (1,11): up-left +20, down-left +10;
         // (0,12): up-right +20, two above +10.
         emptyBoard + 20 + 30 + 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFromRows(c.rows);
        EXPECT_EQ(BoardScore(), c.expected);
    }
}

// The bonus is base * 10^n while that stays within 10^9 and then grows by a fixed step, so longer
// chains keep ranking higher without overflowing. For base 50, n = 7 gives 500000000 and n = 8
// gives 550000000.
TEST_F(TargetTest, ChainBonusKeepsGrowingPastThirtyTwoBits)
{
    EXPECT_EQ(ChainBonus(50, 0), 50);
    EXPECT_EQ(ChainBonus(50, 2), 5000);
    EXPECT_EQ(ChainBonus(50, 7), 500000000);
    EXPECT_EQ(ChainBonus(1000, 6), 1000000000);
    for (int32_t base : {50, 1000}) {
        int32_t previous = 0;
        // A round pops at least four candies, so 78 cells allow at most 19 rounds.
        for (int n = 0; n <= BoardCells / 4; n++) {
            int32_t v = ChainBonus(base, n);
            EXPECT_GT(v, previous) << base << " at " << n;
            // Past 10^9 every round still adds far more than any board score differs.
            if (previous > 100000000) {
                // With base 1000, n = 5 gives exactly 10^8 and the next value is still ten times
                // that, which is why the condition asks for more than 10^8.
                EXPECT_EQ(v - previous, 50000000) << base << " at " << n;
            }
            // Leaves room for a board score to be added on top. The sum is made in 64 bits so that
            // the check itself cannot overflow. The largest value here is 10^9 + 13 * 50000000 =
            // 1650000000.
            EXPECT_LT((int64_t)v + 100000, INT32_MAX) << base << " at " << n;
            previous = v;
        }
    }
}

// ---- The Crazy Zorad ----

TEST_F(TargetTest, BestCrazyColour)
{
    struct Case {
        const char *name;
        const char *rows[13];
        int column, row, colour;
    };
    // The candidate colour is judged by what it joins at the given cell, and a tie goes to the
    // lowest number. In the last case a 5 would join one candy but a 6 joins two, one above and
    // one to the right.
    const Case cases[] = {
        {"completes a group of three 4s",
         {"......", "......", "......", "......", "......", "......", "......", "......", "......",
          "......", "......", "22....", "2444.."},
         4, 12, 4},
        {"nothing to join: the lowest colour",
         {"......", "......", "......", "......", "......", "......", "......", "......", "......",
          "......", "......", "......", "......"},
         0, 12, 1},
        {"a colour out of play may win",
         {"......", "......", "......", "......", "......", "......", "......", "......", "......",
          "......", "......", "......", "777..."},
         3, 12, 7},
        {"more connections win",
         {"......", "......", "......", "......", "......", "......", "......", "......", "......",
          "......", "......", ".6....", "5.6..."},
         1, 12, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetBoard(0, c.rows);
        // A copy for the check below, since trying out colours must not leave a trace on the board
        // in play.
        Board saved = boards[0];
        EXPECT_EQ(BestCrazyColour(0, c.column, c.row), c.colour);
        EXPECT_EQ(memcmp(&saved, &boards[0], sizeof saved), 0); // the real board is untouched
    }
}

TEST_F(TargetTest, CrazyZoradLandingTakesTheBestColour)
{
    const char *rows[13] = {"......", "......", "......", "......", "......", "......", "......",
                            "......", "......", "......", "......", "......", "333..."};
    SetBoard(0, rows);
    LeaveOutPlayer1();
    PutPair(0, 3, 10, 3, 2, 1); // the Crazy Zorad with a 1 above it, over column 3
    // The pivot was put down as an ordinary 2; this flag makes its colour open until it lands.
    players[0].pivotIsCrazy = 1;
    // Stops once matching begins, while the completed group is still on the board and its colours
    // can be read.
    ASSERT_TRUE(RunUntil(0, Matching));
    // Landing beside the three 3s, it took the colour that pops them.
    EXPECT_EQ(Kind(0, 3, 12), 3);
    EXPECT_EQ(Kind(0, 3, 11), 1);
}

// ---- The music's hurry ----

class MusicHurryTest : public TargetTest {
  protected:
    // The files have to be in the folder before anything loads them: the effects before
    // SoundEffects_Load, the module before Music_Start.
    void SetUp() override
    {
        TargetTest::SetUp();
        WriteFixtureEffects(folder);
        Bytes module = SquareModule("hurry");
        folder.WriteFile("mod_128.mod", module.data(), module.size());
        SoundEffects_Load();
        // A paused device makes no callbacks, so the audio thread does not touch the stream while
        // the tests read its speed.
        SDL_PauseAudioDevice(cmixer_Device(), 1);
        Music_Start(0);
    }
    // Takes things down in the reverse order of SetUp: the music, then the effects, then the game.
    void TearDown() override
    {
        Music_Release();
        SoundEffects_Shutdown();
        TargetTest::TearDown();
    }
    // Valid only between Music_Start and Music_Release, as it reads the playing voice directly.
    double Speed() const { return musicVoice->stream.mod.speed; }
    // A board in danger: 49 candies, one of them in row 2 (not over the spawn column).
    void Endanger(int player)
    {
        // Forty-eight candies fill rows 5 to 12 completely, so the extra one in row 2 brings the
        // count to exactly 49. The board must be empty beforehand.
        FillFromBottom(player, 48);
        boards[player].kind[CellIndex(0, 2)] = 4;
    }
    // Both players are put back to Ready so that the next frame spawns new pairs. Spawning is when
    // the rating is renewed, and the music's speed with it.
    void SpawnBoth()
    {
        players[0].mode = players[1].mode = Ready;
        Frame();
    }
    TempResourceFolder folder;
};

TEST_F(MusicHurryTest, OnePlayerInDangerHurriesTheMusic)
{
    gameType = 1;
    Endanger(0);
    // With 48 the other player is one short of danger, so only player 0 can be the cause of the
    // faster music.
    FillFromBottom(1, 48);
    SpawnBoth();
    ASSERT_EQ(characterState[0], 3);
    EXPECT_EQ(Speed(), 1.3);
    // Two empty boards rate as even at the next spawn, which must bring the speed back to normal.
    memset(boards, 0, sizeof boards);
    SpawnBoth();
    ASSERT_EQ(characterState[0], 0);
    EXPECT_EQ(Speed(), 1.0);
}

TEST_F(MusicHurryTest, OnlyPlayerZeroOfTheOnePlayerGameCounts)
{
    // `endangered` is the index of the player whose board is in danger.
    struct Case {
        const char *name;
        int gameType, endangered;
    };
    const Case cases[] = {{"two players", 2, 0}, {"the computer in danger", 1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        memset(boards, 0, sizeof boards);
        gameType = c.gameType;
        Endanger(c.endangered);
        FillFromBottom(1 - c.endangered, 48);
        SpawnBoth();
        // Makes sure the danger was really noticed; otherwise the normal speed below would prove
        // nothing.
        ASSERT_EQ(characterState[c.endangered], 3);
        EXPECT_EQ(Speed(), 1.0);
    }
}

} // namespace
