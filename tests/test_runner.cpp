// test_runner.cpp -- the headless match runner: whole computer rounds with the real rules, reproducible from a seed.
#include <gtest/gtest.h>

#include <cstring>

#include "game/board.h"
#include "game/random.h"
#include "opponent/runner/round.h"

namespace {

class RunnerTest : public testing::Test {
  protected:
    void SetUp() override { PrepareRunner(false, 250000); }
    void TearDown() override { FinishRunner(); }
    RoundResult Play(uint32_t seed, int left, int right)
    {
        sharedSeed = seed;
        RoundResult r;
        PlayRunnerRound(left, right, 60 * 60 * 30, &r);
        return r;
    }
};

TEST_F(RunnerTest, LadderLevels)
{
    LevelRecord l;
    EXPECT_FALSE(RunnerLevel(0, &l));
    EXPECT_FALSE(RunnerLevel(13, &l));
    ASSERT_TRUE(RunnerLevel(1, &l));
    EXPECT_EQ(l.cpuSkill, 3);
    EXPECT_EQ(l.cpuMoveDelay, 13);
    ASSERT_TRUE(RunnerLevel(12, &l));
    EXPECT_EQ(l.cpuSkill, 24);
    EXPECT_EQ(l.artSet, 11);
    EXPECT_EQ(l.portraitGlow[0].pulseTable, 1);
}

TEST_F(RunnerTest, TopLevelBeatsTheFirstAndTheRoundEndsInALoss)
{
    RoundResult r = Play(3, 12, 1);
    ASSERT_EQ(r.winner, 0);
    EXPECT_EQ(players[1].mode, Losing);
    EXPECT_GT(r.ticks, 600);
    // A skilled player scores by chains and buries the other board.
    EXPECT_GT(r.score[0], r.score[1]);
    EXPECT_GE(r.longestChain[0], 2);
    EXPECT_GT(r.seeThroughSent[0], 0);
    // Every vaporize round sends its score over 90, rounded down; bombs score and send nothing.
    EXPECT_LE(r.seeThroughSent[0], r.score[0] / 90);
}

TEST_F(RunnerTest, SameSeedSameRound)
{
    RoundResult a = Play(9, 6, 6);
    FinishRunner();
    PrepareRunner(false, 250000);
    RoundResult b = Play(9, 6, 6);
    EXPECT_EQ(memcmp(&a, &b, sizeof a), 0);
    EXPECT_NE(a.winner, -1);
}

} // namespace
