// records.cpp -- the high-score table and the best combo: their layouts, defaults and checks.
#include "screens/records.h"

#include <cstring>
#include <initializer_list>

#include "game/board.h"
#include "screens/match.h"

// Keeps the score table and the best combo in writable globals beside constant defaults, which the
// resets copy back whole. HighScoreSlot finds the rank of a score, and InsertHighScore takes such
// a rank, shifts the lower entries and writes the name and points there. The search stops at the
// first match, so ranking depends on the table staying sorted best first.
static constexpr HighScoreEntry defaultHighScores[HighScoreCount] = {
    {"Grumblor", 40000}, {"Dr. Fizzbane", 36000}, {"Reved", 32000}, {"Duzir", 28000},
    {"Vuv", 24000},      {"Ravedo", 20000},       {"Ruzo", 16000},  {"Rerud", 12000},
    {"Duvozo", 8000},    {"Glurp", 4000},
};

// The tutorial's own combo: placed, the pair of colour 2 completes a group of four in
// columns 1 and 2, and the colour-1 candies falling after it join column 3 in a chain.
static constexpr ComboRecord DefaultBestCombo(void)
{
    ComboRecord r{};
    const int column2 = 2 * BoardRows, column3 = 3 * BoardRows;
    r.board[column2 + 8] = r.board[column2 + 9] = r.board[column2 + 10] = 1;
    r.board[column2 + 11] = r.board[column2 + 12] = 2;
    r.board[column3 + 11] = r.board[column3 + 12] = 1;
    r.pivotKind = r.satelliteKind = 2;
    r.level = TutorialLevel;
    r.placedColumn = 1;
    r.placedRotation = 3;
    // The score is split low byte first: 490 is stored as 234 and 1, since 234 + 1 * 256 = 490.
    r.comboScore[0] = 490 & 0xFF;
    r.comboScore[1] = 490 >> 8;
    const char name[] = "Tutorial";
    for (size_t k = 0; k < sizeof name; k++) r.name[k] = name[k];
    return r;
}

HighScoreEntry highScores[HighScoreCount] = {
    defaultHighScores[0], defaultHighScores[1], defaultHighScores[2], defaultHighScores[3],
    defaultHighScores[4], defaultHighScores[5], defaultHighScores[6], defaultHighScores[7],
    defaultHighScores[8], defaultHighScores[9],
};
ComboRecord bestCombo = DefaultBestCombo();
ComboRecord pendingCombo;

void ResetHighScores(void) { memcpy(highScores, defaultHighScores, sizeof highScores); }

void ResetBestCombo(void) { bestCombo = DefaultBestCombo(); }

void TerminateRecordNames(void)
{
    for (HighScoreEntry &entry : highScores) entry.name[RecordNameLength] = 0;
    bestCombo.name[RecordNameLength] = 0;
}

bool ComboRecordUsable(const ComboRecord *r)
{
    int level = (int8_t)r->level;
    // Level 13 lies between the ladder and the tutorial and is refused, as are 0 and negative
    // levels.
    if (!((level >= 1 && level <= LastLadderLevel) || level == TutorialLevel)) return false;
    for (uint8_t kind : r->board)
        if (kind > SeeThrough) return false;
    for (uint8_t kind : {r->pivotKind, r->satelliteKind})
        if (kind < 1 || kind > BombBottom) return false;
    return r->placedColumn < BoardColumns && r->placedRotation <= 3;
}

void SetRecordName(char *recordName, const char *name)
{
    // The length stops at 39, so the memset below clears at least one byte and also wipes what a
    // longer earlier name left behind.
    size_t n = strnlen(name, RecordNameLength);
    memcpy(recordName, name, n);
    memset(recordName + n, 0, RecordNameLength + 1 - n);
}

int HighScoreSlot(int32_t points)
{
    // With the default table, 20000 points tie with entry 5 and return 5, while 3999 returns -1.
    for (int i = 0; i < HighScoreCount; i++)
        if (points >= highScores[i].score) return i;
    return -1;
}

void InsertHighScore(int slot, const char *name, int32_t points)
{
    // This makes the -1 of HighScoreSlot a harmless no-op.
    if (slot < 0 || slot >= HighScoreCount) return;
    // The ranges overlap, hence memmove. Slot 7 moves entries 7 and 8 to 8 and 9; slot 9 moves
    // nothing.
    memmove(&highScores[slot + 1], &highScores[slot], (HighScoreCount - 1 - slot) * sizeof highScores[0]);
    SetRecordName(highScores[slot].name, name);
    highScores[slot].score = points;
}
