// test_pictures.cpp -- checks the generated pictures and fonts: presence, sizes, masks, fonts, determinism.
#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "graphics/font.h"
#include "graphics/picture.h"
#include "shell/shell.h"
#include "support.h"

namespace {

const int artSets[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13};
const uint32_t sheetKey = 0xFF00FF; // the candy sheet's colour outside every sprite

class GeneratedPictures : public testing::Test {
  protected:
    void SetUp() override
    {
        memcpy(savedPrefix, resourcePrefix, sizeof savedPrefix);
        snprintf(resourcePrefix, sizeof resourcePrefix, "FizzbaneResources/");
    }
    void TearDown() override { memcpy(resourcePrefix, savedPrefix, sizeof savedPrefix); }
    char savedPrefix[512];
};

struct Surface {
    SDL_Surface *s;
    explicit Surface(SDL_Surface *surface) : s(surface) {}
    ~Surface()
    {
        if (s) SDL_FreeSurface(s);
    }
    uint32_t rgb(int x, int y) const { return Pixel32At(s, x, y) & 0xFFFFFF; }
    uint8_t byte(int x, int y) const { return Pixel8At(s, x, y); }
};

struct Expected {
    int number, w, h, depth;
};

std::vector<Expected> AllPictures()
{
    std::vector<Expected> all = {
        {200, 672, 264, 32}, {201, 672, 264, 8}, {202, 672, 264, 8}, {203, 656, 32, 32},
        {204, 656, 32, 8},   {205, 1008, 72, 32}, {206, 1008, 72, 32}, {300, 640, 480, 32},
        {301, 640, 480, 32}, {302, 640, 480, 32}, {303, 640, 480, 32}, {500, 246, 111, 32},
        {501, 246, 111, 32}, {502, 246, 111, 8},
    };
    for (int page = 304; page <= 310; page++) all.push_back({page, 640, 730, 32});
    for (int set : artSets) {
        int base = 1000 + 100 * set;
        all.push_back({base + 0, 144, 288, 32});
        all.push_back({base + 1, 640, 480, 32});
        all.push_back({base + 2, 32, 72, 32});
        all.push_back({base + 4, 144, 288, 32});
        all.push_back({base + 5, 144, 288, 32});
        all.push_back({5000 + set, 960, 64, 32});
        all.push_back({5100 + set, 960, 192, 8});
    }
    return all;
}

TEST_F(GeneratedPictures, EveryPictureExistsWithItsSize)
{
    for (const Expected &e : AllPictures()) {
        SCOPED_TRACE(e.number);
        Surface p(LoadPicture(e.number, e.depth));
        ASSERT_NE(p.s, nullptr);
        EXPECT_EQ(p.s->w, e.w);
        EXPECT_EQ(p.s->h, e.h);
        EXPECT_EQ(p.s->format->BitsPerPixel, e.depth);
    }
}

// Masks, weight maps and fonts must survive exactly, so they are never JPEG.
TEST_F(GeneratedPictures, MasksWeightMapsAndFontsArePNG)
{
    std::vector<int> exact = {200, 201, 202, 203, 204, 205, 206, 302, 500, 501, 502};
    for (int id = FirstFontID; id <= LastFontID; id++) exact.push_back(id);
    for (int set : artSets) exact.push_back(5100 + set);
    for (int number : exact) {
        SCOPED_TRACE(number);
        EXPECT_FALSE(FileExists(ResourcePath("PICT", number, ".jpg")));
        EXPECT_TRUE(FileExists(ResourcePath("PICT", number, ".png")));
    }
}

TEST_F(GeneratedPictures, EveryFontParsesWithItsCharacterSet)
{
    for (int id = FirstFontID; id <= LastFontID; id++) {
        SCOPED_TRACE(id);
        FontRecord font = {};
        LoadFont(&font, id, fontCharacterSets[id - FirstFontID]);
        for (const char *c = fontCharacterSets[id - FirstFontID]; *c; c++)
            EXPECT_GT(font.width[(uint8_t)*c], 0u) << "character " << (int)(uint8_t)*c;
        // The bottom row holds only markers; the glyphs leave it white.
        SDL_FreeSurface(font.surface);
    }
}

TEST_F(GeneratedPictures, ScoreTextAndItsOutlineAdvanceAlike)
{
    FontRecord text = {}, outline = {};
    LoadFont(&text, 254, fontCharacterSets[254 - FirstFontID]);
    LoadFont(&outline, 255, fontCharacterSets[255 - FirstFontID]);
    for (const char *c = fontCharacterSets[255 - FirstFontID]; *c; c++)
        EXPECT_EQ(text.width[(uint8_t)*c], outline.width[(uint8_t)*c]) << *c;
    // The outline surrounds the glyph: drawn after it, it must not cover its solid middle.
    const uint8_t zero = '0';
    int covered = 0, ringed = 0;
    for (int y = 0; y < text.surface->h - 1; y++)
        for (unsigned x = 0; x < text.width[zero]; x++) {
            uint8_t t = Pixel8At(text.surface, text.xOffset[zero] + x, y);
            uint8_t o = Pixel8At(outline.surface, outline.xOffset[zero] + x, y);
            if (t == 255 && o > 64) covered++;
            if (t < 128 && o > 128) ringed++;
        }
    EXPECT_EQ(covered, 0);
    EXPECT_GT(ringed, 20);
    SDL_FreeSurface(text.surface);
    SDL_FreeSurface(outline.surface);
}

// Fonts sized for their places on screen: the version line, dialog rows, the badge.
TEST_F(GeneratedPictures, FontHeightsFitTheirUses)
{
    struct Limit {
        int id, minHeight, maxHeight;
    } limits[] = {{250, 14, 22}, {251, 20, 30}, {252, 40, 80}, {253, 20, 30}, {254, 10, 15},
                  {255, 10, 15}, {258, 10, 16}, {257, 180, 215}};
    for (const Limit &l : limits) {
        SCOPED_TRACE(l.id);
        Surface p(LoadPicture(l.id, 8));
        ASSERT_NE(p.s, nullptr);
        EXPECT_GE(p.s->h, l.minHeight);
        EXPECT_LE(p.s->h, l.maxHeight);
    }
}

// Row, first and last column of each kind of cell in the candy sheet and how its mask is
// derived: sprites are cut out of the key colour, weight maps mark where they do anything.
enum CellKind { Sprite, WeightWhiteIdle, WeightBlackIdle };
CellKind KindOf(int row, int column)
{
    if (row == 10) return WeightWhiteIdle;
    if (row == 8 && column >= 6 && column <= 15) return WeightBlackIdle;
    return Sprite;
}

TEST_F(GeneratedPictures, SheetMaskIsSetExactlyWhereTheSpritesAre)
{
    Surface sheet(LoadPicture(200, 32)), mask(LoadPicture(201, 8)), inner(LoadPicture(202, 8));
    ASSERT_TRUE(sheet.s && mask.s && inner.s);
    int mismatches = 0, innerOutside = 0;
    for (int y = 0; y < sheet.s->h; y++)
        for (int x = 0; x < sheet.s->w; x++) {
            uint32_t p = sheet.rgb(x, y);
            bool painted;
            switch (KindOf(y / 24, x / 24)) {
            case Sprite: painted = p != sheetKey; break;
            case WeightWhiteIdle: painted = p != 0xFFFFFF; break;
            default: painted = p != 0; break;
            }
            if (painted != (mask.byte(x, y) != 0)) mismatches++;
            if (inner.byte(x, y) != 0 && mask.byte(x, y) == 0) innerOutside++;
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(innerOutside, 0);
}

TEST_F(GeneratedPictures, EveryCandyPictureHasASpriteAndAnInside)
{
    Surface mask(LoadPicture(201, 8)), inner(LoadPicture(202, 8));
    ASSERT_TRUE(mask.s && inner.s);
    auto count = [](const Surface &m, int row, int column) {
        int n = 0;
        for (int y = 0; y < 24; y++)
            for (int x = 0; x < 24; x++) n += m.byte(column * 24 + x, row * 24 + y) != 0;
        return n;
    };
    for (int row = 0; row < 7; row++)
        for (int column = 0; column < 28; column++) {
            SCOPED_TRACE(testing::Message() << "row " << row << " column " << column);
            EXPECT_GT(count(mask, row, column), 10);
            if (column <= 18 || column >= 23) {
                EXPECT_GT(count(inner, row, column), 10);
            }
        }
    for (int column = 0; column < 6; column++) {
        EXPECT_GT(count(mask, 7, column), 10); // bomb top
        EXPECT_GT(count(mask, 8, column), 10); // bomb bottom
    }
    for (int column : {0, 1, 2, 3, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21, 22, 25, 26})
        EXPECT_GT(count(mask, 9, column), 2) << "see-through column " << column;
}

// A connected side reaches the cell's edge along its middle; an open side does not, so
// neighbours of one colour join into a blob and loose candies stay round.
TEST_F(GeneratedPictures, ConnectionShapesReachExactlyTheEdgesTheirBitsName)
{
    Surface mask(LoadPicture(201, 8));
    ASSERT_NE(mask.s, nullptr);
    struct Side {
        int bit, x0, y0, dx, dy;
    } sides[] = {{1, 8, 0, 1, 0}, {2, 23, 8, 0, 1}, {4, 8, 23, 1, 0}, {8, 0, 8, 0, 1}};
    for (int row = 0; row < 7; row++)
        for (int bits = 0; bits < 16; bits++)
            for (const Side &s : sides) {
                int set = 0;
                for (int i = 0; i < 8; i++)
                    set += mask.byte(bits * 24 + s.x0 + s.dx * i, row * 24 + s.y0 + s.dy * i) != 0;
                SCOPED_TRACE(testing::Message() << "row " << row << " bits " << bits << " side " << s.bit);
                EXPECT_EQ(set, (bits & s.bit) ? 8 : 0);
            }
}

TEST_F(GeneratedPictures, SeeThroughWeightMapKeepsTheBackgroundAtTheCorners)
{
    Surface sheet(LoadPicture(200, 32));
    ASSERT_NE(sheet.s, nullptr);
    for (int column : {0, 1, 2, 3, 19, 20, 21, 22})
        for (int corner = 0; corner < 4; corner++) {
            int x = column * 24 + (corner & 1) * 23, y = 10 * 24 + (corner >> 1) * 23;
            EXPECT_EQ(sheet.rgb(x, y), 0xFFFFFFu) << "column " << column;
        }
    // In the middle of the resting candy both its own colour and the background show.
    uint32_t middle = sheet.rgb(12, 10 * 24 + 14);
    EXPECT_NE(middle, 0xFFFFFFu);
    EXPECT_NE(middle, 0u);
}

TEST_F(GeneratedPictures, ScoreGlyphMaskMatchesTheGlyphs)
{
    Surface glyphs(LoadPicture(203, 32)), mask(LoadPicture(204, 8));
    ASSERT_TRUE(glyphs.s && mask.s);
    int mismatches = 0;
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < glyphs.s->w; x++)
            if ((glyphs.rgb(x, y) != sheetKey) != (mask.byte(x, y) != 0)) mismatches++;
    EXPECT_EQ(mismatches, 0);
    for (int glyph = 0; glyph < 41; glyph++) {
        int n = 0;
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 16; x++) n += mask.byte(glyph * 16 + x, y) != 0;
        EXPECT_GT(n, glyph == 26 ? 4 : 30) << "glyph " << glyph;
    }
}

TEST_F(GeneratedPictures, BlastFramesShowTheBoardAroundThemAndCoverTheirMiddleEarly)
{
    Surface weight(LoadPicture(206, 32));
    ASSERT_NE(weight.s, nullptr);
    for (int frame = 0; frame < 14; frame++) {
        EXPECT_EQ(weight.rgb(frame * 72, 0), 0xFFFFFFu) << frame;
        EXPECT_EQ(weight.rgb(frame * 72 + 71, 71), 0xFFFFFFu) << frame;
    }
    for (int frame = 0; frame < 6; frame++) EXPECT_LT(weight.rgb(frame * 72 + 36, 36) & 0xFF, 128u) << frame;
}

TEST_F(GeneratedPictures, DialogHeaderMaskMatchesItsWeightMap)
{
    Surface weight(LoadPicture(501, 32)), mask(LoadPicture(502, 8));
    ASSERT_TRUE(weight.s && mask.s);
    int mismatches = 0, solid = 0;
    for (int y = 0; y < 111; y++)
        for (int x = 0; x < 246; x++) {
            if ((weight.rgb(x, y) != 0) != (mask.byte(x, y) != 0)) mismatches++;
            solid += weight.rgb(x, y) == 0xFFFFFF;
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(solid, 246 * 111 / 4);
}

// Each of the 15 frames has a body to glow in danger, an aura and a part of its own,
// and none of them covers the whole frame.
TEST_F(GeneratedPictures, CharacterGlowMasksCoverPartOfEveryFrame)
{
    for (int set : artSets) {
        Surface masks(LoadPicture(5100 + set, 8));
        ASSERT_NE(masks.s, nullptr);
        for (int frame = 0; frame < 15; frame++)
            for (int layer = 0; layer < 3; layer++) {
                int n = 0;
                for (int y = 0; y < 64; y++)
                    for (int x = 0; x < 64; x++) n += masks.byte(frame * 64 + x, layer * 64 + y) != 0;
                EXPECT_GT(n, 40) << "set " << set << " frame " << frame << " layer " << layer;
                EXPECT_LT(n, 64 * 64) << "set " << set << " frame " << frame << " layer " << layer;
            }
    }
}

// The main menu erases falling candies with black in both margins, so the picture is
// black there; and the title stays light where the dark version line is printed.
TEST_F(GeneratedPictures, MenuMarginsAreBlackAndTitleBottomIsLight)
{
    Surface menu(LoadPicture(302, 32)), title(LoadPicture(300, 32));
    ASSERT_TRUE(menu.s && title.s);
    for (int y = 0; y < 480; y += 3)
        for (int x : {0, 60, 133, 506, 580, 639}) EXPECT_EQ(menu.rgb(x, y), 0u) << x << "," << y;
    for (int y : {404, 418, 464, 478})
        for (int x = 4; x < 200; x += 7) {
            uint32_t p = title.rgb(x, y);
            int luma = ((p >> 16) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF)) / 10;
            EXPECT_GT(luma, 170) << x << "," << y;
        }
}

// Each button of the 4:3 menu names its entry on one line of white letters, tall enough
// to read: the rows that hold white run unbroken and no higher than one line. "High
// Scores" once came on two lines of little letters.
TEST_F(GeneratedPictures, MenuButtonsNameTheirEntriesOnOneReadableLine)
{
    Surface menu(LoadPicture(302, 32));
    ASSERT_TRUE(menu.s);
    struct Case {
        const char *name;
        int top, left, bottom, right; // the entry's rect in the picture
        int lowest;                   // the least height of its letters, in rows
    } cases[] = {
        {"Tutorial Mode", 155, 203, 207, 426, 16}, {"One Player Game", 225, 179, 281, 451, 16},
        {"Two Player Game", 297, 182, 352, 454, 16}, {"Solitaire Fizzbane", 358, 183, 428, 458, 16},
        {"High Scores", 429, 280, 478, 390, 9},     {"Controls", 430, 187, 479, 280, 9},
        {"Quit", 433, 390, 477, 446, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int first = -1, last = -1, rowsWithWhite = 0;
        for (int y = c.top; y < c.bottom; y++) {
            bool white = false;
            for (int x = c.left; x < c.right && !white; x++) {
                uint32_t p = menu.rgb(x, y);
                white = (p >> 16) >= 235 && ((p >> 8) & 0xFF) >= 235 && (p & 0xFF) >= 235;
            }
            if (!white) continue;
            if (first < 0) first = y;
            last = y;
            rowsWithWhite++;
        }
        ASSERT_GE(first, 0) << "no letters";
        int height = last - first + 1;
        EXPECT_EQ(rowsWithWhite, height) << "a gap between lines";
        EXPECT_GE(height, c.lowest) << "letters too small to read";
        EXPECT_LE(height, 2 * c.lowest) << "more than one line";
    }
}

std::vector<char> ReadAll(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The same generator writes the same bytes: a second run into a fresh folder must match
// the folder the build made.
TEST(GeneratedPicturesRerun, AreByteForByteTheSame)
{
    namespace fs = std::filesystem;
    fs::path out = fs::temp_directory_path() / ("fizzgen-rerun-" + std::to_string(getpid()));
    fs::remove_all(out);
    std::string command = "resgen/fizzgen '" + (out / "res").string() + "' '" + (out / "review").string() +
                          "' candies characters fonts levels screens";
    ASSERT_EQ(system(command.c_str()), 0);
    int compared = 0;
    for (const fs::directory_entry &entry : fs::directory_iterator(out / "res")) {
        fs::path original = fs::path("FizzbaneResources") / entry.path().filename();
        SCOPED_TRACE(original.string());
        ASSERT_TRUE(fs::exists(original));
        EXPECT_TRUE(ReadAll(entry.path()) == ReadAll(original));
        compared++;
    }
    EXPECT_EQ(compared, (int)AllPictures().size() + FontCount);
    fs::remove_all(out);
}

} // namespace
