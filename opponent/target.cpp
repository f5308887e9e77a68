// target.cpp -- the computer player's choice of where each pair goes, and the rating of a position.
#include "opponent/target.h"

#include <cstring>

#include "game/groups.h"
#include "game/random.h"
#include "opponent/steering.h"
#include "screens/match.h"
#include "shell/clock.h"

int32_t targetColumn[2];
int32_t targetRotation[2];
uint8_t hurry[2];
int32_t nextActionTime[2];
uint8_t scratchBoard[BoardCells];

enum {
    Placements = 24,
    OpeningTicks = 3600, // the opening shape is built during the first minute of a round
    BombDefaultColumn = 2,
    SatelliteAbove = 3,
    SatelliteBelow = 1,
    ChainBonusLimit = 1000000000,
    ChainBonusStep = 50000000,
};

// Worth of an empty cell (and cost of a see-through one) by column and row; rows 8..12
// are worth nothing. Space over the spawn columns matters most. Not mirror-symmetric:
// row 0 of column 1 weighs 600 where column 4 weighs 9999.
static const int32_t positionWeights[BoardColumns][BoardRows] = {
    {400, 350, 350, 200, 120, 60, 20, 5},
    {600, 500, 300, 150, 100, 50, 20, 0},
    {9999, 800, 200, 100, 50, 40, 20, 0},
    {9999, 800, 200, 100, 50, 40, 20, 0},
    {9999, 500, 300, 150, 100, 50, 20, 0},
    {400, 350, 350, 200, 120, 60, 20, 5},
};

static int CountOccupied(int player, bool *topOccupied)
{
    const uint8_t *kind = boards[player].kind;
    int n = 0;
    for (int c = 0; c < BoardColumns; c++)
        for (int r = 0; r < BoardRows; r++) {
            if (kind[CellIndex(c, r)] == Empty) continue;
            n++;
            if (r <= 2 && topOccupied) *topOccupied = true;
        }
    return n;
}

int RateBoard(int player)
{
    int mode = players[player].mode;
    if (mode == Losing) return 3;
    if (mode == Winning) return 2;
    bool top = false;
    int own = CountOccupied(player, &top);
    int other = CountOccupied(1 - player, nullptr);
    if (own > 48 && top) return 3;
    int d = own > other ? own - other : other - own;
    if (d < 12) return 0;
    return own > other ? 1 : 2;
}

int32_t ChainBonus(int32_t base, int rounds)
{
    int32_t v = base;
    for (int k = 0; k < rounds; k++) v = v <= ChainBonusLimit / 10 ? v * 10 : v + ChainBonusStep;
    return v;
}

void EraseGroup(int column, int row, int colour)
{
    if (!CellInBoard(column, row)) return;
    uint8_t *cell = scratchBoard + CellIndex(column, 0);
    for (; row < BoardRows; row++) {
        if (cell[row] == SeeThrough) {
            cell[row] = Empty;
            return;
        }
        if (cell[row] != colour) return;
        cell[row] = Empty;
        EraseGroup(column - 1, row, colour);
        EraseGroup(column + 1, row, colour);
        EraseGroup(column, row - 1, colour);
    }
}

// One scan of the whole grid, popping on the changed board as it goes.
static bool PopGroups(void)
{
    bool popped = false;
    for (int c = 0; c < BoardColumns; c++)
        for (int r = 0; r < BoardRows; r++) {
            int k = scratchBoard[CellIndex(c, r)];
            if (!IsColoured(k) || GroupSize(scratchBoard, c, r, k) < 4) continue;
            scratchBoard[CellIndex(c, r)] = Empty;
            EraseGroup(c - 1, r, k);
            EraseGroup(c + 1, r, k);
            EraseGroup(c, r - 1, k);
            EraseGroup(c, r + 1, k);
            popped = true;
        }
    return popped;
}

// Every column's candies slide down in order, filling it from row 12 up.
static void CompactColumns(void)
{
    for (int c = 0; c < BoardColumns; c++) {
        uint8_t *cell = scratchBoard + CellIndex(c, 0);
        int to = BoardRows - 1;
        for (int r = BoardRows - 1; r >= 0; r--)
            if (cell[r] != Empty) cell[to--] = cell[r];
        while (to >= 0) cell[to--] = Empty;
    }
}

int SimulateChains(void)
{
    int count = 0;
    while (PopGroups()) {
        count++;
        CompactColumns();
    }
    return count;
}

static bool ScratchHolds(int column, int row, int colour)
{
    return CellInBoard(column, row) && scratchBoard[CellIndex(column, row)] == colour;
}

static bool ScratchEmpty(int column, int row)
{
    return CellInBoard(column, row) && scratchBoard[CellIndex(column, row)] == Empty;
}

// A candy's worth: its like neighbours, a quarter of it when other candies bury it.
static int32_t CandyScore(int c, int r, int k)
{
    struct Neighbour {
        int8_t dc, dr, worth;
    };
    static const Neighbour around[10] = {
        {0, 1, 50}, {0, -1, 50}, {1, 0, 40},  {-1, 0, 40}, {-1, -1, 20},
        {1, -1, 20}, {-1, 1, 10}, {1, 1, 10}, {0, 2, 10},  {0, -2, 10},
    };
    int32_t a = 0;
    for (const Neighbour &n : around)
        if (ScratchHolds(c + n.dc, r + n.dr, k)) a += n.worth;
    bool open = ScratchEmpty(c - 1, r) || ScratchEmpty(c + 1, r) || r <= 3 || ScratchEmpty(c, r - 4);
    return open ? a : a / 4;
}

int32_t BoardScore(void)
{
    int32_t sum = 0;
    for (int c = 0; c < BoardColumns; c++)
        for (int r = 0; r < BoardRows; r++) {
            int k = scratchBoard[CellIndex(c, r)];
            if (k == Empty)
                sum += positionWeights[c][r];
            else if (k == SeeThrough)
                sum -= positionWeights[c][r];
            else
                sum += CandyScore(c, r, k);
        }
    return sum;
}

static void PutScratch(int column, int row, int kind)
{
    if (CellInBoard(column, row)) scratchBoard[CellIndex(column, row)] = (uint8_t)kind;
}

// The pair dropped straight down in the column, on the real board's lowest empty rows.
static void DropPairIntoScratch(int player, int column, int rotation)
{
    const PlayerState &s = players[player];
    int R = LowestEmptyRow(player, column);
    int side = rotation == 0 ? column + 1 : column - 1;
    switch (rotation) {
    case 0:
    case 2:
        PutScratch(column, R, s.pivotKind);
        if (side >= 0 && side < BoardColumns) PutScratch(side, LowestEmptyRow(player, side), s.satelliteKind);
        break;
    case SatelliteBelow:
        PutScratch(column, R, s.satelliteKind);
        if (R > 0) PutScratch(column, R - 1, s.pivotKind);
        break;
    default:
        PutScratch(column, R, s.pivotKind);
        if (R > 0) PutScratch(column, R - 1, s.satelliteKind);
        break;
    }
}

int32_t EvaluatePlacement(int player, int column, int rotation)
{
    memcpy(scratchBoard, boards[player].kind, sizeof scratchBoard);
    DropPairIntoScratch(player, column, rotation & 3);
    int n = SimulateChains();
    int32_t s = BoardScore();
    if (n < 2 && levelRecord[player].cpuSkill > 16) return s;
    return s + ChainBonus(50, n);
}

int BestCrazyColour(int player, int column, int row)
{
    int best = 1;
    int32_t bestValue = 0;
    for (int k = 1; k <= 7; k++) {
        memcpy(scratchBoard, boards[player].kind, sizeof scratchBoard);
        PutScratch(column, row, k);
        int n = SimulateChains();
        int32_t v = BoardScore() + ChainBonus(1000, n);
        if (k == 1 || v > bestValue) {
            best = k;
            bestValue = v;
        }
    }
    return best;
}

// The bomb goes where the colour under it is most common on the board.
static void ChooseBombTarget(int player)
{
    const uint8_t *kind = boards[player].kind;
    int bestCount = 0;
    targetColumn[player] = BombDefaultColumn;
    for (int c = 0; c < BoardColumns; c++) {
        int r = LowestEmptyRow(player, c);
        if (r >= BoardRows - 1 || !IsColoured(kind[CellIndex(c, r + 1)])) continue;
        int colour = kind[CellIndex(c, r + 1)], count = 0;
        for (int i = 0; i < BoardCells; i++) count += kind[i] == colour;
        if (count > bestCount) {
            bestCount = count;
            targetColumn[player] = c;
        }
    }
    targetRotation[player] = SatelliteAbove;
}

// The first minute builds towards cpuShape: the first column short of its height gets
// the pair, upright when it needs two or more, else with the satellite beside it when
// a neighbour needs one too. False when every column has its height.
static bool ChooseOpeningTarget(int player)
{
    const int16_t *shape = levelRecord[player].cpuShape;
    for (int c = 0; c < BoardColumns; c++) {
        int d = LowestEmptyRow(player, c) - shape[c];
        if (d <= 0) continue;
        targetColumn[player] = c;
        if (d >= 2)
            targetRotation[player] = SatelliteBelow;
        else if (c > 0 && LowestEmptyRow(player, c - 1) > shape[c - 1])
            targetRotation[player] = 2;
        else if (c < BoardColumns - 1 && LowestEmptyRow(player, c + 1) > shape[c + 1])
            targetRotation[player] = 0;
        else
            targetRotation[player] = SatelliteAbove;
        return true;
    }
    return false;
}

void ShufflePlacementMask(int cpuSkill, uint8_t mask[Placements])
{
    for (int k = 0; k < Placements; k++) mask[k] = k < cpuSkill;
    for (int k = 0; k < Placements; k++) {
        int a = Random(BoardColumns);
        int b = Random(4);
        uint8_t t = mask[k];
        mask[k] = mask[4 * a + b];
        mask[4 * a + b] = t;
    }
    mask[2] = 0;  // column 0, satellite left
    mask[20] = 0; // column 5, satellite right
}

// The best of the switched-on placements; ties are drawn at random.
static void SearchTarget(int player)
{
    hurry[player] = characterState[player] == 1 || characterState[player] == 3;
    uint8_t mask[Placements];
    ShufflePlacementMask(levelRecord[player].cpuSkill, mask);
    uint8_t best[Placements];
    int bestCount = 0;
    int32_t bestValue = -9999999;
    for (int k = 0; k < Placements; k++) {
        if (!mask[k]) continue;
        int32_t v = EvaluatePlacement(player, k / 4, k % 4);
        if (v > bestValue) {
            bestValue = v;
            bestCount = 0;
        }
        if (v == bestValue) best[bestCount++] = (uint8_t)k;
    }
    // A skill below 1 (no level loaded) leaves the pair where it spawned.
    int k = bestCount > 0 ? best[Random(bestCount)] : 4 * 2 + SatelliteAbove;
    targetColumn[player] = k / 4;
    targetRotation[player] = k % 4;
}

static void SearchOrOpen(int player)
{
    int32_t now = GameTicks();
    hurry[player] = 1;
    nextActionTime[player] = now + 1;
    if (players[player].pairIsBomb)
        ChooseBombTarget(player);
    else if ((uint32_t)(now - roundStartTime) > OpeningTicks || !ChooseOpeningTarget(player))
        SearchTarget(player);
}

// A computer played on the other machine chose there; only its draws are repeated.
void ChooseTarget(int player) { ComputerDecision(player, SearchOrOpen, RepeatRemoteDraws); }
