// clock.h -- the game clock (pausable ticks of 1/60 s), raw ticks and event pumping.
#pragma once
#include <cstdint>

// Where milliseconds come from and how the program sleeps. The game uses SDL's
// counter and delay; tests install a clock they advance themselves.
typedef uint32_t (*MillisecondSource)(void);
typedef void (*SleepFunction)(uint32_t ms);

// Tests call this before driving timed code; passing null restores SDL's clock.
void SetTimeSource(MillisecondSource source, SleepFunction sleep);
// A wait that an event may end: sleeps up to ms, less when an event arrives. The game
// waits on SDL's event queue; on a test's clock the test's sleep runs a millisecond at a
// time until an event is queued. Tests may install their own (null: back to these); the
// one replaced is returned, for a test that wraps it.
typedef void (*EventWaitFunction)(uint32_t ms);
EventWaitFunction SetEventWait(EventWaitFunction wait);
uint32_t Milliseconds(void);
void SleepMilliseconds(uint32_t ms);

// Ticks of 1/60 s. RawTicks never pauses; GameTicks stands still while paused.
int32_t RawTicks(void);
int32_t GameTicks(void);

// Nested pauses: every PauseGameClock is paired with one ResumeGameClock by its caller
// (the focus handler, the pause sequence, the solitaire level change).
void PauseGameClock(void);
void ResumeGameClock(void);
// Called once by the loading sequence.
void ResetGameClock(void);
bool GameClockPaused(void);
// An online game steps its game in whole ticks that both machines agree on: from
// SetSteppedGameClock on, GameTicks is the tick last set and moves only when it is set
// again; pauses and the wall clock do not touch it. EndSteppedGameClock goes back.
void SetSteppedGameClock(int32_t tick);
void EndSteppedGameClock(void);
// Run by every wait (IdleAndPump, the frame's wait in PresentFrame), so an online game
// keeps serving its connection while a dialog or a wait holds the main loop; null for none.
void SetIdleHook(void (*hook)(void));
// Sleeps ms. While an idle hook is set it runs after every millisecond of the sleep: an
// online game answers a ping and times a pong as they come, not at its next frame, so
// the round trip it shows is the line's. PresentFrame and IdleAndPump wait this way.
void SleepServing(uint32_t ms);

// Empties SDL's event queue at most once per raw tick; EventFilter has already acted.
void DrainEvents(void);
// Sleeps 2 ms and pumps events once: the body of every waiting loop.
void IdleAndPump(void);
// DrainEvents, then whether the left mouse button is held.
bool MouseButtonHeld(void);
// MouseButtonHeld, or a press since *pressesSeen (mousePressCount when last asked): a click
// shorter than a frame still counts. The menu, the ending and the credits ask once a frame.
bool MouseClicked(uint32_t *pressesSeen);
// Returns once no key (other than the lock keys), nothing on a pad and no left mouse
// button is held.
void WaitForInputRelease(void);
// Waits, events pumped, until raw tick `tick` or until inputCame (null: never) answers
// true, which it is asked after every wake-up. With no connection to serve and no pad to
// poll it sleeps in one wake-up, which an event ends early; otherwise in IdleAndPump's
// short sleeps. PaceFrame and the dialogs' skipped tick wait this way.
void WaitForTick(int32_t tick, bool (*inputCame)(void));
// The end of a frame of the menu and the dialogs, paced on the raw tick: waits (pumping
// events) for *nextTick and returns the next frame's step, 1; a frame that is already
// late re-bases *nextTick on now and returns 2 instead, so the animation catches up.
int32_t PaceFrame(int32_t *nextTick);
