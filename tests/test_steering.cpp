// test_steering.cpp -- the computer player steering its pair: the pace, the coin toss, blocked moves, the fast drop.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/random.h"
#include "game_fixture.h"
#include "opponent/target.h"
#include "screens/match.h"

namespace {

class SteeringTest : public GameTest {
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        LeaveOutPlayer1();
        players[0].control = Computer;
        roundStartTime = tick - 10000; // past the opening
        characterState[0] = 0;
        LevelRecord &l = levelRecord[0];
        l.cpuSkill = 0; // no fast drops unless a test wants them
        l.cpuMoveDelay = 13;
        l.cpuHurryDelay = 9;
        l.dropSpeed = 60; // slow enough that the pair is steered well before it lands
    }
    // The next pair the spawn will take.
    void NextPair(int pivot, int satellite, bool bomb = false)
    {
        PlayerState &s = players[0];
        s.nextPivotKind = (uint8_t)pivot;
        s.nextSatelliteKind = (uint8_t)satellite;
        s.nextIsBomb = bomb;
        s.nextIsCrazy = 0;
    }
    // Ticks at which the computer acted: nextActionTime moves on only when it acts.
    std::vector<int32_t> ActionTicks(int frames)
    {
        std::vector<int32_t> ticks;
        for (int k = 0; k < frames; k++) {
            int32_t before = nextActionTime[0];
            Frame();
            if (nextActionTime[0] != before) ticks.push_back(tick - spawnTick);
        }
        return ticks;
    }
    int32_t spawnTick = 0;
    void Spawn()
    {
        Frame();
        spawnTick = tick;
        ASSERT_EQ(players[0].mode, PairFalling);
    }
};

TEST_F(SteeringTest, ActsOnTheScheduleOfTheLevel)
{
    struct Case {
        const char *name;
        int characterState;
        std::vector<int32_t> ticks;
    };
    const Case cases[] = {
        {"even: the move delay of 13", 0, {1, 14, 27, 40}},
        {"behind: the hurry delay of 9", 1, {1, 10, 19, 28, 37}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        memset(boards, 0, sizeof boards);
        players[0].mode = Ready;
        NextPair(1, 2);
        // The rating at the spawn decides the hurry: a fuller board is behind.
        if (c.characterState == 1)
            for (int k = 0; k < 12; k++) boards[0].kind[CellIndex(k % 6, 12 - k / 6)] = (uint8_t)(1 + k % 3);
        Spawn();
        ASSERT_EQ(characterState[0], c.characterState);
        EXPECT_EQ(ActionTicks(40), c.ticks);
    }
}

TEST_F(SteeringTest, ALateFrameCatchesUpOneStepPerFrame)
{
    NextPair(1, 2);
    Spawn();
    SetTick(tick + 40); // a stall of 40 ticks: due at +1, +14, +27, +40
    std::vector<int32_t> acted;
    for (int k = 0; k < 5; k++) {
        int32_t before = nextActionTime[0];
        Frame();
        if (nextActionTime[0] != before) acted.push_back(nextActionTime[0] - spawnTick);
    }
    EXPECT_EQ(acted, (std::vector<int32_t>{14, 27, 40, 53}));
}

TEST_F(SteeringTest, ReachesItsTargetAndPlacesThePairThere)
{
    // The only chain: the pair upright in column 5 (3 below, 1 above).
    const char *rows[13] = {"......", "......", "......", "......", "......", "......", "......",
                            "......", "......", "...523", "...613", "...513", "...612"};
    levelRecord[0].cpuSkill = 24;
    for (uint32_t seed = 1; seed <= 5; seed++) {
        SCOPED_TRACE(seed);
        sharedSeed = seed;
        SetBoard(0, rows);
        players[0].mode = Ready;
        NextPair(1, 3);
        Spawn();
        ASSERT_EQ(targetColumn[0], 5);
        ASSERT_EQ(targetRotation[0], 1); // from rotation 3: two turns
        ASSERT_TRUE(RunUntil(0, Settling, 3000));
        // The pair was written where it stood: satellite 3 in row 8, pivot 1 above.
        EXPECT_EQ(Kind(0, 5, 8), 3);
        EXPECT_EQ(Kind(0, 5, 7), 1);
    }
}

TEST_F(SteeringTest, TurnsTakeCoinTossesAndTheBombOnlyShifts)
{
    // Three turns from rotation 3 to 2 need on average six actions; the bomb never
    // turns and only its shifts count.
    struct Case {
        const char *name;
        bool bomb;
        int column, rotation;
    };
    const Case cases[] = {
        {"three turns to the satellite left", false, 2, 2},
        {"the bomb shifts to its column", true, 5, 3},
    };
    const char *board[13] = {"......", "......", "......", "......", "......", "......", "......",
                             "......", "......", "......", "......", ".....4", "1....4"};
    levelRecord[0].cpuSkill = 24;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int totalActions = 0;
        for (uint32_t seed = 1; seed <= 30; seed++) {
            sharedSeed = seed;
            SetBoard(0, board);
            players[0].mode = Ready;
            NextPair(c.bomb ? BombBottom : 1, c.bomb ? BombTop : 2, c.bomb);
            Spawn();
            if (c.bomb) {
                ASSERT_EQ(targetColumn[0], c.column); // the 4s are the most common colour on top
            } else {
                targetColumn[0] = c.column;
                targetRotation[0] = c.rotation;
            }
            int actions = 0;
            while (actions < 200 &&
                   (players[0].pairColumn != c.column || players[0].pairRotation != c.rotation)) {
                int32_t before = nextActionTime[0];
                Frame();
                actions += nextActionTime[0] != before;
                if (c.bomb) {
                    ASSERT_EQ(players[0].pairRotation, 3);
                }
            }
            EXPECT_EQ(players[0].pairColumn, c.column);
            EXPECT_EQ(players[0].pairRotation, c.rotation);
            totalActions += actions;
        }
        // Three moves, each winning the coin toss half the time: about six actions.
        EXPECT_GT(totalActions, 30 * 4);
        EXPECT_LT(totalActions, 30 * 9);
    }
}

TEST_F(SteeringTest, FastDropChanceOnTargetIsTheSkillInPercent)
{
    // The bomb on an empty board targets its spawn place (column 2, rotation 3), so
    // the first action already finds the pair on target.
    struct Case {
        int skill;
        int fewest, most; // drops at the first action, out of 200 spawns
    };
    const Case cases[] = {{0, 0, 0}, {24, 30, 70}, {100, 200, 200}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.skill);
        levelRecord[0].cpuSkill = (int16_t)c.skill;
        int drops = 0;
        for (int k = 0; k < 200; k++) {
            memset(boards, 0, sizeof boards);
            players[0].mode = Ready;
            NextPair(BombBottom, BombTop, true);
            Spawn();
            ASSERT_EQ(targetColumn[0], 2);
            Frame(); // the first action
            drops += players[0].fastDrop;
        }
        EXPECT_GE(drops, c.fewest);
        EXPECT_LE(drops, c.most);
    }
}

TEST_F(SteeringTest, ABlockedPathLandsWhereThePairIs)
{
    // Column 3 is full, hidden row included: the pair cannot pass to the right.
    const char *rows[13] = {"...3..", "...1..", "...2..", "...3..", "...1..", "...2..", "...3..",
                            "...1..", "...2..", "...3..", "...1..", "...2..", "...3.."};
    SetBoard(0, rows);
    players[0].mode = Ready;
    NextPair(4, 5);
    Spawn();
    targetColumn[0] = 5;
    targetRotation[0] = 3;
    ASSERT_TRUE(RunUntil(0, Settling, 3000));
    EXPECT_EQ(Kind(0, 2, 12), 4);
    EXPECT_EQ(Kind(0, 2, 11), 5);
}

} // namespace
