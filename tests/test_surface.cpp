// test_surface.cpp -- rectangle arithmetic, surface creation and the acquire stack.
#include <gtest/gtest.h>

#include "support.h"
#include "video/surface.h"

static bool SameRect(const MRect &a, const MRect &b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

TEST(Rectangles, UnionTakesTheOuterEdges)
{
    MRect a = MakeMRect(10, 10, 20, 20), b = MakeMRect(0, 30, 5, 40), out;
    UnionMRect(&a, &b, &out);
    EXPECT_TRUE(SameRect(out, MakeMRect(0, 10, 20, 40)));
    UnionMRect(&a, &b, &a); // out may alias an input
    EXPECT_TRUE(SameRect(a, MakeMRect(0, 10, 20, 40)));
}

TEST(Rectangles, PointInRectExcludesBottomRowAndRightColumn)
{
    MRect r = MakeMRect(10, 10, 20, 20);
    struct Case {
        int v, h;
        bool inside;
    } cases[] = {{10, 10, true}, {19, 19, true}, {20, 15, false}, {15, 20, false}, {9, 15, false}};
    for (const Case &c : cases) {
        MPoint p = {(int16_t)c.v, (int16_t)c.h};
        EXPECT_EQ(PointInMRect(PackMPoint(p), &r), c.inside) << c.v << "," << c.h;
    }
}

TEST(Rectangles, OffsetWrapsAtSixteenBits)
{
    MRect r = MakeMRect(32760, 32767, 32767, 32767);
    OffsetMRect(&r, 1, 10);
    EXPECT_EQ(r.left, -32768);
    EXPECT_EQ(r.top, -32766);
}

TEST(Rectangles, SDLRectConversionsRoundTrip)
{
    MRect m = MakeMRect(96, 76, 384, 220);
    SDL_Rect s;
    SDLRectFromMRect(&m, &s);
    EXPECT_EQ(s.x, 76);
    EXPECT_EQ(s.y, 96);
    EXPECT_EQ(s.w, 144);
    EXPECT_EQ(s.h, 288);
    MRect back;
    EXPECT_TRUE(SameRect(*MRectFromSDLRect(&s, &back), m));
}

TEST(Rectangles, PlaceMRectUsesFractionsOfTheFreeSpace)
{
    struct Case {
        int width, height;
        double fx, fy;
        int left, top;
    } cases[] = {
        {32, 72, 0.46, 0.25, 276, 102}, // 608 * 0.46 = 279.68 -> 279 -> 276
        {144, 288, 0.16, 0.5, 76, 96},  {144, 288, 0.84, 0.5, 416, 96},
        {144, 32, 0.16, 0.11, 76, 49},  {64, 64, 0.5, 0.5, 288, 208},
    };
    for (const Case &c : cases) {
        MRect r = MakeMRect(500, 700, 500 + c.height, 700 + c.width);
        PlaceMRect(&r, c.fx, c.fy);
        EXPECT_EQ(r.left, c.left) << c.width << "x" << c.height;
        EXPECT_EQ(r.top, c.top) << c.width << "x" << c.height;
        EXPECT_EQ(r.right - r.left, c.width);
        EXPECT_EQ(r.bottom - r.top, c.height);
    }
}

TEST(Surfaces, NewSurfacesReadWhiteAtBothDepths)
{
    for (int depth : {8, 32}) {
        SDL_Rect r = {0, 0, 7, 5};
        SDL_Surface *s = SDLU_InitSurface(&r, depth);
        ASSERT_EQ(s->w, 7);
        ASSERT_EQ(s->format->BitsPerPixel, depth);
        uint8_t rgb[3];
        SDLU_GetPixel(s, 6, 4, rgb);
        EXPECT_EQ(rgb[0], 255);
        EXPECT_EQ(rgb[1], 255);
        EXPECT_EQ(rgb[2], 255);
        SDL_FreeSurface(s);
    }
}

TEST(Surfaces, ChangeDepthToEightPicksTheNearestGrey)
{
    struct Case {
        uint32_t colour;
        uint8_t darkness;
    } cases[] = {
        {0xFFFFFF, 0},   {0x000000, 255}, {0x808080, 127},
        {0xC8C8C8, 55},  {0xFF0000, 170}, // mean of 255, 0, 0 is 85
        {0x010000, 255}, {0x020000, 254}, // 2/3 rounds up to 1
    };
    for (const Case &c : cases) {
        SDL_Surface *s = MakeSurface32(3, 2, c.colour);
        ChangeSurfaceDepth(&s, 8);
        ASSERT_EQ(s->format->BitsPerPixel, 8);
        EXPECT_EQ(Pixel8At(s, 2, 1), c.darkness) << std::hex << c.colour;
        SDL_FreeSurface(s);
    }
}

TEST(Surfaces, ChangeDepthBackToThirtyTwoKeepsGrey)
{
    SDL_Surface *s = MakeSurface8(4, 4, 100);
    ChangeSurfaceDepth(&s, 32);
    ASSERT_EQ(s->format->BitsPerPixel, 32);
    EXPECT_EQ(Pixel32At(s, 3, 3) & 0xFFFFFF, 0x9B9B9Bu); // 255 - 100 = 155
    SDL_FreeSurface(s);
}

TEST(Surfaces, AcquireStackNestsTenDeep)
{
    SDL_Surface *s[10];
    for (int i = 0; i < 10; i++) {
        s[i] = MakeSurface32(1, 1, 0);
        SDLU_AcquireSurface(s[i]);
        EXPECT_EQ(CurrentSurface(), s[i]);
    }
    for (int i = 9; i >= 0; i--) {
        SDLU_ReleaseSurface(s[i]);
        SDL_FreeSurface(s[i]);
    }
}

using SurfacesDeathTest = testing::Test;

static void AcquireElevenTimes()
{
    SDL_Surface *s = MakeSurface32(1, 1, 0);
    for (int i = 0; i < 11; i++) SDLU_AcquireSurface(s);
}

static void ReleaseOutOfOrder()
{
    SDL_Surface *a = MakeSurface32(1, 1, 0), *b = MakeSurface32(1, 1, 0);
    SDLU_AcquireSurface(a);
    SDLU_AcquireSurface(b);
    SDLU_ReleaseSurface(a);
}

static void ReadThreeBytePixel()
{
    SDL_Surface *s = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 24, SDL_PIXELFORMAT_RGB24);
    uint8_t rgb[3];
    SDLU_GetPixel(s, 0, 0, rgb);
}

TEST_F(SurfacesDeathTest, FatalMessagesAreExact)
{
    SDL_Rect r = {0, 0, 2, 2};
    EXPECT_DEATH(SDLU_InitSurface(&r, 16), FatalText("SDLU_InitSurface: invalid depth"));
    EXPECT_DEATH(AcquireElevenTimes(), FatalText("SDLU_AcquireSurface: overflow"));
    EXPECT_DEATH(SDLU_ReleaseSurface(nullptr), FatalText("SDLU_ReleaseSurface: underflow"));
    EXPECT_DEATH(ReleaseOutOfOrder(), FatalText("SDLU_ReleaseSurface: out of order"));
    EXPECT_DEATH(ReadThreeBytePixel(), FatalText("SDLU_GetPixel: unrecognized surface format"));
}
