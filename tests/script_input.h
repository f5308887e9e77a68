// script_input.h -- whole screens on a scripted clock: input events that arrive as the clock passes given ticks.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <functional>

// The clock is the test clock (testclock); every sleep advances it and then runs the
// steps whose tick has come, so a screen's own waiting loops deliver the input.
namespace script {
// Takes over the time source from the test clock's current moment, with no steps.
void Install();
// A step at an absolute raw tick; steps run in the order they were added.
void At(int32_t tick, std::function<void()> action);
// Runs at every sleep, after the steps: a player who reacts to what the screen shows.
// Several watchers run in the order they were added.
void OnEverySleep(std::function<void()> watcher);

// Input as SDL reports it: through the event queue and the game's event filter.
void MovePointer(int x, int y);
void Button(bool down);
void Click(int x, int y); // moves, presses and lets go again at once
void PressKey(SDL_Keycode key);
void TypeText(const char *text);
// The window's quit event. A test adds it after everything it expects, so a screen
// that never ends stops there, and windowClosed tells whether it was needed.
void CloseWindow();
extern bool windowClosed;
} // namespace script
