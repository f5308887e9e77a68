// keyboard.h -- held-key counters for play, the fixed keys, key bindings and the dialog key queue.
#pragma once
#include <cstdint>

enum KeyAction { KeyLeft = 0, KeyRight = 1, KeyDrop = 2, KeyRotate = 3 };

// SDL keycodes per player and action; the preferences file stores the table whole.
extern int32_t keyBindings[2][4];
// Passes a bound key has been seen held: 1 on a fresh press, 0 when up.
extern int16_t heldFrames[2][4];
// Whether key-down and text events are queued (only while a dialog is open).
extern bool keyCaptureOn;

void RestoreDefaultKeyBindings(void);
// SDL's name of a keycode, or "???" when SDL has none: the controls dialog and the tutorial.
const char *KeyName(int32_t keycode);
// Once per main-loop pass: the held counters and pauseRequested (Escape).
void ReadKeyboard(void);

// Each drains events first, then looks at the keyboard state.
bool AnyKeyHeld(void); // ignores Caps Lock, Scroll Lock and Num Lock; counts a pad's buttons and stick
bool ControlKeyHeld(void);
bool AltKeyHeld(void);
bool BackspaceHeld(void);

// The dialog host opens and closes the queue; dialogs read it once per frame.
void BeginKeyCapture(void);
void EndKeyCapture(void);
bool NextTypedChar(char *c);
bool NextKeyPress(int32_t *keycode);

// EventFilter appends entries while capture is on; a full queue drops them.
void QueueKeyPress(int32_t keycode);
void QueueTypedChar(uint8_t c);

// Menu steps drive the main menu and the dialogs beside the mouse. EventFilter queues
// them from key presses (arrows, Return, Escape) and the pads from their buttons
// (d-pad, A, B and Start), whether or not a dialog captures keys.
enum MenuStep { StepNone = 0, StepUp, StepDown, StepLeft, StepRight, StepChoose, StepBack };
// The menu and the dialog host empty the queue when they open, so nothing pressed
// during play or a fade acts on them.
void BeginMenuSteps(void);
void QueueMenuStepForKey(int32_t keycode);
// pad is 0 or 1, button the SDL button that made the step.
void QueueMenuStep(int step, int pad, int button);
// The front step, or StepNone; *fromPad tells a pad's step from a key's. A pad's button
// is latched (LatchPadButton): having chosen here, it does not also act in play.
int NextMenuStep(bool *fromPad);
// Whether a key press, a typed character or a menu step waits to be taken: the dialog
// host keeps every tick's frame while they do.
bool InputWaiting(void);

// Tests hold keys through this: an array indexed by scancode, or null for SDL's state.
void SetKeyboardStateForTest(const uint8_t *state, int count);
