// crazy.cpp -- the Crazy Zorad taking its colour where it lands.
#include "game/crazy.h"

#include "game/board.h"
#include "opponent/target.h"

// Where a candy dropped into the column comes to rest; -1 outside the board.
static int RestingRow(int player, int column)
{
    return column >= 0 && column < BoardColumns ? LowestEmptyRow(player, column) : -1;
}

void ChooseCrazyColour(int player)
{
    PlayerState &s = players[player];
    int c = s.pairColumn;
    int satelliteColumn = c, satelliteRow, pivotRow;
    switch (s.pairRotation & 3) {
    case 0:
        satelliteColumn = c + 1;
        satelliteRow = RestingRow(player, c + 1);
        pivotRow = RestingRow(player, c);
        break;
    case 1:
        satelliteRow = RestingRow(player, c);
        pivotRow = satelliteRow - 1;
        break;
    case 2:
        satelliteColumn = c - 1;
        satelliteRow = RestingRow(player, c - 1);
        pivotRow = RestingRow(player, c);
        break;
    default:
        pivotRow = RestingRow(player, c);
        satelliteRow = pivotRow - 1;
        break;
    }
    // Over a full column the resting cells may be taken or above the board: such a
    // pivot keeps its colour, and a taken cell gets its candy back afterwards.
    if (!CellInBoard(c, pivotRow)) return;
    uint8_t *kind = boards[player].kind;
    bool satelliteInside = CellInBoard(satelliteColumn, satelliteRow);
    uint8_t under = 0;
    if (satelliteInside) {
        under = kind[CellIndex(satelliteColumn, satelliteRow)];
        kind[CellIndex(satelliteColumn, satelliteRow)] = (uint8_t)s.satelliteKind;
    }
    s.pivotKind = (int8_t)BestCrazyColour(player, c, pivotRow);
    if (satelliteInside) kind[CellIndex(satelliteColumn, satelliteRow)] = under;
}
