// menu.h -- the main menu: entries chosen by the pointer, the arrow keys or a pad, their glow, and candies raining in the margins.
#pragma once
#include <cstdint>

#include "video/surface.h"

// One entry. rect is where the entry lies in picture 302 (4:3) or where its text was
// drawn (widescreen); it is both the drawn area and the pointing area.
struct MenuItem {
    const char *text; // bullet glyph 3, a space, the name
    int16_t colourFrom[3], colourTo[3]; // first and last character in widescreen
    MRect rect;
};
enum { MenuItemCount = 8, MenuHighScores = 4, MenuQuit = 7 };

// The working copy of the item table, restored every time the menu opens.
extern MenuItem menuItems[MenuItemCount];
// Restores menuItems from the constant table (rects of picture 302); the opening
// calls it before the widescreen layout replaces the rects.
void ResetMenuItems(void);

// The main loop runs this when showMainMenu is set. A click chooses the entry under the
// pointer; the arrow keys and a pad's d-pad light an entry (until the pointer moves) and
// Return or the pad's A chooses the entry they lit (never one merely under the pointer).
// It returns once a game has been set up and started, or with quitRequested set (the
// Quit entry or the window closed); "High Scores", "Credits" and "Controls" run inside it
// and open the menu again.
void ShowMainMenu(void);

// The parts of a menu frame, used by ShowMainMenu and the tests.

// The first entry that can be chosen whose rect holds the pointer, else -1. Entries
// whose screens are not part of the game yet are never pointed at.
int MenuHitTest(MPoint pointer);
// Channel of character k of an n-character text graded from one colour to another
// (widescreen entries): from + (to - from) * k / (n - 1) in single precision, truncated.
int GradedChannel(int from, int to, int k, int n);
// Darkening weight of an entry one frame later: toward 0 by 6 while pointed at,
// back toward the resting weight by 6 otherwise.
int NextGlowWeight(int weight, bool pointed, int restWeight);
// The resting weight: 150 in widescreen, 192 in 4:3.
int MenuRestWeight(void);
// The resting weight of one entry: MenuRestWeight, but 6 (nearly full brightness) for
// "Credits" in 4:3. Its entry is the square round a round button over the stars of
// picture 302: dimmed, the stars and the sky round the button would darken with it, a
// dark square cut out of the star field.
int EntryRestWeight(int entry);
// The pointer row counts as at most 20 rows above the margin floor (400 in
// widescreen, 460 in 4:3), wherever the pointer is below that.
int16_t ClampPointerRow(int16_t row);
// Where the candies burst: row 420 in widescreen, 480 in 4:3.
int MenuFloor(void);
// Whether the (clamped) pointer catches a candy landing at rect: the pointer is in the
// bottom band of the margin, at most 60 rows above the floor, and its column lies
// within the candy's left - 30 and right + 10.
bool PointerCatches(MPoint pointer, const MRect *candy, int floor);
