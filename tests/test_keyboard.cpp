// test_keyboard.cpp -- held-key counters, the fixed keys, the waits and the dialog key queue.
#include <gtest/gtest.h>

#include <cstring>

#include "shell/clock.h"
#include "shell/shell.h"
#include "support.h"
#include "video/keyboard.h"
#include "video/present.h"

// Drives the keyboard code without a device: the clock starts at 1000 under the test's control,
// the key state is the array below, indexed by scancode, and events go straight to the event
// filter. Bindings and counters are globals that outlive a test, so SetUp saves or clears them and
// TearDown puts the bindings back.
class KeyboardTest : public testing::Test {
  protected:
    uint8_t keys[SDL_NUM_SCANCODES] = {};
    int32_t savedBindings[2][4];
    void SetUp() override
    {
        testclock::Install(1000);
        memcpy(savedBindings, keyBindings, sizeof savedBindings);
        SetKeyboardStateForTest(keys, SDL_NUM_SCANCODES);
        memset(heldFrames, 0, sizeof heldFrames);
    }
    void TearDown() override
    {
        // The array belongs to this fixture, so the keyboard code must let go of it before the
        // fixture is destroyed.
        SetKeyboardStateForTest(nullptr, 0);
        memcpy(keyBindings, savedBindings, sizeof savedBindings);
        // EndKeyCapture leaves queued entries in place; the begin empties them, and the second end
        // leaves capture off for the next test.
        EndKeyCapture();
        BeginKeyCapture();
        EndKeyCapture();
        testclock::Uninstall();
    }
    void Pass()
    {
        testclock::Advance(17);
        ReadKeyboard();
    }
    void Push(SDL_Event &e) { EventFilter(nullptr, &e); }
};

TEST_F(KeyboardTest, HeldCountersCountPassesAndResetOnRelease)
{
    keys[SDL_SCANCODE_A] = 1;
    int16_t seen[3];
    for (int i = 0; i < 3; i++) {
        Pass();
        seen[i] = heldFrames[0][KeyLeft];
    }
    EXPECT_EQ(seen[0], 1);
    EXPECT_EQ(seen[1], 2);
    EXPECT_EQ(seen[2], 3);
    keys[SDL_SCANCODE_A] = 0;
    Pass();
    EXPECT_EQ(heldFrames[0][KeyLeft], 0);
}

TEST_F(KeyboardTest, DefaultBindingsAndBothPlayersIndependently)
{
    keys[SDL_SCANCODE_S] = 1;     // player 0 rotate
    keys[SDL_SCANCODE_DOWN] = 1;  // player 1 drop
    Pass();
    keys[SDL_SCANCODE_DOWN] = 0;
    keys[SDL_SCANCODE_RIGHT] = 1; // player 1 right
    Pass();
    EXPECT_EQ(heldFrames[0][KeyRotate], 2);
    EXPECT_EQ(heldFrames[1][KeyDrop], 0);
    EXPECT_EQ(heldFrames[1][KeyRight], 1);
    EXPECT_EQ(heldFrames[0][KeyLeft], 0);
}

TEST_F(KeyboardTest, OneKeyBoundTwiceAdvancesBothCounters)
{
    // The A key already moves player 0 left by default, so now two actions share it. Bindings hold
    // keycodes, while the state array is indexed by scancode.
    keyBindings[0][KeyDrop] = SDLK_a;
    keys[SDL_SCANCODE_A] = 1;
    Pass();
    EXPECT_EQ(heldFrames[0][KeyLeft], 1);
    EXPECT_EQ(heldFrames[0][KeyDrop], 1);
}

TEST_F(KeyboardTest, EscapeRequestsAPauseWhateverTheBindings)
{
    keyBindings[0][KeyLeft] = SDLK_ESCAPE;
    keys[SDL_SCANCODE_ESCAPE] = 1;
    Pass();
    EXPECT_TRUE(pauseRequested);
    EXPECT_EQ(heldFrames[0][KeyLeft], 1);
    keys[SDL_SCANCODE_ESCAPE] = 0;
    Pass();
    EXPECT_FALSE(pauseRequested);
}

TEST_F(KeyboardTest, FixedKeysAndLockKeys)
{
    keys[SDL_SCANCODE_CAPSLOCK] = keys[SDL_SCANCODE_SCROLLLOCK] = keys[SDL_SCANCODE_NUMLOCKCLEAR] = 1;
    EXPECT_FALSE(AnyKeyHeld());
    WaitForInputRelease(); // returns at once: only lock keys are down
    keys[SDL_SCANCODE_RCTRL] = 1;
    keys[SDL_SCANCODE_LALT] = 1;
    EXPECT_TRUE(AnyKeyHeld());
    EXPECT_TRUE(ControlKeyHeld());
    EXPECT_TRUE(AltKeyHeld());
    EXPECT_FALSE(BackspaceHeld());
    keys[SDL_SCANCODE_BACKSPACE] = 1;
    EXPECT_TRUE(BackspaceHeld());
}

TEST_F(KeyboardTest, TypedLetterQueuesAKeyPressThenACharacter)
{
    BeginKeyCapture();
    SDL_Event down = {};
    down.type = SDL_KEYDOWN;
    down.key.keysym.sym = SDLK_a;
    Push(down);
    SDL_Event text = {};
    text.type = SDL_TEXTINPUT;
    strcpy(text.text.text, "a");
    Push(text);
    char c = 'x';
    // Asking for the wrong kind of entry takes nothing: the call fails, writes 0 over the 'x', and
    // leaves the press for NextKeyPress below.
    EXPECT_FALSE(NextTypedChar(&c)) << "the key press is at the front";
    EXPECT_EQ(c, 0);
    int32_t key = 0;
    EXPECT_TRUE(NextKeyPress(&key));
    EXPECT_EQ(key, 97);
    EXPECT_FALSE(NextKeyPress(&key));
    EXPECT_TRUE(NextTypedChar(&c));
    EXPECT_EQ(c, 'a');
}

TEST_F(KeyboardTest, QueueHoldsTwoHundredFiftySixEntriesAndSurvivesEndCapture)
{
    BeginKeyCapture();
    // One press more than fits. The newest is refused and the oldest is not overwritten, so the
    // last one taken is 1000 + 255 = 1255.
    for (int i = 0; i < 257; i++) QueueKeyPress(1000 + i);
    EndKeyCapture();
    QueueKeyPress(5); // capture is off
    int32_t key = 0, last = 0, taken = 0;
    while (NextKeyPress(&key)) {
        last = key;
        taken++;
    }
    EXPECT_EQ(taken, 256);
    EXPECT_EQ(last, 1255);
}

TEST_F(KeyboardTest, BeginCaptureEmptiesTheQueue)
{
    BeginKeyCapture();
    QueueTypedChar('q');
    EndKeyCapture();
    BeginKeyCapture();
    char c;
    // The 'q' was still queued when capture ended; the second begin must drop it, or a new dialog
    // would start with an old character.
    EXPECT_FALSE(NextTypedChar(&c));
}
