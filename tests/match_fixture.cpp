// match_fixture.cpp -- a fixture for the match flow: the rules' fixture plus a play-screen background and a clock that follows every wait.
#include "match_fixture.h"

#include <string>

#include "game/score.h"
#include "game/statemachine.h"
#include "prefs/prefs.h"
#include "screens/dialogs.h"
#include "screens/match.h"
#include "screens/records.h"
#include "script_input.h"
#include "shell/clock.h"
#include "shell/shell.h"
#include "support.h"
#include "video/keyboard.h"
#include "video/present.h"

// Runs match code on the test clock. Step and Pass both move on one tick from wherever the clock
// stands, so time that the game's own waits have used up is kept rather than wound back. SetUp
// prepares the base fixture first and then the match globals on top, and TearDown takes them away
// in the opposite order. The Install helpers and AnswerNameEntries replace shared fonts and glyph
// sheets, each leaving a flag that tells TearDown what to free and put back.
void MatchTest::SetUp()
{
    GameTest::SetUp();
    backgroundSurface = MakeSurface32(640, 480, ScreenColour);
    showMainMenu = false;
    needsFullRedraw = false;
    gameSetUp = false;
    widescreen = false;
    widescreenBand.y = 60;
    credits = 0;
    seeThroughDivisor[0] = seeThroughDivisor[1] = 90;
    // A game's end asks for a name when a record was won; the records start as the
    // defaults with no combo pending, whatever a test before this one left.
    ResetHighScores();
    ResetBestCombo();
    pendingCombo = {};
}

void MatchTest::TearDown()
{
    if (glyphsInstalled) {
        SDL_FreeSurface(bigGlyphs);
        SDL_FreeSurface(bigGlyphMask);
        bigGlyphs = bigGlyphMask = nullptr;
    }
    // Free the solid surface first: copying the saved record back overwrites the only pointer to
    // it.
    if (nameFontInstalled) {
        SDL_FreeSurface(GetFont(251)->surface);
        *GetFont(251) = savedNameFont;
    }
    if (fontsInstalled) {
        for (int k = 0; k < 2; k++) {
            FontRecord *font = GetFont(k ? 256 : 254);
            SDL_FreeSurface(font->surface);
            *font = savedFonts[k];
        }
    }
    SDL_FreeSurface(backgroundSurface);
    backgroundSurface = nullptr;
    showMainMenu = true;
    gameSetUp = false;
    focusRegainedHook = DoNothingHook;
    SetFrameBrightness(1.0f);
    GameTest::TearDown();
}

int32_t MatchTest::Now() const { return RawTicks(); }

void MatchTest::Step(int count)
{
    for (int k = 0; k < count; k++) {
        SetTick(RawTicks() + 1);
        ReadKeyboard();
        UpdatePlayers();
    }
}

bool MatchTest::StepUntil(const std::function<bool()> &done, int limit)
{
    // done() is tested before each step, so a condition that already holds costs no tick. The test
    // after the loop still counts one that comes true on the last step allowed.
    for (int k = 0; k < limit && !done(); k++) Step();
    return done();
}

bool MatchTest::StepUntilMode(int player, int mode, int limit)
{
    return StepUntil([=] { return players[player].mode == mode; }, limit);
}

bool MatchTest::Pass()
{
    SetTick(RawTicks() + 1);
    return MainLoopPass();
}

void MatchTest::BlockSpawn(int player)
{
    boards[player].kind[CellIndex(2, 1)] = 1;
    boards[player].kind[CellIndex(2, 2)] = 2;
}

uint32_t MatchTest::FrameAt(const MRect &r, int dx, int dy) const
{
    // The mask drops the top byte, so the result compares directly with 0xRRGGBB constants.
    return Pixel32At(FrameSurface, r.left + dx, r.top + dy) & 0xFFFFFF;
}

// Cell of a character in the 41-cell sheet: letters 0..25, digits 27..36 ('7' is 34), the four
// label signs 37..40. Everything else, the full stop included, shares cell 26.
static int BigGlyphIndex(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= '0' && c <= '9') return 27 + (c - '0');
    const char *labels = "!\"#$";
    for (int k = 0; k < 4; k++)
        if (labels[k] == c) return 37 + k;
    return 26;
}

// The index plus one goes into the red byte, so neighbouring glyphs differ and none has red 0: 'A'
// is 0x010080, '$' is 0x290080.
uint32_t BigGlyphColour(char c) { return 0x010000u * (BigGlyphIndex(c) + 1) + 0x80; }

void MatchTest::InstallSolidBigGlyphs()
{
    bigGlyphs = MakeSurface32(16 * 41, 32, 0);
    const char *all = "ABCDEFGHIJKLMNOPQRSTUVWXYZ.0123456789!\"#$";
    for (const char *c = all; *c; c++) {
        SDL_Rect r = {16 * BigGlyphIndex(*c), 0, 16, 32};
        SDL_FillRect(bigGlyphs, &r, BigGlyphColour(*c));
    }
    bigGlyphMask = MakeSurface8(16 * 41, 32, 255);
    glyphsInstalled = true;
}

void MatchTest::InstallSolidFonts()
{
    for (int k = 0; k < 2; k++) {
        // TearDown repeats this mapping of k to font number, so the two must stay in step or the
        // saved records return to the wrong fonts.
        FontRecord *font = GetFont(k ? 256 : 254);
        savedFonts[k] = *font;
        *font = FontRecord{};
        font->surface = MakeSurface8(16, 20, 255);
    }
    FontRecord *digits = GetFont(254), *labels = GetFont(256);
    for (int c = '0'; c <= '9'; c++) digits->width[c] = 7;
    digits->width['S'] = digits->width['P'] = 9;
    labels->width['A'] = labels->width['B'] = 12;
    fontsInstalled = true;
}

void MatchTest::AnswerNameEntries(const char *name)
{
    // Done once per test: a second pass would save the solid font as if it were the original.
    if (!nameFontInstalled) {
        FontRecord *font = GetFont(251);
        savedNameFont = *font;
        *font = FontRecord{};
        font->surface = MakeSurface8(16, 20, 255);
        for (int c = ' '; c < 127; c++) font->width[c] = 10;
        nameFontInstalled = true;
    }
    script::Install();
    // The hook outlives this call, so it holds its own copy of the text, not the caller's pointer.
    std::string typed = name;
    script::OnEverySleep([this, typed] {
        // With no box open the stages start over, which lets the same hook answer the next entry
        // too.
        if (!keyCaptureOn || !dialogTitle) {
            entrySeenAt = -1;
            entryStage = 0;
            return;
        }
        if (entrySeenAt < 0) entrySeenAt = RawTicks();
        // Typing and Return on frames of their own, once the box stands open.
        if (entryStage == 0 && RawTicks() - entrySeenAt >= 30) {
            // Whatever the buffer held is dropped, so the entry consists of the typed text alone.
            // For a box first seen at tick 500, this happens at the first sleep from tick 530 on,
            // and Return follows from 540 on.
            nameBuffer[0] = 0;
            script::TypeText(typed.c_str());
            entryStage = 1;
        } else if (entryStage == 1 && RawTicks() - entrySeenAt >= 40) {
            script::PressKey(SDLK_RETURN);
            entryStage = 2;
            nameEntriesAnswered++;
        }
    });
}
