// combo.cpp -- the record of a human player's pair: the board it met, where it went, what it scored.
#include "game/combo.h"

#include <cstring>

#include "game/board.h"
#include "screens/match.h"

// Takes a snapshot of the board and the pair when a turn starts, then adds up the turn's points
// inside the same byte record.
ComboRecord comboRecord[2];

void StartComboRecord(int player)
{
    const PlayerState &s = players[player];
    ComboRecord &r = comboRecord[player];
    // Placement, score and name are not set below, so this clears what the last pair left in them.
    memset(&r, 0, sizeof r);
    memcpy(r.board, boards[player].kind, sizeof r.board);
    r.pivotKind = (uint8_t)s.pivotKind;
    r.satelliteKind = (uint8_t)s.satelliteKind;
    r.pivotIsCrazy = s.pivotIsCrazy;
    r.pairIsBomb = s.pairIsBomb;
    r.level = (uint8_t)level;
    r.player = (uint8_t)player;
}

int32_t ComboScore(const ComboRecord *record)
{
    const uint8_t *b = record->comboScore;
    // Put together byte by byte, the score does not depend on the processor's byte order: 44, 1,
    // 0, 0 gives 44 + 256 = 300.
    return (int32_t)((uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24);
}

void AddComboScore(ComboRecord *record, int32_t points)
{
    // Adds unsigned, where an overflow wraps instead of being undefined.
    uint32_t v = (uint32_t)ComboScore(record) + (uint32_t)points;
    for (int k = 0; k < 4; k++) record->comboScore[k] = (uint8_t)(v >> (8 * k));
}
