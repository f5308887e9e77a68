// keyboard.cpp -- held-key counters for play, the fixed keys, key bindings and the dialog key queue.
#include "video/keyboard.h"

#include <SDL.h>
#include <cstring>

#include "shell/clock.h"
#include "shell/shell.h"
#include "video/gamepad.h"

// Turns keyboard and pad state into per-action counters for play, and keeps two small queues for
// menus and dialogs. ReadKeyboard polls: it drains events, then adds one to the counter of each
// held action or sets it to zero. The queues work the other way round: the event filter and the
// pads append while events are drained, and the screens take entries from the front later. Key and
// text entries are kept only while capture is on, menu steps at any time. All polling of keys goes
// through KeyState, so a test's array replaces SDL's everywhere at once.
int32_t keyBindings[2][4] = {
    {SDLK_a, SDLK_d, SDLK_x, SDLK_s},
    {SDLK_LEFT, SDLK_RIGHT, SDLK_DOWN, SDLK_UP},
};
int16_t heldFrames[2][4];
bool keyCaptureOn;

static const int32_t defaultKeyBindings[2][4] = {
    {SDLK_a, SDLK_d, SDLK_x, SDLK_s},
    {SDLK_LEFT, SDLK_RIGHT, SDLK_DOWN, SDLK_UP},
};

struct KeyEntry {
    uint8_t kind; // 0 key press, 1 typed character
    int32_t value;
};
enum { EntryKeyPress = 0, EntryTypedChar = 1, KeyQueueSize = 256 };

// Entries 0 to keyQueueCount - 1 are valid and entry 0 is the oldest.
static KeyEntry keyQueue[KeyQueueSize]; // taken from the front, appended at the end
static int32_t keyQueueCount;

struct StepEntry {
    int8_t step, pad, button; // pad -1 for the keyboard
};
enum { StepQueueSize = 16 };
static StepEntry stepQueue[StepQueueSize]; // taken from the front, appended at the end
static int stepCount;

static const uint8_t *testKeyState; // held keys set by a test, or null
static int testKeyStateCount;

void RestoreDefaultKeyBindings(void) { memcpy(keyBindings, defaultKeyBindings, sizeof keyBindings); }

const char *KeyName(int32_t keycode)
{
    const char *name = SDL_GetKeyName(keycode);
    return name && *name ? name : "???";
}

void SetKeyboardStateForTest(const uint8_t *state, int count)
{
    // Only the pointer is kept, so the array must stay alive until another call replaces it or
    // passes null.
    testKeyState = state;
    testKeyStateCount = count;
}

static const uint8_t *KeyState(int *count)
{
    if (testKeyState) {
        *count = testKeyStateCount;
        return testKeyState;
    }
    return SDL_GetKeyboardState(count);
}

static bool ScancodeHeld(const uint8_t *state, int count, int scancode)
{
    // Scancode 0 is SDL's "unknown", which a binding gets when the current layout has no such key;
    // it counts as up.
    return scancode > 0 && scancode < count && state[scancode];
}

void ReadKeyboard(void)
{
    DrainEvents();
    int count = 0;
    const uint8_t *state = KeyState(&count);
    for (int player = 0; player < 2; player++) {
        for (int action = 0; action < 4; action++) {
            // Bindings are keycodes but the state is indexed by scancode, so the lookup on each
            // pass follows a change of keyboard layout.
            int scancode = SDL_GetScancodeFromKey(keyBindings[player][action]);
            int16_t &counter = heldFrames[player][action];
            bool held = ScancodeHeld(state, count, scancode) || PadActionHeld(player, action);
            // Key and pad share one counter: held for three passes it reads 1, 2, 3, and going
            // from key to pad without a gap continues with 4.
            counter = held ? (int16_t)(counter + 1) : 0;
        }
    }
    pauseRequested = ScancodeHeld(state, count, SDL_SCANCODE_ESCAPE) || PadStartHeld();
}

static bool EitherHeld(int a, int b)
{
    DrainEvents();
    int count = 0;
    const uint8_t *state = KeyState(&count);
    return ScancodeHeld(state, count, a) || ScancodeHeld(state, count, b);
}

bool AnyKeyHeld(void)
{
    DrainEvents();
    int count = 0;
    const uint8_t *state = KeyState(&count);
    for (int i = 0; i < count; i++) {
        if (i == SDL_SCANCODE_CAPSLOCK || i == SDL_SCANCODE_SCROLLLOCK ||
            i == SDL_SCANCODE_NUMLOCKCLEAR)
            continue;
        if (state[i]) return true;
    }
    // The screens that wait for any key let a pad player through as well.
    return AnyPadInputHeld();
}

bool ControlKeyHeld(void) { return EitherHeld(SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL); }
bool AltKeyHeld(void) { return EitherHeld(SDL_SCANCODE_LALT, SDL_SCANCODE_RALT); }
bool BackspaceHeld(void) { return EitherHeld(SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_BACKSPACE); }

void BeginKeyCapture(void)
{
    keyQueueCount = 0;
    keyCaptureOn = true;
}

// Entries already queued stay and can still be taken; the next BeginKeyCapture discards them.
void EndKeyCapture(void) { keyCaptureOn = false; }

static void AppendEntry(uint8_t kind, int32_t value)
{
    if (!keyCaptureOn || keyQueueCount >= KeyQueueSize) return;
    keyQueue[keyQueueCount].kind = kind;
    keyQueue[keyQueueCount].value = value;
    keyQueueCount++;
}

void QueueKeyPress(int32_t keycode) { AppendEntry(EntryKeyPress, keycode); }
void QueueTypedChar(uint8_t c) { AppendEntry(EntryTypedChar, c); }

// Looks at the front entry only, which keeps presses and characters in order. With a press of A
// and then its "a" queued, NextTypedChar fails until NextKeyPress has taken the press.
static bool TakeFront(uint8_t kind, int32_t *value)
{
    if (keyQueueCount == 0 || keyQueue[0].kind != kind) {
        *value = 0;
        return false;
    }
    *value = keyQueue[0].value;
    keyQueueCount--;
    // The count is already lowered, so of three entries the last two move down, and of one entry
    // nothing moves.
    memmove(&keyQueue[0], &keyQueue[1], keyQueueCount * sizeof keyQueue[0]);
    return true;
}

bool NextTypedChar(char *c)
{
    int32_t value;
    bool taken = TakeFront(EntryTypedChar, &value);
    *c = (char)value;
    return taken;
}

bool NextKeyPress(int32_t *keycode) { return TakeFront(EntryKeyPress, keycode); }

void BeginMenuSteps(void) { stepCount = 0; }

void QueueMenuStep(int step, int pad, int button)
{
    // When full, the oldest steps stay and the new one is lost.
    if (stepCount >= StepQueueSize) return;
    stepQueue[stepCount++] = {(int8_t)step, (int8_t)pad, (int8_t)button};
}

void QueueMenuStepForKey(int32_t keycode)
{
    switch (keycode) {
    case SDLK_UP: QueueMenuStep(StepUp, -1, 0); break;
    case SDLK_DOWN: QueueMenuStep(StepDown, -1, 0); break;
    case SDLK_LEFT: QueueMenuStep(StepLeft, -1, 0); break;
    case SDLK_RIGHT: QueueMenuStep(StepRight, -1, 0); break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: QueueMenuStep(StepChoose, -1, 0); break;
    case SDLK_ESCAPE: QueueMenuStep(StepBack, -1, 0); break;
    default: break;
    }
}

bool InputWaiting(void) { return keyQueueCount > 0 || stepCount > 0; }

int NextMenuStep(bool *fromPad)
{
    *fromPad = false;
    if (stepCount == 0) return StepNone;
    StepEntry entry = stepQueue[0];
    stepCount--;
    memmove(&stepQueue[0], &stepQueue[1], stepCount * sizeof stepQueue[0]);
    // Latching happens when the step is taken, so steps dropped by BeginMenuSteps latch nothing.
    // The pad number decides, because a key's button 0 is also SDL's number for A.
    if (entry.pad >= 0) {
        *fromPad = true;
        LatchPadButton(entry.pad, entry.button);
    }
    return entry.step;
}
