// test_matchgame.cpp -- whole games through the main loop, driven only by the clock and the keyboard: solitaire to its loss, a two-player round to the next handicap choice, the pause and the full repaint.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "game/draw.h"
#include "game/score.h"
#include "game/seethrough.h"
#include "match_fixture.h"
#include "screens/dialog.h"
#include "screens/match.h"
#include "screens/records.h"
#include "screens/roundend.h"
#include "script_input.h"
#include "shell/clock.h"
#include "shell/shell.h"
#include "support.h"
#include "video/keyboard.h"
#include "video/present.h"
#include "virtualpad.h"

namespace {

class WholeGameTest : public MatchTest {
  protected:
    TempResourceFolder folder;
    void SetUp() override
    {
        MatchTest::SetUp();
        uint8_t rgb[8 * 8 * 3];
        memset(rgb, 0x55, sizeof rgb);
        folder.WritePNG(303, 8, 8, rgb);
    }
    // Main-loop passes, one tick apart, until done(); before each pass the script
    // looks at the game as a player would and sets the keys.
    int PlayUntil(const std::function<bool()> &done, const std::function<void()> &script, int limit)
    {
        int passes = 0;
        while (!done() && passes < limit) {
            script();
            EXPECT_TRUE(Pass());
            passes++;
        }
        return passes;
    }
    // The drop key goes down for every new falling pair and up otherwise.
    void DropEachPair(int player, SDL_Scancode drop)
    {
        keys[drop] = players[player].mode == PairFalling;
    }
};

TEST_F(WholeGameTest, ASolitaireGameFromSetUpToTheLoss)
{
    SetUpGame(Keyboard, Absent);
    StartRound(true);
    int spawned = 0, lastMode = players[0].mode;
    bool boardShown = false, rightBoardShown = false;
    MRect bottomOfColumn2 = boardRect[0];
    bottomOfColumn2.top = (int16_t)(boardRect[0].bottom - 24);
    bottomOfColumn2.left = (int16_t)(boardRect[0].left + 48);
    int passes = PlayUntil([] { return showMainMenu; },
                           [&] {
                               if (players[0].mode == PairFalling && lastMode != PairFalling) spawned++;
                               lastMode = players[0].mode;
                               if (players[0].mode == Losing)
                                   keys[SDL_SCANCODE_X] = 0;
                               else
                                   DropEachPair(0, SDL_SCANCODE_X);
                               boardShown |= FrameAt(bottomOfColumn2, 12, 12) != BackgroundColour;
                               rightBoardShown |= FrameAt(boardRect[1], 40, 40) != ScreenColour;
                           },
                           5000);
    EXPECT_LT(passes, 5000);
    EXPECT_GE(spawned, 5) << "pairs pile up in the middle column until it is full";
    EXPECT_TRUE(boardShown) << "the main loop puts the board on the screen";
    EXPECT_FALSE(rightBoardShown) << "solitaire has no right board";
    EXPECT_EQ(players[0].mode, Losing);
    EXPECT_NE(Kind(0, 2, 1), Empty);
    EXPECT_EQ(credits, 0);
    EXPECT_TRUE(showMainMenu);
    EXPECT_EQ(FrameAt(MakeMRect(0, 0, 8, 8)), 0x555555u) << "the game-over picture was shown";
    EXPECT_EQ(level, 1);
}

TEST_F(WholeGameTest, ATwoPlayerRoundFromOneHandicapChoiceToTheNext)
{
    SetUpGame(Keyboard, Keyboard);
    StartRound(true);
    ASSERT_EQ(players[0].mode, ChoosingHandicap);
    // Player 0 takes the easiest handicap and confirms with the drop key; player 1 moves
    // to the hardest and lets the eight seconds run out.
    const SDL_Scancode handicapKeys[][2] = {
        {SDL_SCANCODE_A, SDL_SCANCODE_RIGHT}, {SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_UNKNOWN},
        {SDL_SCANCODE_A, SDL_SCANCODE_UNKNOWN}, {SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_UNKNOWN},
        {SDL_SCANCODE_X, SDL_SCANCODE_UNKNOWN}, {SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_UNKNOWN},
    };
    for (const auto &pressed : handicapKeys) {
        memset(keys, 0, sizeof keys);
        keys[pressed[0]] = keys[pressed[1]] = 1;
        keys[SDL_SCANCODE_UNKNOWN] = 0;
        Pass();
    }
    EXPECT_EQ(players[0].mode, HandicapChosen);
    EXPECT_EQ(players[1].mode, ChoosingHandicap);
    int32_t firstRoundStart = roundStartTime;
    int waited = PlayUntil([] { return players[1].mode != ChoosingHandicap; }, [] {}, 600);
    EXPECT_GT(waited, 400) << "player 1 waited for the time to run out";
    EXPECT_EQ(seeThroughDivisor[0], 50);
    EXPECT_EQ(seeThroughDivisor[1], 110);

    // Player 0 drops every pair straight down the middle; player 1 lets them fall.
    bool lost[2] = {}, sweptScore = false;
    int32_t winnerScore = 0, bonus = 0;
    PlayUntil([] { return players[0].mode == ChoosingHandicap; },
              [&] {
                  for (int p = 0; p < 2; p++) lost[p] |= players[p].mode == Losing;
                  if (winningCounter > 200 && (players[0].mode == Winning || players[1].mode == Winning)) {
                      int winner = players[0].mode == Winning ? 0 : 1;
                      winnerScore = players[winner].score;
                      bonus = TimeBonus(RoundSeconds());
                      sweptScore = true;
                  }
                  keys[SDL_SCANCODE_X] = !lost[0] && !lost[1] && players[0].mode == PairFalling;
              },
              6000);
    ASSERT_EQ(players[0].mode, ChoosingHandicap) << "the next round opens with the handicap choice";
    EXPECT_TRUE(lost[0]);
    EXPECT_FALSE(lost[1]);
    EXPECT_TRUE(sweptScore);
    EXPECT_GE(winnerScore, bonus);
    EXPECT_GT(bonus, 0);
    // The new round: fresh random levels and scores, each cursor on its last choice.
    EXPECT_NE(roundStartTime, firstRoundStart);
    EXPECT_EQ(players[1].mode, ChoosingHandicap);
    EXPECT_EQ(players[0].pairColumn, 1);
    EXPECT_EQ(players[1].pairColumn, 4);
    EXPECT_EQ(players[0].score + players[1].score, 0);
    EXPECT_FALSE(showMainMenu) << "a two-player game only ends from the pause dialog";
}

// Ends the main loop from inside the menu: the window closes after a number of sleeps.
int sleepsUntilClose;
void ClosingSleep(uint32_t ms)
{
    if (--sleepsUntilClose == 0) quitRequested = true;
    testclock::Advance(ms ? ms : 1);
}

TEST_F(WholeGameTest, WinningLevelTwelveShowsTheEndingThenTheMenu)
{
    const uint32_t menuColour = 0x606060;
    WriteSolidPicture(folder, 302, 640, 480, menuColour);
    // Narrow pages, as tall as the real ones: whichever way a page pans, it shows.
    for (int page = 0; page < 7; page++)
        WriteSolidPicture(folder, 304 + page, 8, 730, 0x100000u * (page + 1));
    // A table this game's score cannot reach: the check before the ending asks for no
    // name here (the name entry at the ladder's end has tests of its own).
    for (HighScoreEntry &entry : highScores) entry.score = 1000000000;
    SetUpGame(Keyboard, Computer);
    level = 12;
    StartRound(false);
    BlockSpawn(1); // the computer loses at its first pair
    // A button held through the ending ends each page after its first frame.
    mouseButtonDown = 1;
    int passes =
        PlayUntil([] { return showMainMenu; }, [&] { DropEachPair(0, SDL_SCANCODE_X); }, 2000);
    EXPECT_LT(passes, 2000);
    EXPECT_EQ(level, 13);
    EXPECT_EQ(FrameAt(MakeMRect(0, 0, 8, 8)), 0x700000u) << "the ending's last page was shown";
    EXPECT_EQ(FrameBrightness(), 0.0f) << "and faded out";
    EXPECT_EQ(focusRegainedHook, DoNothingHook);

    // The next pass opens the menu; the window closes while it runs.
    mouseButtonDown = 0;
    memset(keys, 0, sizeof keys);
    sleepsUntilClose = 400;
    SetTimeSource([] { return testclock::Now(); }, ClosingSleep);
    EXPECT_FALSE(Pass());
    EXPECT_LE(sleepsUntilClose, 0) << "the menu ran until the window closed";
    EXPECT_EQ(FrameAt(MakeMRect(140, 320, 150, 330)), menuColour) << "the menu was on the screen";
    quitRequested = false;
}

class PauseTest : public MatchTest {
  protected:
    void SetUp() override
    {
        MatchTest::SetUp();
        script::Install();
    }
    uint32_t BoardArea(int player) const { return FrameAt(boardRect[player], 40, 40); }
};

TEST_F(PauseTest, EscapeHidesTheBoardsThenThePauseDialogOpensAndNoHeldKeyReachesTheGame)
{
    SetUpGame(Keyboard, Computer);
    StartRound(false);
    for (int k = 0; k < 20; k++) Pass();
    ASSERT_EQ(players[0].mode, PairFalling);
    int column = players[0].pairColumn;
    int32_t gameBefore = GameTicks(), rawBefore = RawTicks();
    bool paused = false, openWhileHeld = true, openAfterRelease = false;
    uint32_t hidden[2] = {}, boxMiddle = 0;
    // Escape is let go 10 ticks in; the dialog's box has opened 40 ticks later, when the
    // player holds the left key and closes the dialog with Escape; the left key is let
    // go another 70 ticks later.
    script::At(rawBefore + 1, [&] {
        paused = GameClockPaused();
        hidden[0] = BoardArea(0);
        hidden[1] = BoardArea(1);
    });
    script::At(rawBefore + 10, [&] {
        openWhileHeld = keyCaptureOn;
        keys[SDL_SCANCODE_ESCAPE] = 0;
    });
    script::At(rawBefore + 50, [&] {
        openAfterRelease = keyCaptureOn;
        boxMiddle = FrameAt(MakeMRect(200, 300, 201, 301), 0, 0);
        keys[SDL_SCANCODE_A] = 1;
        script::PressKey(SDLK_ESCAPE);
    });
    script::At(rawBefore + 120, [&] { keys[SDL_SCANCODE_A] = 0; });
    keys[SDL_SCANCODE_ESCAPE] = 1;
    Pass();
    EXPECT_TRUE(paused);
    EXPECT_EQ(hidden[0], ScreenColour) << "the boards are hidden behind the background";
    EXPECT_EQ(hidden[1], ScreenColour);
    EXPECT_FALSE(openWhileHeld) << "the dialog waits for Escape to be let go";
    EXPECT_TRUE(openAfterRelease);
    EXPECT_NE(boxMiddle, ScreenColour) << "the box is on the screen";
    EXPECT_EQ(dialogResult, ResultEscape);
    EXPECT_GE(RawTicks() - rawBefore, 120) << "the key held as the dialog closed was waited out";
    EXPECT_FALSE(GameClockPaused());
    EXPECT_LE(GameTicks() - gameBefore, 2) << "the pause does not count as game time";
    EXPECT_EQ(BoardArea(0), BackgroundColour) << "the boards are back";
    EXPECT_EQ(BoardArea(1), BackgroundColour);
    Pass();
    EXPECT_EQ(players[0].pairColumn, column) << "the left key never reached the game";
}

TEST_F(PauseTest, APadsStartPausesAsEscapeDoesAndNoHeldButtonReachesTheGame)
{
    OpenPadSubsystem();
    VirtualPad pad;
    pad.PlugIn();
    SetUpGame(Keyboard, Computer);
    StartRound(false);
    for (int k = 0; k < 20; k++) Pass();
    ASSERT_EQ(players[0].mode, PairFalling);
    int rotation = players[0].pairRotation;
    int32_t rawBefore = RawTicks();
    bool openWhileHeld = true, openAfterRelease = false;
    // Start is let go 10 ticks in; 40 ticks later the player holds A (rotate) and presses
    // Start again, which closes the dialog; A is let go 70 ticks after that, Start
    // another 280 ticks later.
    script::At(rawBefore + 10, [&] {
        openWhileHeld = keyCaptureOn;
        pad.Button(SDL_CONTROLLER_BUTTON_START, false);
    });
    script::At(rawBefore + 50, [&] {
        openAfterRelease = keyCaptureOn;
        pad.Button(SDL_CONTROLLER_BUTTON_A, true);
        pad.Button(SDL_CONTROLLER_BUTTON_START, true);
    });
    script::At(rawBefore + 120, [&] { pad.Button(SDL_CONTROLLER_BUTTON_A, false); });
    script::At(rawBefore + 400, [&] { pad.Button(SDL_CONTROLLER_BUTTON_START, false); });
    pad.Button(SDL_CONTROLLER_BUTTON_START, true);
    Pass();
    EXPECT_FALSE(openWhileHeld) << "the dialog waits for Start to be let go";
    EXPECT_TRUE(openAfterRelease);
    EXPECT_EQ(dialogResult, ResultEscape);
    EXPECT_GE(RawTicks() - rawBefore, 400) << "the buttons held as the dialog closed were waited out";
    int32_t afterPause = RawTicks();
    Pass();
    Pass();
    EXPECT_FALSE(GameClockPaused());
    EXPECT_LT(RawTicks() - afterPause, 10) << "no second pause";
    EXPECT_EQ(players[0].pairRotation, rotation) << "the A never reached the game";
    pad.Unplug();
    ClosePadSubsystem();
}

// "End Game" in a two-player game fades the screen out; the button that chose it, still
// held, is left to the menu (which waits in view) rather than waited out on black.
TEST_F(PauseTest, AGameThePauseDialogEndedLeavesTheHeldButtonToTheMenu)
{
    SetUpGame(Keyboard, Keyboard);
    StartRound(false);
    int32_t rawBefore = RawTicks();
    script::At(rawBefore + 10, [&] { keys[SDL_SCANCODE_ESCAPE] = 0; });
    script::At(rawBefore + 50, [] { script::MovePointer(400, 280); }); // onto "End Game"
    script::At(rawBefore + 60, [] { script::Button(true); });
    script::At(rawBefore + 400, [] { script::Button(false); });
    keys[SDL_SCANCODE_ESCAPE] = 1;
    Pass();
    EXPECT_TRUE(showMainMenu) << "the game ended";
    EXPECT_EQ(FrameBrightness(), 0.0f) << "and faded out";
    EXPECT_LT(RawTicks() - rawBefore, 400) << "no wait for the button on the black screen";
    script::Button(false);
}

TEST_F(PauseTest, NothingPausesBeforeAGameIsSetUp)
{
    keys[SDL_SCANCODE_ESCAPE] = 1;
    players[0].mode = Ready;
    int32_t before = RawTicks();
    Pass();
    EXPECT_EQ(RawTicks(), before + 1) << "no waiting";
    EXPECT_EQ(players[0].mode, Ready) << "no game step either";
}

using RepaintTest = MatchTest;

TEST_F(RepaintTest, AFullRedrawRepaintsThePlayScreenOnce)
{
    InitScoreDisplay();
    InitSeeThroughIndicator();
    InstallSolidBigGlyphs();
    SetUpGame(Keyboard, Computer);
    StartRound(false);
    Pass();
    SDL_FillRect(FrameSurface, nullptr, FrameColour);
    Pass();
    EXPECT_EQ(FrameAt(MakeMRect(0, 0, 4, 4)), FrameColour) << "nothing asked for a repaint";
    needsFullRedraw = true;
    Pass();
    EXPECT_FALSE(needsFullRedraw);
    EXPECT_EQ(FrameAt(MakeMRect(0, 0, 4, 4)), ScreenColour);
    EXPECT_EQ(FrameAt(boardRect[0], 70, 200), BackgroundColour);
    EXPECT_EQ(FrameAt(boardRect[1], 70, 200), BackgroundColour);
    EXPECT_EQ(FrameAt(levelRect, 10, 10), BigGlyphColour('#'));
    EXPECT_EQ(FrameAt(scoreRect[0], 3, 3), BigGlyphColour('!')) << "the score label";
    EXPECT_EQ(FrameAt(pendingRect[1], 1, 1), BackgroundColour) << "the indicator's background";
}

TEST_F(RepaintTest, AnEmptyBoardAreaShowsTheBackground)
{
    SetUpGame(Keyboard, Absent);
    StartRound(false);
    boardRect[1] = MakeMRect(96, 416, 384, 560);
    SDL_FillRect(FrameSurface, nullptr, FrameColour);
    RepaintBoardArea(1);
    RepaintBoardArea(0);
    EXPECT_EQ(FrameAt(boardRect[1], 0, 0), ScreenColour);
    EXPECT_EQ(FrameAt(boardRect[1], 143, 287), ScreenColour);
    EXPECT_EQ(FrameAt(boardRect[0], 0, 0), BackgroundColour);
    EXPECT_EQ(FrameAt(boardRect[0], 143, 287), BackgroundColour);
}

} // namespace
