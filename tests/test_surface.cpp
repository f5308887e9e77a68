// test_surface.cpp -- rectangle arithmetic, surface creation and the acquire stack.
#include <cstring>
#include <gtest/gtest.h>
#include <random>

#include "support.h"
#include "video/surface.h"

static bool SameRect(const MRect &a, const MRect &b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

TEST(Rectangles, UnionTakesTheOuterEdges)
{
    // MakeMRect takes top, left, bottom, right. The union keeps the smaller top (0) and left (10)
    // and the larger bottom (20) and right (40).
    MRect a = MakeMRect(10, 10, 20, 20), b = MakeMRect(0, 30, 5, 40), out;
    UnionMRect(&a, &b, &out);
    EXPECT_TRUE(SameRect(out, MakeMRect(0, 10, 20, 40)));
    UnionMRect(&a, &b, &a); // out may alias an input
    EXPECT_TRUE(SameRect(a, MakeMRect(0, 10, 20, 40)));
}

TEST(Rectangles, PointInRectExcludesBottomRowAndRightColumn)
{
    MRect r = MakeMRect(10, 10, 20, 20);
    // Rectangles are half-open: row and column 19 are the last ones inside a rectangle that ends
    // at 20.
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
    // OffsetMRect takes the horizontal step first, unlike MakeMRect. Left 32767 + 1 wraps to
    // -32768, and top 32760 + 10 = 32770 becomes 32770 - 65536 = -32766.
    MRect r = MakeMRect(32760, 32767, 32767, 32767);
    OffsetMRect(&r, 1, 10);
    EXPECT_EQ(r.left, -32768);
    EXPECT_EQ(r.top, -32766);
}

TEST(Rectangles, SDLRectConversionsRoundTrip)
{
    // The sides swap places on the way: x is left and y is top, while w = 220 - 76 and h = 384 -
    // 96.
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
    // The free space is that of a 640 by 480 screen. Left is cut to a whole number and then down
    // to a multiple of 4: 496 * 0.16 = 79.36 gives 79, then 76. Top is only cut: 448 * 0.11 =
    // 49.28 gives 49.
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
        // Starting far off at 500, 700 shows that only the size of the old rectangle counts, not
        // its position.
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
        // (6, 4) is the last pixel of a 7 by 5 surface, so a fill that stops short would show
        // here.
        SDLU_GetPixel(s, 6, 4, rgb);
        EXPECT_EQ(rgb[0], 255);
        EXPECT_EQ(rgb[1], 255);
        EXPECT_EQ(rgb[2], 255);
        SDL_FreeSurface(s);
    }
}

// Our copies and fills take SDL's place on the menu's hot path: on any rectangles, clips
// and surfaces they must leave exactly the pixels SDL's blit and fill leave.
class SurfaceCopies : public testing::Test {
  protected:
    // The fixed seed makes each run of a test repeat its cases. Adding, removing or reordering
    // draws changes all the cases after that point.
    std::mt19937 random{20261214};
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    // Positions may lie off the surface and sizes may be zero or negative, so the clipping paths
    // are exercised too. Braces evaluate left to right, which fixes the order of the draws.
    SDL_Rect AnyRect() { return {Between(-20, 60), Between(-20, 50), Between(-5, 80), Between(-5, 60)}; }
    // The caller frees the result. At 32 bits x counts bytes, not pixels, so the channels of one
    // pixel differ: seed 2 starts with the bytes 2, 9, 16, 23.
    SDL_Surface *Patterned(int depth, int w, int h, uint32_t seed)
    {
        SDL_Rect r = {0, 0, w, h};
        SDL_Surface *s = SDLU_InitSurface(&r, depth);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w * s->format->BytesPerPixel; x++)
                ((uint8_t *)s->pixels)[y * s->pitch + x] = (uint8_t)(x * 7 + y * 13 + seed);
        return s;
    }
    // A copy of `s` with its pixels and clip rectangle.
    SDL_Surface *Twin(SDL_Surface *s)
    {
        SDL_Surface *t = SDL_ConvertSurface(s, s->format, 0);
        SDL_SetClipRect(t, &s->clip_rect);
        return t;
    }
    // Compares only the visible bytes of each row, since the padding up to the pitch may differ.
    // Both surfaces must have the same size and format, because the loop trusts those of `a`.
    static bool SamePixels(SDL_Surface *a, SDL_Surface *b)
    {
        for (int y = 0; y < a->h; y++)
            if (memcmp((uint8_t *)a->pixels + y * a->pitch, (uint8_t *)b->pixels + y * b->pitch,
                       (size_t)a->w * a->format->BytesPerPixel) != 0)
                return false;
        return true;
    }
    void MaybeClip(SDL_Surface *s)
    {
        SDL_Rect clip = AnyRect();
        // One time in four the clip is reset to the whole surface. A rectangle that misses the
        // surface leaves an empty clip, where nothing may be drawn.
        SDL_SetClipRect(s, Between(0, 3) ? &clip : nullptr);
    }
};

TEST_F(SurfaceCopies, BlitLeavesWhatSDLsBlitLeaves)
{
    SDL_Surface *source = Patterned(32, 48, 40, 1);
    SDL_Surface *keyed = Patterned(32, 48, 40, 2);
    SDL_SetColorKey(keyed, SDL_TRUE, *(uint32_t *)keyed->pixels); // SDL's own way
    for (int i = 0; i < 2000; i++) {
        SCOPED_TRACE(i);
        // Every fifth pass uses the colour-keyed source, whose key is its own top left pixel.
        SDL_Surface *from = i % 5 ? source : keyed;
        SDL_Surface *ours = Patterned(32, 56, 44, 3);
        MaybeClip(ours);
        // The twin is made after clipping and before the blit, so both destinations start out
        // identical.
        SDL_Surface *sdls = Twin(ours);
        SDL_Rect sourceRect = AnyRect(), destRect = AnyRect();
        // A null source rectangle means the whole source and a null destination means its top left
        // corner; each comes up one time in five.
        const SDL_Rect *sr = Between(0, 4) ? &sourceRect : nullptr;
        const SDL_Rect *dr = Between(0, 4) ? &destRect : nullptr;
        BlitSurface(from, sr, ours, dr);
        // SDL writes the clipped rectangle back into its destination argument, so it gets a copy
        // and the failure message can still show the original.
        SDL_Rect d = destRect;
        SDL_BlitSurface(from, sr, sdls, dr ? &d : nullptr);
        ASSERT_TRUE(SamePixels(ours, sdls))
            << "source " << (sr ? sr->x : -1) << "," << (sr ? sr->y : -1) << " " << sourceRect.w << "x"
            << sourceRect.h << " to " << (dr ? dr->x : -1) << "," << (dr ? dr->y : -1);
        SDL_FreeSurface(ours);
        SDL_FreeSurface(sdls);
    }
    SDL_FreeSurface(source);
    SDL_FreeSurface(keyed);
}

TEST_F(SurfaceCopies, FillBlackLeavesWhatSDLsFillLeaves)
{
    for (int i = 0; i < 1000; i++) {
        SCOPED_TRACE(i);
        SDL_Surface *ours = Patterned(i % 2 ? 32 : 8, 56, 44, 4);
        MaybeClip(ours);
        SDL_Surface *sdls = Twin(ours);
        SDL_Rect rect = AnyRect();
        bool whole = Between(0, 4) == 0;
        MRect m;
        SDLU_FillBlack(ours, whole ? nullptr : MRectFromSDLRect(&rect, &m));
        // The reference is the raw pixel value 0 at both depths, not a colour mapped through the
        // format.
        SDL_FillRect(sdls, whole ? nullptr : &rect, 0);
        ASSERT_TRUE(SamePixels(ours, sdls))
            << (whole ? "whole surface" : "rect ") << rect.x << "," << rect.y << " " << rect.w << "x" << rect.h
            << " clip " << ours->clip_rect.x << "," << ours->clip_rect.y << " " << ours->clip_rect.w << "x"
            << ours->clip_rect.h;
        SDL_FreeSurface(ours);
        SDL_FreeSurface(sdls);
    }
}

TEST(Surfaces, ChangeDepthToEightPicksTheNearestGrey)
{
    // Darkness is 255 minus the plain mean of the three channels, rounded to nearest: 0xC8 is 200,
    // so 255 - 200 = 55.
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
        // The call gets the address of the pointer and may put another surface there, so `s` has
        // to be read afresh afterwards.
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
    // The mask drops the top byte, which holds no colour.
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
    // Releases must mirror the acquires, as releasing anything but the latest surface is fatal.
    // Each surface is freed only once it is off the stack.
    for (int i = 9; i >= 0; i--) {
        SDLU_ReleaseSurface(s[i]);
        SDL_FreeSurface(s[i]);
    }
}

using SurfacesDeathTest = testing::Test;

// The same surface each time: the limit counts acquires, not different surfaces. Ten fit, the
// eleventh is fatal.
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
    // `b` is on top of the stack here, so `a` may not go yet.
    SDLU_ReleaseSurface(a);
}

static void ReadThreeBytePixel()
{
    SDL_Surface *s = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 24, SDL_PIXELFORMAT_RGB24);
    uint8_t rgb[3];
    SDLU_GetPixel(s, 0, 0, rgb);
}

// Each EXPECT_DEATH statement runs in a child process, so the surfaces acquired there never reach
// this process. That keeps the stack empty for the underflow case.
TEST_F(SurfacesDeathTest, FatalMessagesAreExact)
{
    SDL_Rect r = {0, 0, 2, 2};
    EXPECT_DEATH(SDLU_InitSurface(&r, 16), FatalText("SDLU_InitSurface: invalid depth"));
    EXPECT_DEATH(AcquireElevenTimes(), FatalText("SDLU_AcquireSurface: overflow"));
    EXPECT_DEATH(SDLU_ReleaseSurface(nullptr), FatalText("SDLU_ReleaseSurface: underflow"));
    EXPECT_DEATH(ReleaseOutOfOrder(), FatalText("SDLU_ReleaseSurface: out of order"));
    EXPECT_DEATH(ReadThreeBytePixel(), FatalText("SDLU_GetPixel: unrecognized surface format"));
}
