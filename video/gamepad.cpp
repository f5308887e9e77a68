// gamepad.cpp -- up to two game controllers: plugging in and out, their share of the held-key counters, Start, and menu steps.
#include "video/gamepad.h"

#include <SDL.h>

#include "video/keyboard.h"

enum {
    PadCount = 2,
    // The stick counts as pushed past half way and as let go below a third: a stick
    // resting near the edge of the first would otherwise flicker into fresh presses.
    StickPushed = 16384,
    StickReleased = 10923,
};

static SDL_GameController *pads[PadCount]; // null where no pad sits
static bool padsChanged = true;            // a pad came or went since the last look
static bool stickHeld[PadCount][3];        // Left, Right, Drop by the left stick
static uint32_t latchedButtons[PadCount];  // bits of SDL buttons play does not see yet
uint32_t padPressCount;

void InitGamepads(void)
{
    // The subsystem also reads SDL_GAMECONTROLLERCONFIG; it announces the pads that
    // are already plugged in through the same events as later ones.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    padsChanged = true;
}

static void ForgetPad(int slot)
{
    if (pads[slot]) SDL_GameControllerClose(pads[slot]);
    pads[slot] = nullptr;
    for (bool &held : stickHeld[slot]) held = false;
    latchedButtons[slot] = 0;
}

static bool PadIsOpen(SDL_JoystickID id)
{
    for (SDL_GameController *pad : pads)
        if (pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) return true;
    return false;
}

static int FreeSlot(void)
{
    for (int slot = 0; slot < PadCount; slot++)
        if (!pads[slot]) return slot;
    return -1;
}

// Closes the pads that went away and gives free places to new ones, in SDL's order.
void RefreshPads(void)
{
    if (!padsChanged) return;
    padsChanged = false;
    for (int slot = 0; slot < PadCount; slot++)
        if (pads[slot] && !SDL_GameControllerGetAttached(pads[slot])) ForgetPad(slot);
    for (int i = 0; i < SDL_NumJoysticks(); i++) {
        int slot = FreeSlot();
        if (slot < 0) return;
        if (!SDL_IsGameController(i) || PadIsOpen(SDL_JoystickGetDeviceInstanceID(i))) continue;
        pads[slot] = SDL_GameControllerOpen(i);
        if (pads[slot]) SDL_GameControllerSetPlayerIndex(pads[slot], slot);
    }
}

static int SlotOfInstance(SDL_JoystickID id)
{
    for (int slot = 0; slot < PadCount; slot++)
        if (pads[slot] && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pads[slot])) == id)
            return slot;
    return -1;
}

static int StepOfButton(int button)
{
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return StepUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return StepDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return StepLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return StepRight;
    case SDL_CONTROLLER_BUTTON_A: return StepChoose;
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_START: return StepBack; // Start opened the pause, Start closes it
    default: return StepNone;
    }
}

void GamepadEvent(const SDL_Event *event)
{
    switch (event->type) {
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED: padsChanged = true; break;
    case SDL_CONTROLLERBUTTONDOWN: {
        int slot = SlotOfInstance(event->cbutton.which);
        int step = StepOfButton(event->cbutton.button);
        if (slot >= 0) padPressCount++;
        if (slot >= 0 && step != StepNone) QueueMenuStep(step, slot, event->cbutton.button);
        break;
    }
    default: break;
    }
}

static bool ButtonDown(int slot, SDL_GameControllerButton button)
{
    return SDL_GameControllerGetButton(pads[slot], button) != 0;
}

// Pushed past StickPushed, let go below StickReleased, in between as it was.
static void FollowStick(bool *held, int value)
{
    if (value > StickPushed) *held = true;
    if (value < StickReleased) *held = false;
}

// The stick's three directions; down counts only while it outweighs the sideways
// push, so a slanted push to move does not drop the pair as well.
static void SampleStick(int slot)
{
    int x = SDL_GameControllerGetAxis(pads[slot], SDL_CONTROLLER_AXIS_LEFTX);
    int y = SDL_GameControllerGetAxis(pads[slot], SDL_CONTROLLER_AXIS_LEFTY);
    FollowStick(&stickHeld[slot][KeyLeft], -x);
    FollowStick(&stickHeld[slot][KeyRight], x);
    FollowStick(&stickHeld[slot][KeyDrop], y > (x < 0 ? -x : x) ? y : 0);
}

// Latched buttons are let go of once they are up.
static void ReleaseLatches(int slot)
{
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; b++)
        if (!ButtonDown(slot, (SDL_GameControllerButton)b)) latchedButtons[slot] &= ~(1u << b);
}

static bool PlayButton(int slot, SDL_GameControllerButton button)
{
    return ButtonDown(slot, button) && !(latchedButtons[slot] & (1u << button));
}

bool PadActionHeld(int pad, int action)
{
    RefreshPads();
    if (pad < 0 || pad >= PadCount || !pads[pad]) return false;
    SampleStick(pad);
    ReleaseLatches(pad);
    switch (action) {
    case KeyLeft: return PlayButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT) || stickHeld[pad][KeyLeft];
    case KeyRight:
        return PlayButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || stickHeld[pad][KeyRight];
    case KeyDrop: return PlayButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN) || stickHeld[pad][KeyDrop];
    case KeyRotate:
        return PlayButton(pad, SDL_CONTROLLER_BUTTON_A) || PlayButton(pad, SDL_CONTROLLER_BUTTON_B);
    default: return false;
    }
}

bool PadStartHeld(void)
{
    RefreshPads();
    for (int slot = 0; slot < PadCount; slot++)
        if (pads[slot] && PlayButton(slot, SDL_CONTROLLER_BUTTON_START)) return true;
    return false;
}

bool AnyPadInputHeld(void)
{
    RefreshPads();
    for (int slot = 0; slot < PadCount; slot++) {
        if (!pads[slot]) continue;
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; b++)
            if (ButtonDown(slot, (SDL_GameControllerButton)b)) return true;
        SampleStick(slot);
        for (bool held : stickHeld[slot])
            if (held) return true;
    }
    return false;
}

bool PadConnected(int pad)
{
    RefreshPads();
    return pad >= 0 && pad < PadCount && pads[pad] != nullptr;
}

void LatchPadButton(int pad, int button)
{
    if (pad >= 0 && pad < PadCount && button >= 0 && button < 32) latchedButtons[pad] |= 1u << button;
}
