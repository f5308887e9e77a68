// dialog.h -- the modal dialog host: the frozen screen, the animated box, the frame loop and the follow-ups of a result.
#pragma once
#include <SDL.h>
#include <cstdint>

#include "video/surface.h"

enum DialogKind {
    PauseDialog = 0,
    NameDialog = 1,
    ContinueDialog = 2,
    ControlsDialog = 3,
    VideoDialog = 4,
    // The two-player game's choice and its online ways, beside the five above.
    TwoPlayerDialog = 5,
    HostDialog = 6,
    JoinDialog = 7,
    DialogKindCount = 8,
};

// The item pointed at or chosen: -1 none, -2 Escape. Callers read it after RunDialog.
extern int32_t dialogResult;

// Results that the host acts on once the box has closed and the screen is restored.
enum {
    ResultEscape = -2,
    ResultNone = -1,
    ResultEndGame = 3, // also No and the time-out of the continue offer
    ResultVideo = 4,
    ResultControls = 5,
    ResultLevelSkip = 6,
    ResultContinue = 7,
    ResultSkipTutorial = 26, // the tutorial's pause dialog: its second item ends it
};

// A pad's steps reach the kinds as the keys they stand for: the d-pad as the arrow keys,
// A as Return, B and Start as Escape, one a frame when no key was pressed. Whether this
// frame's key came from a pad: a selected binding takes keyboard keys only.
bool DialogKeyFromPad(void);

// Runs one dialog to its end, restores the screen exactly as it was, then performs the
// follow-up of its result (end the game, a sub-dialog, a level skip, a continue).
// The pause sequence, the losing sequence, the main menu's "Controls" and the
// high-score check call it. Closing the window ends it at once, with no follow-up.
void RunDialog(int kind);

// The parts of a dialog frame, used by RunDialog and the tests.

// The box of a frame 0..18 of the opening or closing animation of a kind.
MRect DialogBoxRect(int kind, bool closing, int frame);
// The box's darkening weight at a frame: up to 198 while opening, 198 down to 102 while closing.
int DialogDarkening(bool closing, int frame);
// Draws a text with font fontID (shadow 1) from pen in one of the styles below and
// returns the pen after it. The dialog kinds draw every text through it.
enum { TextRainbow = 0, TextBrightRainbow = 1, TextWhite = 2, TextPulse = 3 };
MPoint DrawDialogText(int fontID, const char *text, MPoint pen, float angle, int style);
// The colour of character k of a text in a style: 0xRRGGBB.
uint32_t DialogTextColour(int style, float angle, int k);
// The box's border on surface: a black outer line and a half-bright inner line along
// the edges, the corners rounded from the clean screen saved under them by
// SaveDialogCorners.
void DrawDialogFrame(SDL_Surface *surface, const MRect *box);
// The clean screen's 8x8 blocks under the four corners of box.
void SaveDialogCorners(SDL_Surface *clean, const MRect *box);
// Each channel shifted right by one: the half brightness of the box's border.
inline uint32_t HalfBright(uint32_t p) { return (p >> 1) & 0x7F7F7F; }
