// groups.cpp -- groups of one colour: counting them on any kind array and marking them to vaporize.
#include "game/groups.h"

#include "game/board.h"

// Finds groups of one colour by flood fill over the four neighbours. CountGroup marks visited
// cells with the negated colour, 3 becoming 253, so no cell counts twice; the array holds these
// marks until RestoreGroup runs from the same cell. The colour must not be 0, which equals its own
// negation and would keep the recursion from ending. MarkGroup instead writes looks and delays
// into the player's board and leaves the kinds alone.
int CountGroup(uint8_t *kind, int column, int row, int colour)
{
    if (!CellInBoard(column, row) || kind[CellIndex(column, row)] != colour) return 0;
    kind[CellIndex(column, row)] = (uint8_t)-colour; // visited
    return 1 + CountGroup(kind, column, row - 1, colour) + CountGroup(kind, column, row + 1, colour) +
           CountGroup(kind, column - 1, row, colour) + CountGroup(kind, column + 1, row, colour);
}

void RestoreGroup(uint8_t *kind, int column, int row, int colour)
{
    if (!CellInBoard(column, row) || kind[CellIndex(column, row)] != (uint8_t)-colour) return;
    kind[CellIndex(column, row)] = (uint8_t)colour;
    RestoreGroup(kind, column, row - 1, colour);
    RestoreGroup(kind, column, row + 1, colour);
    RestoreGroup(kind, column - 1, row, colour);
    RestoreGroup(kind, column + 1, row, colour);
}

int GroupSize(uint8_t *kind, int column, int row, int colour)
{
    int n = CountGroup(kind, column, row, colour);
    RestoreGroup(kind, column, row, colour);
    return n;
}

void MarkGroup(int player, int column, int row, int colour, int delay)
{
    if (column < 0 || column >= BoardColumns) return;
    Board &b = boards[player];
    // Walks down the column, branching sideways and up at every cell of the group.
    for (; row >= 0 && row < BoardRows; row++, delay += 3) {
        int i = CellIndex(column, row);
        // A see-through candy takes its mark but ends the walk, so groups do not join through it.
        if (b.kind[i] == SeeThrough) {
            b.look[i] = LookSeeThroughMarked;
            b.popDelay[i] = (int8_t)(-8 - delay);
            return;
        }
        if (b.kind[i] != colour || b.look[i] == LookVaporize) return;
        // Set before branching, since this look stops the neighbours from walking back here. From
        // delay 0 this cell gets -12 and the next ones -15.
        b.look[i] = LookVaporize;
        b.popDelay[i] = (int8_t)(-12 - delay);
        MarkGroup(player, column - 1, row, colour, delay + 3);
        MarkGroup(player, column + 1, row, colour, delay + 3);
        MarkGroup(player, column, row - 1, colour, delay + 3);
    }
}
