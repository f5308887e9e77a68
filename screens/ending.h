// ending.h -- the ending after the last level (seven panning pages) and the scrolling credits.
#pragma once
#include <SDL.h>
#include <cstdint>

#include "video/surface.h"

// Eight sections: entry 0 the heading, 1..5 the credit lines (an empty text is no line).
// The ending shows sections 0..6, one a page; the credits scroll all eight.
enum { CreditSections = 8, CreditLines = 5, EndingPages = 7 };
extern const char *const CreditsTable[CreditSections][CreditLines + 1];

// FinishLadder runs this after the high-score check and a fade out: music 14, then seven
// pages of 250 frames each. A click ends the page it falls in; the next one still
// follows. Returns with the last page faded out.
void RunEnding(void);
// The main menu's "Credits": picture 301, music 12, the credits scrolling up through a
// fade, 20 frames a second. A click ends them at once; after 1500 frames they wait for a
// key or a click. Returns faded out.
void RunCredits(void);

// The parts of both screens, for RunEnding, RunCredits and the tests.

// Fade level 0..20 of a credits text at a frame row: nothing above row 40 or from row 440
// on, rising over the 80 rows below 40, falling over the 80 rows above 440. Rows outside
// 0..479 read as 0.
int CreditsFadeLevel(int row);
// Opacity for a fade level 0..31: (level * 8) | (level >> 2), 0..255. Every fading text
// and the badge of both screens go through it.
int FadeOpacity(int level);

// Where a page of the ending draws. The message lines are centred on column 320 on the
// half of the screen the badge leaves free; the heading is centred on the badge, and the
// credit lines form a left-aligned block whose widest line is centred on it.
struct EndingLayout {
    MPoint badge;
    MPoint message[2];
    MPoint heading;
    MPoint line[CreditLines];
};
// Reads the fonts 251, 257 and 258 and the widescreen setting.
void LayOutEndingPage(int page, EndingLayout *layout);
// The badge's fade 0..31 at frame n of a page: in over frames 11..41, out over 210..241.
int BadgeLevel(int n);
// Frame n of a page over what is already on the frame: the message lines, one more
// character fading in each frame, and the badge with its heading and credit lines.
void DrawEndingText(int page, int n, const EndingLayout *layout);
// One frame of the credits: the texts of the eight sections from scroll offset s down,
// yellow through the fade, drawn into the 300-pixel-wide work surface.
void DrawCreditsText(SDL_Surface *work, int scroll);
