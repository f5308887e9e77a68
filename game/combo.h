// combo.h -- the record of a human player's pair: the board it met, where it went, what it scored.
#pragma once
#include <cstdint>

// 132 bytes, little-endian, stored whole in the preferences file as the best combo.
struct ComboRecord {
    uint8_t board[78];       // the kind layer at the spawn, column-major
    uint8_t pivotKind;       // 78
    uint8_t satelliteKind;   // 79
    uint8_t pivotIsCrazy;    // 80
    uint8_t pairIsBomb;      // 81
    uint8_t level;           // 82, low byte
    uint8_t placedColumn;    // 83, 0 until placement
    uint8_t placedRotation;  // 84, 0 until placement
    uint8_t player;          // 85
    uint8_t unused[2];       // 86..87, zero
    uint8_t comboScore[4];   // 88..91, signed 32-bit little-endian
    char name[40];           // 92..131, empty while the turn is played
};
static_assert(sizeof(ComboRecord) == 132, "the combo record is stored byte for byte");

extern ComboRecord comboRecord[2];

// A Keyboard player's new pair: the board snapshot, the pair, the level.
void StartComboRecord(int player);
int32_t ComboScore(const ComboRecord *record);
void AddComboScore(ComboRecord *record, int32_t points);
