// board.h -- the two 6x13 boards and the per-player state that every game rule reads and writes.
#pragma once
#include <cstdint>

#include "video/surface.h"

// Geometry. Row 0 is the hidden row above the visible field (rows 1..12).
// Cells are stored column-major: index = column * 13 + row, so a column is
// consecutive and a row is every 13th cell.
enum {
    BoardColumns = 6,
    BoardRows = 13,
    BoardCells = BoardColumns * BoardRows,
    CellSize = 24,
};

inline int CellIndex(int column, int row) { return column * BoardRows + row; }

// What a cell (or a member of the falling pair) holds.
enum ZoradKind : uint8_t {
    Empty = 0,
    // 1..7 are the candy colours
    BombTop = 8,    // only in the falling pair
    BombBottom = 9, // only in the falling pair
    SeeThrough = 10,
};

inline bool IsColoured(int kind) { return kind >= 1 && kind <= 7; }

// Values of the look layer beyond the connection bits 0..15 of a coloured candy.
enum {
    LookBlink1 = 23,
    LookBlink2 = 24,
    LookHandicapArrow1 = 25, // on see-through cells (0, 5) and (5, 5) during the handicap choice
    LookHandicapArrow2 = 26,
    LookBounceFirst = 28, // settled-candy bounce 28..35
    LookBounceLast = 35,
    LookVaporize = 37,      // coloured candy marked to vaporize
    LookSeeThroughMarked = 1, // see-through candy cleared along with a neighbouring group
};

// One board: five parallel layers of 78 cells.
struct Board {
    uint8_t kind[BoardCells];    // ZoradKind
    int8_t look[BoardCells];     // picture and transient state
    uint8_t overlay[BoardCells]; // low 4 bits decal 1..15, high 4 bits remaining strength
    uint8_t hint[BoardCells];    // 1: would join a group of four with the current pair
    int8_t popDelay[BoardCells]; // staggers the vaporize animation of marked cells
};

enum PlayerMode : int8_t {
    PairFalling = 0,
    NewPair = 1,
    PlacePair = 2,
    Landing = 3,
    LandingFast = 4,
    LandingLocked = 5,
    Settling = 6,
    Matching = 7,
    Vaporizing = 8,
    DroppingSeeThrough = 9,
    Losing = 10,
    Winning = 11,
    ChoosingHandicap = 12,
    HandicapChosen = 13,
    Idle = 14,
    Ready = 15,
};

// Who drives a board.
enum ControlKind : int8_t {
    Keyboard = 0,
    Computer = 1,
    Absent = 2,
    Autopilot = 3, // the tutorial's and the replay's scripted player
};

// Everything the rules keep per player. Times are game-clock ticks compared as
// unsigned numbers: a stored moment has come when the clock is at or past it.
struct PlayerState {
    int8_t mode;         // PlayerMode
    int8_t control;      // ControlKind
    int8_t pairColumn;   // column of the falling pair's pivot
    int8_t pairRow;      // row of the pivot; the satellite may stand at row -1
    int8_t pairRotation; // satellite: 0 right, 1 below, 2 left, 3 above
    uint8_t halfStep;    // drawn half a row (12 px) lower than its row
    int8_t pivotKind, satelliteKind;
    uint8_t pairIsBomb;
    uint8_t pivotIsCrazy;
    uint8_t nextPivotKind, nextSatelliteKind, nextIsBomb, nextIsCrazy;
    int8_t floorKicks;
    uint8_t fastDrop;
    uint8_t dropDelay; // ticks per half-row step, copied at every spawn
    int8_t pairFrame;
    int32_t shadowOffset;
    int32_t stepTime, frameTime, fadeTime, hintGlowTime, blinkTime, repeatTime;
    int32_t chainLevel;
    int32_t popRounds;
    int32_t score, shownScore, roundStartScore;
    int32_t pendingSeeThrough; // announced, shown in the indicator above the board
    int32_t readySeeThrough;   // the part of pendingSeeThrough that may fall next
    int32_t dropCount[BoardColumns];
    int32_t dropY[BoardColumns];
    int32_t columnBounce[BoardColumns]; // -1 idle; 99 frozen for the end of the round
    int32_t columnBounceRow[BoardColumns];
    // Smoothing of the falling pair on screen: the pair trails its true place for a
    // few ticks after each move, fall step and quarter turn.
    int32_t slideDir;   // -1 or +1: direction of the last sideways move
    int32_t slideSteps; // 5 at a move, down to 0
    int32_t slideTime;
    int32_t spinSteps; // 5 per quarter turn of the satellite's swing
    int32_t spinTime;
    int32_t fallSteps; // 3 at a half-row step
    int32_t fallTime;
};

// Both boards and both players, index 0 the left board, 1 the right.
extern Board boards[2];
extern PlayerState players[2];
// The rating of each player's position: 0 even, 1 behind, 2 ahead, 3 in danger.
extern int32_t characterState[2];

// A cell's rectangle in board coordinates, hidden row included.
MRect CellRect(int column, int row);
// Column and row offset of the satellite for a rotation.
void SatelliteOffset(int rotation, int *dColumn, int *dRow);
// First empty row scanning 12 up to 1; 0 when rows 1..12 are all full.
int LowestEmptyRow(int player, int column);
// Inside the 6x13 board, hidden row included.
inline bool CellInBoard(int column, int row)
{
    return column >= 0 && column < BoardColumns && row >= 0 && row < BoardRows;
}

// Whether a stored moment has come; ticks compare as unsigned numbers.
bool TimeHasCome(int32_t moment);

// A hash of both boards (kind, look and overlay layers) and of each player's mode,
// pair, score and see-through candies: equal on two machines exactly when they have
// played the same game. The online game compares it every 60 ticks.
uint32_t BoardsHash(void);

// The board part of a round start, after the match flow has set control, chosen the
// levels and seeded the round: empty boards, the first next pairs, Ready or Idle.
void ResetBoards(void);
