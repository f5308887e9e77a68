// test_gamepad.cpp -- game controllers on SDL's virtual joysticks: held counters, plugging in and out, Start, menu steps, and pads steering the falling pairs.
#include <gtest/gtest.h>

#include <cstring>

#include "game/pair.h"
#include "game/statemachine.h"
#include "game_fixture.h"
#include "screens/match.h"
#include "shell/clock.h"
#include "shell/shell.h"
#include "support.h"
#include "video/gamepad.h"
#include "video/keyboard.h"
#include "video/present.h"
#include "virtualpad.h"

namespace {

// Indexed like heldFrames, by KeyLeft, KeyRight, KeyDrop and KeyRotate.
const char *const actionNames[4] = {"Left", "Right", "Drop", "Rotate"};

// ---------------------------------------------------------------- the input layer

class PadInput : public testing::Test {
  protected:
    uint8_t keys[SDL_NUM_SCANCODES] = {};
    // One pad more than there are boards, for the tests of a pad that finds no place or takes over
    // a free one.
    VirtualPad pad[3];

    void SetUp() override
    {
        testclock::Install(1000);
        SetKeyboardStateForTest(keys, SDL_NUM_SCANCODES);
        // The counters are global and would otherwise carry holds over from an earlier test.
        memset(heldFrames, 0, sizeof heldFrames);
        OpenPadSubsystem();
    }
    void TearDown() override
    {
        // Unplugged while the subsystem is still open. Unplug is also called for pads that a test
        // never plugged in or has already removed.
        for (VirtualPad &p : pad) p.Unplug();
        ClosePadSubsystem();
        SetKeyboardStateForTest(nullptr, 0);
        // Empties the global step queue, so a step left untaken does not reach the next test.
        BeginMenuSteps();
        testclock::Uninstall();
    }
    // One main-loop pass a tick later: SDL pumps, the counters follow.
    void Pass()
    {
        // 17 milliseconds make one tick at about 60 per second.
        testclock::Advance(17);
        ReadKeyboard();
    }
    // Lets go of all buttons and centres the left stick. The counters follow only at the next
    // Pass.
    void Release(VirtualPad &p)
    {
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; b++) p.Button((SDL_GameControllerButton)b, false);
        p.Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
        p.Axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    }
    // Gives a player's four counters as one string in the order left, right, drop, rotate, so that
    // "0 0 0 1" means rotate held for one pass.
    std::string Counters(int player)
    {
        std::string s;
        for (int a = 0; a < 4; a++) s += std::to_string(heldFrames[player][a]) + (a < 3 ? " " : "");
        return s;
    }
};

struct InputCase {
    const char *name;
    int button;     // SDL button held, or -1
    int x, y;       // the left stick
    int heldAction; // the one action it holds, or -1
};

// Holds one input at a time for two passes. Its action must then count 2, while the other three
// and the whole right board stay at 0. A slanted stick holds only the action of the axis pushed
// further.
TEST_F(PadInput, EachInputHoldsItsActionOnTheLeftBoard)
{
    const int none = -1, noButton = -1;
    const InputCase cases[] = {
        {"d-pad left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0, 0, KeyLeft},
        {"d-pad right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0, 0, KeyRight},
        {"d-pad down", SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0, 0, KeyDrop},
        {"d-pad up", SDL_CONTROLLER_BUTTON_DPAD_UP, 0, 0, none},
        {"A", SDL_CONTROLLER_BUTTON_A, 0, 0, KeyRotate},
        {"B", SDL_CONTROLLER_BUTTON_B, 0, 0, KeyRotate},
        {"X", SDL_CONTROLLER_BUTTON_X, 0, 0, none},
        {"Y", SDL_CONTROLLER_BUTTON_Y, 0, 0, none},
        {"left shoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0, 0, none},
        {"Start", SDL_CONTROLLER_BUTTON_START, 0, 0, none},
        {"stick left", noButton, -20000, 0, KeyLeft},
        {"stick right", noButton, 20000, 0, KeyRight},
        {"stick down", noButton, 0, 20000, KeyDrop},
        {"stick up", noButton, 0, -30000, none},
        {"stick slanted down-left, more left", noButton, -25000, 20000, KeyLeft},
        {"stick slanted down-left, more down", noButton, -5000, 25000, KeyDrop},
        {"stick pushed less than half way", noButton, -15000, 15000, none},
    };
    pad[0].PlugIn();
    // A pad plugged in is taken up during a pass, so one must run before PadConnected can be true.
    Pass();
    ASSERT_TRUE(PadConnected(0));
    for (const InputCase &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.button != noButton) pad[0].Button((SDL_GameControllerButton)c.button, true);
        pad[0].Axis(SDL_CONTROLLER_AXIS_LEFTX, c.x);
        pad[0].Axis(SDL_CONTROLLER_AXIS_LEFTY, c.y);
        Pass();
        Pass();
        for (int a = 0; a < 4; a++) {
            EXPECT_EQ(heldFrames[0][a], a == c.heldAction ? 2 : 0) << actionNames[a];
            EXPECT_EQ(heldFrames[1][a], 0) << "right board " << actionNames[a];
        }
        // Without this release, the input of one case would still be held in the next.
        Release(pad[0]);
        Pass();
        EXPECT_EQ(Counters(0), "0 0 0 0");
    }
}

TEST_F(PadInput, PadAndKeyOfOneActionMakeOneCounter)
{
    pad[0].PlugIn();
    pad[0].Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    Pass();
    keys[SDL_SCANCODE_A] = 1; // the left board's left key joins a press already counted
    Pass();
    EXPECT_EQ(heldFrames[0][KeyLeft], 2);
    // The key has been held since the pass before, so the action has no gap and the count runs on
    // from 2 to 3 instead of starting again.
    pad[0].Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    Pass();
    EXPECT_EQ(heldFrames[0][KeyLeft], 3) << "the key still holds it";
    keys[SDL_SCANCODE_A] = 0;
    Pass();
    EXPECT_EQ(heldFrames[0][KeyLeft], 0);
}

TEST_F(PadInput, TheStickLetsGoOnlyBelowAThird)
{
    pad[0].PlugIn();
    const struct {
        int x, counter;
    } steps[] = {{-20000, 1}, {-12000, 2}, {-16384, 3}, {-10000, 0}, {-12000, 0}, {-16385, 1}};
    // The order matters, as the same position gives different results. At -12000 the stick keeps a
    // hold that it already has, but after letting go at -10000 it does not start one; that takes
    // more than half way, as at -16385.
    for (const auto &s : steps) {
        pad[0].Axis(SDL_CONTROLLER_AXIS_LEFTX, s.x);
        Pass();
        EXPECT_EQ(heldFrames[0][KeyLeft], s.counter) << "stick at " << s.x;
    }
}

// Places go by the order of plugging in: the first pad gets the left board and the second the
// right, after which no place is free.
TEST_F(PadInput, TheSecondPadHoldsTheRightBoardsCountersAndAThirdIsLeftOut)
{
    pad[0].PlugIn();
    pad[1].PlugIn();
    pad[2].PlugIn();
    pad[1].Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    pad[2].Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    pad[0].Button(SDL_CONTROLLER_BUTTON_A, true);
    Pass();
    EXPECT_EQ(Counters(0), "0 0 0 1");
    EXPECT_EQ(Counters(1), "0 1 0 0") << "the third pad steers nothing";
}

TEST_F(PadInput, APadKeepsItsBoardWhenTheOtherGoesAndANewOneTakesTheFreePlace)
{
    pad[0].PlugIn();
    pad[1].PlugIn();
    Pass();
    pad[0].Unplug();
    pad[1].Button(SDL_CONTROLLER_BUTTON_B, true);
    Pass();
    EXPECT_FALSE(PadConnected(0));
    EXPECT_EQ(Counters(1), "0 0 0 1") << "the second pad still steers the right board";
    // Place 0 is the free one, so the newcomer gets the left board although it was plugged in
    // last.
    pad[2].PlugIn();
    pad[2].Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    Pass();
    EXPECT_TRUE(PadConnected(0));
    EXPECT_EQ(Counters(0), "0 0 1 0") << "the pad plugged in later takes the left board";
    EXPECT_EQ(Counters(1), "0 0 0 2");
}

TEST_F(PadInput, UnpluggingMidHoldReleasesEveryCounterAndThePause)
{
    pad[0].PlugIn();
    pad[1].PlugIn();
    pad[0].Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    pad[0].Button(SDL_CONTROLLER_BUTTON_A, true);
    // The stick adds drop to the d-pad's left, so one pad holds several actions through different
    // inputs at once.
    pad[0].Axis(SDL_CONTROLLER_AXIS_LEFTY, 30000);
    pad[1].Button(SDL_CONTROLLER_BUTTON_START, true);
    pad[1].Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    Pass();
    Pass();
    EXPECT_EQ(Counters(0), "2 0 2 2");
    EXPECT_EQ(Counters(1), "0 2 0 0");
    EXPECT_TRUE(pauseRequested);
    // Nothing is let go before the pads vanish, so the release has to come from the unplugging
    // itself.
    pad[0].Unplug();
    pad[1].Unplug();
    Pass();
    EXPECT_EQ(Counters(0), "0 0 0 0");
    EXPECT_EQ(Counters(1), "0 0 0 0");
    EXPECT_FALSE(pauseRequested);
    EXPECT_FALSE(AnyPadInputHeld());
}

TEST_F(PadInput, StartOnEitherPadRequestsThePauseAsEscapeDoes)
{
    pad[0].PlugIn();
    pad[1].PlugIn();
    for (VirtualPad *p : {&pad[0], &pad[1]}) {
        p->Button(SDL_CONTROLLER_BUTTON_START, true);
        Pass();
        EXPECT_TRUE(pauseRequested);
        p->Button(SDL_CONTROLLER_BUTTON_START, false);
        Pass();
        EXPECT_FALSE(pauseRequested);
    }
}

// Releases pad 0's buttons after a number of sleeps of the wait under test.
VirtualPad *releasedPad;
// The countdown to the release, and the number of sleeps the wait has made in all.
int sleepsLeft, sleepsTaken;
void ReleasingSleep(uint32_t ms)
{
    sleepsTaken++;
    // The release happens inside the last counted sleep, so the wait can notice it as soon as that
    // sleep returns.
    if (--sleepsLeft == 0) {
        releasedPad->Button(SDL_CONTROLLER_BUTTON_A, false);
        releasedPad->Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    }
    // Time must move even for a sleep of 0, or a wait that watches the clock would stand still.
    testclock::Advance(ms ? ms : 1);
}
uint32_t ReadTestClock(void) { return testclock::Now(); }

TEST_F(PadInput, TheWaitForReleaseWaitsForPadButtonsAndTheStick)
{
    pad[0].PlugIn();
    for (int withStick = 0; withStick < 2; withStick++) {
        if (withStick)
            pad[0].Axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
        else
            pad[0].Button(SDL_CONTROLLER_BUTTON_A, true);
        // The press has to be seen by a pass before the wait starts, as the next check confirms.
        Pass();
        EXPECT_TRUE(AnyPadInputHeld());
        releasedPad = &pad[0];
        sleepsLeft = 40;
        sleepsTaken = 0;
        // Replaces the fixture's sleep function but still reads the same test clock.
        SetTimeSource(ReadTestClock, ReleasingSleep);
        WaitForInputRelease();
        // Fewer sleeps would mean that it returned while the input was held, more that it went on
        // after the release.
        EXPECT_EQ(sleepsTaken, 40) << (withStick ? "stick" : "button") << ": until let go, no longer";
        EXPECT_FALSE(AnyPadInputHeld());
        // Puts the normal test clock back at its current time, so the second round does not see
        // time run backwards.
        testclock::Install(testclock::Now());
    }
}

// Only one pad is connected, so this covers what its buttons queue, then what the keys queue. A
// press gives one step however long it lasts, and inputs without a menu meaning give none.
TEST_F(PadInput, PadButtonsAndKeysQueueMenuSteps)
{
    pad[1].PlugIn();
    Pass();
    const struct {
        int button, step;
    } buttons[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, StepUp},      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, StepDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, StepLeft},  {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, StepRight},
        {SDL_CONTROLLER_BUTTON_A, StepChoose},        {SDL_CONTROLLER_BUTTON_B, StepBack},
        {SDL_CONTROLLER_BUTTON_START, StepBack},      {SDL_CONTROLLER_BUTTON_X, StepNone},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, StepNone},
    };
    for (const auto &b : buttons) {
        // Empties the queue, so the step read below can only come from this press.
        BeginMenuSteps();
        pad[1].Button((SDL_GameControllerButton)b.button, true);
        Pass();
        pad[1].Button((SDL_GameControllerButton)b.button, false);
        Pass();
        bool fromPad = false;
        EXPECT_EQ(NextMenuStep(&fromPad), b.step) << "button " << b.button;
        EXPECT_EQ(fromPad, b.step != StepNone);
        EXPECT_EQ(NextMenuStep(&fromPad), StepNone) << "one step per press";
    }
    const struct {
        SDL_Keycode key;
        int step;
    } keyCases[] = {{SDLK_UP, StepUp},         {SDLK_DOWN, StepDown},        {SDLK_LEFT, StepLeft},
                    {SDLK_RIGHT, StepRight},   {SDLK_RETURN, StepChoose},    {SDLK_KP_ENTER, StepChoose},
                    {SDLK_ESCAPE, StepBack},   {SDLK_a, StepNone},           {SDLK_SPACE, StepNone}};
    for (const auto &k : keyCases) {
        BeginMenuSteps();
        SDL_Event down = {};
        down.type = SDL_KEYDOWN;
        down.key.keysym.sym = k.key;
        // The event is handed straight to the filter, which queues the step without a pump or a
        // pass.
        EventFilter(nullptr, &down);
        // Starts true, so the check below also shows that NextMenuStep sets it to false when the
        // queue is empty.
        bool fromPad = true;
        EXPECT_EQ(NextMenuStep(&fromPad), k.step) << SDL_GetKeyName(k.key);
        EXPECT_FALSE(fromPad);
    }
}

TEST_F(PadInput, TheStepQueueKeepsSixteenInOrderUntilEmptied)
{
    // Down and up alternate, so a step lost from the middle or put out of order would leave two
    // equal neighbours, which the loop below catches.
    for (int i = 0; i < 20; i++) QueueMenuStepForKey(i % 2 ? SDLK_UP : SDLK_DOWN);
    bool fromPad;
    int taken = 0, last = StepNone;
    for (int step; (step = NextMenuStep(&fromPad)) != StepNone; taken++) {
        EXPECT_NE(step, last) << "in order";
        last = step;
    }
    EXPECT_EQ(taken, 16);
    QueueMenuStepForKey(SDLK_RETURN);
    // Starting a menu drops steps queued before it, here the Return just pressed.
    BeginMenuSteps();
    EXPECT_EQ(NextMenuStep(&fromPad), StepNone);
}

TEST_F(PadInput, AButtonThatChoseInAMenuIsNotSeenByPlayUntilLetGo)
{
    pad[0].PlugIn();
    Pass();
    BeginMenuSteps();
    pad[0].Button(SDL_CONTROLLER_BUTTON_A, true);
    pad[0].Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    Pass();
    bool fromPad;
    // Takes only A's step and leaves the one from the d-pad in the queue. Only the button whose
    // step was taken is hidden from play.
    ASSERT_EQ(NextMenuStep(&fromPad), StepChoose); // SDL reports A before the d-pad
    Pass();
    EXPECT_EQ(heldFrames[0][KeyRotate], 0) << "the A that chose";
    // Both passes since the press count, as this button was not hidden at any time.
    EXPECT_EQ(heldFrames[0][KeyLeft], 2) << "the d-pad step was not taken: play sees it";
    EXPECT_TRUE(AnyPadInputHeld()) << "the waits still see it held";
    pad[0].Button(SDL_CONTROLLER_BUTTON_A, false);
    // Play has to see the button up for a pass before a new press of it can count.
    Pass();
    pad[0].Button(SDL_CONTROLLER_BUTTON_A, true);
    Pass();
    EXPECT_EQ(heldFrames[0][KeyRotate], 1) << "a new press counts";
}

TEST_F(PadInput, APadPluggedInAfterStartUpIsFoundAtTheNextPass)
{
    Pass();
    EXPECT_FALSE(PadConnected(0));
    pad[0].PlugIn();
    pad[0].Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    Pass();
    EXPECT_TRUE(PadConnected(0));
    EXPECT_EQ(heldFrames[0][KeyRight], 1);
}

// ---------------------------------------------------------------- pads in play

class PadPlay : public GameTest {
  protected:
    VirtualPad pad[2];
    void SetUp() override
    {
        GameTest::SetUp();
        // Comes after the base SetUp, and TearDown undoes the two in reverse order.
        OpenPadSubsystem();
        pad[0].PlugIn();
        pad[1].PlugIn();
    }
    void TearDown() override
    {
        for (VirtualPad &p : pad) p.Unplug();
        ClosePadSubsystem();
        GameTest::TearDown();
    }
};

TEST_F(PadPlay, TheDpadMovesTheLeftPairWithTheHeldKeyRepeat)
{
    LeaveOutPlayer1();
    // The pair has to exist and the control step must have seen no input, so that the press below
    // counts as new.
    Frames(2); // spawn at column 2, then a control step with nothing held
    pad[0].Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    Frame();
    EXPECT_EQ(players[0].pairColumn, 3) << "at once";
    Frames(10);
    EXPECT_EQ(players[0].pairColumn, 3) << "nothing for the next 10 ticks";
    // The twelfth frame of the hold: the first one moved the pair, the next ten did nothing, and
    // this one repeats the move.
    Frame();
    EXPECT_EQ(players[0].pairColumn, 4) << "again 12 ticks after the last pass without it";
    pad[0].Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    // Ends the hold, so the stick's push below is a fresh press and not part of a repeat.
    Frames(3);
    pad[0].Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    Frame();
    EXPECT_EQ(players[0].pairColumn, 3) << "the stick: a new push moves at once";
}

TEST_F(PadPlay, ARotatesOncePerPressAndBToo)
{
    LeaveOutPlayer1();
    Frames(2);
    int start = players[0].pairRotation;
    pad[0].Button(SDL_CONTROLLER_BUTTON_A, true);
    Frame();
    int afterA = players[0].pairRotation;
    // Longer than the 12 ticks after which a sideways move would repeat, so it shows that rotation
    // has no repeat.
    Frames(20);
    EXPECT_NE(afterA, start);
    EXPECT_EQ(players[0].pairRotation, afterA) << "held, it does not turn again";
    pad[0].Button(SDL_CONTROLLER_BUTTON_A, false);
    // A and B feed the same rotate counter, so it must fall to 0 for a frame before B can count as
    // a new press.
    Frame();
    pad[0].Button(SDL_CONTROLLER_BUTTON_B, true);
    Frame();
    EXPECT_NE(players[0].pairRotation, afterA);
}

TEST_F(PadPlay, DownDropsFastWhileHeld)
{
    LeaveOutPlayer1();
    Frame();
    int row = players[0].pairRow;
    // Pressed only after the starting row has been read, so the rows counted below all come from
    // the fast drop.
    pad[0].Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    Frame();
    EXPECT_EQ(players[0].fastDrop, 1);
    Frames(4);
    EXPECT_EQ(players[0].pairRow, row + 2) << "half a row per tick";
    pad[0].Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    Frame();
    EXPECT_EQ(players[0].fastDrop, 0);
}

TEST_F(PadPlay, TheSecondPadSteersTheRightBoardInATwoPlayerGame)
{
    gameType = 2;
    Frames(2);
    pad[1].Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    // Both pads act in the same frame in opposite directions, so swapped boards would show up in
    // the columns.
    pad[0].Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    Frame();
    EXPECT_EQ(players[1].pairColumn, 1);
    EXPECT_EQ(players[0].pairColumn, 3);
    pad[0].Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    pad[1].Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    pad[1].Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    Frame();
    EXPECT_EQ(players[1].fastDrop, 1);
    EXPECT_EQ(players[0].fastDrop, 0);
}

TEST_F(PadPlay, InAOnePlayerGameBothPadsSteerTheLeftBoard)
{
    LeaveOutPlayer1();
    // The game type decides where the second pad goes: the same button moved the right board's
    // pair in the two-player test above.
    gameType = 1;
    Frames(2);
    pad[1].Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    Frame();
    EXPECT_EQ(players[0].pairColumn, 3);
    pad[1].Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    // The first pad's press starts from a released state, as both pads now drive one board.
    Frames(3);
    pad[0].Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    Frame();
    EXPECT_EQ(players[0].pairColumn, 2);
}

TEST_F(PadPlay, UnpluggingMidMoveLeavesNoStuckMove)
{
    LeaveOutPlayer1();
    Frames(2);
    pad[0].Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    pad[0].Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    Frame();
    EXPECT_EQ(players[0].pairColumn, 1);
    EXPECT_EQ(players[0].fastDrop, 1);
    // Pulled out with both buttons still down; the next frame has to clear the move and the fast
    // drop.
    pad[0].Unplug();
    Frame();
    EXPECT_EQ(heldFrames[0][KeyLeft], 0);
    EXPECT_EQ(players[0].fastDrop, 0);
    // 30 frames are more than two repeat intervals of 12 ticks, so a move that was stuck would
    // have shown.
    Frames(30);
    EXPECT_EQ(players[0].pairColumn, 1) << "no repeat after the pad went";
}

} // namespace
