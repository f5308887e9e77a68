// losingfall.cpp -- the losing board's columns sliding out through the bottom, one after another.
#include "game/losingfall.h"

#include <cmath>

#include "game/board.h"
#include "game/draw.h"
#include "screens/match.h"

static float fallY[2][BoardColumns]; // top of each column's candies, pixels

static const int8_t columnStart[BoardColumns] = {28, 14, 0, 7, 21, 35};

void ResetLosingFall(int player)
{
    for (int c = 0; c < BoardColumns; c++) fallY[player][c] = 0.1f;
}

float LosingFallPosition(int player, int column) { return fallY[player][column]; }

static void DrawFallingColumn(int player, int column, int top)
{
    const Board &b = boards[player];
    for (int r = 0; r < BoardRows && top < BoardPixelHeight; r++, top += CellSize) {
        int i = CellIndex(column, r);
        MRect cell = {(int16_t)top, (int16_t)(CellSize * column), (int16_t)(top + CellSize),
                      (int16_t)(CellSize * column + CellSize)};
        if (IsColoured(b.kind[i])) {
            // Only the vertical connections are kept while the column falls apart.
            int picture = b.look[i] & 5;
            DrawCell(player, &cell, b.kind[i], picture ? picture : 16, b.overlay[i]);
        } else if (b.kind[i] == SeeThrough) {
            DrawSeeThroughCell(&cell, 0);
        }
    }
}

void LosingFall(int player, int ticks)
{
    SDLU_AcquireSurface(boardView[player]);
    for (int c = 0; c < BoardColumns; c++) {
        if (losingCounter < columnStart[c]) continue;
        float &y = fallY[player][c];
        // A column that has left the board stops there: the fall accelerates past
        // what a 16-bit rectangle can hold within the sequence.
        if (y >= BoardPixelHeight) continue;
        MRect below = {(int16_t)std::floor(y), (int16_t)(CellSize * c), BoardPixelHeight,
                       (int16_t)(CellSize * c + CellSize)};
        RestoreCellBackground(player, &below);
        InvalidateBoardRect(player, &below);
        y += ticks * (y / 12.0f + 0.7f);
        if (y < BoardPixelHeight) DrawFallingColumn(player, c, (int)std::floor(y));
    }
    SDLU_ReleaseSurface(boardView[player]);
}
