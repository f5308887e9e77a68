// navigate.h -- the glow of the menu and the dialogs moved by the arrow keys and the pads, beside the pointer that moves it too.
#pragma once

#include "video/surface.h"

// The item that a step (StepUp .. StepRight, video/keyboard.h) leads to from item from
// among count rects: the nearest in from's column (for up and down) or row (for left
// and right) whose middle lies past from's edge that way; from itself when there is
// none. From -1 (nothing lit yet) leads to item 0.
int NeighbourItem(const MRect *rects, int count, int from, int step);

// Who leads the glow: the keys and pads light an item and keep it lit until the pointer
// moves, which gives the glow back to the item under the pointer. The main menu and the
// dialogs keep one each.
struct KeyGlow {
    int item;          // the item lit by a key or a pad, or -1 while the pointer leads
    bool pointerSeen;  // lastPointer holds a position
    MPoint lastPointer;
};
// As a menu or a dialog opens: nothing lit, and wherever the pointer rests is no move.
void ResetKeyGlow(KeyGlow *glow);
// Once a frame with the pointer's position: a move since the last look gives the glow
// back to the pointer.
void FollowPointer(KeyGlow *glow, MPoint pointer);
// A step of a key or a pad: lights the neighbour of the lit item, or of the item under
// the pointer (pointed, -1 for none) while the pointer leads; Choose and Back move nothing.
void StepKeyGlow(KeyGlow *glow, const MRect *rects, int count, int pointed, int step);
// The item that glows: the one lit by a key or a pad, else the one under the pointer.
inline int GlowingItem(const KeyGlow *glow, int pointed) { return glow->item >= 0 ? glow->item : pointed; }
