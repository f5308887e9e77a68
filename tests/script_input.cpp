// script_input.cpp -- whole screens on a scripted clock: input events that arrive as the clock passes given ticks.
#include "script_input.h"

#include <cstring>
#include <vector>

#include "shell/clock.h"
#include "support.h"
#include "video/present.h"

namespace script {

// The script is this list and one cursor, nextStep. A screen's waiting loop calls ScriptSleep,
// which advances the test clock and runs the actions now due; those push SDL events for the loop
// to pick up on its next pass.
struct Step {
    int32_t tick;
    std::function<void()> action;
};
static std::vector<Step> steps;
static size_t nextStep;
static std::vector<std::function<void()>> everySleep; // in the order they were added
static int pointerX, pointerY; // a button event carries the pointer's place, as SDL's do
bool windowClosed;

static uint32_t ScriptNow(void) { return testclock::Now(); }

static void ScriptSleep(uint32_t ms)
{
    // A sleep of zero still moves the clock by 1 ms, so a loop that sleeps for nothing cannot hold
    // time still.
    testclock::Advance(ms ? ms : 1);
    // Only the next step is looked at: At(50) followed by At(10) runs both at tick 50. The cursor
    // moves on before the action runs, so an action that sleeps does not start itself again.
    while (nextStep < steps.size() && RawTicks() >= steps[nextStep].tick)
        steps[nextStep++].action();
    for (const std::function<void()> &watcher : everySleep) watcher();
}

void Install()
{
    steps.clear();
    nextStep = 0;
    everySleep.clear();
    windowClosed = false;
    SetTimeSource(ScriptNow, ScriptSleep);
}

void At(int32_t tick, std::function<void()> action) { steps.push_back({tick, std::move(action)}); }

void OnEverySleep(std::function<void()> watcher) { everySleep.push_back(std::move(watcher)); }

static void Push(const SDL_Event &e)
{
    SDL_Event copy = e;
    SDL_PushEvent(&copy);
}

void MovePointer(int x, int y)
{
    pointerX = x;
    pointerY = y;
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = mouseButtonDown ? SDL_BUTTON_LMASK : 0;
    Push(e);
}

void Button(bool down)
{
    SDL_Event e = {};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = pointerX;
    e.button.y = pointerY;
    Push(e);
}

void Click(int x, int y)
{
    // The move comes first because Button takes its place from pointerX and pointerY.
    MovePointer(x, y);
    Button(true);
    Button(false);
}

void PressKey(SDL_Keycode key)
{
    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    Push(e);
}

void TypeText(const char *text)
{
    SDL_Event e = {};
    e.type = SDL_TEXTINPUT;
    // The event began as zeros and the last byte is never written, so text too long for the field
    // is cut and still terminated.
    strncpy(e.text.text, text, sizeof e.text.text - 1);
    Push(e);
}

void CloseWindow()
{
    windowClosed = true;
    SDL_Event e = {};
    e.type = SDL_QUIT;
    Push(e);
}

} // namespace script
