// test_highscores.cpp -- the high-score screen: both layouts, the tint, the cut names, Backspace, the menu entry, and Blinds.
#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

#include "graphics/font.h"
#include "prefs/prefs.h"
#include "game/board.h"
#include "screens/autopilot.h"
#include "screens/highscores.h"
#include "screens/menu.h"
#include "screens/records.h"
#include "script_input.h"
#include "shell/clock.h"
#include "shell/shell.h"
#include "support.h"
#include "video/keyboard.h"
#include "video/present.h"

namespace {

const int GlyphWidth = 12;

uint8_t heldKeys[SDL_NUM_SCANCODES];
void HoldKey(SDL_Scancode key, bool held) { heldKeys[key] = held; }

// Twelve level backgrounds, each one solid colour of its own (set k: BackgroundOf(k)),
// solid fonts 250 and 251 with glyphs 12 pixels wide, and the scripted clock.
class HighScoreScreen : public testing::Test {
  protected:
    // Written once for the suite: twelve pictures take a while to compress.
    static TempResourceFolder *folder;
    bool savedWide = widescreen;
    int32_t start = 0;
    std::vector<SDL_Surface *> views; // the frame as script steps saw it, in order
    SDL_Surface *seen = nullptr;      // the latest of them

    static uint32_t BackgroundOf(int set) { return 0x102030u + 0x0A0804u * (uint32_t)set; }

    static void SetUpTestSuite()
    {
        folder = new TempResourceFolder;
        for (int set = 0; set < 12; set++)
            WriteSolidPicture(*folder, 100 * set + 1001, 640, 480, BackgroundOf(set));
        WriteSolidFont(*folder, 250, fontCharacterSets[0], GlyphWidth, 12);
        WriteSolidFont(*folder, 251, fontCharacterSets[1], GlyphWidth, 16);
        WriteSolidPicture(*folder, 302, 640, 480, 0x808080);
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    void SetUp() override
    {
        LoadFont(GetFont(250), 250, fontCharacterSets[0]);
        LoadFont(GetFont(251), 251, fontCharacterSets[1]);
        ResetHighScores();
        ResetBestCombo();
        testclock::Install(20000);
        script::Install();
        script::MovePointer(0, 0);
        memset(heldKeys, 0, sizeof heldKeys);
        SetKeyboardStateForTest(heldKeys, SDL_NUM_SCANCODES);
        start = RawTicks();
    }
    void TearDown() override
    {
        for (SDL_Surface *view : views) SDL_FreeSurface(view);
        CloseTestWindow();
        widescreen = savedWide;
        quitRequested = false;
        SetFrameBrightness(1.0f);
        SetKeyboardStateForTest(nullptr, 0);
        mouseButtonDown = 0;
        testclock::Uninstall();
        ResetHighScores();
        ResetBestCombo();
    }
    void Open(bool wide)
    {
        widescreen = wide;
        OpenTestWindow();
    }
    // Keeps a copy of the frame at a tick after the start.
    void LookAt(int32_t ticks)
    {
        script::At(start + ticks, [this] {
            seen = SDL_ConvertSurface(FrameSurface, FrameSurface->format, 0);
            views.push_back(seen);
        });
    }
    // Which of the kept views to read: the latest unless a test picks another.
    void Use(size_t view) { seen = views.at(view); }
    uint32_t Seen(int x, int y) const { return Pixel32At(seen, x, y) & 0xFFFFFF; }
    // The picture set whose background the screen shows, from a corner no text reaches.
    int SetShown() const
    {
        for (int set = 0; set < 12; set++)
            if (Seen(630, 8) == BackgroundOf(set)) return set;
        return -1;
    }
    void CheckTable(bool wide);
};
TempResourceFolder *HighScoreScreen::folder;

uint32_t Pack(const int c[3]) { return (uint32_t)(c[0] << 16 | c[1] << 8 | c[2]); }

// Shows the table in one layout with a 39-character name at rank 3, and checks the
// title, every entry's colour and columns, and the cut name.
void HighScoreScreen::CheckTable(bool wide)
{
    Open(wide);
    SetRecordName(highScores[2].name, std::string(39, 'W').c_str());
    highScores[9].score = -5;
    LookAt(100); // the blinds are in after 64 ticks
    script::At(start + 110, [] { HoldKey(SDL_SCANCODE_SPACE, true); });
    script::At(start + 400, script::CloseWindow);
    ShowHighScores();
    EXPECT_FALSE(script::windowClosed) << "a held key ends the screen";
    EXPECT_EQ(FrameBrightness(), 0.0f);
    EXPECT_EQ(Pixel32At(FrameSurface, 320, 240) & 0xFFFFFF, 0u) << "the blinds have closed";
    ASSERT_NE(seen, nullptr);
    int set = SetShown();
    ASSERT_GE(set, 0) << "no level background on screen";
    uint32_t back = BackgroundOf(set);
    int tint[3];
    for (int c = 0; c < 3; c++) tint[c] = std::min((int)(back >> (16 - 8 * c) & 0xFF) + 112, 255);

    // The title in white on its own row; the entries start at column 85.
    int titleRow = wide ? 100 : 20;
    EXPECT_EQ(Seen(226, titleRow + 1), 0xFFFFFFu);
    EXPECT_EQ(Seen(226, titleRow - 1), back);
    const FontRecord *font = GetFont(wide ? 250 : 251);
    int advance = (int)font->width['W'];
    for (int i = 0; i < HighScoreCount; i++) {
        int row = wide ? 150 + 24 * i : 75 + 38 * i;
        int colour[3];
        for (int c = 0; c < 3; c++) colour[c] = ((tint[c] - 255) * i + 2550) / 10;
        EXPECT_EQ(Seen(86, row + 1), Pack(colour)) << "entry " << i;
        EXPECT_EQ(Seen(84, row + 1), back) << "entry " << i;
        // The leader stops short of the score, which starts at column 470.
        EXPECT_EQ(Seen(471, row + 1), Pack(colour)) << "entry " << i;
        EXPECT_EQ(Seen(450 + advance, row + 1), back) << "entry " << i;
    }
    // The long name is cut once the pen has passed column 429: had it run on, its
    // glyphs would cover the gap before the score.
    int row2 = wide ? 150 + 48 : 75 + 76;
    EXPECT_EQ(Seen(450 + advance, row2 + 1), back);
}

TEST_F(HighScoreScreen, In43TheTableFadesFromWhiteTowardTheTint) { CheckTable(false); }
TEST_F(HighScoreScreen, InWidescreenTheTableFadesFromWhiteTowardTheTint) { CheckTable(true); }

TEST_F(HighScoreScreen, WithNoKeyOrButtonTheScreenStaysUp)
{
    Open(true);
    script::At(start + 900, script::CloseWindow);
    ShowHighScores();
    EXPECT_TRUE(script::windowClosed);
    EXPECT_GE(RawTicks(), start + 900);
}

TEST_F(HighScoreScreen, AButtonPressEndsIt)
{
    Open(false);
    script::At(start + 120, [] { script::Button(true); });
    script::At(start + 600, script::CloseWindow);
    ShowHighScores();
    EXPECT_FALSE(script::windowClosed);
}

TEST_F(HighScoreScreen, BackspaceHeldAsItOpensResetsBothRecords)
{
    Open(true);
    highScores[0].score = 1;
    SetRecordName(highScores[5].name, "Someone");
    bestCombo.name[0] = 'Z';
    bestCombo.level = 3;
    HoldKey(SDL_SCANCODE_BACKSPACE, true);
    script::At(start + 600, script::CloseWindow);
    ShowHighScores();
    EXPECT_FALSE(script::windowClosed) << "the held Backspace also ends the screen";
    EXPECT_EQ(highScores[0].score, 40000);
    EXPECT_STREQ(highScores[5].name, "Ravedo");
    EXPECT_STREQ(bestCombo.name, "Tutorial");
    EXPECT_EQ(bestCombo.level, 14);
}

// "High Scores" shows the table, then replays the best combo; a record that cannot be
// played is replaced by the default and the menu comes back instead.
TEST_F(HighScoreScreen, ChosenInTheMenuItShowsTheTableThenTheReplayOrTheMenu)
{
    Open(false);
    for (bool playable : {true, false}) {
        SCOPED_TRACE(playable ? "a playable record" : "a damaged record");
        for (SDL_Surface *view : views) SDL_FreeSurface(view);
        views.clear();
        ResetBestCombo();
        if (!playable) bestCombo.level = 13;
        quitRequested = false;
        script::Install();
        start = RawTicks();
        script::At(start + 60, [] { script::MovePointer(330, 450); }); // "High Scores"
        script::At(start + 70, [] { script::Button(true); });
        script::At(start + 75, [] { script::Button(false); });
        LookAt(250); // the menu has faded out and the table is in
        script::At(start + 260, [] { HoldKey(SDL_SCANCODE_SPACE, true); });
        script::At(start + 270, [] { HoldKey(SDL_SCANCODE_SPACE, false); });
        LookAt(500); // the menu again, unless the replay runs
        script::At(start + 520, script::CloseWindow);
        ShowMainMenu();
        ASSERT_GE(views.size(), 1u);
        Use(0);
        EXPECT_GE(SetShown(), 0) << "the table over a level background";
        if (playable) {
            EXPECT_FALSE(script::windowClosed) << "the menu gave way to the replay";
            EXPECT_EQ(players[0].control, Autopilot);
            ASSERT_NE(CurrentScriptCommand(), nullptr);
            EXPECT_EQ(CurrentScriptCommand()->command, Wait) << "the replay's first look";
        } else {
            EXPECT_TRUE(script::windowClosed) << "the menu came back and stayed until the window closed";
            EXPECT_TRUE(quitRequested);
            EXPECT_EQ(bestCombo.level, 14) << "the default in place of the damaged record";
            ASSERT_EQ(views.size(), 2u);
            Use(1);
            EXPECT_EQ(Seen(320, 140), 0x808080u) << "the menu picture after the table";
        }
    }
}

// Blinds over a solid source: each band is the source, black, or the source darkened.
class BlindsTest : public HighScoreScreen {};

TEST_F(BlindsTest, InRevealsFromTheBottomBandAndOutDarkensFromIt)
{
    Open(false);
    SDL_Surface *source = MakeSurface32(640, 480, 0xC08040);
    SDL_Surface *work = MakeSurface32(640, 480, 0x00FF00);
    auto brightness = [this](int band) { return (int)(Seen(320, 15 * band + 7) >> 16); };

    LookAt(32); // halfway
    int32_t before = RawTicks();
    Blinds(source, work, 31, -32);
    int32_t took = RawTicks() - before;
    EXPECT_GE(took, 64) << "one frame per tick for h = 31 .. -32";
    EXPECT_LE(took, 66);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(brightness(0), 0) << "the top band is still black";
    EXPECT_GT(brightness(31), 0x90) << "the bottom band is nearly revealed";
    for (int band = 1; band < 32; band++) EXPECT_GE(brightness(band), brightness(band - 1)) << band;
    for (int y : {0, 240, 479}) EXPECT_EQ(Pixel32At(FrameSurface, 100, y) & 0xFFFFFF, 0xC08040u) << y;

    start = RawTicks();
    LookAt(32);
    Blinds(source, work, -31, 32);
    EXPECT_EQ(Seen(320, 7), 0xC08040u) << "the top band is still the picture";
    EXPECT_LT(brightness(31), 0x40) << "the bottom band is nearly dark";
    for (int band = 1; band < 32; band++) EXPECT_LE(brightness(band), brightness(band - 1)) << band;
    for (int y : {0, 240, 479}) EXPECT_EQ(Pixel32At(FrameSurface, 100, y) & 0xFFFFFF, 0u) << y;
    SDL_FreeSurface(source);
    SDL_FreeSurface(work);
}

} // namespace
