// board.cpp -- the two 6x13 boards and the per-player state that every game rule reads and writes.
#include "game/board.h"

Board boards[2];
PlayerState players[2];
int32_t characterState[2];

MRect CellRect(int column, int row)
{
    MRect r = {(int16_t)(CellSize * row), (int16_t)(CellSize * column),
               (int16_t)(CellSize * row + CellSize), (int16_t)(CellSize * column + CellSize)};
    return r;
}

void SatelliteOffset(int rotation, int *dColumn, int *dRow)
{
    static const int8_t columns[4] = {1, 0, -1, 0};
    static const int8_t rows[4] = {0, 1, 0, -1};
    *dColumn = columns[rotation & 3];
    *dRow = rows[rotation & 3];
}

int LowestEmptyRow(int player, int column)
{
    const uint8_t *kind = boards[player].kind + CellIndex(column, 0);
    for (int row = BoardRows - 1; row >= 1; row--)
        if (kind[row] == Empty) return row;
    return 0;
}
