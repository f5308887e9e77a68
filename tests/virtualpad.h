// virtualpad.h -- SDL virtual game controllers that tests plug in, press and pull out.
#pragma once
#include <SDL.h>

// A pad of every SDL game-controller button and axis, mapped one to one, so button b of
// the virtual joystick is SDL_GameControllerButton b. What is set is pumped at once: its
// events have passed the game's event filter when the call returns.
class VirtualPad {
  public:
    VirtualPad() = default;
    ~VirtualPad() { Unplug(); }
    VirtualPad(const VirtualPad &) = delete;
    VirtualPad &operator=(const VirtualPad &) = delete;

    void PlugIn();
    void Unplug();
    bool PluggedIn() const { return joystick != nullptr; }
    void Button(SDL_GameControllerButton button, bool down);
    void Axis(SDL_GameControllerAxis axis, int value);

  private:
    SDL_Joystick *joystick = nullptr;
};

// The game-controller subsystem for a test, as the game's start-up opens it; closed
// again by ClosePadSubsystem once every pad of the test is unplugged.
void OpenPadSubsystem(void);
void ClosePadSubsystem(void);
