// gravity.cpp -- the landed pair written into the board, single candies falling, connection shapes.
#include "game/gravity.h"

#include "game/board.h"
#include "game/bomb.h"
#include "game/combo.h"
#include "game/crazy.h"
#include "game/draw.h"
#include "game/pairdraw.h"
#include "shell/clock.h"

// Writes a landed pair into the board and lets candies fall until it can be matched.
// PlaceLandedPair hands over to SettleBoard through mode, stepTime and halfStep; SettleBoard then
// alternates a half step, which just draws, with a whole step, which moves candies and bounces
// them. A whole step without any change runs UpdateConnections and goes on to Matching. Rows count
// downwards and a column's cells lie next to each other in the arrays, so index - 1 is the cell
// above. A pair member outside the board is dropped.
static void PlaceMember(int player, int column, int row, int kind)
{
    if (!CellInBoard(column, row)) return;
    Board &b = boards[player];
    int i = CellIndex(column, row);
    b.kind[i] = (uint8_t)kind;
    b.look[i] = 0;
    b.overlay[i] = 0;
    RedrawCell(player, column, row);
}

// Redraws just the cells that carried a hint, since the glow is tinted into boardCells and stays
// until the cell is painted anew.
static void ClearHints(int player)
{
    Board &b = boards[player];
    for (int c = 0; c < BoardColumns; c++) {
        for (int r = 0; r < BoardRows; r++) {
            if (!b.hint[CellIndex(c, r)]) continue;
            b.hint[CellIndex(c, r)] = 0;
            RedrawCell(player, c, r);
        }
    }
}

void PlaceLandedPair(int player)
{
    PlayerState &s = players[player];
    comboRecord[player].placedColumn = (uint8_t)s.pairColumn;
    comboRecord[player].placedRotation = (uint8_t)s.pairRotation;
    ClearHints(player);
    ErasePair(player);
    if (s.pairIsBomb) {
        PlaceBomb(player);
        return;
    }
    if (s.pivotIsCrazy) ChooseCrazyColour(player);
    PlaceMember(player, s.pairColumn, s.pairRow, s.pivotKind);
    int sc, sr;
    SatelliteOffset(s.pairRotation, &sc, &sr);
    PlaceMember(player, s.pairColumn + sc, s.pairRow + sr, s.satelliteKind);
    s.stepTime = GameTicks();
    // SettleBoard flips this before testing it, so the fall begins with a half step.
    s.halfStep = 0;
    s.mode = Settling;
}

// A candy drawn at any height: see-through over the background, coloured with picture 0.
static void DrawFallingCandy(int player, const MRect *r, int kind, int overlay)
{
    if (kind == SeeThrough) {
        RestoreCellBackground(player, r);
        DrawSeeThroughCell(r, 0);
    } else {
        DrawCell(player, r, kind, 0, overlay);
    }
}

// Drawing only: every candy over a gap is shown half a row lower. A private copy of
// the column moves as it is scanned upwards, so a whole stack moves together.
static void DrawHalfStep(int player)
{
    const Board &b = boards[player];
    SDLU_AcquireSurface(boardCells[player]);
    for (int c = 0; c < BoardColumns; c++) {
        uint8_t kind[BoardRows], overlay[BoardRows];
        for (int r = 0; r < BoardRows; r++) {
            kind[r] = b.kind[CellIndex(c, r)];
            overlay[r] = b.overlay[CellIndex(c, r)];
        }
        for (int r = BoardRows - 1; r >= 1; r--) {
            // With candies in rows 9 and 10 over a gap in row 11, r = 11 draws row 10's candy half
            // a row above row 11 and empties row 10 in the copy; r = 10 then finds that gap and
            // takes row 9's candy.
            if (kind[r] != Empty || kind[r - 1] == Empty) continue;
            MRect drawn = CellRect(c, r);
            OffsetMRect(&drawn, 0, -CellSize / 2);
            DrawFallingCandy(player, &drawn, kind[r - 1], overlay[r - 1]);
            MRect vacated = drawn;
            OffsetMRect(&vacated, 0, -CellSize);
            // The strip above the drawn candy still shows the upper half of its old place. A candy
            // stacked above is drawn into this strip by the next pass of the loop, so the erase
            // has to come first.
            RestoreCellBackground(player, &vacated);
            kind[r] = kind[r - 1];
            overlay[r] = overlay[r - 1];
            kind[r - 1] = Empty;
            overlay[r - 1] = 0;
            MRect both = {vacated.top, drawn.left, drawn.bottom, drawn.right};
            CopyToView(player, &both);
        }
    }
    SDLU_ReleaseSurface(boardCells[player]);
}

// Moves the candy above (c, r) into it and shows it there.
static void DropCandy(int player, int column, int row)
{
    Board &b = boards[player];
    int to = CellIndex(column, row), from = to - 1;
    b.kind[to] = b.kind[from];
    b.overlay[to] = b.overlay[from];
    b.kind[from] = b.overlay[from] = 0;
    b.look[from] = 0;
    MRect cell = CellRect(column, row), above = CellRect(column, row - 1);
    SDLU_AcquireSurface(boardCells[player]);
    // The half step left the candy lying across both cells; painting the two whole cells removes
    // that picture.
    DrawFallingCandy(player, &cell, b.kind[to], b.overlay[to]);
    RestoreCellBackground(player, &above);
    SDLU_ReleaseSurface(boardCells[player]);
    MRect both = {above.top, cell.left, cell.bottom, cell.right};
    CopyToView(player, &both);
    // A coloured candy that lands starts its bounce; one still falling shows plain.
    bool landed = row == BoardRows - 1 || b.kind[to + 1] != Empty;
    b.look[to] = IsColoured(b.kind[to]) && landed ? LookBounceFirst : 0;
}

static void BounceCandy(int player, int column, int row)
{
    Board &b = boards[player];
    int i = CellIndex(column, row);
    MRect cell = CellRect(column, row);
    SDLU_AcquireSurface(boardCells[player]);
    DrawCell(player, &cell, b.kind[i], LookPicture(b.look[i]), b.overlay[i]);
    SDLU_ReleaseSurface(boardCells[player]);
    CopyToView(player, &cell);
    // The look doubles as the frame counter: each whole step shows one frame, and past
    // LookBounceLast SettleBoard stops calling this for the cell.
    b.look[i]++;
}

void SettleBoard(int player)
{
    PlayerState &s = players[player];
    if (!TimeHasCome(s.stepTime)) return;
    // Advances from the due time rather than the current one, so a late call does not stretch the
    // fall.
    s.stepTime++;
    s.halfStep = !s.halfStep;
    if (s.halfStep) {
        DrawHalfStep(player);
        return;
    }
    const Board &b = boards[player];
    bool changed = false;
    for (int c = 0; c < BoardColumns; c++) {
        // Bottom up, so a whole stack above a gap falls by one row in this step.
        for (int r = BoardRows - 1; r >= 1; r--) {
            int i = CellIndex(c, r);
            if (b.look[i] >= LookBounceFirst && b.look[i] <= LookBounceLast) {
                BounceCandy(player, c, r);
                changed = true;
            } else if (b.kind[i] == Empty && b.kind[i - 1] != Empty) {
                DropCandy(player, c, r);
                changed = true;
            }
        }
    }
    // Bounces count as a change too, so matching waits until the last one has ended.
    if (changed) return;
    UpdateConnections(player);
    s.mode = Matching;
}

// Adds 1 for the same colour above, 2 to the right, 4 below and 8 to the left; matches left and
// below give 12. Row 1 ignores the hidden row 0, so no candy looks joined to one out of sight.
static int ConnectionBits(const Board &b, int column, int row, int colour)
{
    int bits = 0;
    if (column > 0 && b.kind[CellIndex(column - 1, row)] == colour) bits += 8;
    if (column < BoardColumns - 1 && b.kind[CellIndex(column + 1, row)] == colour) bits += 2;
    if (row > 1 && b.kind[CellIndex(column, row - 1)] == colour) bits += 1;
    if (row < BoardRows - 1 && b.kind[CellIndex(column, row + 1)] == colour) bits += 4;
    return bits;
}

void UpdateConnections(int player)
{
    Board &b = boards[player];
    for (int c = 0; c < BoardColumns; c++) {
        for (int r = 1; r < BoardRows; r++) {
            int i = CellIndex(c, r);
            if (!IsColoured(b.kind[i])) {
                b.look[i] = 0;
                continue;
            }
            int bits = ConnectionBits(b, c, r, b.kind[i]);
            // A blinking candy counts as unconnected: with no neighbour of its colour it goes on
            // blinking, otherwise the new shape replaces the blink.
            int shown = b.look[i] == LookBlink1 || b.look[i] == LookBlink2 ? 0 : b.look[i];
            if (shown == bits) continue;
            b.look[i] = (int8_t)bits;
            RedrawCell(player, c, r);
        }
    }
}
