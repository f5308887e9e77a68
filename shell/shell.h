// shell.h -- start-up, the main loop, shutdown, program-wide flags and the fatal-error path.
#pragma once

struct SDL_Surface;

// Program-wide flags; the comment names who writes each.
extern bool quitRequested;   // the quit event, the menu's Quit
extern bool showMainMenu;    // every way out of a game; cleared when the menu returns
extern bool needsFullRedraw; // the focus hook during a game step, the video dialog
extern bool pauseRequested;  // Escape held, rewritten by every ReadKeyboard
// The event filter calls this when the window regains focus; screens install their own.
extern void (*focusRegainedHook)(void);
void DoNothingHook(void);

// Picture 1001, the play-screen background; loaded by the loading sequence.
extern SDL_Surface *backgroundSurface;

// "FizzbaneResources/" or where start-up found that folder: every resource path starts
// with it.
extern char resourcePrefix[512];
// Start-up, first step: the first "FizzbaneResources" folder of the working directory,
// the installed data beside the executable, and the executable's own folder (basePath,
// SDL's base path with its trailing slash; null when unknown). Without any, the
// working directory's name stays, so the first missing file ends the program with the
// usual message naming that folder.
void ChooseResourceFolder(const char *basePath);

// Formats the message into the apology, writes it to stderr, shows it in a box and
// aborts. Nothing is cleaned up or saved.
[[noreturn]] void FatalError(const char *message);

// The whole program: start-up, the main loop and shutdown. Returns the exit status.
int RunProgram(void);
// One pass of the main loop; returns false once the loop is to end.
bool MainLoopPass(void);

// The whole play screen from scratch: background, see-through indicators, next pairs,
// boards, opponent portrait, level indicator and scores. The main loop after focus returns, the round start
// and the solitaire level change.
void RepaintPlayScreen(void);
// One board's area of the frame: the whole board, or the background where no one plays.
void RepaintBoardArea(int player);
