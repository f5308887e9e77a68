// test_font.cpp -- font metrics from the picture's bottom row, glyph drawing and its clipping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/font.h"
#include "support.h"

// A two-glyph font "AB": spacing 4, A 8 wide and solid black, B 6 wide in grey 128.
// Bottom row: 4 white, marker, 12 white (A), marker, 10 white (B).
class FontTest : public testing::Test {
  protected:
    TempResourceFolder folder;
    FontRecord font = {};
    SDL_Surface *dest = nullptr;
    // The width is 4 + 1 + 12 + 1 + 10 = 28. Of the 6 rows, 5 carry the glyphs and the last holds
    // the markers.
    enum { W = 28, H = 6 };

    // Writes the picture described above the class with the given number of markers; fewer than
    // two make a picture that does not fit the set "AB".
    void WriteFontPicture(int number, int width, int markers)
    {
        std::vector<uint8_t> rgb((size_t)width * H * 3, 255);
        auto set = [&](int x, int y, uint8_t v) {
            for (int c = 0; c < 3; c++) rgb[((size_t)y * width + x) * 3 + c] = v;
        };
        for (int y = 0; y < H - 1; y++) {
            // A's white run starts at column 5 and is 12 wide. Half the spacing lies on either
            // side, so the glyph fills columns 7 to 14.
            for (int x = 7; x < 15; x++) set(x, y, 0);
            // Value 127 is darkness 255 - 127 = 128. B's run starts at 18, which puts its glyph at
            // columns 20 to 25.
            for (int x = 20; x < 26; x++) set(x, y, 127);
        }
        const int markerColumns[2] = {4, 17};
        for (int i = 0; i < markers; i++) set(markerColumns[i], H - 1, 0);
        folder.WritePNG(number, width, H, rgb.data());
    }
    void SetUp() override
    {
        WriteFontPicture(250, W, 2);
        LoadFont(&font, 250, "AB");
        dest = MakeSurface32(20, 12, 0x101010);
        // The drawing functions take no surface and paint on the acquired one, so dest stays
        // acquired for the whole test.
        SDLU_AcquireSurface(dest);
    }
    void TearDown() override
    {
        // Released before it is freed, so the drawing code is not left with a freed surface as its
        // target.
        SDLU_ReleaseSurface(dest);
        SDL_FreeSurface(dest);
        SDL_FreeSurface(font.surface);
    }
};

TEST_F(FontTest, MetricsComeFromTheBottomRow)
{
    // A glyph's width is its white run less the spacing: 12 - 4 = 8 for A and 10 - 4 = 6 for B.
    EXPECT_EQ(font.width['A'], 8u);
    EXPECT_EQ(font.xOffset['A'], 7u); // 2 columns into the white run at 5
    EXPECT_EQ(font.width['B'], 6u);
    EXPECT_EQ(font.xOffset['B'], 20u);
    // A character outside the set keeps width 0, which is how it can be told apart from one that
    // has a glyph.
    EXPECT_EQ(font.width['C'], 0u);
    EXPECT_EQ(font.surface->h, H);
}

TEST_F(FontTest, TextWidthSumsGlyphWidths)
{
    EXPECT_EQ(TextWidth(&font, ""), 0);
    EXPECT_EQ(TextWidth(&font, "ABA"), 22);
    EXPECT_EQ(TextWidth(&font, "AxB"), 14) << "unknown characters have no width";
}

TEST_F(FontTest, GlyphEndingAtTheClipEdgeDrawsOnePixelFurtherDoesNot)
{
    // An MPoint is given as row, then column, so this pen is at row 0, column 12.
    MPoint pen = {0, 12}; // 12 + 8 = 20, the clip's right edge
    DrawChar(&font, 'A', &pen, 255, 0, 0, 0);
    EXPECT_EQ(pen.h, 20);
    EXPECT_EQ(Pixel32At(dest, 19, 0), 0xFF0000u);
    SDL_FillRect(dest, nullptr, 0x101010);
    pen = {0, 13};
    DrawChar(&font, 'A', &pen, 255, 0, 0, 0);
    EXPECT_EQ(pen.h, 21) << "the pen advances although nothing was drawn";
    // Column 13 is well inside the clip and still untouched: a glyph that does not fit is left out
    // whole, not cut.
    EXPECT_EQ(Pixel32At(dest, 13, 0), 0x101010u);
    // The fit is judged by all 6 picture rows although only 5 carry the glyph; by those alone, 7 +
    // 5 = 12 would still fit.
    pen = {7, 0}; // 7 + 6 rows passes the bottom edge of 12
    DrawChar(&font, 'A', &pen, 255, 0, 0, 0);
    EXPECT_EQ(Pixel32At(dest, 0, 7), 0x101010u);
}

TEST_F(FontTest, UnknownCharacterDrawsNothingAndKeepsThePen)
{
    MPoint pen = {0, 3};
    DrawChar(&font, '7', &pen, 255, 255, 255, 1);
    EXPECT_EQ(pen.h, 3);
    DrawCharFaded(&font, '7', &pen, 255, 255, 255, 100);
    EXPECT_EQ(pen.h, 3);
}

TEST_F(FontTest, GreyGlyphPixelsBlendWithTheColour)
{
    MPoint pen = {0, 0};
    DrawChar(&font, 'B', &pen, 255, 0, 0, 0);
    // Darkness 128: (16*128 + 255*128) >> 8 = 135 red, 16*128 >> 8 = 8 elsewhere.
    EXPECT_EQ(Pixel32At(dest, 0, 0), 0x870808u);
}

TEST_F(FontTest, ShadowShowsOnlyAroundTheGlyph)
{
    // The glyph covers columns 2 to 9 and rows 2 to 6, and its shadow the same area moved by one
    // each way. Column 10 and row 7 therefore show shadow alone, and column 2 of row 7 shows
    // neither.
    MPoint pen = {2, 2};
    DrawChar(&font, 'A', &pen, 255, 255, 255, 1);
    EXPECT_EQ(Pixel32At(dest, 2, 2), 0xFFFFFFu);
    EXPECT_EQ(Pixel32At(dest, 3, 3), 0xFFFFFFu) << "later glyph rows paint over the shadow";
    EXPECT_EQ(Pixel32At(dest, 10, 3), 0u) << "shadow to the right";
    EXPECT_EQ(Pixel32At(dest, 3, 7), 0u) << "shadow below";
    EXPECT_EQ(Pixel32At(dest, 2, 7), 0x101010u);
}

TEST_F(FontTest, ShadowNeverLeavesTheClipRectangle)
{
    // A glyph flush with the clip's bottom-right corner would cast its shadow outside.
    SDL_Rect clip = {0, 0, 20, 10};
    SDL_SetClipRect(dest, &clip);
    // The glyph just fits, with 12 + 8 = 20 and 4 + 6 = 10. Its shadow of 3 would reach row 11, so
    // rows 10 and 11 prove that it is clipped separately.
    MPoint pen = {4, 12};
    DrawChar(&font, 'A', &pen, 255, 255, 255, 3);
    EXPECT_EQ(Pixel32At(dest, 19, 8), 0xFFFFFFu);
    EXPECT_EQ(Pixel32At(dest, 16, 9), 0u) << "shadow inside the clip is drawn";
    for (int y = 10; y < 12; y++)
        for (int x = 0; x < 20; x++) EXPECT_EQ(Pixel32At(dest, x, y), 0x101010u) << x << "," << y;
}

TEST_F(FontTest, FadedDrawing)
{
    MPoint pen = {0, 0};
    DrawCharFaded(&font, 'A', &pen, 255, 0, 0, 128);
    // Opacity 128 on darkness 255 blends by 127: (16*129 + 255*127) >> 8 = 134.
    EXPECT_EQ(Pixel32At(dest, 0, 0), 0x860808u);
    EXPECT_EQ(pen.h, 8);
    pen = {6, 0};
    DrawCharFaded(&font, 'A', &pen, 255, 0, 0, 0);
    // Unlike a glyph left out by the clip, which still moves the pen.
    EXPECT_EQ(pen.h, 0) << "opacity 0 does not move the pen";
    EXPECT_EQ(Pixel32At(dest, 0, 6), 0x101010u);
    // Full opacity has to be 256: with 255, darkness 255 would blend by (255 * 255) >> 8 = 254 and
    // leave some of the background.
    DrawCharFaded(&font, 'A', &pen, 0, 255, 0, 256);
    EXPECT_EQ(Pixel32At(dest, 0, 6), 0x00FF00u) << "opacity 256 is DrawChar";
}

using FontDeathTest = FontTest;

// GoogleTest runs suites whose names end in DeathTest before the others. The dying statement runs
// in a child process, so the fixture here is not affected.
TEST_F(FontDeathTest, MalformedOrMissingPicturesAreFatal)
{
    FontRecord other = {};
    // The three cases are a set with more characters than the picture has markers, a picture that
    // was not written, and one with a marker too few.
    EXPECT_DEATH(LoadFont(&other, 250, "ABC"), FatalText("LoadFont: files are missing or corrupt"));
    EXPECT_DEATH(LoadFont(&other, 251, "AB"), FatalText("LoadFont: files are missing or corrupt"));
    WriteFontPicture(252, W, 1);
    EXPECT_DEATH(LoadFont(&other, 252, "AB"), FatalText("LoadFont: files are missing or corrupt"));
    EXPECT_DEATH(GetFont(249), FatalText("GetFont: fontID"));
    EXPECT_DEATH(GetFont(261), FatalText("GetFont: fontID"));
}

TEST(Fonts, EveryFontIdHasItsRecord)
{
    for (int id = FirstFontID; id <= LastFontID; id++) EXPECT_NE(GetFont(id), nullptr);
    // Neighbouring ids have neighbouring records, so a pointer step equals an id step.
    EXPECT_EQ(GetFont(251) - GetFont(250), 1);
}

TEST(Fonts, WrappedLinesBreakBetweenWordsWithinTheWidth)
{
    // Every letter 10 pixels wide, the space 5: "aaa bb" is 55 wide.
    FontRecord font = {};
    // Only the widths are filled in; the record has no surface, as wrapping measures text and
    // draws nothing.
    for (int c = 'a'; c <= 'z'; c++) font.width[c] = 10;
    font.width[' '] = 5;
    struct Case {
        const char *text;
        int width, maxLines;
        std::vector<std::string> lines;
    } cases[] = {
        {"aaa bb", 55, 3, {"aaa bb"}},                // exactly the width
        {"aaa bb", 54, 3, {"aaa", "bb"}},             // a pixel less
        {"aaa  bb", 100, 3, {"aaa bb"}},              // spaces between words fold to one
        {"aaaaaaaa bb", 50, 3, {"aaaaaaaa", "bb"}},   // a wider word has a line of its own
        {"a b c d", 10, 2, {"a", "b"}},               // words past the last line are left out
        {"a b c", 10, 3, {"a", "b", "c"}},
        {"", 100, 3, {}},
        {"   ", 100, 3, {}},
        {"aa bb", 100, 0, {}},
    };
    for (const Case &c : cases) {
        // Room for three lines, so maxLines in the table must not exceed 3.
        char lines[3][WrappedLineSize];
        int count = WrapText(&font, c.text, c.width, lines, c.maxLines);
        // Fatal on failure, because the loop below reads count entries from both lists.
        ASSERT_EQ(count, (int)c.lines.size()) << "'" << c.text << "' in " << c.width;
        for (int k = 0; k < count; k++) EXPECT_EQ(std::string(lines[k]), c.lines[k]) << c.text;
    }
}
