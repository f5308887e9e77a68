// test_clock.cpp -- the game clock's pauses and the event drain, on a clock the test drives.
#include <gtest/gtest.h>

#include "shell/clock.h"
#include "support.h"

class ClockTest : public testing::Test {
  protected:
    void SetUp() override
    {
        testclock::Install(10000);
        ResetGameClock();
    }
    void TearDown() override
    {
        while (GameClockPaused()) ResumeGameClock();
        testclock::Uninstall();
    }
};

TEST_F(ClockTest, RawTicksUseSinglePrecisionSixtiethsAndTruncate)
{
    struct Case {
        uint32_t ms;
        int32_t ticks;
    } cases[] = {
        {0, 0},       {16, 0},           {17, 1},           {1000, 60}, {999, 59},
        {50, 3},      {4294967295u, 257698032}, // 2^32-1 ms rounds to the float 2^32
    };
    for (const Case &c : cases) {
        testclock::Set(c.ms);
        EXPECT_EQ(RawTicks(), c.ticks) << c.ms << " ms";
    }
}

TEST_F(ClockTest, GameTicksFollowRawTicksWithoutPauses)
{
    for (uint32_t ms : {10000u, 12345u, 99999u}) {
        testclock::Set(ms);
        EXPECT_EQ(GameTicks(), RawTicks());
    }
}

TEST_F(ClockTest, NestedPausesFreezeUntilTheLastResume)
{
    testclock::Set(testclock::MsForTick(700));
    int32_t atPause = GameTicks();
    PauseGameClock();
    testclock::Set(testclock::MsForTick(760));
    PauseGameClock(); // inner pause keeps the outer moment
    testclock::Set(testclock::MsForTick(800));
    EXPECT_EQ(GameTicks(), atPause);
    ResumeGameClock();
    testclock::Set(testclock::MsForTick(900));
    EXPECT_EQ(GameTicks(), atPause) << "one pause is still held";
    ResumeGameClock();
    EXPECT_EQ(GameTicks(), atPause) << "continues from the first pause";
    testclock::Set(testclock::MsForTick(930));
    EXPECT_EQ(GameTicks(), atPause + 30);
}

TEST_F(ClockTest, ResetClearsPausedTime)
{
    testclock::Set(testclock::MsForTick(100));
    PauseGameClock();
    testclock::Set(testclock::MsForTick(300));
    ResumeGameClock();
    EXPECT_EQ(GameTicks(), 100);
    ResetGameClock();
    EXPECT_EQ(GameTicks(), 300);
}

TEST_F(ClockTest, DrainEmptiesTheQueueAtMostOncePerRawTick)
{
    SDL_Event event = {};
    event.type = SDL_USEREVENT;
    testclock::Set(testclock::MsForTick(2000));
    DrainEvents();
    SDL_PushEvent(&event);
    DrainEvents(); // same tick: left alone
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_USEREVENT, SDL_USEREVENT), 1);
    testclock::Set(testclock::MsForTick(2001));
    DrainEvents();
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_USEREVENT, SDL_USEREVENT), 0);
}

TEST_F(ClockTest, IdleAndPumpSleepsTwoMilliseconds)
{
    uint32_t before = testclock::Now();
    IdleAndPump();
    EXPECT_EQ(testclock::Now(), before + 2);
}
