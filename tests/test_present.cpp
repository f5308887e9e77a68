// test_present.cpp -- window size rule, presentation pacing, fades, mouse mapping, event filter.
#include <gtest/gtest.h>

#include "prefs/prefs.h"
#include "shell/clock.h"
#include "shell/shell.h"
#include "support.h"
#include "video/keyboard.h"
#include "video/present.h"

TEST(WindowSize, ThreeQuartersOfTheUsableAreaNeverBelowTheLogicalSize)
{
    struct Case {
        int usableW, usableH;
        bool wide, crisp;
        int w, h;
    } cases[] = {
        {1920, 1040, false, false, 1040, 780}, // fits 2.25 and 1.625
        {1920, 1040, false, true, 640, 480},   // crisp: the scale 1.625 becomes 1
        {800, 600, false, false, 640, 480},    // both fits below 1
        {1920, 1040, true, false, 1386, 780},  // height fit 780 / 360 = 2.1666
        {1920, 1040, true, true, 1280, 720},
        {2560, 1440, true, true, 1920, 1080},  // fits 3.0 and 3.0
        {640, 480, true, false, 640, 360},
    };
    for (const Case &c : cases) {
        int w = 0, h = 0;
        ComputeWindowSize(c.usableW, c.usableH, c.wide, c.crisp, &w, &h);
        EXPECT_EQ(w, c.w) << c.usableW << "x" << c.usableH << " wide " << c.wide << " crisp "
                          << c.crisp;
        EXPECT_EQ(h, c.h) << c.usableW << "x" << c.usableH << " wide " << c.wide << " crisp "
                          << c.crisp;
    }
}

// A window and renderer on SDL's dummy driver, as the shell would make them.
class PresentTest : public testing::Test {
  protected:
    bool savedWide = widescreen, savedCrisp = crispUpscaling;
    void Open(int w, int h, bool wide)
    {
        widescreen = wide;
        ASSERT_EQ(SDL_CreateWindowAndRenderer(w, h, SDL_WINDOW_RESIZABLE, &gameWindow,
                                              &gameRenderer),
                  0)
            << SDL_GetError();
        FrameSurface = SDL_CreateRGBSurface(0, 640, 480, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        ApplyScalingSettings();
    }
    void SetUp() override
    {
        testclock::Install(5000);
        ResetGameClock();
    }
    void TearDown() override
    {
        CloseTestWindow();
        widescreen = savedWide;
        crispUpscaling = savedCrisp;
        SetFrameBrightness(1.0f);
        while (GameClockPaused()) ResumeGameClock();
        windowFocused = true;
        testclock::Uninstall();
    }
    void MoveMouse(int x, int y)
    {
        SDL_Event e = {};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    }
};

TEST_F(PresentTest, MousePositionMapsThroughTheLogicalSize)
{
    struct Case {
        int winW, winH;
        bool wide;
        int x, y, h, v;
    } cases[] = {
        {1280, 960, false, 200, 100, 100, 50},
        {1280, 1000, false, 200, 20, 100, 0},   // letterbox of 20 window pixels on top
        {1280, 1000, false, 200, 10, 100, -5},  // inside the bar: outside the frame
        {1280, 720, true, 0, 0, 0, 60},         // widescreen rows start at 60
        {1280, 720, true, 1278, 718, 639, 419},
    };
    for (const Case &c : cases) {
        Open(c.winW, c.winH, c.wide);
        MoveMouse(c.x, c.y);
        testclock::Advance(20); // let DrainEvents run again
        MPoint p = GetMousePosition();
        EXPECT_EQ(p.h, c.h) << c.winW << "x" << c.winH << " at " << c.x << "," << c.y;
        EXPECT_EQ(p.v, c.v) << c.winW << "x" << c.winH << " at " << c.x << "," << c.y;
        TearDown();
        SetUp();
    }
}

TEST_F(PresentTest, PresentsWithinOneSixtiethWaitForTheNext)
{
    Open(640, 480, false);
    PresentFrame();
    int32_t first = RawTicks();
    PresentFrame();
    EXPECT_EQ(RawTicks(), first + 1) << "the second present waited for the next tick";
    testclock::Advance(100);
    int32_t later = RawTicks();
    PresentFrame();
    EXPECT_EQ(RawTicks(), later) << "a late present does not wait";
}

TEST_F(PresentTest, FadesTakeTwentyFiveLevelsAndEndAtTheirBrightness)
{
    Open(640, 480, false);
    uint32_t start = testclock::Now();
    FadeOut();
    EXPECT_EQ(FrameBrightness(), 0.0f);
    uint32_t elapsed = testclock::Now() - start;
    EXPECT_GE(elapsed, 25u * 16 + 200);
    EXPECT_LE(elapsed, 28u * 17 + 200);
    FadeIn();
    EXPECT_EQ(FrameBrightness(), 1.0f);
}

TEST_F(PresentTest, FocusLossPausesTheClockOnceAndGainCallsTheHook)
{
    static int hookCalls;
    hookCalls = 0;
    focusRegainedHook = [] { hookCalls++; };
    SDL_Event e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    EventFilter(nullptr, &e);
    EventFilter(nullptr, &e);
    EXPECT_TRUE(GameClockPaused());
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    EventFilter(nullptr, &e);
    EXPECT_FALSE(GameClockPaused()) << "two losses took one pause";
    EXPECT_EQ(hookCalls, 1);
    EventFilter(nullptr, &e);
    EXPECT_EQ(hookCalls, 1) << "a gain while focused does nothing";
    focusRegainedHook = DoNothingHook;
}

TEST_F(PresentTest, OnlyTheLeftButtonCountsButEveryClickMovesThePointer)
{
    SDL_Event e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = 33;
    e.button.y = 44;
    EventFilter(nullptr, &e);
    EXPECT_EQ(mouseButtonDown, 0);
    e.button.button = SDL_BUTTON_LEFT;
    EventFilter(nullptr, &e);
    EXPECT_EQ(mouseButtonDown, 1);
    e.type = SDL_MOUSEBUTTONUP;
    EventFilter(nullptr, &e);
    EXPECT_EQ(mouseButtonDown, 0);
    e.type = SDL_MOUSEMOTION;
    e.motion.state = SDL_BUTTON_LMASK | SDL_BUTTON_RMASK;
    EventFilter(nullptr, &e);
    EXPECT_EQ(mouseButtonDown, 1);
    e.motion.state = SDL_BUTTON_RMASK;
    EventFilter(nullptr, &e);
    EXPECT_EQ(mouseButtonDown, 0);
}

TEST_F(PresentTest, QuitEventRequestsQuit)
{
    SDL_Event e = {};
    e.type = SDL_QUIT;
    EventFilter(nullptr, &e);
    EXPECT_TRUE(quitRequested);
    quitRequested = false;
}

TEST_F(PresentTest, ResizeReappliesCrispScaling)
{
    crispUpscaling = true;
    Open(1300, 980, false);
    SDL_bool integer = SDL_RenderGetIntegerScale(gameRenderer);
    EXPECT_TRUE(integer);
    SDL_SetWindowSize(gameWindow, 600, 400);
    SDL_PumpEvents();
    EXPECT_FALSE(SDL_RenderGetIntegerScale(gameRenderer)) << "too small for crisp scaling";
    SDL_SetWindowSize(gameWindow, 1300, 980);
    SDL_PumpEvents();
    EXPECT_TRUE(SDL_RenderGetIntegerScale(gameRenderer));
}
