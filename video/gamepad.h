// gamepad.h -- up to two game controllers: plugging in and out, their share of the held-key counters, Start, and menu steps.
#pragma once
#include <cstdint>

union SDL_Event;

// Button presses of the two pads since start-up: the screens that a click ends (the
// credits, the ending) also end on a pad's press after they began.
extern uint32_t padPressCount;

// Start-up, after SDL_Init: SDL's game-controller subsystem with its mapping database
// (and SDL_GAMECONTROLLERCONFIG). Without it there are simply no pads.
void InitGamepads(void);
// EventFilter hands over the controller events: plugged in, unplugged, button pressed.
void GamepadEvent(const SDL_Event *event);
// Opens the pads plugged in and closes those pulled out since the last call. SDL reports
// the buttons of open pads only, so DrainEvents and IdleAndPump call it after every
// pump: a pad plugged in while a menu waits works there at once.
void RefreshPads(void);

// Pad 0 steers the left board, pad 1 the right one: the first pad plugged in takes
// the first free place, and keeps it while it stays plugged in.
// Whether pad (0 or 1) holds an action (KeyAction) now: the d-pad or the left stick
// for Left, Right and Drop, A or B for Rotate. ReadKeyboard, once per pass.
bool PadActionHeld(int pad, int action);
// Start held on either pad: ReadKeyboard's pause request, as Escape.
bool PadStartHeld(void);
// Any button, d-pad direction or pushed stick on any pad: the waits for release.
bool AnyPadInputHeld(void);
// Whether a pad sits in that place (0 or 1).
bool PadConnected(int pad);

// A pad button that chose something in a menu or a dialog is not seen by play until
// it is let go: the keyboard's Return is not a play key, but A rotates.
void LatchPadButton(int pad, int button);
