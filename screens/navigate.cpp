// navigate.cpp -- the glow of the menu and the dialogs moved by the arrow keys and the pads, beside the pointer that moves it too.
#include "screens/navigate.h"

#include <cstdlib>

#include "video/keyboard.h"

// Twice a rect's middle, so halves stay whole numbers.
static int MiddleV2(const MRect &r) { return r.top + r.bottom; }
static int MiddleH2(const MRect &r) { return r.left + r.right; }

// Whether two spans share more than half of the shorter one: items of one row or one
// column. The widescreen menu's texts overlap their neighbours by a few rows only.
static bool InLine(int fromLow, int fromHigh, int low, int high)
{
    int shared = (fromHigh < high ? fromHigh : high) - (fromLow > low ? fromLow : low);
    int shorter = fromHigh - fromLow < high - low ? fromHigh - fromLow : high - low;
    return 2 * shared > shorter;
}

// How far (doubled, between middles) rect r lies from `from` the way of the step, or -1
// when it is not in from's row (column) or its middle does not lie past from's edge.
static int Distance(const MRect &from, const MRect &r, int step)
{
    if (step == StepUp || step == StepDown) {
        if (!InLine(from.left, from.right, r.left, r.right)) return -1;
        int past = step == StepDown ? MiddleV2(r) - 2 * from.bottom : 2 * from.top - MiddleV2(r);
        return past > 0 ? abs(MiddleV2(r) - MiddleV2(from)) : -1;
    }
    if (!InLine(from.top, from.bottom, r.top, r.bottom)) return -1;
    int past = step == StepRight ? MiddleH2(r) - 2 * from.right : 2 * from.left - MiddleH2(r);
    return past > 0 ? abs(MiddleH2(r) - MiddleH2(from)) : -1;
}

int NeighbourItem(const MRect *rects, int count, int from, int step)
{
    if (count <= 0) return -1;
    if (from < 0 || from >= count) return 0;
    if (step < StepUp || step > StepRight) return from;
    int best = from, bestDistance = 0;
    for (int i = 0; i < count; i++) {
        int d = i == from ? -1 : Distance(rects[from], rects[i], step);
        if (d >= 0 && (best == from || d < bestDistance)) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void ResetKeyGlow(KeyGlow *glow)
{
    glow->item = -1;
    glow->pointerSeen = false;
}

void FollowPointer(KeyGlow *glow, MPoint pointer)
{
    bool moved = glow->pointerSeen &&
                 (pointer.v != glow->lastPointer.v || pointer.h != glow->lastPointer.h);
    if (moved) glow->item = -1;
    glow->lastPointer = pointer;
    glow->pointerSeen = true;
}

void StepKeyGlow(KeyGlow *glow, const MRect *rects, int count, int pointed, int step)
{
    if (step < StepUp || step > StepRight) return;
    // From the item that glows now; with none, the first step lights the first item.
    glow->item = NeighbourItem(rects, count, GlowingItem(glow, pointed), step);
}
