// hints.cpp -- marking the candies a new pair could complete into a group of four.
#include "game/hints.h"

#include "game/board.h"
#include "game/groups.h"
#include "screens/match.h"

// Marks the group through (c, r) when it has four or more cells.
static void MarkIfGroup(int player, int column, int row)
{
    Board &b = boards[player];
    int colour = b.kind[CellIndex(column, row)];
    int n = CountGroup(b.kind, column, row, colour);
    if (n >= 4) {
        for (int i = 0; i < BoardCells; i++)
            if (b.kind[i] == (uint8_t)-colour) b.hint[i] = 1;
    }
    RestoreGroup(b.kind, column, row, colour);
}

// Writes the two candies, checks each where it was written, and takes them out again.
static void TryPlacement(int player, int c1, int r1, int k1, int c2, int r2, int k2)
{
    uint8_t *kind = boards[player].kind;
    kind[CellIndex(c1, r1)] = (uint8_t)k1;
    kind[CellIndex(c2, r2)] = (uint8_t)k2;
    MarkIfGroup(player, c1, r1);
    MarkIfGroup(player, c2, r2);
    kind[CellIndex(c1, r1)] = Empty;
    kind[CellIndex(c2, r2)] = Empty;
}

void ComputeHints(int player)
{
    const PlayerState &s = players[player];
    if (!levelRecord[player].hints || s.pairIsBomb || s.pivotIsCrazy) return;
    int h[BoardColumns];
    for (int c = 0; c < BoardColumns; c++) h[c] = LowestEmptyRow(player, c);
    int pivot = s.pivotKind, satellite = s.satelliteKind;
    for (int a = 0; a < BoardColumns; a++) {
        if (a > 0 && h[a] > 1 && h[a - 1] > 1)
            TryPlacement(player, a, h[a], pivot, a - 1, h[a - 1], satellite);
        if (a < BoardColumns - 1 && h[a] > 1 && h[a + 1] > 1)
            TryPlacement(player, a, h[a], pivot, a + 1, h[a + 1], satellite);
        if (h[a] > 2) {
            TryPlacement(player, a, h[a], pivot, a, h[a] - 1, satellite);
            TryPlacement(player, a, h[a], satellite, a, h[a] - 1, pivot);
        }
    }
}
