// test_effects.cpp -- the vaporize animation, fragment paths, the score count-up and the big-glyph score display.
#include <gtest/gtest.h>

#include <vector>

#include "game/draw.h"
#include "game/fragments.h"
#include "game/matching.h"
#include "game/score.h"
#include "game_fixture.h"
#include "screens/match.h"
#include "support.h"
#include "video/present.h"

namespace {

// Player 1 is left out after the base set-up, so these tests drive board 0 alone and board 1 can
// stand for an absent board.
class EffectsTest : public GameTest {
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        LeaveOutPlayer1();
    }
};

TEST_F(EffectsTest, MarkedCandiesFlashPopAndLeaveInTurn)
{
    // Candies fill columns 0 to 3 of the bottom row, row 12. Cells are 24 pixels square, so the
    // candy at (3, 12) starts at (72, 288) and the added 12 samples its centre.
    SetBottomRows(0, {"1111.."});
    players[0].mode = Matching;
    players[0].chainLevel = 1;
    Frame();
    ASSERT_EQ(players[0].mode, Vaporizing);
    // Found at (3, 12); the walk goes left: delays 12, 15, 18, 21 ticks.
    for (int k = 1; k <= 11; k++) {
        Frame();
        // Bit 1 of stepTime picks the picture: values 2 and 3 in each group of four show 26,
        // values 0 and 1 show 0.
        int picture = players[0].stepTime & 2 ? 26 : 0;
        ASSERT_EQ(Pixel32At(boardView[0], 72 + 12, 288 + 12) & 0xFFFFFF, SheetColour(1, picture)) << k;
    }
    Frame(); // k = 12: the first pop picture, with the fragments of frame 0 over it
    // The pop picture goes into boardCells while fragments are drawn only over boardView, so the
    // same spot must differ between the two surfaces.
    EXPECT_EQ(Pixel32At(boardCells[0], 72 + 12, 288 + 12) & 0xFFFFFF, SheetColour(1, 16));
    EXPECT_EQ(Pixel32At(boardView[0], 72 + 12, 288 + 12) & 0xFFFFFF, SheetColour(1, 19));
    Frames(5); // frame 5 of its fragments: fragment -3 of style 0 flies 42 pixels up
    EXPECT_EQ(Pixel32At(boardView[0], 72 + 12, 288 - 42 + 12) & 0xFFFFFF, SheetColour(1, 20));
    // This reaches k = 32, which is delay 12 plus 20 ticks for column 3. Column 0 starts at 21, so
    // it stays filled until k = 41.
    Frames(32 - 17);
    EXPECT_EQ(Kind(0, 3, 12), Empty); // cleared at delay 20
    EXPECT_EQ(Kind(0, 0, 12), 1);
    Frames(41 - 32);
    EXPECT_EQ(Kind(0, 0, 12), Empty);
    // Clearing the last candy doesn't end the mode in the same tick; the change to Settling takes
    // one more frame.
    EXPECT_EQ(players[0].mode, Vaporizing);
    Frame();
    EXPECT_EQ(players[0].mode, Settling);
    EXPECT_EQ(players[0].halfStep, 0);
    // Every fragment has been wiped from the view.
    for (int y = 200; y < 312; y += 3)
        for (int x = 0; x < 144; x += 3)
            ASSERT_EQ(Pixel32At(boardView[0], x, y) & 0xFFFFFF, BackgroundColour) << x << "," << y;
}

TEST_F(EffectsTest, FragmentPaths)
{
    // h and v are pixel offsets from the candy, with negative v pointing up. Style 3 is mirrored
    // between the players (7 against -7), while in style 4 fragments -3 and 3 mirror each other
    // (65 against -65).
    struct Case {
        int style, player, fragment, frame, h, v;
    } cases[] = {
        {0, 0, -2, 7, -52, -26}, {0, 0, 3, 19, 0, 88},  {1, 0, -2, 4, -24, -18}, {1, 1, 3, 19, 171, -1},
        {2, 0, 3, 7, 0, 81},     {2, 0, -1, 7, 0, -27}, {3, 0, 2, 5, 7, -2},     {3, 1, 2, 5, -7, -2},
        {3, 0, -3, 1, 0, -3},    {4, 0, -3, 19, 65, -37}, {4, 0, 3, 19, -65, -37}, {4, 0, -1, 3, 10, -26},
    };
    for (const Case &c : cases) {
        FragmentOffset o = FragmentPath(c.style, c.player, c.fragment, c.frame);
        EXPECT_EQ(o.h, c.h) << "style " << c.style << " a " << c.fragment << " f " << c.frame;
        EXPECT_EQ(o.v, c.v) << "style " << c.style << " a " << c.fragment << " f " << c.frame;
    }
    FragmentOffset splash = SplashPath(0, 19); // -50 degrees, 75 pixels
    // 75 * cos 50° is about 48.2 and 75 * sin 50° about 57.5; the expected values drop the
    // fractions.
    EXPECT_EQ(splash.h, 48);
    EXPECT_EQ(splash.v, -57);
    EXPECT_EQ(FragmentPicture(0), 19);
    EXPECT_EQ(FragmentPicture(19), 22);
}

TEST_F(EffectsTest, TheShownScoreCountsUpInBigThenSmallSteps)
{
    players[0].score = 2000;
    players[0].shownScore = 0;
    scoreTime[0] = tick;
    std::vector<int> steps;
    // The limit of 100 ticks ends the loop even if the count stalls, so a failure shows up in the
    // comparison of steps instead of a hang.
    for (int k = 0; k < 100 && players[0].shownScore < players[0].score; k++) {
        int before = players[0].shownScore;
        SetTick(tick + 1);
        CountUpScore(0);
        steps.push_back(players[0].shownScore - before);
    }
    // Six steps of 175 make 1050, and the remaining 950 takes 38 steps of 25. The sixth big step
    // starts from a gap of 1125.
    std::vector<int> expected(6, 175);
    expected.insert(expected.end(), 38, 25);
    EXPECT_EQ(steps, expected);
    players[0].score = 12000;
    SetTick(tick + 1);
    CountUpScore(0);
    // The step grows with the gap: 10000 points behind gives 1525 in one tick.
    EXPECT_EQ(players[0].shownScore, 2000 + 1525);
    // The shown score is now 3525, only 5 short, so even the small step of 25 would overshoot.
    players[0].score = 3530;
    SetTick(tick + 1);
    CountUpScore(0);
    EXPECT_EQ(players[0].shownScore, 3530); // never beyond the score
}

// Swaps the real glyph sheet for 41 solid blocks of 16 by 32 pixels, so one sampled pixel tells
// which glyph was drawn.
class ScoreDisplayTest : public EffectsTest {
  protected:
    void SetUp() override
    {
        EffectsTest::SetUp();
        InitScoreDisplay();
        // InitScoreDisplay must run first, as its surfaces are released here and replaced by ones
        // that TearDown frees.
        SDL_FreeSurface(bigGlyphs);
        SDL_FreeSurface(bigGlyphMask);
        bigGlyphs = MakeSurface32(16 * 41, 32, 0);
        for (int g = 0; g < 41; g++) {
            SDL_Rect r = {16 * g, 0, 16, 32};
            SDL_FillRect(bigGlyphs, &r, GlyphColour(g));
        }
        bigGlyphMask = MakeSurface8(16 * 41, 32, 255);
    }
    void TearDown() override
    {
        SDL_FreeSurface(bigGlyphs);
        SDL_FreeSurface(bigGlyphMask);
        // Clearing the globals keeps the base TearDown and later tests from reaching freed
        // surfaces.
        bigGlyphs = bigGlyphMask = nullptr;
        EffectsTest::TearDown();
    }
    // Red holds g + 1 and blue is fixed at 0x80, so glyph 0 also differs from a black surface.
    // Glyph 34 gives 0x230080.
    static uint32_t GlyphColour(int g) { return 0x010000u * (g + 1) + 0x80; }
};

TEST_F(ScoreDisplayTest, DigitsAreRightAlignedAfterTheLabelAndMayRunOverIt)
{
    // Seven digits are enough to reach back into the label's space, where the leading 1 must win.
    players[0].shownScore = 1234567;
    DrawScore(0);
    EXPECT_EQ(Pixel32At(scoreSurface, 10, 10) & 0xFFFFFF, GlyphColour(37)); // '!'
    EXPECT_EQ(Pixel32At(scoreSurface, 20, 10) & 0xFFFFFF, GlyphColour(38)); // '"'
    EXPECT_EQ(Pixel32At(scoreSurface, 130, 10) & 0xFFFFFF, GlyphColour(27 + 7));
    EXPECT_EQ(Pixel32At(scoreSurface, 113, 10) & 0xFFFFFF, GlyphColour(27 + 6));
    EXPECT_EQ(Pixel32At(scoreSurface, 35, 10) & 0xFFFFFF, GlyphColour(27 + 1)); // over the label
    EXPECT_EQ(Pixel32At(scoreSurface, 143, 10) & 0xFFFFFF, BackgroundColour);
    // DrawScore also has to bring the result to the frame, at the board's scoreRect.
    EXPECT_EQ(Pixel32At(FrameSurface, scoreRect[0].left + 130, scoreRect[0].top + 10) & 0xFFFFFF,
              GlyphColour(34));
    // Absent boards and hidden scores are not drawn.
    players[1].shownScore = 5;
    DrawScore(1);
    EXPECT_EQ(Pixel32At(FrameSurface, scoreRect[1].left + 130, scoreRect[1].top + 10) & 0xFFFFFF, FrameColour);
}

TEST_F(ScoreDisplayTest, BigGlyphsCoverLettersDigitsAndTheLabelSigns)
{
    SDL_Surface *dest = MakeSurface32(16, 32, 0);
    SDLU_AcquireSurface(dest);
    // The order is top, left, bottom, right, so this covers the whole 16 by 32 surface.
    MRect at = MakeMRect(0, 0, 32, 16);
    struct Case {
        char c;
        int glyph;
    } cases[] = {{'A', 0}, {'Z', 25}, {'.', 26}, {'0', 27}, {'9', 36}, {'#', 39}, {'$', 40}};
    for (const Case &c : cases) {
        DrawBigGlyph(c.c, &at);
        EXPECT_EQ(Pixel32At(dest, 8, 8) & 0xFFFFFF, GlyphColour(c.glyph)) << c.c;
    }
    // The last case left its glyph colour behind, which would hide whether the next calls draw.
    SDL_FillRect(dest, nullptr, 0);
    DrawBigGlyph('a', &at); // no glyph: nothing drawn
    DrawBigGlyph('-', &at);
    EXPECT_EQ(Pixel32At(dest, 8, 8) & 0xFFFFFF, 0u);
    SDLU_ReleaseSurface(dest);
    SDL_FreeSurface(dest);
}

} // namespace
