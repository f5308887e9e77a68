// bubble.h -- the tutorial's speech bubble: key names filled in, the text typed out beside the talking character.
#pragma once
#include <SDL.h>
#include <cstdint>

#include "video/surface.h"

enum { MessageWorkSize = 256 };

// The bubble's place on the screen, its box and the room of its tail: bottom 208 and
// right 236 never move, top and left follow the text. 0, 0, 208, 236 before the first
// message.
extern MRect bubbleRect;
// The bubble is composed here (a surface the size of backgroundSurface) and copied to
// the frame; made by the first tutorial and kept.
extern SDL_Surface *messageSurface;
// The text being typed, with the key names filled in.
extern char messageText[MessageWorkSize];

// StartTutorial: the bubble's font and surface.
void PrepareMessages(void);
// The scripted player's Say: the old bubble erased, the new one drawn empty, the
// character talking and the typing begun.
void ShowMessage(const char *text);
// Once per main-loop pass, while the left board is Autopilot: the next character of
// the text every 2 ticks; 120 ticks after the last one, the bubble goes.
void TypeMessageStep(void);
// The best-combo replay: no bubble activity at all until the next message.
void HideMessages(void);

// The parts of a message, used by ShowMessage and the tests.

// Copies text into out (cut to fit) and replaces the first "~~", "||", "``" and "{{"
// by the names of the right player's Left, Right, Drop and Rotate keys: the one-player
// games let both key sets steer, so the arrow keys are the ones named by default. A
// name that does not fit is cut: nothing is written past out.
void FillKeyNames(char (&out)[MessageWorkSize], const char *text);
// The white box for a text in the bubble font: as wide as its widest line (at least 40)
// plus a 25-pixel margin, one line taller than its lines, its bottom right corner 25 rows
// above the character's top right corner (208, 236), whose top it points at with its
// tail. In widescreen a box that would reach above the shown rows (the band from row 60)
// comes down into them, and the tail keeps what room is left above the character.
MRect BubbleBoxFor(const char *text);
// The bubble's rect: the box and the room below it down to row 208.
MRect BubbleRectAround(const MRect *box);
