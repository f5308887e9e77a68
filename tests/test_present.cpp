// test_present.cpp -- window size rule, both ways of presenting: pacing, fades, mouse mapping, what
// is shown and when; the event filter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "prefs/prefs.h"
#include "shell/clock.h"
#include "shell/shell.h"
#include "support.h"
#include "video/keyboard.h"
#include "video/present.h"

// Exercises the window size rule, the presenting of frames and the handling of SDL events on a
// simulated clock, so every wait can be measured exactly. A fixture installs that clock, opens a
// window with a chosen way of presenting and puts the shared globals back afterwards. Tests then
// draw into FrameSurface, call PresentFrame and read the window's own pixels back. Cases that must
// hold for both ways run once for each; the picture comparison opens both itself, and the focus,
// button and quit tests hand events straight to EventFilter with no window open.
TEST(WindowSize, ThreeQuartersOfTheUsableAreaNeverBelowTheLogicalSize)
{
    // The rule takes three quarters of the usable area, then the smaller of the two fits.
    // 1920x1040 gives 1440x780; over 640x480 that fits 2.25 and 1.625, so the window is 1040x780.
    // Widescreen divides by 640x360 instead, and 640 * 2.1666 is cut to 1386, not rounded. 800x600
    // gives 600x450, a fit of 0.9375, which is raised to 1.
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

// A window on SDL's dummy driver, as the shell opens it, presenting the given way.
class PresentTest : public testing::Test {
  protected:
    // Read when the fixture is constructed, before a test changes either setting, so TearDown can
    // restore them even when a test calls it several times.
    bool savedWide = widescreen, savedCrisp = crispUpscaling;
    // The layout is set before the window opens, and scaling is applied last, once window and
    // frame both exist. The assertion keeps a test from passing on a different way of presenting
    // than the one it asked for.
    void OpenWith(PresentPath way, int w, int h, bool wide)
    {
        widescreen = wide;
        OpenGameWindow(w, h, false, way);
        ASSERT_EQ(presentPath, way) << SDL_GetError();
        FrameSurface = SDL_CreateRGBSurface(0, 640, 480, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        ApplyScalingSettings();
    }
    void SetUp() override
    {
        // The simulated clock must be in place before the game clock is reset, so that game time
        // starts from the simulated 5000 and not from real time.
        testclock::Install(5000);
        ResetGameClock();
    }
    void TearDown() override
    {
        // This also runs when no window is open, as after the tests that only feed EventFilter, so
        // CloseTestWindow has to cope with that.
        CloseTestWindow();
        widescreen = savedWide;
        crispUpscaling = savedCrisp;
        SetFrameBrightness(1.0f);
        while (GameClockPaused()) ResumeGameClock();
        // Set by hand because a test may end unfocused, and the next test's focus events would
        // then be taken for repeats.
        windowFocused = true;
        testclock::Uninstall();
    }
    // Takes window pixels, not logical ones, and goes through SDL's queue, so the position counts
    // only once the game has taken in its events.
    void MoveMouse(int x, int y)
    {
        SDL_Event e = {};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    }
};

// The same, once for each way of presenting.
class PresentPathTest : public PresentTest, public testing::WithParamInterface<PresentPath> {
  protected:
    void Open(int w, int h, bool wide) { OpenWith(GetParam(), w, h, wide); }
};

INSTANTIATE_TEST_SUITE_P(BothWays, PresentPathTest,
                         testing::Values(ThroughRenderer, ThroughWindowSurface),
                         [](const testing::TestParamInfo<PresentPath> &info) {
                             // Becomes the suffix of each test's name; googletest accepts only
                             // letters, digits and underscores there, and the names must differ.
                             return std::string(info.param == ThroughRenderer ? "Renderer"
                                                                              : "WindowSurface");
                         });

TEST_P(PresentPathTest, MousePositionMapsThroughTheLogicalSize)
{
    // Worked for the last row: 1000 / 640 gives a scale of 1.5625, the picture is 562.5 high and
    // each bar 218.75. Window row 500 is then (500 - 218.75) / 1.5625 = 180 rows into the band,
    // and the band starts at logical row 60, hence 240.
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
        {1000, 1000, true, 0, 500, 0, 240},     // bars above and below, scale 1.5625
    };
    for (const Case &c : cases) {
        Open(c.winW, c.winH, c.wide);
        MoveMouse(c.x, c.y);
        testclock::Advance(20); // let DrainEvents run again
        MPoint p = GetMousePosition();
        EXPECT_EQ(p.h, c.h) << c.winW << "x" << c.winH << " at " << c.x << "," << c.y;
        EXPECT_EQ(p.v, c.v) << c.winW << "x" << c.winH << " at " << c.x << "," << c.y;
        // Each row needs a fresh window and clock. Ending on SetUp leaves the fixture ready for
        // the TearDown that googletest runs itself.
        TearDown();
        SetUp();
    }
}

TEST_P(PresentPathTest, PresentsWithinOneSixtiethWaitForTheNext)
{
    Open(640, 480, false);
    PresentFrame();
    // Nothing in the test moves the clock between these presents, so the tick that passes can only
    // come from the wait inside PresentFrame.
    int32_t first = RawTicks();
    PresentFrame();
    EXPECT_EQ(RawTicks(), first + 1) << "the second present waited for the next tick";
    SDL_FillRect(FrameSurface, nullptr, 0x808080);
    PresentFrame();
    EXPECT_EQ(RawTicks(), first + 2) << "a changed frame keeps the same pace";
    // 100 ms is about six ticks, well past the moment the next present was due.
    testclock::Advance(100);
    int32_t later = RawTicks();
    PresentFrame();
    EXPECT_EQ(RawTicks(), later) << "a late present does not wait";
}

TEST_P(PresentPathTest, FadesTakeTwentyFiveLevelsAndEndAtTheirBrightness)
{
    Open(640, 480, false);
    uint32_t start = testclock::Now();
    FadeOut();
    EXPECT_EQ(FrameBrightness(), 0.0f);
    uint32_t elapsed = testclock::Now() - start;
    // A level lasts one tick of 16 2/3 ms, seen as 16 or 17 whole milliseconds. Both bounds add
    // 200 ms on top of the levels, and the upper one leaves room for three more ticks: 600 to 676
    // ms in all.
    EXPECT_GE(elapsed, 25u * 16 + 200);
    EXPECT_LE(elapsed, 28u * 17 + 200);
    FadeIn();
    EXPECT_EQ(FrameBrightness(), 1.0f);
}

TEST_F(PresentTest, FocusLossPausesTheClockOnceAndGainCallsTheHook)
{
    // Static so that the lambda can count without a capture; it is zeroed below because it
    // outlives a single run of the test.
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
    // TearDown does not reset the hook, so the counting lambda would otherwise stay installed for
    // later tests.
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
    // A motion event carries a mask of all held buttons, so the left button's state is taken from
    // it even without a press or release event. SDL_Event is a union: writing the whole mask
    // replaces the button fields set above.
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
    // Cleared here because TearDown leaves this flag alone.
    quitRequested = false;
}

TEST_P(PresentPathTest, ResizeReappliesCrispScaling)
{
    // Has to come before Open, which applies the scaling settings. 1300x980 fits 2.03 and 2.04
    // times, and crisp scaling cuts that to 2.
    crispUpscaling = true;
    Open(1300, 980, false);
    SDL_Rect viewport;
    float sx = 0, sy = 0;
    PresentedPlacement(&viewport, &sx, &sy);
    EXPECT_EQ(sx, 2.0f) << "pixel-exact at twice the size";
    // 600x400 fits only 0.83 times, so no whole scale is possible. The test does not apply the
    // scaling settings itself: the new placement must come from the handling of the resize.
    SDL_SetWindowSize(gameWindow, 600, 400);
    SDL_PumpEvents();
    PresentedPlacement(&viewport, &sx, &sy);
    EXPECT_NE(sx, (float)(int)sx) << "too small for crisp scaling: smooth, at any scale";
    SDL_SetWindowSize(gameWindow, 1300, 980);
    SDL_PumpEvents();
    PresentedPlacement(&viewport, &sx, &sy);
    EXPECT_EQ(sx, 2.0f);
}

namespace {

// A frame with detail everywhere, so that any difference in scaling shows.
void DrawDetailedFrame(void)
{
    // Red climbs by 5 a column and wraps at 256, which gives sharp steps about every 51 columns;
    // green mixes both coordinates and blue follows the row alone, so a shift in either direction
    // changes the picture.
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
            SetPixel32(FrameSurface, x, y,
                       (uint32_t)(((x * 5 + y) & 255) << 16 | ((x ^ (y * 3)) & 255) << 8 |
                                  ((y * 2) & 255)));
}

// What the window shows: both ways end in the window's surface on the dummy driver.
std::vector<uint32_t> WindowPixels(void)
{
    // Copied row by row because the pitch may exceed the width times four bytes. The result is a
    // copy, so it stays valid after the window is drawn again or closed.
    SDL_Surface *s = SDL_GetWindowSurface(gameWindow);
    std::vector<uint32_t> pixels((size_t)s->w * s->h);
    for (int y = 0; y < s->h; y++)
        memcpy(&pixels[(size_t)y * s->w], (uint8_t *)s->pixels + (size_t)y * s->pitch,
               (size_t)s->w * 4);
    return pixels;
}

// Over whole rows [fromRow, toRow) of two pictures `width` wide; all rows by default.
int LargestChannelDifference(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b,
                             int width = 1, int fromRow = 0, int toRow = -1)
{
    // One more than two channels can differ by, so pictures of unequal size fail whatever the
    // tolerance.
    if (a.size() != b.size()) return 256;
    size_t from = (size_t)fromRow * width, to = toRow < 0 ? a.size() : (size_t)toRow * width;
    int largest = 0;
    // Only the low 24 bits are compared; the top byte holds no colour. The casts to int keep a
    // negative difference from wrapping.
    for (size_t i = from; i < to; i++)
        for (int shift = 0; shift < 24; shift += 8) {
            int d = abs((int)((a[i] >> shift) & 255) - (int)((b[i] >> shift) & 255));
            if (d > largest) largest = d;
        }
    return largest;
}

} // namespace

// SDL's own renderer is the reference for our scaler, in both layouts, crisp or not,
// at full brightness and in a fade. It weighs neighbours in 128ths where we (and graphics
// cards) weigh in 256ths: across the detailed frame's sharpest steps that is worth a few
// levels.
TEST_F(PresentTest, BothWaysShowTheSamePicture)
{
    struct Case {
        int w, h;
        bool wide, crisp;
        float brightness;
    } cases[] = {
        {1280, 1000, false, false, 1.0f}, {1280, 800, true, false, 1.0f},
        {1000, 700, false, false, 1.0f},  {1000, 700, true, false, 1.0f},
        {1300, 980, false, true, 1.0f},   {1300, 980, true, true, 1.0f},
        {1000, 700, false, true, 1.0f},   {1280, 800, true, false, 0.48f},
    };
    for (const Case &c : cases) {
        crispUpscaling = c.crisp;
        std::vector<uint32_t> shown[2];
        PresentPath ways[2] = {ThroughRenderer, ThroughWindowSurface};
        for (int i = 0; i < 2; i++) {
            OpenWith(ways[i], c.w, c.h, c.wide);
            DrawDetailedFrame();
            SetFrameBrightness(c.brightness);
            PresentFrame();
            shown[i] = WindowPixels();
            CloseTestWindow();
        }
        // A graphics card, and our scaler, mix the rows just outside the widescreen band
        // into its edges; SDL's software renderer does not: leave the edge rows out.
        int bars = 0, edge = 0;
        if (c.wide && !c.crisp) {
            // Width limits the scale in each smooth widescreen case, so it alone gives the band's
            // height. For 1000x700 that is 360 * 1.5625, cut to 562, with bars of 69 rows; rows 71
            // to 628 are compared. Crisp cases skip this and must match exactly over the whole
            // window.
            bars = (c.h - (int)(360 * (c.w / 640.0f))) / 2;
            edge = 2;
        }
        EXPECT_LE(LargestChannelDifference(shown[0], shown[1], c.w, bars + edge, c.h - bars - edge),
                  c.crisp ? 0 : 8)
            << c.w << "x" << c.h << (c.wide ? " wide" : "") << (c.crisp ? " crisp" : "")
            << " brightness " << c.brightness;
    }
}

// Scribbling on the window stands for pixels lost behind another window.
TEST_P(PresentPathTest, NothingChangedShowsNothingUntilTheWindowIsExposed)
{
    Open(1000, 700, true);
    DrawDetailedFrame();
    PresentFrame();
    std::vector<uint32_t> first = WindowPixels();
    SDL_Surface *window = SDL_GetWindowSurface(gameWindow);
    SDL_SetClipRect(window, nullptr); // SDL's software renderer keeps its viewport there
    SDL_FillRect(window, nullptr, 0x00FF00);
    PresentFrame();
    // In this layout pixel 0 lies in the bar above the picture, so the full comparisons below also
    // prove that the bars are painted again.
    EXPECT_EQ(WindowPixels()[0], 0x00FF00u) << "an unchanged frame is not drawn again";
    SDL_Event e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    EventFilter(nullptr, &e);
    PresentFrame();
    EXPECT_EQ(LargestChannelDifference(WindowPixels(), first), 0) << "exposed: drawn whole";
    // A loss nobody reports heals within a second.
    SDL_SetClipRect(window, nullptr);
    SDL_FillRect(window, nullptr, 0x00FF00);
    // 900 ms stays short of the second and the further 150 ms passes it. The present in between
    // draws nothing and must not start the second anew.
    testclock::Advance(900);
    PresentFrame();
    EXPECT_EQ(WindowPixels()[0], 0x00FF00u) << "still nothing drawn within the second";
    testclock::Advance(150);
    PresentFrame();
    EXPECT_EQ(LargestChannelDifference(WindowPixels(), first), 0) << "a second on: drawn whole";
}

TEST_P(PresentPathTest, ASmallChangeShowsAsAWholePresentWould)
{
    Open(1000, 700, false);
    DrawDetailedFrame();
    PresentFrame();
    // At a scale of about 1.458 the edges of this patch fall between window pixels and blend with
    // their neighbours. Redrawing just the patch has to cover those blended pixels too; the
    // exposed present below redraws everything and serves as the reference.
    SDL_Rect pair = {300, 200, 24, 48};
    SDL_FillRect(FrameSurface, &pair, 0xFFFF00);
    PresentFrame();
    std::vector<uint32_t> changed = WindowPixels();
    SDL_Event e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    EventFilter(nullptr, &e);
    PresentFrame();
    EXPECT_EQ(LargestChannelDifference(changed, WindowPixels()), 0);
}

TEST_P(PresentPathTest, ABrightnessChangeAloneShowsTheWholeFrameAgain)
{
    Open(640, 480, false);
    SDL_FillRect(FrameSurface, nullptr, 0xC8C8C8);
    PresentFrame();
    // The frame's pixels stay as they were, so the change of brightness alone has to cause the
    // redraw. 0xC8 is 200, and half of it is 100, give or take one for rounding.
    SetFrameBrightness(0.5f);
    PresentFrame();
    // The window has the logical size, so row 240, column 320 of the frame is the same pixel in
    // the window.
    uint32_t dimmed = WindowPixels()[240 * 640 + 320];
    EXPECT_NEAR((int)(dimmed & 255), 100, 1);
    SetFrameBrightness(1.0f);
    PresentFrame();
    EXPECT_EQ(WindowPixels()[240 * 640 + 320] & 255, 0xC8u);
}
