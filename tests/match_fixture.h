// match_fixture.h -- a fixture for the match flow: the rules' fixture plus a play-screen background and a clock that follows every wait.
#pragma once
#include <functional>

#include "game_fixture.h"
#include "graphics/font.h"

// On top of GameTest: a 640x480 play-screen background, no menu requested, no game set
// up yet, the normal (not widescreen) view. Frames follow the clock wherever the code
// under test has moved it (fades and presents sleep on the test clock).
class MatchTest : public GameTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // One tick after the clock's current one: the keyboard, then UpdatePlayers.
    void Step(int count = 1);
    // Steps until done() holds; false when the limit runs out first.
    bool StepUntil(const std::function<bool()> &done, int limit = 3000);
    bool StepUntilMode(int player, int mode, int limit = 3000);
    // One whole main-loop pass a tick after the clock's current one.
    bool Pass();
    // A candy in the player's spawn cell: the next spawn loses.
    void BlockSpawn(int player);
    // The frame's pixel at a point inside a screen rectangle.
    uint32_t FrameAt(const MRect &r, int dx = 2, int dy = 2) const;
    // The tick the clock reads now (raw, which equals the game clock while unpaused).
    int32_t Now() const;

    // Big glyphs (picture 203) in which every glyph is one solid colour, BigGlyphColour.
    void InstallSolidBigGlyphs();
    // Fonts 254 and 256 with solid glyphs: the digits 7 pixels wide, S and P 9, A and B 12.
    void InstallSolidFonts();

    // A player at every name entry the game asks for: once its box stands open, the name
    // is typed, then Return. Installs the scripted clock and a name font (251) with solid
    // glyphs, as the entry takes only characters its font draws. Counts the entries
    // answered, and notes whether the first came with the game-over picture on screen.
    void AnswerNameEntries(const char *name);
    int nameEntriesAnswered = 0;

  private:
    bool glyphsInstalled = false, fontsInstalled = false, nameFontInstalled = false;
    FontRecord savedFonts[2], savedNameFont;
    int32_t entrySeenAt = -1;
    int entryStage = 0;
};

uint32_t BigGlyphColour(char c);

const uint32_t ScreenColour = 0x405060;
