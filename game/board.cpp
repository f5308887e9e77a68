// board.cpp -- the two 6x13 boards and the per-player state that every game rule reads and writes.
#include "game/board.h"

#include <cstddef>

#include "game/draw.h"
#include "game/random.h"
#include "shell/clock.h"

// Keeps the state of both boards and answers what the rules ask of it: where a cell lies, how deep
// a candy falls, whether a moment has come. ResetBoards empties the layers, deals the next pairs,
// redraws and sets each mode; it reads each player's control, which therefore has to be set
// before. BoardsHash folds the state of both boards into one number, in a fixed order, so that two
// machines can compare their games.
Board boards[2];
PlayerState players[2];
int32_t characterState[2];

MRect CellRect(int column, int row)
{
    MRect r = {(int16_t)(CellSize * row), (int16_t)(CellSize * column),
               (int16_t)(CellSize * row + CellSize), (int16_t)(CellSize * column + CellSize)};
    return r;
}

// The mask lets callers turn past either end: rotation 4 counts as 0, and -1 as 3.
void SatelliteOffset(int rotation, int *dColumn, int *dRow)
{
    static const int8_t columns[4] = {1, 0, -1, 0};
    static const int8_t rows[4] = {0, 1, 0, -1};
    *dColumn = columns[rotation & 3];
    *dRow = rows[rotation & 3];
}

// Scans upwards from the floor, so in a column with gaps it gives the lowest one. A result of 0
// does not tell whether row 0 itself is free, as that row is not looked at.
int LowestEmptyRow(int player, int column)
{
    const uint8_t *kind = boards[player].kind + CellIndex(column, 0);
    for (int row = BoardRows - 1; row >= 1; row--)
        if (kind[row] == Empty) return row;
    return 0;
}

// Past 2^31 the clock is negative as an int32_t; compared unsigned, 0x80000000 still comes after
// 0x7FFFFFFF.
bool TimeHasCome(int32_t moment) { return (uint32_t)GameTicks() >= (uint32_t)moment; }

void ResetBoards(void)
{
    for (int p = 0; p < 2; p++) {
        PlayerState &s = players[p];
        s.pendingSeeThrough = 0;
        for (int c = 0; c < BoardColumns; c++) {
            s.dropCount[c] = 0;
            s.columnBounce[c] = -1;
        }
    }
    for (int p = 0; p < 2; p++) {
        PlayerState &s = players[p];
        Board &b = boards[p];
        for (int c = 0; c < BoardColumns; c++) s.dropCount[c] = 0;
        for (int i = 0; i < BoardCells; i++) b.kind[i] = b.look[i] = b.overlay[i] = b.hint[i] = 0;
        s.nextPivotKind = (uint8_t)DealColour(p);
        s.nextSatelliteKind = (uint8_t)DealColour(p);
        s.roundStartScore = s.score;
        s.nextIsCrazy = s.nextIsBomb = s.halfStep = 0;
        s.pendingSeeThrough = s.readySeeThrough = 0;
        s.pairFrame = 0;
        // Paints from the layers, so it has to come after they are cleared.
        RedrawBoard(p);
        s.mode = s.control != Absent ? Ready : Idle;
    }
    // The match flow sets these again once the level's pictures are in.
    int32_t now = GameTicks();
    for (int p = 0; p < 2; p++)
        players[p].fadeTime = players[p].hintGlowTime = players[p].blinkTime = players[p].stepTime = now;
}

// FNV-1a, a byte at a time: small, and any change of a byte changes the hash.
static uint32_t HashBytes(uint32_t h, const void *data, size_t size)
{
    const uint8_t *b = (const uint8_t *)data;
    for (size_t i = 0; i < size; i++) h = (h ^ b[i]) * 16777619u;
    return h;
}

uint32_t BoardsHash(void)
{
    uint32_t h = 2166136261u;
    for (int p = 0; p < 2; p++) {
        const Board &b = boards[p];
        const PlayerState &s = players[p];
        h = HashBytes(h, b.kind, sizeof b.kind);
        h = HashBytes(h, b.look, sizeof b.look);
        h = HashBytes(h, b.overlay, sizeof b.overlay);
        // Widened to int32_t, the fields lie side by side without padding, whose bytes could
        // differ between equal games.
        const int32_t fields[] = {s.mode, s.pairColumn, s.pairRow, s.pairRotation, s.pivotKind,
                                  s.satelliteKind, s.score, s.pendingSeeThrough, s.readySeeThrough};
        h = HashBytes(h, fields, sizeof fields);
    }
    return h;
}
