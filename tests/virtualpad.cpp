// virtualpad.cpp -- SDL virtual game controllers that tests plug in, press and pull out.
#include "virtualpad.h"

#include "video/gamepad.h"

void VirtualPad::PlugIn()
{
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.name = "Fizzbane test pad";
    int device = SDL_JoystickAttachVirtualEx(&desc);
    if (device >= 0) joystick = SDL_JoystickOpen(device);
    // Triggers rest at the bottom of their range.
    Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_JOYSTICK_AXIS_MIN);
    Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MIN);
}

// SDL takes a virtual pad's state at its next pump. The game drains events at most once
// a tick, and a test's first pass may fall on the tick an earlier test drained at, so
// every change is pumped at once: its events pass the game's filter now.
static void Report(void) { SDL_PumpEvents(); }

void VirtualPad::Unplug()
{
    if (!joystick) return;
    // SDL detaches by the device's place in its list, which moves as others go.
    SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    for (int i = 0; i < SDL_NumJoysticks(); i++)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    SDL_JoystickClose(joystick);
    joystick = nullptr;
    Report();
}

void VirtualPad::Button(SDL_GameControllerButton button, bool down)
{
    if (joystick) SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0);
    Report();
}

void VirtualPad::Axis(SDL_GameControllerAxis axis, int value)
{
    if (joystick) SDL_JoystickSetVirtualAxis(joystick, axis, (Sint16)value);
    Report();
}

void OpenPadSubsystem(void)
{
    // SDL drops pad events while a window exists without the keyboard focus, as the test
    // windows on the dummy driver do; the game's window has the focus when played.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    InitGamepads();
}

void ClosePadSubsystem(void)
{
    // The game lets go of the pads that were pulled out before the subsystem closes.
    SDL_PumpEvents();
    PadConnected(0);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}
