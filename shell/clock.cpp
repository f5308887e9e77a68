// clock.cpp -- the game clock (pausable ticks of 1/60 s), raw ticks and event pumping.
#include "shell/clock.h"

#include <SDL.h>

#include "video/gamepad.h"
#include "video/keyboard.h"
#include "video/present.h"

static int32_t pauseDepth;    // 0 while running, -n after n nested pauses
static int32_t pausedAtTick;  // raw tick at which the outermost pause began
static int32_t pausedTicks;   // raw ticks spent paused since the last reset
static int32_t lastDrainTick; // raw tick of the last emptied event queue
static bool steppedClock;     // an online game sets the game ticks itself
static int32_t steppedTick;   // ... to this
static void (*idleHook)(void); // run by every wait; the online game's network

static uint32_t SdlMilliseconds(void) { return SDL_GetTicks(); }
static void SdlSleep(uint32_t ms) { SDL_Delay(ms); }

// The events are already acted upon: EventFilter sees each as it is queued.
static void DropQueuedEvents(void)
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
}

static void SdlEventWait(uint32_t ms)
{
    // An event still queued would end the wait at once.
    DropQueuedEvents();
    SDL_Event event;
    SDL_WaitEventTimeout(&event, (int)ms);
}

static MillisecondSource millisecondSource = SdlMilliseconds;
static SleepFunction sleepFunction = SdlSleep;
static EventWaitFunction eventWait = SdlEventWait; // set by tests only

// On a test's clock: its sleep a millisecond at a time, until something is queued.
static void SleepingEventWait(uint32_t ms)
{
    DropQueuedEvents();
    uint32_t start = Milliseconds();
    while (Milliseconds() - start < ms) {
        SleepMilliseconds(1);
        SDL_PumpEvents();
        if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return;
    }
}

static EventWaitFunction DefaultEventWait(void)
{
    return millisecondSource == SdlMilliseconds ? SdlEventWait : SleepingEventWait;
}

void SetTimeSource(MillisecondSource source, SleepFunction sleep)
{
    millisecondSource = source ? source : SdlMilliseconds;
    sleepFunction = sleep ? sleep : SdlSleep;
    eventWait = DefaultEventWait();
}

EventWaitFunction SetEventWait(EventWaitFunction wait)
{
    EventWaitFunction replaced = eventWait;
    eventWait = wait ? wait : DefaultEventWait();
    return replaced;
}

uint32_t Milliseconds(void) { return millisecondSource(); }
void SleepMilliseconds(uint32_t ms) { sleepFunction(ms); }

int32_t RawTicks(void)
{
    // Single precision is part of the definition: every consumer sees these exact values.
    const float ticksPerMillisecond = 0.06f;
    float ticks = (float)Milliseconds() * ticksPerMillisecond;
    return (int32_t)ticks;
}

int32_t GameTicks(void)
{
    if (steppedClock) return steppedTick;
    if (pauseDepth < 0) return pausedAtTick - pausedTicks;
    return RawTicks() - pausedTicks;
}

void PauseGameClock(void)
{
    if (pauseDepth != 0) {
        pauseDepth--; // the clock stays at the outermost pause's moment
        return;
    }
    pausedAtTick = RawTicks();
    pauseDepth = -1;
}

void ResumeGameClock(void)
{
    pauseDepth++;
    if (pauseDepth < 0) return;
    pauseDepth = 0;
    pausedTicks += RawTicks() - pausedAtTick;
}

void ResetGameClock(void)
{
    pauseDepth = 0;
    pausedAtTick = 0;
    pausedTicks = 0;
}

bool GameClockPaused(void) { return pauseDepth < 0; }

void SetSteppedGameClock(int32_t tick)
{
    steppedClock = true;
    steppedTick = tick;
}

void EndSteppedGameClock(void) { steppedClock = false; }

void SetIdleHook(void (*hook)(void)) { idleHook = hook; }

void DrainEvents(void)
{
    int32_t now = RawTicks();
    if (now == lastDrainTick) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    RefreshPads();
    lastDrainTick = now;
}

void SleepServing(uint32_t ms)
{
    void (*hook)(void) = idleHook;
    if (!hook) {
        SleepMilliseconds(ms);
        return;
    }
    // By the clock, not by counting slices: a sleep of 1 ms often takes a little longer.
    uint32_t start = Milliseconds();
    while (Milliseconds() - start < ms) {
        SleepMilliseconds(1);
        hook();
    }
}

void IdleAndPump(void)
{
    SleepServing(2);
    SDL_PumpEvents();
    RefreshPads();
}

bool MouseButtonHeld(void)
{
    DrainEvents();
    return mouseButtonDown != 0;
}

bool MouseClicked(uint32_t *pressesSeen)
{
    bool held = MouseButtonHeld();
    bool pressed = mousePressCount != *pressesSeen;
    *pressesSeen = mousePressCount;
    return held || pressed;
}

void WaitForInputRelease(void)
{
    for (;;) {
        IdleAndPump();
        DrainEvents();
        if (AnyKeyHeld()) continue;
        if (MouseButtonHeld()) continue;
        return;
    }
}

// The first millisecond at which RawTicks reads `tick`, or a little after it.
static uint32_t MillisecondOfTick(int32_t tick) { return (uint32_t)((double)tick / 0.06) + 1; }

void WaitForTick(int32_t tick, bool (*inputCame)(void))
{
    while ((uint32_t)RawTicks() < (uint32_t)tick && !(inputCame && inputCame())) {
        // A connection is served every millisecond, and SDL itself polls pads in such steps.
        if (idleHook || SDL_NumJoysticks() > 0) {
            IdleAndPump();
            continue;
        }
        uint32_t due = MillisecondOfTick(tick), now = Milliseconds();
        eventWait(due > now ? due - now : 1);
        SDL_PumpEvents();
    }
}

int32_t PaceFrame(int32_t *nextTick)
{
    if ((uint32_t)RawTicks() >= (uint32_t)*nextTick) {
        *nextTick = RawTicks();
        return 2;
    }
    WaitForTick(*nextTick, nullptr);
    return 1;
}
