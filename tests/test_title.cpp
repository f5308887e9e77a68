// test_title.cpp -- the loading sequence, its picture size checks, the title and its hold.
#include <gtest/gtest.h>

#include <cstdio>

#include "audio/sound.h"
#include "audiofixture.h"
#include "game/draw.h"
#include "game/score.h"
#include "game/seethrough.h"
#include "graphics/blit.h"
#include "graphics/font.h"
#include "opponent/character.h"
#include "opponent/preview.h"
#include "prefs/prefs.h"
#include "screens/match.h"
#include "shell/clock.h"
#include "shell/shell.h"
#include "shell/title.h"
#include "support.h"
#include "video/present.h"

namespace {

struct PictureSize {
    int number, w, h;
};

// Every shared picture the loading sequence loads, at the size its readers need.
const PictureSize sharedPictures[] = {
    {1001, 640, 480}, {1000, 144, 288}, {1005, 144, 288}, {200, 672, 264}, {201, 672, 264},
    {202, 672, 264},  {205, 1008, 72},  {206, 1008, 72},  {203, 656, 32},  {204, 656, 32},
    {1002, 32, 72},
};

void FreeSurface(SDL_Surface **s)
{
    if (*s) SDL_FreeSurface(*s);
    *s = nullptr;
}

// A resource folder with everything the loading sequence needs, made small.
class LoadingTest : public testing::Test {
  protected:
    TempResourceFolder folder;

    void SetUp() override
    {
        WriteFixtureEffects(folder);
        for (const PictureSize &p : sharedPictures)
            WriteSolidPicture(folder, p.number, p.w, p.h, 0x204060 + p.number);
        for (int id = FirstFontID; id <= LastFontID; id++)
            WriteSolidFont(folder, id, fontCharacterSets[id - FirstFontID], 3, 8);
    }
    void TearDown() override
    {
        Music_Release();
        SoundEffects_Shutdown();
        // Other tests set up the pictures they need; leave none of these behind.
        SDL_Surface **loaded[] = {&backgroundSurface, &boardBackground[0], &boardBackground[1],
                                  &zoradSheet, &zoradMask, &tintMask, &blastSheet,
                                  &blastWeights, &bigGlyphs, &bigGlyphMask, &scoreSurface,
                                  &indicatorSurface, &nextPairBackdrop};
        for (SDL_Surface **s : loaded) FreeSurface(s);
    }
    // The path the child process of a death test gives: its folder has another name.
    static std::string SizeMessage(const PictureSize &p, int w, int h)
    {
        char text[256];
        snprintf(text, sizeof text,
                 "LoadEverything: FOLDER/PICT_%d.png is %d by %d pixels, needs at least %d by %d",
                 p.number, w, h, p.w, p.h);
        std::string regex = FatalText(text);
        regex.replace(regex.find("FOLDER"), 6, std::string(scratchRegex) + "fizzres\\.[A-Za-z0-9]+");
        return regex;
    }
};

bool SameRect(const MRect &a, const MRect &b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

TEST_F(LoadingTest, LaysOutThePlayScreenAndPreparesEverySurface)
{
    LoadEverything();
    struct Expected {
        const char *name;
        const MRect &actual;
        MRect want;
    } layout[] = {
        {"pendingRect 0", pendingRect[0], {49, 76, 81, 220}},
        {"pendingRect 1", pendingRect[1], {49, 416, 81, 560}},
        {"boardRect 0", boardRect[0], {96, 76, 384, 220}},
        {"boardRect 1", boardRect[1], {96, 416, 384, 560}},
        {"scoreRect 0", scoreRect[0], {398, 76, 430, 220}},
        {"scoreRect 1", scoreRect[1], {398, 416, 430, 560}},
        {"levelRect", levelRect, {291, 288, 323, 352}},
        {"nextPairRect 0", nextPairRect[0], {102, 276, 174, 308}},
        {"nextPairRect 1", nextPairRect[1], {102, 328, 174, 360}},
        {"portraitRect", portraitRect, {208, 288, 272, 352}},
    };
    for (const Expected &e : layout) EXPECT_TRUE(SameRect(e.actual, e.want)) << e.name;
    for (int p = 0; p < 2; p++) {
        ASSERT_NE(boardCells[p], nullptr);
        EXPECT_EQ(boardCells[p]->w, 144);
        EXPECT_EQ(boardView[p]->h, 312);
    }
    ASSERT_NE(backgroundSurface, nullptr);
    EXPECT_EQ(Pixel32At(backgroundSurface, 0, 0) & 0xFFFFFF, 0x204060u + 1001);
    EXPECT_EQ(Pixel32At(boardBackground[1], 0, 0) & 0xFFFFFF, 0x204060u + 1005);
    EXPECT_NE(GetFont(258)->surface, nullptr);
    EXPECT_NE(effectVoices[SndGameStart], nullptr);
}

TEST_F(LoadingTest, WithoutPicture1005TheRightBoardShowsPicture1000)
{
    remove((folder.path() + "/PICT_1005.png").c_str());
    LoadEverything();
    ASSERT_NE(boardBackground[1], nullptr);
    EXPECT_EQ(Pixel32At(boardBackground[1], 0, 0) & 0xFFFFFF, 0x204060u + 1000);
}

using LoadingDeathTest = LoadingTest;

// A picture one row or one column short is read outside its pixels by its blitters;
// the pictures take turns at being short of rows and of columns.
TEST_F(LoadingDeathTest, ASharedPictureSmallerThanItsReadersNeedIsFatal)
{
    int i = 0;
    for (const PictureSize &p : sharedPictures) {
        SCOPED_TRACE(p.number);
        int w = p.w - i % 2, h = p.h - (i + 1) % 2;
        i++;
        WriteSolidPicture(folder, p.number, w, h, 0);
        EXPECT_DEATH(LoadEverything(), SizeMessage(p, w, h));
        WriteSolidPicture(folder, p.number, p.w, p.h, 0);
    }
}

TEST_F(LoadingDeathTest, AnUndecodablePictureCountsAsEmpty)
{
    folder.WriteFile("PICT_200.png", "not a picture", 13);
    EXPECT_DEATH(LoadEverything(), SizeMessage(sharedPictures[3], 0, 0));
}

TEST_F(LoadingDeathTest, WithoutPicture1005ASmallPicture1000IsNamed)
{
    remove((folder.path() + "/PICT_1005.png").c_str());
    WriteSolidPicture(folder, 1000, 144, 100, 0);
    EXPECT_DEATH(LoadEverything(), SizeMessage(sharedPictures[1], 144, 100));
}

// The title: picture 300 under the version line, and the hold.
class TitleTest : public testing::Test {
  protected:
    TempResourceFolder folder;
    bool savedWide = widescreen;

    void SetUp() override
    {
        testclock::Install(10000);
        WriteSolidPicture(folder, 300, 640, 480, 0xFFFFFF);
        WriteSolidFont(folder, 258, fontCharacterSets[258 - FirstFontID], 3, 8);
        LoadFont(GetFont(258), 258, fontCharacterSets[258 - FirstFontID]);
    }
    void TearDown() override
    {
        CloseTestWindow();
        widescreen = savedWide;
        mouseButtonDown = 0;
        testclock::Uninstall();
    }
    void ClickDown()
    {
        SDL_Event e = {};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        SDL_PushEvent(&e);
    }
};

TEST_F(TitleTest, VersionLineSitsNearTheBottomOfWhatIsShown)
{
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide);
        widescreen = wide;
        OpenTestWindow();
        DrawTitle();
        const int shownRow = wide ? 404 : 464, hiddenRow = wide ? 464 : 404;
        // The first glyph, solid in this font, lands at column 4 of its pen row.
        EXPECT_EQ(Pixel32At(FrameSurface, 4, shownRow) & 0xFFFFFF, 0x323232u);
        EXPECT_EQ(Pixel32At(FrameSurface, 4, shownRow + 6) & 0xFFFFFF, 0x323232u);
        EXPECT_EQ(Pixel32At(FrameSurface, 4, shownRow - 1) & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_EQ(Pixel32At(FrameSurface, 4, hiddenRow) & 0xFFFFFF, 0xFFFFFFu);
        // Its shadow, one right and one down, shows below the glyph.
        EXPECT_EQ(Pixel32At(FrameSurface, 5, shownRow + 7) & 0xFFFFFF, 0u);
        CloseTestWindow();
    }
}

TEST_F(TitleTest, HoldLastsTwoAndAHalfSecondsUnlessTheButtonIsHeld)
{
    OpenTestWindow();
    int32_t start = RawTicks();
    HoldTitle(nullptr);
    EXPECT_GE(RawTicks() - start, 150);
    EXPECT_LE(RawTicks() - start, 152);

    ClickDown();
    start = RawTicks();
    HoldTitle(nullptr);
    EXPECT_LE(RawTicks() - start, 1);
}

} // namespace

TEST_F(TitleTest, LoadingDuringTheHoldDoesNotLengthenIt)
{
    OpenTestWindow();
    struct Case {
        uint32_t workMs;
        int32_t least, most; // raw ticks the whole hold takes
    } cases[] = {
        {500, 150, 152},  // half a second of loading is part of the 2.5 s
        {3000, 180, 182}, // loading longer than the hold ends it at once
    };
    for (const Case &c : cases) {
        static uint32_t workMs;
        workMs = c.workMs;
        int32_t start = RawTicks();
        HoldTitle([] { testclock::Advance(workMs); });
        EXPECT_GE(RawTicks() - start, c.least) << c.workMs << " ms of loading";
        EXPECT_LE(RawTicks() - start, c.most) << c.workMs << " ms of loading";
    }
}
