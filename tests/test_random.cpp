// test_random.cpp -- the shared generator, the pair generators, the colour order and the bomb count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "game/board.h"
#include "game/random.h"
#include "shell/clock.h"
#include "support.h"

namespace {

// A generator state whose next step yields the value r.
uint32_t SeedGiving(int r)
{
    const uint32_t inverseMultiplier = 0xEEB9EB65u; // 1103515245 * this == 1 (mod 2^32)
    uint32_t next = (uint32_t)r << 16;
    return (next - 12345u) * inverseMultiplier;
}

class RandomTest : public testing::Test {
  protected:
    void SetUp() override
    {
        testclock::Install(123456);
        sharedSeed = 1;
        memset(players, 0, sizeof players);
    }
    void TearDown() override { testclock::Uninstall(); }
};

TEST_F(RandomTest, SharedGeneratorFollowsTheRecurrence)
{
    // From the program's starting state 1.
    EXPECT_EQ(Random(32768), 16838);
    EXPECT_EQ(sharedSeed, 1103527590u);
    EXPECT_EQ(Random(32768), 5758);
}

TEST_F(RandomTest, RangeReductionNeverReachesN)
{
    struct Case {
        int r, n, expected;
    } cases[] = {{32767, 7, 6}, {0, 7, 0}, {32767, 36, 35}, {16384, 2, 1}, {16383, 2, 0}, {4681, 7, 0}, {4682, 7, 1}};
    for (const Case &c : cases) {
        sharedSeed = SeedGiving(c.r);
        EXPECT_EQ(Random(c.n), c.expected) << "r " << c.r << " n " << c.n;
    }
}

TEST_F(RandomTest, SeedRoundMakesSevenExchangesFromTheSharedGenerator)
{
    SeedRound(5);
    const int32_t expected[7] = {4, 6, 3, 1, 5, 2, 7};
    for (int k = 0; k < 7; k++) EXPECT_EQ(colourOrder[k], expected[k]) << k;
    EXPECT_EQ(sharedSeed, 3655513600u); // exactly seven draws
    EXPECT_EQ(colourCount, 5);
    EXPECT_EQ(pairSeed[0], 123456u); // the millisecond clock
    EXPECT_EQ(pairSeed[1], 123456u);
    EXPECT_EQ(bombThreshold[0], 40);
    EXPECT_EQ(pairsDealt[1], 0);
}

TEST_F(RandomTest, DealCrazyIsTrueUpToValue1724)
{
    pairSeed[0] = SeedGiving(1724);
    EXPECT_TRUE(DealCrazy(0));
    pairSeed[0] = SeedGiving(1725);
    EXPECT_FALSE(DealCrazy(0));
    pairSeed[0] = SeedGiving(0);
    EXPECT_TRUE(DealCrazy(0));
}

TEST_F(RandomTest, DealColourTakesFromTheFirstColoursOfTheOrder)
{
    SeedRound(3);
    std::vector<int> seen;
    for (int k = 0; k < 300; k++) seen.push_back(DealColour(0));
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    std::vector<int> firstThree(colourOrder, colourOrder + 3);
    std::sort(firstThree.begin(), firstThree.end());
    EXPECT_EQ(seen, firstThree);
    AddColour();
    pairSeed[0] = SeedGiving(32767); // the top of the range lands on the new fourth colour
    EXPECT_EQ(DealColour(0), colourOrder[3]);
}

// Pair n (1-based) is the first next pair dealt at the round start when n is 1,
// then the one dealt by the spawn of pair n - 1.
TEST_F(RandomTest, TheBombIsThe41st101stAnd251stPair)
{
    SeedRound(5);
    std::vector<int> bombs;
    for (int pair = 2; pair <= 700; pair++) {
        uint32_t before = pairSeed[0];
        DealNextPair(0);
        if (players[0].nextIsBomb) {
            bombs.push_back(pair);
            EXPECT_EQ(pairSeed[0], before) << "a bomb draws nothing";
            EXPECT_EQ(players[0].nextPivotKind, BombBottom);
            EXPECT_EQ(players[0].nextSatelliteKind, BombTop);
            EXPECT_EQ(players[0].nextIsCrazy, 0);
        }
    }
    EXPECT_EQ(bombs, (std::vector<int>{41, 101, 251, 626}));
}

TEST_F(RandomTest, BothPlayersGetTheSamePairsWhateverTheSharedGeneratorDoes)
{
    SeedRound(5);
    for (int pair = 0; pair < 120; pair++) {
        DealNextPair(0);
        for (int k = 0; k < pair % 7; k++) Random(13); // uneven use in between
        DealNextPair(1);
        ASSERT_EQ(players[0].nextPivotKind, players[1].nextPivotKind) << pair;
        ASSERT_EQ(players[0].nextSatelliteKind, players[1].nextSatelliteKind) << pair;
        ASSERT_EQ(players[0].nextIsCrazy, players[1].nextIsCrazy) << pair;
        ASSERT_EQ(players[0].nextIsBomb, players[1].nextIsBomb) << pair;
    }
}

} // namespace
