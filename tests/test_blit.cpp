// test_blit.cpp -- every blitter against hand-computed pixels, and the common clipping rule.
#include <gtest/gtest.h>

#include <cstdlib>

#include "graphics/blit.h"
#include "support.h"

// A small scene: a 32-bit destination, a 32-bit source and an 8-bit mask.
class BlitTest : public testing::Test {
  protected:
    // Made anew for each test, so a test may draw on them and set clips freely. The destination's
    // flat 0x101010 marks a pixel as untouched, and the mask starts as zeros, so a test switches
    // on just the pixels it needs.
    SDL_Surface *dest = nullptr, *source = nullptr, *mask = nullptr;
    void SetUp() override
    {
        dest = MakeSurface32(16, 8, 0x101010);
        source = MakeSurface32(16, 8, 0);
        // A source pixel names its own place, column in the green byte and row in the blue: column
        // 5, row 2 is 0xFF000502. The top byte of 0xFF shows whether a blitter copies the pixel
        // whole or rebuilds it.
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 16; x++) SetPixel32(source, x, y, 0xFF000000u | (x << 8) | y);
        mask = MakeSurface8(16, 8, 0);
    }
    void TearDown() override
    {
        SDL_FreeSurface(dest);
        SDL_FreeSurface(source);
        SDL_FreeSurface(mask);
    }
};

TEST_F(BlitTest, CopyThroughMaskCopiesWholePixelsWhereTheMaskIsSet)
{
    SetPixel8(mask, 1, 0, 1);
    SetPixel8(mask, 2, 1, 255);
    // The order is top, left, bottom, right, so two rows of four columns go to row 3, column 5.
    // The mask pixel at (1, 0) therefore lands on (6, 3) and the one at (2, 1) on (7, 4). Their
    // values 1 and 255 must act alike.
    MRect from = MakeMRect(0, 0, 2, 4), to = MakeMRect(3, 5, 5, 9);
    CopyThroughMask(source, mask, dest, &from, &from, &to);
    EXPECT_EQ(Pixel32At(dest, 6, 3), 0xFF000100u) << "alpha byte kept: the pixel is copied whole";
    EXPECT_EQ(Pixel32At(dest, 7, 4), 0xFF000201u);
    EXPECT_EQ(Pixel32At(dest, 5, 3), 0x101010u) << "mask 0 leaves the destination";
}

TEST_F(BlitTest, ClippingSkipsTheSameColumnsInEverySource)
{
    // An SDL_Rect holds x, y, width and height, so this leaves columns 5 to 15 open.
    SDL_Rect clip = {5, 0, 11, 8};
    SDL_SetClipRect(dest, &clip);
    SDL_FillRect(mask, nullptr, 1);
    MRect from = MakeMRect(0, 0, 1, 8), to = MakeMRect(2, 0, 3, 8); // starts 5 left of the clip
    CopyThroughMask(source, mask, dest, &from, &from, &to);
    EXPECT_EQ(Pixel32At(dest, 4, 2), 0x101010u) << "outside the clip";
    // The low 16 bits hold only the source position. If clipping moved the destination without the
    // source, column 0 would land here and the value would be 0x0000.
    EXPECT_EQ(Pixel32At(dest, 5, 2) & 0xFFFF, 0x0500u) << "source column 5 lands on column 5";
    EXPECT_EQ(Pixel32At(dest, 7, 2) & 0xFFFF, 0x0700u);
}

TEST_F(BlitTest, NothingIsDrawnOutsideTheClip)
{
    // Columns 0 to 7 and rows 0 to 3 are open. The first two cases start exactly at 8 and at 4,
    // the first places outside, where a bound wrong by one would draw.
    SDL_Rect clip = {0, 0, 8, 4};
    SDL_SetClipRect(dest, &clip);
    SDL_FillRect(mask, nullptr, 1);
    struct Case {
        MRect to;
        const char *what;
    } cases[] = {
        {MakeMRect(0, 8, 2, 12), "left edge on the clip's right edge"},
        {MakeMRect(4, 0, 6, 4), "top edge on the clip's bottom edge"},
        {MakeMRect(0, 20, 2, 24), "far right"},
        {MakeMRect(-10, 0, -8, 4), "far above"},
    };
    for (const Case &c : cases) {
        MRect from = MakeMRect(0, 0, 2, 4);
        CopyThroughMask(source, mask, dest, &from, &from, &c.to);
        // At weight 256 the tint is plain red whatever the source holds, so a single pixel drawn
        // by mistake shows against 0x101010.
        TintRect(source, dest, &from, &c.to, 255, 0, 0, 256);
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 16; x++)
                ASSERT_EQ(Pixel32At(dest, x, y), 0x101010u) << c.what << " at " << x << "," << y;
    }
}

TEST_F(BlitTest, ClippingAtTheRightAndBottomEdgesShortensTheSpan)
{
    SDL_FillRect(mask, nullptr, 1);
    // The target covers rows 6 to 9 and columns 14 to 17 of a surface 16 by 8, so two rows of two
    // pixels remain. The last one, (15, 7), takes source pixel (1, 1), which is 0x0101.
    MRect from = MakeMRect(0, 0, 4, 4), to = MakeMRect(6, 14, 10, 18);
    CopyThroughMask(source, mask, dest, &from, &from, &to);
    EXPECT_EQ(Pixel32At(dest, 15, 7) & 0xFFFF, 0x0101u);
    EXPECT_EQ(Pixel32At(dest, 13, 7), 0x101010u);
}

TEST_F(BlitTest, TintRectBlendsTowardTheColour)
{
    // The sum per channel is (source * (256 - weight) + colour * weight) >> 8, so full weight is
    // 256, not 255. In the last row green gives 87.75 and blue 99.75, cut to 0x57 and 0x63. The
    // top byte is expected to be zero in all rows, even at weight 0.
    struct Case {
        uint32_t from;
        int r, g, b, weight;
        uint32_t expected;
    } cases[] = {
        {0xFFC8C8C8, 0, 0, 0, 128, 0x646464},     // halves each channel: 200 -> 100
        {0xFFC8C8C8, 0, 0, 0, 256, 0x000000},     // full weight is the colour
        {0xFFC8C8C8, 9, 9, 9, 0, 0xC8C8C8},       // weight 0 copies, top byte cleared
        {0xFF0000FF, 255, 0, 0, 255, 0xFE0000},   // weight 255: 255*255 >> 8 = 254, never 255
        {0x00102030, 255, 255, 255, 64, 0x4B5763}, // (16*192 + 255*64) >> 8 = 75.75, truncated
    };
    for (const Case &c : cases) {
        SetPixel32(source, 0, 0, c.from);
        MRect from = MakeMRect(0, 0, 1, 1), to = MakeMRect(0, 0, 1, 1);
        TintRect(source, dest, &from, &to, c.r, c.g, c.b, c.weight);
        EXPECT_EQ(Pixel32At(dest, 0, 0), c.expected) << std::hex << c.from << " w " << std::dec
                                                     << c.weight;
    }
}

TEST_F(BlitTest, TintRectWorksInPlace)
{
    MRect r = MakeMRect(0, 0, 8, 16);
    // Source and destination are the same surface, so a pixel must be read before it is
    // overwritten and tinted just once: 16 * 128 >> 8 = 8. A second pass over it would give 4.
    TintRect(dest, dest, &r, &r, 0, 0, 0, 128);
    EXPECT_EQ(Pixel32At(dest, 15, 7), 0x080808u);
}

TEST_F(BlitTest, TintThroughMaskOnlyTouchesMaskedPixels)
{
    // The mask only switches pixels on. If its 200 were used as a weight, the result would differ
    // from the 135 that the argument 128 gives.
    SetPixel8(mask, 0, 0, 200);
    MRect m = MakeMRect(0, 0, 1, 2), to = MakeMRect(0, 0, 1, 2);
    TintThroughMask(mask, dest, &m, &to, 255, 255, 255, 128);
    EXPECT_EQ(Pixel32At(dest, 0, 0), 0x878787u); // (16*128 + 255*128) >> 8 = 135
    EXPECT_EQ(Pixel32At(dest, 1, 0), 0x101010u);
}

TEST_F(BlitTest, BlendThroughWeightMap)
{
    // The map's channel weighs the first source, and 255 minus it the second. Such a mix loses a
    // little in the shift, as 200 * 255 >> 8 = 199 shows, so white and black need their own
    // handling to give a source unchanged. Those two keep the top byte 0xFF, while mixed pixels
    // have it zero.
    SDL_Surface *a = MakeSurface32(4, 1, 0xFFC8C8C8), *b = MakeSurface32(4, 1, 0xFF646464);
    SDL_Surface *map = MakeSurface32(4, 1, 0);
    SetPixel32(map, 0, 0, 0x808080);   // mixed: (100*127 + 200*128) >> 8 = 149
    SetPixel32(map, 1, 0, 0xFFFFFFFF); // white: the first source, whole
    SetPixel32(map, 2, 0, 0xFF000000); // black: the second source, whole
    SetPixel32(map, 3, 0, 0x00FF00);   // per channel
    MRect r = MakeMRect(0, 0, 1, 4);
    BlendThroughWeightMap(a, b, map, dest, &r, &r, &r, &r);
    EXPECT_EQ(Pixel32At(dest, 0, 0), 0x959595u);
    EXPECT_EQ(Pixel32At(dest, 1, 0), 0xFFC8C8C8u);
    EXPECT_EQ(Pixel32At(dest, 2, 0), 0xFF646464u);
    EXPECT_EQ(Pixel32At(dest, 3, 0), 0x63C763u); // 100*255>>8 = 99, 200*255>>8 = 199
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
    SDL_FreeSurface(map);
}

TEST_F(BlitTest, BlendThroughMasksDissolvesAlongTheWeightMap)
{
    // The weight counts the other way round from BlendThroughWeightMap: the map value scaled by
    // the amount weighs the second source. Raising the amount from 0 therefore moves the picture
    // from the first source toward the second.
    SDL_Surface *a = MakeSurface32(3, 1, 0xFFC8C8C8), *b = MakeSurface32(3, 1, 0xFF646464);
    SDL_Surface *map = MakeSurface32(3, 1, 0x808080);
    SetPixel8(mask, 0, 0, 1);
    SetPixel8(mask, 1, 0, 1);
    MRect r = MakeMRect(0, 0, 1, 3);
    struct Case {
        int amount;
        uint32_t expected;
    } cases[] = {
        {0, 0xFFC8C8C8}, // scaled weight 0: the first source, whole
        {255, 0x959595}, // S = (128*255) >> 8 = 127: (100*127 + 200*128) >> 8 = 149
        {64, 0xBABABA},  // S = 32: (100*32 + 200*223) >> 8 = 186
    };
    for (const Case &c : cases) {
        // Refilled so that a case cannot pass on pixels left by the one before, and so that the
        // masked-off pixel is tested against a known value.
        SDL_FillRect(dest, nullptr, 0x101010);
        BlendThroughMasks(a, b, mask, map, dest, &r, &r, &r, &r, &r, c.amount);
        EXPECT_EQ(Pixel32At(dest, 0, 0), c.expected) << c.amount;
        EXPECT_EQ(Pixel32At(dest, 2, 0), 0x101010u) << "mask 0 leaves the destination";
    }
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
    SDL_FreeSurface(map);
}

// As the dialog's header dissolves: in place over the first source, a row longer than any
// run the blend takes at once, a weight and a mask byte of their own at every pixel.
TEST_F(BlitTest, BlendThroughMasksInPlaceGivesEachPixelItsOwnMix)
{
    const int w = 150;
    SDL_Surface *frame = MakeSurface32(w, 2, 0), *header = MakeSurface32(w, 2, 0);
    SDL_Surface *map = MakeSurface32(w, 2, 0), *holes = MakeSurface8(w, 2, 1);
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < w; x++) {
            // The remainder stays below 24 bits, so the top bytes 0xA5 and 0x5A survive and tell
            // which surface a whole pixel came from.
            SetPixel32(frame, x, y, 0xA5000000u | (uint32_t)(x * 7919 + y * 31) % 0xFFFFFF);
            SetPixel32(header, x, y, 0x5A000000u | (uint32_t)(x * 104729 + y * 17) % 0xFFFFFF);
            // The columns divisible by 7 have weight zero and, below, those with remainder 3 by 5
            // have mask zero. The patterns drift against each other and meet at column 28, so runs
            // of ordinary pixels are broken at changing places.
            SetPixel32(map, x, y, x % 7 == 0 ? 0 : (uint32_t)(x * 2654435761u) & 0xFFFFFF);
            SetPixel8(holes, x, y, x % 5 != 3);
        }
    // The blend overwrites its own first source, so the expected values need this copy of it.
    SDL_Surface *before = MakeSurface32(w, 2, 0);
    SDL_BlitSurface(frame, nullptr, before, nullptr);
    MRect r = MakeMRect(0, 0, 2, w);
    const uint32_t amount = 200;
    BlendThroughMasks(frame, header, holes, map, frame, &r, &r, &r, &r, &r, (int)amount);
    int wrong = 0;
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < w; x++) {
            uint32_t a = Pixel32At(before, x, y), b = Pixel32At(header, x, y), m = Pixel32At(map, x, y);
            uint32_t expected = 0, weights = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                // Worked out for each channel by itself, as the map's three channels differ. A
                // small map value may also scale to nothing: 1 * 200 >> 8 = 0.
                uint32_t s = (((m >> shift) & 255) * amount) >> 8;
                weights |= s << shift;
                expected |= ((((a >> shift) & 255) * (255 - s) + ((b >> shift) & 255) * s) >> 8) << shift;
            }
            // When all three scaled weights are zero the first source's pixel stays whole, with
            // its top byte. A mixed pixel is expected to have zero there.
            if (weights == 0) expected = a;
            if (!Pixel8At(holes, x, y)) expected = a;
            // Counted rather than tested one by one, so a broken blend gives one message instead
            // of up to 300.
            wrong += Pixel32At(frame, x, y) != expected;
        }
    EXPECT_EQ(wrong, 0);
    for (SDL_Surface *s : {frame, header, map, holes, before}) SDL_FreeSurface(s);
}

TEST_F(BlitTest, GradientWashWithEqualCornersIsACheckerboardOfCAndCMinusOne)
{
    SDL_Surface *big = MakeSurface32(7, 5, 0xFF123456);
    // With four equal corners the ramp is flat, so the dither is the only thing that varies. At
    // weight 256 nothing of the source colour 0x123456 may show through.
    WashColours c = {{200, 0, 50}, {200, 0, 50}, {200, 0, 50}, {200, 0, 50}};
    MRect r = MakeMRect(0, 0, 5, 7);
    GradientWash(big, big, &r, &r, &c, 256);
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 7; x++) {
            // Even rows dither the even columns, odd rows the odd columns; the odd last
            // column follows the even stream.
            bool evenStream = (x & 1) == 0 || x == 6;
            // In row 0 column 0 is lowered by one, to 199, 0, 49, which is 0xC70031; in row 1 it
            // is column 1 that is lowered.
            bool dithered = ((y & 1) == 0) == evenStream;
            uint32_t expected = dithered ? 0xC70031u : 0xC80032u; // channel 0 stays 0
            EXPECT_EQ(Pixel32At(big, x, y), expected) << x << "," << y;
        }
    SDL_FreeSurface(big);
}

TEST_F(BlitTest, GradientWashInterpolatesBetweenCorners)
{
    SDL_Surface *big = MakeSurface32(8, 2, 0xFFFFFFFF);
    // The second and fourth colours belong to the right-hand corners, so red changes along a row
    // but not from one row to the other.
    WashColours c = {{0, 0, 0}, {255, 0, 0}, {0, 0, 0}, {255, 0, 0}};
    MRect r = MakeMRect(0, 0, 2, 8);
    GradientWash(big, big, &r, &r, &c, 128);
    // Half the source (white) plus a red ramp over four column pairs.
    uint32_t left = Pixel32At(big, 0, 1), right = Pixel32At(big, 6, 1);
    // Columns 0 and 6 of the odd row 1 are both undithered, so the exact value can be tested: 255
    // * 128 >> 8 = 127.
    EXPECT_EQ(left & 0xFF, 127u) << "blue: 255 shaded by half, nothing added";
    EXPECT_EQ((left >> 16) & 0xFF, 127u);
    EXPECT_GT((right >> 16) & 0xFF, 200u) << "red grows to the right";
    EXPECT_EQ(right >> 24, 0u);
    SDL_FreeSurface(big);
}

// Along a row the even and the odd columns each climb one ramp, a dither step apart, to
// the right corner's colour: whatever width, however many columns go four at a time.
TEST_F(BlitTest, GradientWashClimbsItsRampAcrossAWholeRow)
{
    // Widths 5 and 37 leave one column over after groups of four, while 8 and 480 divide evenly.
    for (int width : {5, 8, 37, 480}) {
        SDL_Surface *big = MakeSurface32(width, 2, 0);
        WashColours c = {{0, 0, 0}, {255, 0, 0}, {0, 0, 0}, {255, 0, 0}};
        MRect r = MakeMRect(0, 0, 2, width);
        GradientWash(big, big, &r, &r, &c, 256);
        for (int y = 0; y < 2; y++) {
            // The even and the odd columns are followed separately, because the dither lowers one
            // of them by a step and a neighbour may therefore be darker although the ramp climbs.
            int before[2] = {0, 0};
            for (int x = 0; x < width; x++) {
                // The shift keeps the top byte too, so anything left there would give a huge red
                // and fail the limits below.
                int red = (int)(Pixel32At(big, x, y) >> 16);
                EXPECT_GE(red, before[x & 1]) << width << " wide, column " << x << ", row " << y;
                before[x & 1] = red;
                int left = x ? (int)(Pixel32At(big, x - 1, y) >> 16) : red;
                // Red rises once per pair of columns, by about 255 / (width / 2) = 510 / width;
                // the 2 allows for dither and rounding. The limit is 104 at width 5 and 3 at width
                // 480.
                EXPECT_LE(std::abs(red - left), 510 / width + 2) << width << " wide, column " << x << ", row " << y;
            }
            // The last column may fall short of 255 by about one step of the ramp and one of
            // dither: at least 152 at width 5 and 253 at width 480.
            EXPECT_GE(Pixel32At(big, width - 1, y) >> 16, (uint32_t)(255 - 2 * 255 / width - 1))
                << width << " wide, row " << y;
        }
        SDL_FreeSurface(big);
    }
}

TEST_F(BlitTest, GradientWashDitherParityFollowsTheDestinationTop)
{
    // With the top row clipped away, the first processed row is odd.
    SDL_Surface *big = MakeSurface32(4, 4, 0);
    SDL_Rect clip = {0, 1, 4, 3};
    SDL_SetClipRect(big, &clip);
    WashColours c = {{100, 100, 100}, {100, 100, 100}, {100, 100, 100}, {100, 100, 100}};
    // The rectangle still begins at row 0, although the clip lets drawing start only at row 1. If
    // the parity were counted from the first row drawn, the two values tested in row 1 would
    // change places.
    MRect r = MakeMRect(0, 0, 4, 4);
    GradientWash(big, big, &r, &r, &c, 256);
    EXPECT_EQ(Pixel32At(big, 0, 0), 0u) << "clipped";
    EXPECT_EQ(Pixel32At(big, 0, 1), 0x646464u) << "row 1 is odd: even column undithered";
    EXPECT_EQ(Pixel32At(big, 1, 1), 0x636363u);
    SDL_FreeSurface(big);
}
