// test_ending.cpp -- the ending and the credits: fades, page layout, badge and message fades, the scroll, clicks and the wait on a driven clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "graphics/font.h"
#include "prefs/prefs.h"
#include "screens/ending.h"
#include "shell/clock.h"
#include "shell/shell.h"
#include "support.h"
#include "video/keyboard.h"
#include "video/present.h"

namespace {

// A mid grey with equal channels, so that a blend toward white and one toward black both leave a
// value that differs from the background.
const uint32_t Grey = 0x808080;

// A channel-wise blend toward a colour by weight a (0..256), as the fonts draw.
uint32_t Blend(uint32_t from, uint32_t to, int a)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int f = (int)(from >> shift & 0xFF), t = (int)(to >> shift & 0xFF);
        // Weight 0 gives back the first colour and 256 exactly the second; the shift drops
        // fractions. Grey 128 toward 255 by 7 is (128 * 249 + 255 * 7) >> 8 = 131.
        out |= (uint32_t)((f * (256 - a) + t * a) >> 8) << shift;
    }
    return out;
}

// What a solid glyph pixel (darkness 255) leaves at a fade opacity.
int GlyphWeight(int opacity) { return (255 * opacity) >> 8; }

// The level changes every four rows: row 44 gives (44 - 40) / 4 + 1 = 2, until row 116 reaches the
// top level of 20. The fall mirrors the rise, row r having the level of row 479 - r: 364 pairs
// with 115, and both give 19.
TEST(CreditsFade, LevelsRiseOverEightyRowsHoldAndFallAgain)
{
    struct Case {
        int row, level;
    } cases[] = {
        {-1, 0}, {0, 0},    {39, 0},    {40, 1},    {43, 1},  {44, 2},  {112, 19}, {116, 20},
        {240, 20}, {363, 20}, {364, 19}, {436, 1}, {439, 1}, {440, 0}, {479, 0},  {480, 0},
    };
    for (const Case &c : cases) EXPECT_EQ(CreditsFadeLevel(c.row), c.level) << "row " << c.row;
    // Neighbouring rows never differ by more than one level: the text fades, never jumps.
    for (int row = 1; row < 480; row++)
        EXPECT_LE(abs(CreditsFadeLevel(row) - CreditsFadeLevel(row - 1)), 1) << "row " << row;

    // These pairs fit level * 8 + level / 4 in whole numbers, which spreads 0..31 over 0..255:
    // level 20 gives 160 + 5 = 165 and level 31 gives 248 + 7 = 255.
    struct Opacity {
        int level, opacity;
    } opacities[] = {{0, 0}, {1, 8}, {3, 24}, {4, 33}, {7, 57}, {20, 165}, {31, 255}};
    for (const Opacity &o : opacities) EXPECT_EQ(FadeOpacity(o.level), o.opacity) << o.level;
}

// The expected level is the smaller of n - 10 and 241 - n, held between 0 and 31. Frame 26 gives
// 16 on the way in and frame 225 gives 16 on the way out; from 41 to 210 the badge stays at 31.
TEST(EndingBadge, FadesInFromFrameElevenAndOutUntilFrameTwoFortyOne)
{
    struct Case {
        int n, level;
    } cases[] = {
        {0, 0},    {10, 0},   {11, 1},   {26, 16},  {41, 31}, {42, 31},
        {210, 31}, {211, 30}, {225, 16}, {240, 1},  {241, 0}, {249, 0},
    };
    for (const Case &c : cases) EXPECT_EQ(BadgeLevel(c.n), c.level) << "frame " << c.n;
}

// Solid fonts of known widths: 250 8 pixels, 251 10, the badge 272 by 200, 258 6.
class EndingTest : public testing::Test {
  protected:
    // The height is that of the whole font picture, whose bottom row holds the metrics, so a glyph
    // shows one row less: font 250 is 13 high and paints 12 rows.
    struct SolidFont {
        int id, width, height;
    };
    static constexpr SolidFont solidFonts[4] = {
        {250, 8, 13}, {251, 10, 12}, {257, 272, 201}, {258, 6, 10}};
    TempResourceFolder folder;
    // Copies of the shared font records, in the order of solidFonts; TearDown puts them back by
    // the same index.
    FontRecord saved[4];
    // Taken when the fixture is constructed, so it holds the frame from before SetUp installs its
    // own surface.
    SDL_Surface *savedFrame = FrameSurface;
    bool savedWide = widescreen;

    void SetUp() override
    {
        for (int k = 0; k < 4; k++) {
            const SolidFont &f = solidFonts[k];
            // The sets are stored from FirstFontID on, so an id has to be made relative before it
            // can index them.
            const char *set = fontCharacterSets[f.id - FirstFontID];
            WriteSolidFont(folder, f.id, set, f.width, f.height);
            FontRecord *record = GetFont(f.id);
            // The copy keeps the old surface pointer alive. The record is cleared next without
            // freeing that surface, because TearDown hands it back.
            saved[k] = *record;
            *record = FontRecord{};
            // Must follow WriteSolidFont, which puts the picture into the temporary folder under
            // the same id and character set.
            LoadFont(record, f.id, set);
        }
        FrameSurface = MakeSurface32(640, 480, Grey);
        widescreen = false;
    }
    void TearDown() override
    {
        for (int k = 0; k < 4; k++) {
            FontRecord *record = GetFont(solidFonts[k].id);
            // Frees the surface that SetUp loaded; this has to come before the record is
            // overwritten, or the pointer to it is lost.
            SDL_FreeSurface(record->surface);
            *record = saved[k];
        }
        SDL_FreeSurface(FrameSurface);
        FrameSurface = savedFrame;
        widescreen = savedWide;
    }
    // The top byte is masked off so that comparisons with 0xRRGGBB colours do not depend on it.
    uint32_t At(int x, int y) const { return Pixel32At(FrameSurface, x, y) & 0xFFFFFF; }
    // Lays the page out anew with the current widescreen setting and draws one frame's text. It
    // does not clear the frame first, so a test that draws twice refills it with Grey, or the
    // second blend would start from the first one's result.
    void DrawFrame(int page, int n)
    {
        EndingLayout layout;
        LayOutEndingPage(page, &layout);
        // DrawEndingText is given no surface; it paints on the one acquired here.
        SDLU_AcquireSurface(FrameSurface);
        DrawEndingText(page, n, &layout);
        SDLU_ReleaseSurface(FrameSurface);
    }
};
// Before C++17 a static constexpr member that is bound to a reference, as SetUp does, also needs
// this definition outside the class.
constexpr EndingTest::SolidFont EndingTest::solidFonts[4];

int LongestLine(int section)
{
    int longest = 0;
    // Starts at 1 because entry 0 of a section is its heading. The result counts characters, which
    // is enough for a width as the solid line font gives them all 6 pixels.
    for (int i = 1; i <= CreditLines; i++)
        longest = std::max(longest, (int)strlen(CreditsTable[section][i]));
    return longest;
}

TEST_F(EndingTest, PagesPlaceTheMessageOppositeTheBadgeAndTheCreditsOnIt)
{
    struct Case {
        int page;
        bool wide;
        // Both message lines share messageRow, the second lying 30 rows lower. A line's column is
        // 320 less half its width, so 16 characters of 10 pixels start at 240 and an empty line
        // stays at 320.
        int badgeRow, badgeColumn, spacing, messageRow, messageColumn[2];
    } cases[] = {
        {0, false, 230, 340, 40, 100, {320 - 16 * 10 / 2, 320}}, // "Congratulations!": badge low
        {0, true, 210, 340, 40, 120, {240, 320}},
        {6, false, 230, 30, 23, 100, {320 - 28 * 10 / 2, 320}}, // "Thanks for playing Fizzbane!"
        {3, false, 30, 30, 19, 300, {320, 320}},                 // badge high, no message
        {3, true, 50, 30, 19, 380, {320, 320}},
        {4, true, 50, 340, 23, 380, {320, 320}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << (c.wide ? " widescreen" : " 4:3"));
        // Has to be set before the layout is computed, since the layout depends on it; TearDown
        // restores the old value.
        widescreen = c.wide;
        EndingLayout layout;
        LayOutEndingPage(c.page, &layout);
        EXPECT_EQ(layout.badge.v, c.badgeRow);
        EXPECT_EQ(layout.badge.h, c.badgeColumn);
        for (int i = 0; i < 2; i++) {
            EXPECT_EQ(layout.message[i].v, c.messageRow + 30 * i);
            EXPECT_EQ(layout.message[i].h, c.messageColumn[i]);
        }
        const char *heading = CreditsTable[c.page][0];
        EXPECT_EQ(layout.heading.v, c.badgeRow + 45);
        // 272 is the badge's width and 10 the width of a heading character, so this centres the
        // heading on the badge.
        EXPECT_EQ(layout.heading.h, c.badgeColumn + (272 - 10 * (int)strlen(heading)) / 2)
            << heading;
        // One left edge for the block: the widest line centred on the badge.
        int left = c.badgeColumn + (272 - 6 * LongestLine(c.page)) / 2;
        // The lines keep their numbers from the table, so the first already lies one spacing down:
        // on page 3 in 4:3 it is at 30 + 19 * 1 + 65 = 114.
        for (int i = 0; i < CreditLines; i++) {
            EXPECT_EQ(layout.line[i].v, c.badgeRow + c.spacing * (i + 1) + 65) << "line " << i + 1;
            EXPECT_EQ(layout.line[i].h, left) << "line " << i + 1;
        }
    }
}

TEST_F(EndingTest, TheBadgeFadesInWithItsHeadingAndLinesInBlack)
{
    // Page 3: the badge at row 30, column 30, no message lines.
    EndingLayout layout;
    LayOutEndingPage(3, &layout);
    const int badgeX = 32, badgeY = 32; // on the badge, clear of its texts
    // The samples are taken one pixel inside the first character of the heading and of the first
    // line, where a solid glyph surely covers the frame.
    const int headingX = layout.heading.h + 1, headingY = layout.heading.v + 1;
    const int lineX = layout.line[0].h + 1, lineY = layout.line[0].v + 1;
    DrawFrame(3, 10);
    EXPECT_EQ(At(badgeX, badgeY), Grey) << "no badge before frame 11";
    EXPECT_EQ(At(headingX, headingY), Grey);
    // The last case is on the way out: 241 - 230 = 11.
    struct Case {
        int n, level;
    } cases[] = {{11, 1}, {26, 16}, {41, 31}, {230, 11}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.n);
        SDL_FillRect(FrameSurface, nullptr, Grey);
        DrawFrame(3, c.n);
        // The badge uses half the level, rounded up, so it stays translucent even when fully in:
        // level 31 becomes 16, opacity 132 and weight 131, which turns grey 128 into 192.
        uint32_t badge = Blend(Grey, 0xFFFFFF, GlyphWeight(FadeOpacity((c.level + 1) >> 1)));
        EXPECT_EQ(At(badgeX, badgeY), badge);
        // The text lies on top of the badge, so its blend starts from the badge colour just
        // computed and not from Grey. It uses the full level, not the halved one.
        uint32_t text = Blend(badge, 0, GlyphWeight(FadeOpacity(c.level)));
        EXPECT_EQ(At(headingX, headingY), text);
        EXPECT_EQ(At(lineX, lineY), text);
    }
}

// Character k of the text starts at frame 21 + k and gains a level per frame. The second line
// counts on from the 30 characters of the first, which puts its start at frame 51.
TEST_F(EndingTest, MessageLinesFadeInOneCharacterFurtherEachFrame)
{
    // Page 1: the badge low, the two lines at rows 100 and 130; 30 characters in the first.
    EndingLayout layout;
    LayOutEndingPage(1, &layout);
    const MPoint first = layout.message[0], second = layout.message[1];
    // The glyph's top row: its own shadow starts a row lower.
    auto charPixel = [&](MPoint pen, int k) { return At(pen.h + 10 * k + 3, pen.v); };
    DrawFrame(1, 20);
    EXPECT_EQ(charPixel(first, 0), Grey) << "nothing before frame 21";

    SDL_FillRect(FrameSurface, nullptr, Grey);
    DrawFrame(1, 25); // characters 0..4, the first five frames into its fade
    // At frame 25 character 0 is at level 5 and character 4 at level 1; character 5 would only
    // start at frame 26.
    for (int k = 0; k < 5; k++)
        EXPECT_EQ(charPixel(first, k), Blend(Grey, 0xFFFFFF, GlyphWeight(FadeOpacity(5 - k)))) << k;
    EXPECT_EQ(charPixel(first, 5), Grey);

    SDL_FillRect(FrameSurface, nullptr, Grey);
    DrawFrame(1, 60); // the first character full, its black shadow one row below the glyph
    EXPECT_EQ(charPixel(first, 0), Blend(Grey, 0xFFFFFF, 254));
    // The font picture is 12 rows high with 11 rows of glyph, so row 11 is the first below the
    // glyph and shows the shadow alone.
    EXPECT_EQ(At(first.h + 1, first.v + 11), Blend(Grey, 0, 254));
    EXPECT_EQ(At(first.h, first.v + 11), Grey) << "the shadow starts one column right";

    // The second line goes on where the first ended.
    SDL_FillRect(FrameSurface, nullptr, Grey);
    DrawFrame(1, 50);
    EXPECT_EQ(charPixel(second, 0), Grey);
    // No refill is needed after frame 50: the check above shows that the pixel is still Grey.
    // Level 1 then gives opacity 8 and weight 7.
    DrawFrame(1, 51);
    EXPECT_EQ(charPixel(second, 0), Blend(Grey, 0xFFFFFF, GlyphWeight(8)));
}

// Draws the scrolling text on a surface of its own, 300 by 480, with the fonts that EndingTest
// installs. No acquire is needed here, because DrawCreditsText takes its target as an argument.
class CreditsTextTest : public EndingTest {
  protected:
    SDL_Surface *work = nullptr;
    void SetUp() override
    {
        EndingTest::SetUp();
        work = MakeSurface32(300, 480, Grey);
    }
    void TearDown() override
    {
        SDL_FreeSurface(work);
        EndingTest::TearDown();
    }
    uint32_t WorkAt(int x, int y) const { return Pixel32At(work, x, y) & 0xFFFFFF; }
    void Draw(int scroll)
    {
        SDL_FillRect(work, nullptr, Grey);
        DrawCreditsText(work, scroll);
    }
    int ChangedPixels() const
    {
        int changed = 0;
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 300; x++) changed += WorkAt(x, y) != Grey;
        return changed;
    }
    // The row is the top row of a text, which sets the level for the whole text. Row 95 gives
    // level 14, opacity 115 and weight 114, so red and green rise from 128 to 184 and blue falls
    // to 71.
    uint32_t Yellow(int row) const
    {
        return Blend(Grey, 0xFFFF00, GlyphWeight(FadeOpacity(CreditsFadeLevel(row))));
    }
};

TEST_F(CreditsTextTest, NothingIsDrawnFromRow440OnNorAboveRow40)
{
    Draw(415); // the first heading at row 440, everything else below it
    EXPECT_EQ(ChangedPixels(), 0);
    Draw(411); // the first heading at row 436: the faintest level
    EXPECT_EQ(WorkAt(51, 437), Yellow(436));
    Draw(14); // "Programming" at row 39, its line at row 64
    // The heading's 12 rows reach down to row 50, past the limit of 40, yet none shows: its top
    // row, 39, has level 0 and decides for all of them.
    for (int y = 39; y < 51; y++) EXPECT_EQ(WorkAt(51, y), Grey) << "row " << y;
    EXPECT_EQ(WorkAt(71, 65), Yellow(64));
    Draw(-1100); // every text above the top
    EXPECT_EQ(ChangedPixels(), 0);
}

TEST_F(CreditsTextTest, HeadingsAtColumn50LinesAt70AndTheMusicListRunsOn)
{
    // Scroll -150: section 2's heading at row 95 and its lines at 120..180, sections 3
    // and 4 straight on at 200..280 and 300..360, section 5's heading at 405.
    Draw(-150);
    // Sampled at row 96 but expected at the level of row 95. The two rows have different levels,
    // 15 and 14, so this also shows that the top row decides.
    EXPECT_EQ(WorkAt(51, 96), Yellow(95)) << "the \"Music\" heading";
    EXPECT_EQ(WorkAt(71, 181), Yellow(180)) << "the last line of section 2";
    EXPECT_EQ(WorkAt(71, 201), Yellow(200)) << "section 3 follows 20 rows on";
    EXPECT_EQ(WorkAt(71, 301), Yellow(300)) << "section 4 follows 20 rows on";
    // Lines start at column 70, so only a heading could paint column 51 between these rows.
    for (int y = 110; y < 405; y++) EXPECT_EQ(WorkAt(51, y), Grey) << "no heading at row " << y;
    EXPECT_EQ(WorkAt(51, 406), Yellow(405)) << "\"Source Port\"";
    EXPECT_EQ(WorkAt(69, 201), Grey) << "lines start at column 70";
    EXPECT_EQ(WorkAt(49, 96), Grey) << "headings start at column 50";
}

// ---------------------------------------------------------------- the screens on a driven clock

uint32_t scriptMs;
// Runs after each scripted sleep with the clock already moved on. The tests use it to look at the
// frame and to feed in input while a screen's own loop is running.
std::function<void()> onSleep;
uint32_t ScriptNow(void) { return scriptMs; }
void ScriptSleep(uint32_t ms)
{
    // A sleep of 0 counts as one millisecond, or a loop that polls with zero sleeps would never
    // see time pass.
    scriptMs += ms ? ms : 1;
    if (onSleep) onSleep();
}

void PushButton(bool down)
{
    SDL_Event e = {};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    // SDL copies the event into its queue, so the local variable may go out of scope.
    SDL_PushEvent(&e);
}

// Runs whole screens with no real waiting: time moves only in ScriptSleep, keys come from the
// array below and clicks from the SDL queue.
class ScreenRun : public EndingTest {
  protected:
    uint8_t keys[SDL_NUM_SCANCODES] = {};
    void SetUp() override
    {
        EndingTest::SetUp();
        scriptMs = 50000;
        SetTimeSource(ScriptNow, ScriptSleep);
        SetKeyboardStateForTest(keys, SDL_NUM_SCANCODES);
        // Throws away events left by earlier tests, which a screen could take for a click.
        DrainEvents();
    }
    void TearDown() override
    {
        // Cleared first, because the hook captures locals of the test body by reference and these
        // are gone by now.
        onSleep = nullptr;
        SetTimeSource(nullptr, nullptr);
        // Detaches the keys array, which is a member and dies with the fixture.
        SetKeyboardStateForTest(nullptr, 0);
        PushButton(false);
        quitRequested = false;
        // A screen that fades out leaves the brightness at 0, as the tests below check.
        SetFrameBrightness(1.0f);
        EndingTest::TearDown();
    }
};

// Each page picture says in its first column which page and which row it is: red
// 16 * page + 8, green and blue the row.
const bool panDown[EndingPages] = {true, false, true, false, true, false, false};

TEST_F(ScreenRun, AClickEndsOnlyThePageItFallsIn)
{
    for (int page = 0; page < EndingPages; page++) {
        // Four columns by 730 rows of RGB. A frame of 480 rows can start at rows 0 to 250 of such
        // a picture, which covers the whole pan.
        std::vector<uint8_t> rgb(4 * 730 * 3);
        for (int y = 0; y < 730; y++)
            for (int x = 0; x < 4; x++) {
                uint8_t *p = &rgb[(y * 4 + x) * 3];
                p[0] = (uint8_t)(16 * page + 8);
                p[1] = (uint8_t)(y & 0xFF);
                p[2] = (uint8_t)(y >> 8);
            }
        folder.WritePNG(304 + page, 4, 730, rgb.data());
    }
    // Page 3 is clicked 50 frames in, page 4 never; the others 3 frames in, to keep the
    // test short.
    const int clickAt[EndingPages] = {3, 3, 3, 50, -1, 3, 3};
    // The hook records here the last frame seen of each page and the order in which pages appear.
    // clickedPage allows one click per page.
    int lastFrame[EndingPages], order[EndingPages], pagesSeen = 0, clickedPage = -1;
    bool release = false;
    for (int &f : lastFrame) f = -1;
    onSleep = [&] {
        // The button goes up one sleep after it went down, so the loop gets a chance to see it
        // held.
        if (release) {
            PushButton(false);
            release = false;
        }
        uint32_t p = At(0, 0);
        // Undoes the colour code above: green is the low byte of the row and blue the high byte,
        // so green 44 and blue 1 mean row 300.
        int red = (int)(p >> 16), row = (int)(p >> 8 & 0xFF) + 256 * (int)(p & 0xFF);
        // Skips a frame that shows no page at full brightness. The initial Grey has red 128, which
        // leaves remainder 0 and is passed over.
        if (red % 16 != 8) return;
        // A page that pans down shows row n at frame n; the others start at row 250 and move up,
        // so row 200 there means frame 50.
        int page = red / 16, n = panDown[page] ? row : 250 - row;
        if (pagesSeen == 0 || order[pagesSeen - 1] != page) order[pagesSeen++] = page;
        lastFrame[page] = std::max(lastFrame[page], n);
        // The test is at least, not equal, so the click still happens if the hook misses the exact
        // frame.
        if (clickAt[page] >= 0 && n >= clickAt[page] && clickedPage != page) {
            PushButton(true);
            release = true;
            clickedPage = page;
        }
    };
    RunEnding();
    // Fatal on failure, as the loop after it reads that many entries of order.
    ASSERT_EQ(pagesSeen, EndingPages);
    for (int page = 0; page < EndingPages; page++) EXPECT_EQ(order[page], page);
    EXPECT_GE(lastFrame[3], 50);
    // One further frame may be shown before the loop notices the press.
    EXPECT_LE(lastFrame[3], 51) << "the click ended page 3";
    EXPECT_EQ(lastFrame[4], 249) << "page 4 ran its 250 frames";
    for (int page : {0, 1, 2, 5, 6}) EXPECT_LE(lastFrame[page], 4) << "page " << page;
    EXPECT_EQ(FrameBrightness(), 0.0f) << "the last page faded out";
}

class CreditsRun : public ScreenRun {
  protected:
    const uint32_t PictureColour = 0x305070;
    int32_t start = 0;
    void SetUp() override
    {
        ScreenRun::SetUp();
        WriteSolidPicture(folder, 301, 640, 480, PictureColour);
        // Read after the scripted clock is installed, so that later differences are all measured
        // on that clock.
        start = RawTicks();
    }
    // The top row of the first text in the band's column 101, or -1.
    int FirstTextRow() const
    {
        // Whatever differs from the picture's colour counts as text, which is why the picture is a
        // single colour.
        for (int y = 0; y < 480; y++)
            if (At(101, y) != PictureColour) return y;
        return -1;
    }
};

TEST_F(CreditsRun, TheTextScrollsUpAndAClickEndsAtOnce)
{
    int earlyRow = -1, lateRow = -1;
    int32_t clickTick = 0;
    onSleep = [&] {
        int32_t t = RawTicks() - start;
        // Each row is sampled once; while no text is found the value stays -1 and the next sleep
        // tries again.
        if (earlyRow < 0 && t >= 200) earlyRow = FirstTextRow();
        if (lateRow < 0 && t >= 290) lateRow = FirstTextRow();
        if (!clickTick && t >= 300) {
            clickTick = RawTicks();
            PushButton(true); // shorter than a frame
            PushButton(false);
        }
    };
    RunCredits();
    ASSERT_NE(clickTick, 0);
    EXPECT_LT(RawTicks() - clickTick, 50) << "a frame and the fade out";
    EXPECT_EQ(FrameBrightness(), 0.0f);
    EXPECT_EQ(At(500, 200), PictureColour) << "the picture beside the band";
    ASSERT_GT(earlyRow, 40);
    // The samples are 90 ticks apart, so 90 / 3 = 30 rows. The tolerance covers samples that fall
    // between frames.
    EXPECT_NEAR(earlyRow - lateRow, 30, 2) << "one row every 3 ticks";
}

TEST_F(CreditsRun, AKeyDoesNotStopTheScrollButEndsTheWaitAfterIt)
{
    onSleep = [&] {
        // The key goes down during the scroll and stays down, so it is still held when the wait
        // begins.
        if (RawTicks() - start >= 100) keys[SDL_SCANCODE_A] = 1;
    };
    RunCredits();
    int32_t took = RawTicks() - start;
    // The fade in, 1500 frames of 3 ticks, the fade out.
    EXPECT_GE(took, 4500);
    // The 150 ticks above the scroll's 4500 leave room for both fades.
    EXPECT_LE(took, 4500 + 150);
}

TEST_F(CreditsRun, WithoutInputTheCreditsWaitAfterTheScroll)
{
    int32_t clickTick = 0;
    onSleep = [&] {
        // Well past the 4650 ticks that the scroll and the fades may take, so the credits must
        // still be waiting when the click comes.
        if (!clickTick && RawTicks() - start >= 7000) {
            clickTick = RawTicks();
            PushButton(true);
            PushButton(false);
        }
    };
    RunCredits();
    // If RunCredits had returned by itself before tick 7000, the hook would not have clicked and
    // clickTick would still be 0.
    ASSERT_NE(clickTick, 0) << "the credits ended without input";
    EXPECT_LT(RawTicks() - clickTick, 50);
}

TEST_F(CreditsRun, ClosingTheWindowEndsThem)
{
    onSleep = [&] {
        if (RawTicks() - start >= 200) quitRequested = true;
    };
    RunCredits();
    // Far below the 4500 ticks of the scroll, so the closing did cut it short.
    EXPECT_LT(RawTicks() - start, 300);
}

} // namespace
