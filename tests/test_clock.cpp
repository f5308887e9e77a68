// test_clock.cpp -- the game clock's pauses and the event drain, on a clock the test drives.
#include <gtest/gtest.h>

#include "shell/clock.h"
#include "support.h"
#include "virtualpad.h"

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
        SetIdleHook(nullptr);
        SetEventWait(nullptr);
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

// WaitForTick's wake-ups, counted: an event wait that an event ends after eventAfterMs
// (0: none comes), the idle hook's runs, and the clock's sleeps outside either.
namespace waits {
static int eventWaits, hookRuns;
static uint32_t eventAfterMs;
static bool eventCame;
static void EventWait(uint32_t ms)
{
    eventWaits++;
    if (eventAfterMs && eventAfterMs < ms) {
        testclock::Advance(eventAfterMs);
        eventCame = true;
        return;
    }
    testclock::Advance(ms);
}
static void Hook(void) { hookRuns++; }
static bool EventCame(void) { return eventCame; }
static void Reset(uint32_t eventAfter)
{
    eventWaits = hookRuns = 0;
    eventAfterMs = eventAfter;
    eventCame = false;
    SetEventWait(EventWait);
}
} // namespace waits

// A frame's wait costs a wake-up of its own: one, unless a connection is served every
// millisecond or a pad is polled (SDL polls pads in such steps anyway), or an event ends it.
TEST_F(ClockTest, WaitForTickWakesOnceUnlessAConnectionOrAPadIsServedOrAnEventCame)
{
    struct Case {
        const char *what;
        bool hook, pad;
        uint32_t eventAfter;
        int eventWaits;
        bool reachesTick;
    } cases[] = {
        {"nothing to serve", false, false, 0, 1, true},
        {"an event ends the wait early", false, false, 7, 1, false},
        {"a connection to serve", true, false, 0, 0, true},
        {"a pad to poll", false, true, 0, 0, true},
    };
    OpenPadSubsystem();
    for (const Case &c : cases) {
        VirtualPad pad;
        if (c.pad) pad.PlugIn();
        SetIdleHook(c.hook ? waits::Hook : nullptr);
        testclock::Set(testclock::MsForTick(3000) + 3); // a little into the tick
        waits::Reset(c.eventAfter);
        uint32_t before = testclock::Now();
        WaitForTick(3002, waits::EventCame);
        EXPECT_EQ(waits::eventWaits, c.eventWaits) << c.what;
        EXPECT_EQ(RawTicks() == 3002, c.reachesTick) << c.what << ": " << testclock::Now() - before << " ms";
        EXPECT_GE(waits::hookRuns, c.hook ? 25 : 0) << c.what << ": served every millisecond";
        pad.Unplug();
    }
    ClosePadSubsystem();
}

TEST_F(ClockTest, WaitForTickEndsAtOnceWhenTheTickHasComeOrInputIsThere)
{
    waits::Reset(0);
    testclock::Set(testclock::MsForTick(4000));
    WaitForTick(4000, nullptr);
    WaitForTick(3990, nullptr);
    waits::eventCame = true;
    WaitForTick(4005, waits::EventCame);
    EXPECT_EQ(waits::eventWaits, 0);
    EXPECT_EQ(testclock::Now(), testclock::MsForTick(4000));
}
