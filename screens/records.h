// records.h -- the high-score table and the best combo: their layouts, defaults and checks.
#pragma once
#include <cstdint>

#include "game/combo.h"

// 44 bytes, stored byte for byte in the preferences file: the name is zero-terminated
// text of at most 39 characters, the score a signed 32-bit little-endian number.
struct HighScoreEntry {
    char name[40];
    int32_t score;
};
static_assert(sizeof(HighScoreEntry) == 44, "high-score entries are stored byte for byte");

enum { HighScoreCount = 10, RecordNameLength = 39 };

// The ten best one-player scores, best first, and the best combo of all games; both
// start as the defaults, are read and written by the preferences file, and change
// only through the high-score check (and Backspace on the high-score screen).
extern HighScoreEntry highScores[HighScoreCount];
extern ComboRecord bestCombo;
// The best combo of this run that beats bestCombo, kept until the game ends and the
// check records it; all zero at start, never cleared, never stored.
extern ComboRecord pendingCombo;

void ResetHighScores(void);
void ResetBestCombo(void);

// The preferences loader, once the file is read: a stored name that fills its 40 bytes
// without a zero byte is cut to its first 39 characters, so every name ends inside it.
void TerminateRecordNames(void);

// Whether the best-combo replay can play a record: the level (byte 82, signed) is
// 1..12 or 14, and every byte that picks an entry of a table is inside it (board
// kinds 0..10, pair kinds 1..9, column 0..5, rotation 0..3). The replay puts the
// default back in place of a record that fails this.
bool ComboRecordUsable(const ComboRecord *record);

// The rank 0..9 a one-player score takes in the table: the first entry it equals or
// beats, so a tie goes above the older entry; -1 when it beats none.
int HighScoreSlot(int32_t points);
// Entries slot..8 move down one rank (the last is dropped) and the slot takes the
// name (cut to 39 characters) and the points.
void InsertHighScore(int slot, const char *name, int32_t points);

// Copies at most 39 characters of name into a record's 40-byte name, zero-terminated.
void SetRecordName(char *recordName, const char *name);
