// vaporize.cpp -- the pops of marked candies: the waiting flash, the vaporize pictures, fragments, score text.
#include "game/vaporize.h"

#include "game/board.h"
#include "game/bomb.h"
#include "game/draw.h"
#include "game/fragments.h"
#include "game/scoretext.h"
#include "screens/match.h"
#include "shell/clock.h"

// Runs the removal of marked candies, one tick at a time, using a cell's popDelay as its own
// clock. AnimateVaporize walks the board and hands coloured candies to StepCandy and see-through
// ones to StepSeeThrough; both show pictures for values 0 to 19 and empty the cell at 20. Score
// text, fragments and blast are then drawn over the cells in that order, and Settling follows once
// cells, text and blast have finished.
enum { FlashPicture = 26, ClearedDelay = 20 };

static int VaporizePicture(int delay)
{
    static const int8_t pictures[5] = {16, 19, 20, 21, 22};
    // A picture lasts four steps; delay must stay within 0 to 19, so 7 gives picture 19.
    return pictures[delay / 4];
}

static int ClearingColumn(int delay) { return delay < 6 ? 1 : delay < 12 ? 2 : 3; }

static void ClearCell(int player, int column, int row)
{
    Board &b = boards[player];
    int i = CellIndex(column, row);
    b.kind[i] = 0;
    b.look[i] = 0;
    b.overlay[i] = 0;
    RedrawCell(player, column, row);
}

static void DrawCandyPicture(int player, int column, int row, int picture)
{
    const Board &b = boards[player];
    int i = CellIndex(column, row);
    MRect cell = CellRect(column, row);
    SDLU_AcquireSurface(boardCells[player]);
    DrawCell(player, &cell, b.kind[i], picture, b.overlay[i]);
    SDLU_ReleaseSurface(boardCells[player]);
    CopyToView(player, &cell);
}

// A marked coloured candy: while it waits (the byte still negative) it flashes every
// two ticks, then it pops and its fragments fly.
static void StepCandy(int player, int column, int row, int32_t stepTime)
{
    Board &b = boards[player];
    int i = CellIndex(column, row);
    b.popDelay[i]++;
    // Read as unsigned, a waiting byte becomes large: -3 steps to -2, which reads as 254 and
    // flashes, while -1 steps to 0 and starts the first picture.
    int delay = (uint8_t)b.popDelay[i];
    if (delay > ClearedDelay) {
        DrawCandyPicture(player, column, row, stepTime & 2 ? FlashPicture : 0);
        return;
    }
    if (delay == ClearedDelay)
        ClearCell(player, column, row);
    else
        DrawCandyPicture(player, column, row, VaporizePicture(delay));
    DrawFragments(player, column, row, delay);
}

// A marked see-through candy; returns whether it is still fading.
static bool StepSeeThrough(int player, int column, int row)
{
    Board &b = boards[player];
    int i = CellIndex(column, row);
    // Unlike StepCandy, this uses the value before the increment. A waiting candy reads above 20,
    // so nothing is drawn and it does not count as animating.
    int delay = (uint8_t)b.popDelay[i];
    bool animating = false;
    if (delay == ClearedDelay) {
        b.kind[i] = 0;
        b.look[i] = 0;
        RedrawCell(player, column, row);
    } else if (delay < ClearedDelay) {
        RedrawSeeThroughCell(player, column, row, ClearingColumn(delay));
        animating = true;
    }
    b.popDelay[i]++;
    return animating;
}

static bool IsPopping(const Board &b, int i)
{
    return IsColoured(b.kind[i]) && b.look[i] == LookVaporize && (uint8_t)b.popDelay[i] < ClearedDelay;
}

void AnimateVaporize(int player)
{
    PlayerState &s = players[player];
    if (!TimeHasCome(s.stepTime)) return;
    s.stepTime++;
    RestoreBlast(player);
    Board &b = boards[player];
    bool animating = false;
    for (int c = 0; c < BoardColumns; c++) {
        for (int r = 0; r < BoardRows; r++) {
            int i = CellIndex(c, r);
            if (IsColoured(b.kind[i]) && b.look[i] == LookVaporize) {
                StepCandy(player, c, r, s.stepTime);
                animating = true;
            } else if (b.kind[i] == SeeThrough && b.look[i] == LookSeeThroughMarked) {
                // The |= makes the call in any case; a short-circuiting || would stop the
                // remaining cells' clocks once something is animating.
                animating |= StepSeeThrough(player, c, r);
            }
        }
    }
    FlushCopiesToView(player);
    if (AnimateScoreText(player)) animating = true;
    // Drawn after every restore of this frame, so no fragment is cut by another's erase.
    for (int c = 0; c < BoardColumns; c++)
        for (int r = 0; r < BoardRows; r++)
            if (IsPopping(b, CellIndex(c, r)))
                DrawFragmentsNow(player, c, r, (uint8_t)b.popDelay[CellIndex(c, r)]);
    if (DrawBlastFrame(player)) return;
    // In another mode the pops are still drawn, but the mode is left alone.
    if (animating || s.mode != Vaporizing) return;
    // Settling starts timing from now, not from the ticks this handler may still lag behind.
    s.stepTime = GameTicks();
    s.halfStep = 0;
    s.mode = Settling;
}
