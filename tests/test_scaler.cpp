// test_scaler.cpp -- our scaler's layout against SDL's logical size, partial scaling, brightness;
// the frame changes it is given.
#include <gtest/gtest.h>

#include <vector>

#include "support.h"
#include "video/changes.h"
#include "video/scaler.h"

namespace {

const SDL_Rect wholeFrame = {0, 0, 640, 480};
const SDL_Rect wideBand = {0, 60, 640, 360};

// A frame with detail everywhere: every pixel differs from its neighbours.
SDL_Surface *DetailedFrame(void)
{
    SDL_Surface *s = MakeSurface32(640, 480, 0);
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
            SetPixel32(s, x, y, (uint32_t)(((x * 7 + y * 3) & 255) << 16 | ((x ^ y) & 255) << 8 |
                                           ((x * y) & 255)));
    return s;
}

struct Window {
    std::vector<uint32_t> pixels;
    int w, h;
    Window(int width, int height) : pixels((size_t)width * height, 0xDEADBE), w(width), h(height) {}
    uint32_t at(int x, int y) const { return pixels[(size_t)y * w + x]; }
};

void Scale(const ScaleLayout &l, SDL_Surface *frame, Window *out, const SDL_Rect &area, int level = 256)
{
    ScaleFrame(l, (const uint32_t *)frame->pixels, frame->pitch, out->pixels.data(), out->w * 4,
               area, level);
}

} // namespace

TEST(ScaleLayout, PlacesTheBandAsSDLsLogicalSizeDoes)
{
    // SDL's own software renderer, given the logical size and integer scaling, is the reference.
    struct Case {
        int w, h;
        bool wide, crisp;
    } cases[] = {
        {1280, 1024, true, false}, {1280, 1024, false, false}, {1280, 1024, true, true},
        {1280, 1024, false, true}, {1000, 700, false, false},  {1000, 700, true, true},
        {1300, 980, false, true},  {640, 480, false, false},   {641, 481, true, false},
        {1366, 768, true, false},  {2560, 1440, true, true},   {700, 1200, false, false},
    };
    for (const Case &c : cases) {
        SDL_Window *window = SDL_CreateWindow("", 0, 0, c.w, c.h, 0);
        SDL_Renderer *renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        ASSERT_TRUE(renderer) << SDL_GetError();
        int bandH = c.wide ? 360 : 480;
        bool integer = c.crisp && c.w >= 640 && c.h >= bandH;
        SDL_RenderSetIntegerScale(renderer, integer ? SDL_TRUE : SDL_FALSE);
        SDL_RenderSetLogicalSize(renderer, 640, bandH);
        SDL_Rect sdlViewport;
        float sx, sy;
        SDL_RenderGetViewport(renderer, &sdlViewport);
        SDL_RenderGetScale(renderer, &sx, &sy);
        ScaleLayout l = ComputeScaleLayout(c.w, c.h, c.wide ? wideBand : wholeFrame, c.crisp);
        std::string where = std::to_string(c.w) + "x" + std::to_string(c.h) +
                            (c.wide ? " wide" : "") + (c.crisp ? " crisp" : "");
        EXPECT_EQ(l.scale, sx) << where;
        EXPECT_EQ(l.exact, integer) << where;
        // SDL reports the viewport in frame pixels; ours is in window pixels.
        EXPECT_EQ((int)(l.viewport.x / l.scale), sdlViewport.x) << where;
        EXPECT_EQ((int)(l.viewport.y / l.scale), sdlViewport.y) << where;
        EXPECT_NEAR(l.viewport.w / l.scale, sdlViewport.w, 1.0) << where;
        EXPECT_NEAR(l.viewport.h / l.scale, sdlViewport.h, 1.0) << where;
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
    }
}

TEST(ScaleFrame, CrispCopiesEachFramePixelToASquare)
{
    SDL_Surface *frame = DetailedFrame();
    ScaleLayout l = ComputeScaleLayout(1300, 1000, wideBand, true);
    ASSERT_TRUE(l.exact);
    ASSERT_EQ(l.scale, 2.0f);
    Window out(1300, 1000);
    Scale(l, frame, &out, l.viewport);
    for (int y = 0; y < l.viewport.h; y += 7)
        for (int x = 0; x < l.viewport.w; x += 5)
            ASSERT_EQ(out.at(l.viewport.x + x, l.viewport.y + y), Pixel32At(frame, x / 2, 60 + y / 2))
                << x << "," << y;
    SDL_FreeSurface(frame);
}

TEST(ScaleFrame, SmoothScalingMixesNeighboursAsAGraphicsCardDoes)
{
    // At exactly twice the size each window pixel is 3/4 its nearest frame pixel and 1/4
    // the next one across and down.
    SDL_Surface *frame = MakeSurface32(640, 480, 0);
    SetPixel32(frame, 10, 100, 0xFFFFFF);
    ScaleLayout l = ComputeScaleLayout(1280, 960, wholeFrame, false);
    Window out(1280, 960);
    Scale(l, frame, &out, l.viewport);
    struct Case {
        int x, y;
        int level; // of each channel, 0..255
    } cases[] = {
        {20, 200, 255 * 9 / 16}, {21, 201, 255 * 9 / 16}, {19, 200, 255 * 3 / 16},
        {22, 200, 255 * 3 / 16}, {19, 199, 255 / 16},     {18, 200, 0},
        {23, 200, 0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR((int)(out.at(c.x, c.y) & 255), c.level, 2) << c.x << "," << c.y;
    SDL_FreeSurface(frame);
}

// At exactly twice the size, to the bit: column 2j mixes frame columns j - 1 and j by 3/4
// of the second, column 2j + 1 columns j and j + 1 by 1/4 (clamped at the edges), and rows
// likewise; each byte rounded down, across first. Areas may start and end inside a pair.
TEST(ScaleFrame, DoublingMixesEveryPixelExactly)
{
    SDL_Surface *frame = DetailedFrame();
    ScaleLayout l = ComputeScaleLayout(1280, 960, wholeFrame, false);
    auto tap = [](int i, int size, int *first, int *second) {
        *first = i % 2 ? (i - 1) / 2 : i / 2 - 1;
        *second = *first + 1 < size ? *first + 1 : size - 1;
        if (*first < 0) *first = 0;
        return i % 2 ? 64 : 192;
    };
    auto mix = [](uint32_t a, uint32_t b, int w) {
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8)
            out |= ((((a >> shift) & 255) * (256 - w) + ((b >> shift) & 255) * w) >> 8) << shift;
        return out;
    };
    auto across = [&](int x, int y) {
        int a, b, w = tap(x, 640, &a, &b);
        return mix(Pixel32At(frame, a, y), Pixel32At(frame, b, y), w);
    };
    for (SDL_Rect area : {SDL_Rect{0, 0, 1280, 960}, SDL_Rect{161, 240, 963, 3}, SDL_Rect{1277, 5, 3, 2}}) {
        Window out(1280, 960);
        Scale(l, frame, &out, area);
        int wrong = 0;
        for (int y = area.y; y < area.y + area.h; y++)
            for (int x = area.x; x < area.x + area.w; x++) {
                int a, b, w = tap(y, 480, &a, &b);
                wrong += (out.at(x, y) & 0xFFFFFF) != (mix(across(x, a), across(x, b), w) & 0xFFFFFF);
            }
        EXPECT_EQ(wrong, 0) << "area at " << area.x << "," << area.y;
    }
    SDL_FreeSurface(frame);
}

TEST(ScaleFrame, BrightnessScalesEveryChannel)
{
    SDL_Surface *frame = MakeSurface32(640, 480, 0xC86432);
    ScaleLayout l = ComputeScaleLayout(1000, 700, wholeFrame, false);
    Window out(1000, 700);
    Scale(l, frame, &out, l.viewport, 128);
    EXPECT_EQ(out.at(500, 350), 0x643219u);
    Scale(l, frame, &out, l.viewport, 0);
    EXPECT_EQ(out.at(500, 350), 0u);
    SDL_FreeSurface(frame);
}

// Scaling only the window area of a changed rectangle over the old picture gives the
// picture of the new frame, in every layout: the area misses no pixel the change reaches.
TEST(ScaleFrame, RescalingTheChangedAreaGivesTheWholeNewPicture)
{
    struct Case {
        int w, h;
        SDL_Rect band;
        bool crisp;
        SDL_Rect changed;
    } cases[] = {
        {1280, 1024, wideBand, false, {100, 100, 24, 24}},
        {1000, 700, wholeFrame, false, {0, 0, 1, 1}},
        {1000, 700, wholeFrame, false, {639, 479, 1, 1}},
        {1300, 1000, wideBand, true, {300, 200, 33, 17}},
        {1366, 768, wideBand, false, {50, 59, 10, 2}},    // the row above the band
        {1366, 768, wideBand, false, {50, 420, 10, 1}},   // the row below
        {1366, 768, wideBand, false, {50, 20, 10, 10}},   // far outside: nothing to do
        {853, 600, wholeFrame, false, {320, 240, 200, 100}},
    };
    for (const Case &c : cases) {
        SDL_Surface *frame = DetailedFrame();
        ScaleLayout l = ComputeScaleLayout(c.w, c.h, c.band, c.crisp);
        Window before(c.w, c.h), after(c.w, c.h);
        Scale(l, frame, &before, l.viewport);
        SDL_Rect r = c.changed;
        SDL_FillRect(frame, &r, 0x00FF00);
        Scale(l, frame, &after, l.viewport);
        SDL_Rect area = WindowAreaOf(l, c.changed);
        if (area.w > 0 && area.h > 0) Scale(l, frame, &before, area);
        int differing = 0;
        for (size_t i = 0; i < before.pixels.size(); i++) differing += before.pixels[i] != after.pixels[i];
        EXPECT_EQ(differing, 0) << c.w << "x" << c.h << " change at " << r.x << "," << r.y;
        SDL_FreeSurface(frame);
    }
}

// The change tracker against a frame it last saw; each test starts from a fresh copy.
class ChangesTest : public testing::Test {
  protected:
    SDL_Surface *frame = DetailedFrame();
    SDL_Rect changes[MaxFrameChanges];
    void SetUp() override
    {
        ForgetShownFrame();
        ASSERT_EQ(CollectFrameChanges(frame, wholeFrame, changes), 1);
    }
    void TearDown() override
    {
        SDL_FreeSurface(frame);
        ForgetShownFrame();
    }
    static bool Inside(int x, int y, const SDL_Rect &r)
    {
        return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
    }
    int Covered(int x, int y, int count)
    {
        int n = 0;
        for (int i = 0; i < count; i++) n += Inside(x, y, changes[i]);
        return n;
    }
    int Area(int count)
    {
        int a = 0;
        for (int i = 0; i < count; i++) a += changes[i].w * changes[i].h;
        return a;
    }
};

TEST_F(ChangesTest, AfterForgettingEverythingOfTheAreaIsReported)
{
    ForgetShownFrame();
    SDL_Rect area = {0, 59, 640, 362};
    ASSERT_EQ(CollectFrameChanges(frame, area, changes), 1);
    EXPECT_EQ(changes[0].y, 59);
    EXPECT_EQ(changes[0].h, 362);
}

TEST_F(ChangesTest, AnUnchangedFrameReportsNothing)
{
    EXPECT_EQ(CollectFrameChanges(frame, wholeFrame, changes), 0);
}

TEST_F(ChangesTest, OneChangeIsReportedOnceThenTheCopyHasIt)
{
    SetPixel32(frame, 333, 222, 0x123456);
    int count = CollectFrameChanges(frame, wholeFrame, changes);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(Covered(333, 222, count), 1);
    EXPECT_LE(Area(count), 32 * 16) << "one tile, not the frame";
    EXPECT_EQ(CollectFrameChanges(frame, wholeFrame, changes), 0);
}

TEST_F(ChangesTest, TwoBoardsMakeTwoRectanglesAndLeaveTheMiddleOut)
{
    // Both falling pairs move in the same rows: the middle of the screen stays out.
    SDL_Rect left = {100, 150, 24, 48}, right = {440, 150, 24, 48};
    SDL_FillRect(frame, &left, 0xFF0000);
    SDL_FillRect(frame, &right, 0x00FF00);
    int count = CollectFrameChanges(frame, wholeFrame, changes);
    for (int y : {150, 197})
        for (int x : {100, 123, 440, 463}) EXPECT_GE(Covered(x, y, count), 1) << x << "," << y;
    EXPECT_EQ(Covered(320, 170, count), 0);
    EXPECT_LE(Area(count), 2 * 64 * 64);
}

TEST_F(ChangesTest, ChangesOutsideTheAreaAreNotReportedAndRectanglesStayInside)
{
    SDL_Rect band = {0, 59, 640, 362};
    SDL_Rect above = {0, 0, 640, 50}, edge = {200, 50, 32, 20};
    SDL_FillRect(frame, &above, 0xFFFFFF);
    EXPECT_EQ(CollectFrameChanges(frame, band, changes), 0);
    SDL_FillRect(frame, &edge, 0xFFFFFF);
    int count = CollectFrameChanges(frame, band, changes);
    ASSERT_GE(count, 1);
    for (int i = 0; i < count; i++) EXPECT_GE(changes[i].y, 59);
    EXPECT_EQ(Covered(210, 59, count), 1);
}

// The menu names where it drew: one collection looks only there, and a change elsewhere
// waits for the next one.
TEST_F(ChangesTest, ALimitedCollectionLooksOnlyInItsAreasAndOnlyOnce)
{
    SDL_Rect margins[2] = {{0, 0, 100, 480}, {540, 0, 100, 480}};
    SetPixel32(frame, 50, 200, 0x123456);
    SetPixel32(frame, 320, 200, 0x654321);
    LimitNextFrameChanges(margins, 2);
    int count = CollectFrameChanges(frame, wholeFrame, changes);
    EXPECT_EQ(Covered(50, 200, count), 1);
    EXPECT_EQ(Covered(320, 200, count), 0);
    for (int i = 0; i < count; i++) EXPECT_LE(changes[i].x + changes[i].w, 100) << "runs stay in their area";
    count = CollectFrameChanges(frame, wholeFrame, changes);
    EXPECT_EQ(Covered(320, 200, count), 1);
    EXPECT_EQ(Covered(50, 200, count), 0);
}

// A dialog's box is drawn anew every frame: it is reported whole without a look, once, and
// the copy takes it, so the next collection finds it unchanged; elsewhere nothing is looked at.
TEST_F(ChangesTest, AreasTakenWholeAreReportedWithoutALookAndKept)
{
    SDL_Rect box = {80, 120, 481, 241}; // no tile boundary on any edge
    SetPixel32(frame, 300, 200, 0x123456);
    SetPixel32(frame, 20, 20, 0x654321);
    TakeNextFrameChangesWhole(&box, 1);
    int count = CollectFrameChanges(frame, wholeFrame, changes);
    ASSERT_EQ(count, 1);
    EXPECT_TRUE(SDL_RectEquals(&changes[0], &box)) << "the area as it is, though mostly unchanged";
    count = CollectFrameChanges(frame, wholeFrame, changes);
    EXPECT_EQ(Covered(300, 200, count), 0) << "kept";
    EXPECT_EQ(Covered(20, 20, count), 1) << "outside: left for a later look";
    LimitNextFrameChanges(&box, 1);
    EXPECT_EQ(CollectFrameChanges(frame, wholeFrame, changes), 0) << "a plain limit looks again";
}

TEST_F(ChangesTest, NoAreasMeanNothingDrawnAndAfterForgettingTheLimitIsIgnored)
{
    SetPixel32(frame, 320, 200, 0x654321);
    LimitNextFrameChanges(nullptr, 0);
    EXPECT_EQ(CollectFrameChanges(frame, wholeFrame, changes), 0);
    SDL_Rect corner = {0, 0, 16, 8};
    LimitNextFrameChanges(&corner, 1);
    ForgetShownFrame();
    ASSERT_EQ(CollectFrameChanges(frame, wholeFrame, changes), 1);
    EXPECT_EQ(changes[0].w, 640);
    EXPECT_EQ(changes[0].h, 480);
}

TEST_F(ChangesTest, ScatteredChangesPastTheTableBecomeTheWholeArea)
{
    // One changed pixel in every other tile of every tile row: 300 separate runs.
    for (int y = 0; y < 480; y += 16)
        for (int x = (y / 16) % 2 * 32; x < 640; x += 64) SetPixel32(frame, x, y, 0x010203);
    int count = CollectFrameChanges(frame, wholeFrame, changes);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(changes[0].w, 640);
    EXPECT_EQ(changes[0].h, 480);
}
