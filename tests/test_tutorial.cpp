// test_tutorial.cpp -- the scripted player's commands, the speech bubble and the whole tutorial on the driven clock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/random.h"
#include "match_fixture.h"
#include "opponent/character.h"
#include "prefs/prefs.h"
#include "screens/autopilot.h"
#include "screens/bubble.h"
#include "screens/dialog.h"
#include "screens/highscores.h"
#include "screens/match.h"
#include "screens/records.h"
#include "screens/tutorial.h"
#include "shell/clock.h"
#include "shell/shell.h"
#include "support.h"
#include "video/keyboard.h"
#include "video/present.h"

namespace {

// The left board is scripted, the right one takes no part. The bubble font has solid
// glyphs GlyphWidth wide and 20 rows tall; its tail outline is wider than its fill.
class ScriptTest : public MatchTest {
  protected:
    // Bubble widths in the tests come from this number: the longest line's glyphs times 7, but at
    // least 40, plus 25 pixels of border. Fourteen glyphs give 98 + 25 = 123, so a bubble whose
    // right edge is 236 starts at column 113.
    static const int GlyphWidth = 7;
    FontRecord savedFont;

    // The base fixture goes first, because the player state and font record changed here build on
    // what it sets up. Font 253 is then replaced whole by a made-up one, so expected pixels can be
    // worked out from fixed glyph sizes and not from real artwork.
    void SetUp() override
    {
        MatchTest::SetUp();
        players[0].control = Autopilot;
        LeaveOutPlayer1();
        FontRecord *font = GetFont(253);
        // A plain copy of the record, including its surface pointer. The original surface is not
        // freed, so putting the copy back in TearDown makes the font usable again.
        savedFont = *font;
        *font = FontRecord{};
        font->surface = MakeSurface8(16, 20, 255);
        for (const char *c = fontCharacterSets[253 - FirstFontID]; *c; c++)
            font->width[(uint8_t)*c] = GlyphWidth;
        // Characters 1 and 2 are the tail's outline and its fill. With widths 12 and 8 from the
        // same pen column, offsets 0 to 7 show the white fill, 8 to 11 show the black outline and
        // 12 onward lie outside the tail; the tests probe offsets 3, 10 and 14.
        font->width[1] = 12;
        font->width[2] = 8;
        PrepareMessages();
        HideMessages();
    }
    // The test font's surface is freed while the record still points at it; restoring the saved
    // record first would lose that pointer and free the real font's surface instead. The key
    // bindings are reset because several tests rebind keys and the bindings are global.
    void TearDown() override
    {
        FontRecord *font = GetFont(253);
        SDL_FreeSurface(font->surface);
        *font = savedFont;
        RestoreDefaultKeyBindings();
        MatchTest::TearDown();
    }
};

// Builds a command that carries no text, so it does not suit Say, which takes its message from the
// last field.
ScriptCommand Command(int code, int first = 0, int second = 0) { return {code, first, second, nullptr}; }
const ScriptCommand End = Command(EndScript);

// Runs one control step per case and looks at whether the script went on. A command that waits
// leaves the script where it was, and one whose moment has come or passed moves it on by exactly
// one entry, so a script cannot hang on a pair that has already landed.
TEST_F(ScriptTest, EachCommandMovesOnOnlyInTheModesItWaitsFor)
{
    struct Case {
        const char *name;
        ScriptCommand command;
        int mode;
        bool bomb; // the falling pair is the bomb, which never turns
        bool movesOn;
    } cases[] = {
        {"Deal in Ready", Command(Deal, 1, 2), Ready, false, true},
        {"Deal while a pair falls", Command(Deal, 1, 2), PairFalling, false, false},
        {"Deal during the landing", Command(Deal, 1, 2), Landing, false, false},
        {"Deal while settling", Command(Deal, 1, 2), Settling, false, false},
        {"Move already there", Command(Move, 2), PairFalling, false, true},
        {"Move elsewhere", Command(Move, 4), PairFalling, false, false},
        {"Move after the touchdown", Command(Move, 4), Landing, false, true},
        {"Move with no pair", Command(Move, 4), Ready, false, true},
        {"Rotate", Command(Rotate), PairFalling, false, true},
        {"Rotate the bomb", Command(Rotate), PairFalling, true, false},
        {"Rotate the bomb after its touchdown", Command(Rotate), LandingFast, true, true},
        {"AwaitPlaced while falling", Command(AwaitPlaced), PairFalling, false, false},
        {"AwaitPlaced during the landing", Command(AwaitPlaced), Landing, false, true},
        {"AwaitPlaced in Ready", Command(AwaitPlaced), Ready, false, true},
        {"Drop while falling", Command(Drop), PairFalling, false, false},
        {"Drop during the landing", Command(Drop), LandingLocked, false, true},
        {"GiveSeeThrough in Ready", Command(GiveSeeThrough, 3), Ready, false, true},
        {"GiveSeeThrough while falling", Command(GiveSeeThrough, 3), PairFalling, false, false},
        {"AwaitReady in Ready", Command(AwaitReady), Ready, false, true},
        {"AwaitReady while matching", Command(AwaitReady), Matching, false, false},
        {"AwaitReady while falling", Command(AwaitReady), PairFalling, false, false},
    };
    for (const Case &c : cases) {
        // The pair stands in column 2, which makes Move 2 a move already finished and Move 4 one
        // still to do. The mode is set afterwards because PutPair leaves the pair falling, which
        // would overwrite the mode under test.
        PutPair(0, 2, 4, 3, 1, 2);
        players[0].pairIsBomb = c.bomb;
        players[0].mode = (int8_t)c.mode;
        ScriptCommand script[2] = {c.command, End};
        // The current command is a pointer into the array handed over here, not into a copy. The
        // array must therefore outlive the steps, and comparing addresses tells the tests exactly
        // how far the script has come.
        StartScript(script);
        ScriptedPlayerStep(0);
        EXPECT_EQ(CurrentScriptCommand(), c.movesOn ? &script[1] : &script[0]) << c.name;
    }
}

// Slots index colourOrder, so the expected kinds are read from the round's own order and the test
// holds for whichever order was drawn. A negative pivot slot uses its absolute value: -1 gives
// colourOrder[1] with the crazy flag set. The slots 9 and 8 give the two halves of the bomb and
// are not looked up.
TEST_F(ScriptTest, DealChoosesColoursBySlotsOfTheRoundsColourOrder)
{
    struct Case {
        int pivotSlot, satelliteSlot;
        int pivot, satellite, crazy, bomb;
    } cases[] = {
        {1, 1, colourOrder[1], colourOrder[1], 0, 0},
        {4, 3, colourOrder[4], colourOrder[3], 0, 0},
        {0, 6, colourOrder[0], colourOrder[6], 0, 0},
        {-1, 2, colourOrder[1], colourOrder[2], 1, 0}, // a negative pivot slot: Crazy Zorad
        {9, 8, BombBottom, BombTop, 0, 1},
    };
    for (const Case &c : cases) {
        PlayerState &s = players[0];
        s.mode = Ready;
        // Preset to 1 so that an ordinary deal has to clear the flag; starting from 0, a deal that
        // forgot to do so would still pass.
        s.nextIsCrazy = 1; // the last ordinary deal brought a Crazy Zorad
        ScriptCommand script[2] = {Command(Deal, c.pivotSlot, c.satelliteSlot), End};
        StartScript(script);
        ScriptedPlayerStep(0);
        EXPECT_EQ(s.mode, NewPair);
        EXPECT_EQ(s.nextPivotKind, c.pivot) << c.pivotSlot << "," << c.satelliteSlot;
        EXPECT_EQ(s.nextSatelliteKind, c.satellite) << c.pivotSlot << "," << c.satelliteSlot;
        EXPECT_EQ(s.nextIsCrazy, c.crazy) << c.pivotSlot << "," << c.satelliteSlot;
        EXPECT_EQ(s.nextIsBomb, c.bomb) << c.pivotSlot << "," << c.satelliteSlot;
    }
}

// Deal only fills in the next pair and sets NewPair; the spawn belongs to the following frame.
// Slot -2 checks the crazy flag through the spawn as well, where it turns up as pivotIsCrazy on
// the falling pair.
TEST_F(ScriptTest, ADealtPairSpawnsOnTheNextFrameAsDealt)
{
    players[0].mode = Ready;
    ScriptCommand script[] = {Command(Deal, -2, 5), Command(AwaitPlaced), End};
    StartScript(script);
    Step();
    EXPECT_EQ(players[0].mode, NewPair);
    Step();
    EXPECT_EQ(players[0].mode, PairFalling);
    EXPECT_EQ(players[0].pivotIsCrazy, 1);
    EXPECT_EQ(players[0].satelliteKind, colourOrder[5]);
    EXPECT_EQ(players[0].pairIsBomb, 0);
}

TEST_F(ScriptTest, MoveStepsOneColumnEveryTwelveTicks)
{
    PutPair(0, 2, 1, 3, 1, 2);
    // Gravity is put off far beyond the 40 steps so that the pair cannot land, and the repeat
    // timer is due now so that the first sideways step needs no delay. What remains is the rhythm
    // of the repeats alone.
    players[0].stepTime = tick + 100000; // the pair hangs in the air
    players[0].repeatTime = tick;
    ScriptCommand script[] = {Command(Move, 5), End};
    StartScript(script);
    std::vector<int> columns;
    // Entry k holds the column after step k + 1. From column 2 the pair reaches 3 at entry 0, 4 at
    // entry 12 and 5 at entry 24, which leaves 15 more steps for the command to notice that it is
    // at its target.
    for (int k = 0; k < 40; k++) {
        Step();
        columns.push_back(players[0].pairColumn);
    }
    EXPECT_EQ(columns[0], 3) << "the first step is due at once";
    EXPECT_EQ(columns[10], 3);
    EXPECT_EQ(columns[11], 3);
    EXPECT_EQ(columns[12], 4);
    EXPECT_EQ(columns[24], 5);
    EXPECT_EQ(CurrentScriptCommand(), &script[1]) << "at the target it moves on";
}

TEST_F(ScriptTest, AMoveTowardAnUnreachableColumnMovesOnOnceThePairLands)
{
    // A wall in column 2 up to row 1.
    SetBottomRows(0, {"..1...", "..2...", "..1...", "..2...", "..1...", "..2...", "..1...", "..2...",
                      "..1...", "..2...", "..1...", "..2..."});
    // The twelve rows fill rows 1 to 12 of column 2, with kinds alternating so that the wall holds
    // no group. The pair starts in column 4, can take one step to column 3 and is then blocked on
    // its way to column 0.
    PutPair(0, 4, 1, 3, 3, 4);
    ScriptCommand script[] = {Command(Move, 0), End};
    StartScript(script);
    int frames = 0;
    while (players[0].mode == PairFalling && frames < 1000) {
        Step();
        frames++;
    }
    EXPECT_EQ(players[0].pairColumn, 3) << "column 2 stands in the way";
    EXPECT_EQ(CurrentScriptCommand(), &script[0]) << "still trying while the pair falls";
    // A slow fall shows that the command really kept waiting through many control steps, and that
    // a blocked Move does not turn into a fast drop.
    EXPECT_GT(frames, 100);
    Step(); // the landing grace runs the control step
    EXPECT_EQ(CurrentScriptCommand(), &script[1]);
}

TEST_F(ScriptTest, ARefusedRotateWaitsAndGivesUpWhenThePairLands)
{
    PutPair(0, 2, 9, 3, BombBottom, BombTop);
    players[0].pairIsBomb = 1;
    ScriptCommand script[] = {Command(Rotate), End};
    StartScript(script);
    // Twenty refused attempts in a row must neither advance the script nor disturb the rotation.
    Step(20);
    EXPECT_EQ(CurrentScriptCommand(), &script[0]);
    EXPECT_EQ(players[0].pairRotation, 3);
    StepUntil([] { return players[0].mode != PairFalling; });
    // The touchdown and the control step that notices it fall on different frames, so one more
    // step is needed before the script can be seen to go on. The rotation is still 3 then: the
    // command gave up and did not turn the bomb late.
    Step();
    EXPECT_EQ(CurrentScriptCommand(), &script[1]);
    EXPECT_EQ(players[0].pairRotation, 3);
}

// Drop switches on the fast drop in its first step and stays current until the pair has touched
// down. A following command therefore cannot act on a pair that is still in the air.
TEST_F(ScriptTest, DropFastDropsAndWaitsForTheTouchdown)
{
    PutPair(0, 2, 1, 3, 1, 2);
    ScriptCommand script[] = {Command(Drop), End};
    StartScript(script);
    Step();
    EXPECT_EQ(players[0].fastDrop, 1);
    EXPECT_EQ(CurrentScriptCommand(), &script[0]);
    int frames = 0;
    while (players[0].mode == PairFalling && frames < 1000) {
        Step();
        frames++;
    }
    // Two ticks a row means that twice the board's height in rows is enough for a fall from the
    // very top, whatever row the pair starts in.
    EXPECT_LE(frames, 2 * BoardRows) << "half a row a tick";
    EXPECT_EQ(players[0].mode, LandingFast);
    Step();
    EXPECT_EQ(CurrentScriptCommand(), &script[1]);
}

// Eighteen candies are three for each of the six columns, so they must end as three full rows.
// They come from the script without having been announced by an opponent, so the pending count has
// to stay at 0 and must not be lowered by 18.
TEST_F(ScriptTest, GiveSeeThroughDropsThemOnTheScriptedBoardWithoutOverdrawingTheAnnouncement)
{
    players[0].mode = Ready;
    ScriptCommand script[] = {Command(GiveSeeThrough, 18), Command(AwaitReady), End};
    StartScript(script);
    Step();
    EXPECT_EQ(players[0].mode, DroppingSeeThrough);
    EXPECT_TRUE(StepUntilMode(0, Ready));
    int seeThrough = 0;
    for (int i = 0; i < BoardCells; i++) seeThrough += boards[0].kind[i] == SeeThrough;
    EXPECT_EQ(seeThrough, 18);
    // A row of the text is six cells and a line break, seven characters, so skipping 10 * 7 leaves
    // rows 10, 11 and 12.
    EXPECT_EQ(KindRows(0).substr(10 * 7), "SSSSSS\nSSSSSS\nSSSSSS\n") << "three whole rows";
    EXPECT_EQ(players[0].pendingSeeThrough, 0);
    EXPECT_EQ(players[0].readySeeThrough, 0);
    // The board has just become Ready, but the script learns of it at its next control step. That
    // is why AwaitReady is still current here and gone one step later.
    EXPECT_EQ(CurrentScriptCommand(), &script[1]);
    Step();
    EXPECT_EQ(CurrentScriptCommand(), &script[2]);
}

TEST_F(ScriptTest, AWaitIsNoticedOnlyAtTheNextControlStep)
{
    players[0].mode = Ready;
    ScriptCommand script[] = {Command(Wait, 10), End};
    StartScript(script);
    // Step advances the tick before the control step runs, so the wait begins at tick + 1. The
    // later steps add 9, 50 and 1 ticks, which makes the 60 checked at the end.
    int32_t start = tick + 1;
    Step(); // the wait begins: it ends 10 ticks later
    Step(9);
    EXPECT_EQ(CurrentScriptCommand(), &script[0]) << "9 ticks later";
    players[0].mode = Idle; // no control step
    Step(50);
    EXPECT_EQ(CurrentScriptCommand(), &script[0]) << "long past, but nobody looked";
    players[0].mode = Ready;
    Step();
    EXPECT_EQ(CurrentScriptCommand(), &script[1]);
    EXPECT_EQ(Now(), start + 60);
}

// A wait of 10 needs eleven steps: one to begin it, nine during which it holds and one on which it
// is found to be over. That last step does not begin the next command, so the wait of 3 takes four
// steps of its own.
TEST_F(ScriptTest, AWaitEndsOnTheTickItsTimeHasCome)
{
    players[0].mode = Ready;
    ScriptCommand script[] = {Command(Wait, 10), Command(Wait, 3), End};
    StartScript(script);
    Step();
    Step(9);
    EXPECT_EQ(CurrentScriptCommand(), &script[0]);
    Step();
    EXPECT_EQ(CurrentScriptCommand(), &script[1]) << "one command per step";
    Step();
    Step(2);
    EXPECT_EQ(CurrentScriptCommand(), &script[1]);
    Step();
    EXPECT_EQ(CurrentScriptCommand(), &script[2]);
}

// The end command does not advance, so stepping a finished script cannot run past the end of its
// array. The black frame and the menu flag are both set by the time the step returns.
TEST_F(ScriptTest, EndScriptFadesOutAsksForTheMenuAndStays)
{
    players[0].mode = Ready;
    ScriptCommand script[] = {End};
    StartScript(script);
    Step();
    EXPECT_TRUE(showMainMenu);
    EXPECT_EQ(FrameBrightness(), 0.0f);
    EXPECT_EQ(CurrentScriptCommand(), &script[0]);
}

// The cases pair a rebound key that must show up in the message with ones that must not: rebinding
// Right leaves the message about Left as it was, and so does rebinding the left player's own Left
// key.
TEST_F(ScriptTest, KeyNamesComeFromTheRightPlayersCurrentBindings)
{
    struct Case {
        int message;
        int player, action;
        int32_t key; // rebound to this first; 0 keeps the defaults
        const char *shown;
    } cases[] = {
        {6, 1, KeyLeft, 0, "Press 'Left'\nto make the pieces\nmove left."},
        {7, 1, KeyRight, 0, "Use 'Right' to\nmake the pieces\nmove right."},
        {9, 1, KeyRotate, 0, "Press 'Up'\nto make the pieces\nrotate."},
        {10, 1, KeyDrop, 0, "Also, 'Down'\ncauses the candy\nto drop faster."},
        {6, 1, KeyLeft, SDLK_j, "Press 'J'\nto make the pieces\nmove left."},
        {10, 1, KeyDrop, SDLK_SPACE, "Also, 'Space'\ncauses the candy\nto drop faster."},
        {6, 1, KeyRight, SDLK_j, "Press 'Left'\nto make the pieces\nmove left."},
        {6, 0, KeyLeft, SDLK_q, "Press 'Left'\nto make the pieces\nmove left."}, // the left player's keys
        {11, 1, KeyLeft, SDLK_j, "To pause the game\nor adjust settings,\npress 'esc.'"},
    };
    for (const Case &c : cases) {
        // Bindings are global and outlast a case, so each case begins from the defaults; otherwise
        // the J bound in one case would still show in the next.
        RestoreDefaultKeyBindings();
        if (c.key) keyBindings[c.player][c.action] = c.key;
        char out[MessageWorkSize];
        // Messages are numbered from 1 in the tests and in failure texts, while the array starts
        // at 0.
        FillKeyNames(out, tutorialMessages[c.message - 1]);
        EXPECT_STREQ(out, c.shown);
    }
}

// The work copy holds 255 characters and a terminator. After 250 x's there is room for five
// letters of the name. After 254 x's just one of the two placeholder characters fits, so there is
// no whole placeholder left to replace and the single character stays as text.
TEST_F(ScriptTest, LongKeyNamesAreCutAtTheEndOfTheWorkCopy)
{
    // Both members are char arrays, so guard lies directly behind out and catches the first byte
    // written past the end.
    struct {
        char out[MessageWorkSize];
        char guard[16];
    } buffer;
    keyBindings[1][KeyLeft] = SDLK_KP_MEMSUBTRACT;
    const std::string name = KeyName(SDLK_KP_MEMSUBTRACT);
    // The first case cuts the name after five letters, which proves nothing unless the name is
    // longer than that.
    ASSERT_GT(name.size(), 10u);
    struct Case {
        std::string text, shown;
    } cases[] = {
        {std::string(250, 'x') + "~~", std::string(250, 'x') + name.substr(0, 5)},
        {std::string(230, 'x') + "~~" + std::string(40, 'y'),
         std::string(230, 'x') + name + std::string(255 - 230 - name.size(), 'y')},
        {std::string(254, 'x') + "~~", std::string(254, 'x') + "~"}, // half a placeholder is text
        {std::string(300, 'x'), std::string(255, 'x')},
    };
    for (const Case &c : cases) {
        memset(buffer.guard, 0x5A, sizeof buffer.guard);
        FillKeyNames(buffer.out, c.text.c_str());
        EXPECT_EQ(std::string(buffer.out), c.shown);
        for (char g : buffer.guard) EXPECT_EQ(g, 0x5A) << "written past the work copy";
    }
}

// Whether the frame shows the bubble's white at a point, the background, or ink.
enum Look { White, Background, Ink, Other };
// Takes the row first and the column second, as the rectangles do, while Pixel32At wants the
// column first. The top byte is masked off so that alpha does not affect the comparison.
// Half-bright frame lines and blended pixels come out as Other.
Look LookAt(int v, int h)
{
    uint32_t p = Pixel32At(FrameSurface, h, v) & 0xFFFFFF;
    if (p == 0xFFFFFF) return White;
    if (p == ScreenColour) return Background;
    if (p == 0) return Ink;
    return Other;
}

// The bottom edge stays at 208 and the right edge at 236, so only top and left depend on the text.
// The height is one row of 20 more than the number of lines, plus 25 for the tail: three lines
// give 80 + 25 = 105 and a top of 103.
TEST_F(ScriptTest, TheBubbleKeepsItsBottomRightCornerAndGrowsUpAndLeftWithTheText)
{
    struct Case {
        int message;
        MRect rect;
    } cases[] = {
        {1, {103, 113, 208, 236}},  // three lines, "Welcome to the" 14 glyphs
        {14, {143, 85, 208, 236}},  // one line of 18
        {16, {143, 171, 208, 236}}, // "Pop!" is narrower than the least width, 40
        {6, {103, 85, 208, 236}},   // measured with the key's name filled in
        {18, {63, 71, 208, 236}},   // the empty line counts
        {27, {63, 64, 208, 236}},
        {33, {43, 78, 208, 236}},   // six lines
    };
    MRect previous = bubbleRect;
    for (const Case &c : cases) {
        ShowMessage(tutorialMessages[c.message - 1]);
        const MRect &r = bubbleRect;
        EXPECT_EQ(r.top, c.rect.top) << "message " << c.message;
        EXPECT_EQ(r.left, c.rect.left) << "message " << c.message;
        EXPECT_EQ(r.bottom, 208) << "message " << c.message;
        EXPECT_EQ(r.right, 236) << "message " << c.message;
        // The box is white down to its frame, which ends 25 rows above the bottom; the old
        // bubble is gone wherever the new one does not cover it.
        EXPECT_EQ(LookAt(r.top + 12, r.left + 12), White) << "message " << c.message;
        // The box ends 25 rows above the bubble's bottom and its last two rows are the black and
        // the half-bright line, so 28 rows up is the lowest row that is plain white.
        EXPECT_EQ(LookAt(r.bottom - 28, r.right - 12), White) << "message " << c.message;
        EXPECT_EQ(LookAt(r.bottom - 10, r.left + 2), Background) << "message " << c.message;
        EXPECT_EQ(LookAt(r.top - 1, r.right - 12), Background) << "message " << c.message;
        // When a shorter bubble follows a taller one, the rows between the two tops must show the
        // background again. Column 230 lies inside both, since the bubbles share their right edge.
        if (previous.top < r.top) {
            EXPECT_EQ(LookAt(previous.top + 2, 230), Background) << "message " << c.message;
        }
        previous = r;
    }
    // The tail hangs from the box, 60 pixels from the right: its outline in black, its
    // fill drawn over it in white from the same pen.
    int tailTop = bubbleRect.bottom - 25 - 2;
    // The pen column is 236 - 60 = 176. Three pixels in, the fill has covered the outline; the
    // reverse drawing order would leave black here.
    EXPECT_EQ(LookAt(tailTop + 10, 236 - 60 + 3), White);
    EXPECT_EQ(LookAt(tailTop + 10, 236 - 60 + 10), Ink);
    EXPECT_EQ(LookAt(tailTop + 10, 236 - 60 + 14), Background);
}

// Every message's bubble lies inside the rows the screen shows: all 480 in 4:3, where
// the bubble keeps its place above the character; the band from row 60 to 419 in
// widescreen, where a bubble too tall for the rows above the character (the bomb's six
// lines) comes down into the band. Its tail still hangs toward the character and stops
// where the character begins, at row 208.
TEST_F(ScriptTest, EveryBubbleLiesInsideTheShownRowsInBothLayouts)
{
    int moved = 0;
    for (bool wide : {false, true}) {
        widescreen = wide;
        const int shownTop = wide ? 60 : 0, shownBottom = wide ? 420 : 480;
        for (int n = 1; n <= TutorialMessageCount; n++) {
            SCOPED_TRACE(std::string(wide ? "widescreen" : "4:3") + ", message " + std::to_string(n));
            // The frame is wiped before each message, so ink found above the bubble must come from
            // this message and not from a taller one shown earlier.
            SDL_FillRect(FrameSurface, nullptr, ScreenColour);
            ShowMessage(tutorialMessages[n - 1]);
            const MRect r = bubbleRect;
            int lines = 1;
            for (const char *c = messageText; *c; c++) lines += *c == '\n';
            // Where the bubble would start if nothing moved it. Six lines give 208 - 140 - 25 =
            // 43, which is above the widescreen band's first row, 60; five lines give 63 and still
            // fit.
            const int unmovedTop = 208 - (lines + 1) * 20 - 25;
            EXPECT_GE(r.top, shownTop);
            EXPECT_LE(r.bottom, shownBottom);
            EXPECT_EQ(r.bottom, 208);
            EXPECT_EQ(r.right, 236);
            if (!wide || unmovedTop >= shownTop) {
                EXPECT_EQ(r.top, unmovedTop) << "a bubble that fits keeps its place";
            } else {
                EXPECT_EQ(r.top, shownTop) << "moved down just into the band";
                moved++;
            }
            // The frame's black top edge is the first row drawn, and nothing above it.
            const int middle = (r.left + r.right) / 2;
            EXPECT_EQ(LookAt(r.top, middle), Ink);
            for (int v = 0; v < r.top; v++)
                if (LookAt(v, middle) != Background) {
                    ADD_FAILURE() << "drawn at row " << v << ", above the bubble";
                    break;
                }
            // The box is one line taller than the text; below it hangs the tail, 60 pixels
            // from the right, down to the character's top and not into it.
            const int boxBottom = r.top + (lines + 1) * 20;
            // For the moved bubble the box runs from row 60 to 199, which leaves eight rows
            // between it and the character at 208. The tail starts two rows inside the box, at
            // 198, so ten of its 20 rows can be shown.
            EXPECT_EQ(LookAt(boxBottom - 1, r.left + 20), Ink) << "the box's bottom edge";
            EXPECT_EQ(LookAt(boxBottom, r.left + 20), Background);
            EXPECT_EQ(LookAt(boxBottom + 2, 236 - 60 + 10), Ink) << "the tail";
            EXPECT_EQ(LookAt(208, 236 - 60 + 10), Background) << "the tail stops at the character";
            if (r.top != unmovedTop) {
                // The test font's tail is 20 rows tall: here it is cut short.
                EXPECT_EQ(LookAt(207, 236 - 60 + 10), Ink) << "the tail reaches the character";
            }
        }
    }
    EXPECT_EQ(moved, 1) << "only the bomb's message is too tall for widescreen";
}

// The box wears the dialogs' frame: a black outer line and a half-bright inner line along
// its edges, its corners rounded from the corner patterns over the background saved
// under them; the tail opens through the bottom lines.
TEST_F(ScriptTest, TheBubbleHasTheDialogFrame)
{
    // The frame is checked on a message of ordinary size, with its box from row 103 up to but not
    // including row 183. The names in the table quote the corner patterns' characters: a space
    // keeps the background, '-' dims it, '.' is black, 'x' is half-bright white and 'X' is white.
    ShowMessage(tutorialMessages[1 - 1]);
    const MRect r = bubbleRect;
    const int top = r.top, left = r.left, bottom = r.bottom - 25, right = r.right;
    const uint32_t half = HalfBright(0xFFFFFF), backgroundHalf = HalfBright(ScreenColour);
    struct Case {
        int v, h;
        uint32_t colour;
        const char *where;
    } cases[] = {
        {top, left + 40, 0, "top edge"},           {top + 1, left + 40, half, "inside the top edge"},
        {top + 2, left + 40, 0xFFFFFF, "the box"}, {bottom - 1, left + 20, 0, "bottom edge"},
        {bottom - 2, left + 20, half, "inside the bottom edge"},
        {top + 40, left, 0, "left edge"},          {top + 40, left + 1, half, "inside the left edge"},
        {top + 40, right - 1, 0, "right edge"},    {top + 40, right - 2, half, "inside the right edge"},
        {top, left, ScreenColour, "top-left ' '"}, {top, left + 6, backgroundHalf, "top-left '-'"},
        {top + 1, left + 5, 0, "top-left '.'"},    {top + 2, left + 5, half, "top-left 'x'"},
        {top + 2, left + 7, 0xFFFFFF, "top-left 'X'"},
        {top, right - 1, ScreenColour, "top-right ' '"}, {top, right - 8, backgroundHalf, "top-right '-'"},
        {bottom - 1, left, ScreenColour, "bottom-left ' '"},
        {bottom - 8, right - 2, 0, "bottom-right '.'"}, {bottom - 3, right - 7, half, "bottom-right 'x'"},
        {bottom, left + 20, ScreenColour, "below the box, beside the tail"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Pixel32At(FrameSurface, c.h, c.v) & 0xFFFFFF, c.colour) << c.where;
    // Where the tail hangs, its white runs through both bottom lines into the box.
    int tailInside = right - 60 + 3;
    // The tail is drawn after the frame and begins two rows above the box's lower edge; drawn
    // before it, the two bottom lines would cut across the opening.
    EXPECT_EQ(LookAt(bottom - 1, tailInside), White);
    EXPECT_EQ(LookAt(bottom - 2, tailInside), White);
}

// At tick t the bubble shows t / 2 + 1 characters, up to the four of the text: 3 at tick 5 and 4
// at tick 6. The talking stops at tick 8, when a fifth character would be due, and the bubble goes
// 120 ticks after that, at 128.
TEST_F(ScriptTest, TypingDrawsACharacterEveryTwoTicksAndTheBubbleGoesTwoSecondsAfterTheEnd)
{
    ShowMessage("Pop!");
    int32_t start = tick;
    const MRect r = bubbleRect;
    EXPECT_EQ(characterMode, 5) << "the character talks";
    // Samples the middle of glyph k: 10 pixels of margin, 7 for each glyph before it and 3 into
    // its own cell. Solid glyphs make one pixel enough to tell typed from untyped.
    auto glyphAt = [&](int k) { return LookAt(r.top + 15, r.left + 10 + GlyphWidth * k + 3); };
    struct Case {
        int ticks, typed;
        bool talking, shown;
    } cases[] = {
        {0, 1, true, true},   {1, 1, true, true},    {2, 2, true, true},
        {5, 3, true, true},   {6, 4, true, true},    {7, 4, true, true},
        {8, 4, false, true},  {127, 4, false, true}, {128, 0, false, false},
        {400, 0, false, false},
    };
    for (const Case &c : cases) {
        // The tick is set from the start and TypeMessageStep is called once per case. The listed
        // ticks are close enough that no more than one character falls due between two calls.
        SetTick(start + c.ticks);
        TypeMessageStep();
        int typed = 0;
        while (typed < 5 && glyphAt(typed) == Ink) typed++;
        EXPECT_EQ(typed, c.typed) << c.ticks << " ticks";
        EXPECT_EQ(characterMode == 5, c.talking) << c.ticks << " ticks";
        EXPECT_EQ(LookAt(r.top + 12, r.right - 12), c.shown ? White : Background) << c.ticks << " ticks";
    }
}

TEST_F(ScriptTest, ALineBreakPairLeavesAnEmptyLineAndCharactersWithoutGlyphsAreSkipped)
{
    ShowMessage(tutorialMessages[18 - 1]);
    const MRect r = bubbleRect;
    // At two ticks a character, 200 ticks have time for 100 characters. The clock moves one tick
    // at a time, as it would in play, and the bubble has to be still up when the pixels are read.
    for (int k = 0; k < 200; k++) {
        SetTick(tick + 1);
        TypeMessageStep();
    }
    EXPECT_EQ(LookAt(r.top + 15, r.left + 13), Ink) << "Pop!";
    EXPECT_EQ(LookAt(r.top + 35, r.left + 13), White) << "the empty line";
    EXPECT_EQ(LookAt(r.top + 55, r.left + 13), Ink) << "Techniques like this";
    EXPECT_EQ(LookAt(r.top + 95, r.left + 13), Ink) << "bonus points.";

    // The literal is split because b is a hexadecimal digit and would otherwise become part of the
    // escape. The middle character takes no width, so b lands in the second glyph cell and the
    // third stays white.
    ShowMessage("a\x7f" "b");
    for (int k = 0; k < 10; k++) {
        SetTick(tick + 1);
        TypeMessageStep();
    }
    EXPECT_EQ(LookAt(bubbleRect.top + 15, bubbleRect.left + 10 + GlyphWidth + 3), Ink);
    EXPECT_EQ(LookAt(bubbleRect.top + 15, bubbleRect.left + 10 + 2 * GlyphWidth + 3), White);
}

// Ten ticks would be enough to type the whole text, yet not even the first glyph appears while the
// keyboard has the board. HideMessages leaves the bubble's pixels alone, so white at the end means
// that nothing was typed and nothing was erased after it.
TEST_F(ScriptTest, TypingStopsWhileTheLeftBoardIsNotScriptedAndWhenHidden)
{
    ShowMessage("Pop!");
    const MRect r = bubbleRect;
    players[0].control = Keyboard;
    SetTick(tick + 10);
    TypeMessageStep();
    EXPECT_EQ(LookAt(r.top + 15, r.left + 13), White);
    players[0].control = Autopilot;
    HideMessages();
    SetTick(tick + 1000);
    TypeMessageStep();
    EXPECT_EQ(LookAt(r.top + 15, r.left + 13), White);
}

// The whole tutorial as the main loop runs it, one pass per tick, with the right
// player's Left key rebound.
TEST_F(ScriptTest, TheWholeTutorialFromItsStartToTheMainMenu)
{
    // Bound before the tutorial starts, so the change has to reach a message that is filled in
    // much later, when it is shown.
    keyBindings[1][KeyLeft] = SDLK_j;
    SetUpGame(Autopilot, Absent);
    level = TutorialLevel;
    StartRound(true);
    StartTutorial();
    int32_t start = GameTicks();
    std::vector<int> said;
    std::string bubble6;
    int passes = 0, longestChain = 0, lastMode = players[0].mode;
    std::vector<int> popsAfter; // the message shown last when each vaporize round began
    bool lost = false, announcementBelowZero = false, bombWentOff = false, crazy = false;
    // The limit on passes turns a script that gets stuck into a failed check instead of a test
    // that does not end.
    while (!showMainMenu && passes < 40000) {
        // A Say counts as said on the pass in which the script leaves it, so the command has to be
        // remembered before the pass and compared after it.
        const ScriptCommand *before = CurrentScriptCommand();
        Pass();
        passes++;
        if (before->command == Say && CurrentScriptCommand() != before) {
            // Compares pointers and not characters: the script's commands refer to the entries of
            // the message table themselves, so the address identifies the message.
            for (int n = 1; n <= TutorialMessageCount; n++)
                if (before->text == tutorialMessages[n - 1]) said.push_back(n);
            if (said.back() == 6) bubble6 = messageText;
        }
        const PlayerState &s = players[0];
        // The mode lasts for many passes, so only the change into it counts as a round. A change
        // straight from PlacePair, with the bomb as the pair, is the bomb going off where it
        // landed.
        if (s.mode == Vaporizing && lastMode != Vaporizing) {
            popsAfter.push_back(said.empty() ? 0 : said.back());
            if (lastMode == PlacePair && s.pairIsBomb) bombWentOff = true;
        }
        if (s.chainLevel > longestChain) longestChain = s.chainLevel;
        crazy |= s.mode == PairFalling && s.pivotIsCrazy;
        lost |= s.mode == Losing;
        announcementBelowZero |= s.pendingSeeThrough < 0;
        lastMode = s.mode;
    }
    std::vector<int> all;
    for (int n = 1; n <= TutorialMessageCount; n++) all.push_back(n);
    // Requires each message exactly once and in numerical order, so a skipped, repeated or swapped
    // message fails.
    EXPECT_EQ(said, all);
    EXPECT_TRUE(showMainMenu);
    EXPECT_EQ(CurrentScriptCommand(), &tutorialScript[TutorialCommandCount - 1]);
    EXPECT_EQ(FrameBrightness(), 0.0f) << "faded out for the menu";
    EXPECT_EQ(bubble6, "Press 'J'\nto make the pieces\nmove left.");
    EXPECT_FALSE(lost);
    EXPECT_FALSE(announcementBelowZero);
    EXPECT_TRUE(bombWentOff);
    EXPECT_TRUE(crazy);
    // What the messages promise happens: pops, five at once, two colours at once, two
    // chains of two links, the see-through candies cleared, the Crazy Zorad, the bomb.
    EXPECT_EQ(popsAfter, std::vector<int>({14, 16, 18, 20, 22, 22, 24, 24, 28, 31, 33}));
    // The level starts at 1 and rises with each round, so a chain of two links leaves it at 3. The
    // doubled 22 and 24 in the list above are the two rounds of those chains.
    EXPECT_EQ(longestChain, 3) << "the chain reactions";
    EXPECT_GT(players[0].score, 0);
    int32_t gameTicks = GameTicks() - start;
    RecordProperty("tutorial_game_ticks", gameTicks);
    printf("the whole tutorial: %d game ticks (%.1f s), %d passes\n", gameTicks, gameTicks / 60.0, passes);
}


// ---------------------------------------------------------------- the best-combo replay

// The default record, played again: the board and pair as recorded, the pair dropped
// where it was placed, the chain scoring exactly the record's points, then the menu.
TEST_F(ScriptTest, TheBestComboReplaysToItsOwnScoreThenTheMenuComesBack)
{
    ASSERT_TRUE(ReplayBestCombo());
    // A reference, so the later checks in the loop see the live state of the replay and not its
    // state at the start.
    const PlayerState &s = players[0];
    // Compared before the first pass, while the pair still hangs in the air and nothing has
    // changed the recorded board.
    EXPECT_EQ(memcmp(boards[0].kind, bestCombo.board, sizeof bestCombo.board), 0);
    EXPECT_EQ(s.mode, PairFalling);
    EXPECT_EQ(s.pairColumn, 1);
    EXPECT_EQ(s.pairRotation, 3);
    EXPECT_EQ(s.pivotKind, 2);
    EXPECT_EQ(s.satelliteKind, 2);
    EXPECT_EQ(s.dropDelay, 12);
    EXPECT_EQ(level, TutorialLevel);
    EXPECT_EQ(showScore[0], 0);
    EXPECT_EQ(FrameBrightness(), 1.0f) << "faded in";
    EXPECT_EQ(CurrentScriptCommand()->command, Wait);
    int passes = 0, vaporizeRounds = 0, lastMode = s.mode;
    // -1 stands for no drop seen yet. The first pass with the fast drop on fixes the time, and
    // later passes leave it alone.
    int32_t dropAt = -1, start = GameTicks();
    while (!showMainMenu && passes < 3000) {
        Pass();
        passes++;
        if (dropAt < 0 && s.fastDrop) dropAt = GameTicks() - start;
        vaporizeRounds += s.mode == Vaporizing && lastMode != Vaporizing;
        lastMode = s.mode;
    }
    EXPECT_TRUE(showMainMenu);
    EXPECT_EQ(CurrentScriptCommand()->command, EndScript);
    EXPECT_EQ(FrameBrightness(), 0.0f) << "faded out for the menu";
    EXPECT_GE(dropAt, 60) << "a second's look before the drop";
    EXPECT_EQ(vaporizeRounds, 2) << "the group of four, then the chain";
    // The expected score is computed from the record and the actual one comes from playing the
    // chain, so the two agree only if the replay repeats what was recorded.
    EXPECT_EQ(s.score, ComboScore(&bestCombo));
}

// A record from a damaged file: the replay refuses it and puts the default in its place.
TEST_F(ScriptTest, AnUnplayableRecordIsReplacedByTheDefaultAndNothingStarts)
{
    ResetBestCombo();
    const ComboRecord defaults = bestCombo;
    struct Case {
        const char *what;
        void (*damage)(ComboRecord &);
    };
    // Each entry spoils a single field with a value outside what the replay accepts, so a missing
    // check on one field cannot hide behind another. Columns run from 0 to 5 and rotations from 0
    // to 3, which makes 6 and 4 the first values past the end.
    const Case cases[] = {
        {"level 13", [](ComboRecord &r) { r.level = 13; }},
        {"level 0", [](ComboRecord &r) { r.level = 0; }},
        {"level -1", [](ComboRecord &r) { r.level = 0xFF; }},
        {"a board kind past the see-through", [](ComboRecord &r) { r.board[40] = 11; }},
        {"no pivot", [](ComboRecord &r) { r.pivotKind = 0; }},
        {"column 6", [](ComboRecord &r) { r.placedColumn = 6; }},
        {"rotation 4", [](ComboRecord &r) { r.placedRotation = 4; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        bestCombo = defaults;
        // The name is changed too, so the comparison below passes only if the whole record was
        // replaced and not just the damaged field put right.
        SetRecordName(bestCombo.name, "Mallory");
        c.damage(bestCombo);
        EXPECT_FALSE(ReplayBestCombo());
        EXPECT_EQ(memcmp(&bestCombo, &defaults, sizeof defaults), 0);
        EXPECT_NE(players[0].mode, PairFalling) << "no pair was dealt";
    }
}

} // namespace
