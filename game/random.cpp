// random.cpp -- the shared random generator and the two pair generators that deal equal pairs.
#include "game/random.h"

#include "game/board.h"
#include "shell/clock.h"

uint32_t sharedSeed = 1;
uint32_t pairSeed[2];
int32_t colourOrder[7];
int32_t colourCount;
int32_t pairsDealt[2];
int32_t bombThreshold[2];
uint32_t sharedDraws;

static uint32_t (*roundSeedSource)(void) = Milliseconds; // the pair seed of a round start

static int32_t NextValue(uint32_t *seed)
{
    *seed = *seed * 1103515245u + 12345u;
    return (int32_t)((*seed >> 16) & 32767);
}

// No rejection of biased values: the game has always reduced this way.
static int32_t Reduce(int32_t value, int32_t n) { return (int32_t)((double)value / 32768.0 * n); }

int32_t Random(int32_t n)
{
    sharedDraws++;
    return Reduce(NextValue(&sharedSeed), n);
}

void SkipRandom(int32_t count)
{
    for (int32_t k = 0; k < count; k++) Random(1);
}

void SetRoundSeedSource(uint32_t (*source)(void)) { roundSeedSource = source ? source : Milliseconds; }

void SeedRound(int32_t colours)
{
    colourCount = colours;
    pairSeed[0] = pairSeed[1] = roundSeedSource();
    for (int k = 0; k < 7; k++) colourOrder[k] = k + 1;
    for (int p = 0; p < 2; p++) {
        pairsDealt[p] = 0;
        bombThreshold[p] = 40;
    }
    // Seven exchanges, each with any of the seven places.
    for (int k = 0; k < 7; k++) {
        int j = Random(7);
        int32_t t = colourOrder[k];
        colourOrder[k] = colourOrder[j];
        colourOrder[j] = t;
    }
}

int DealColour(int player)
{
    int index = Reduce(NextValue(&pairSeed[player]), colourCount);
    // colourCount never exceeds 7; the clamp keeps a bad count from reading past the order.
    if (index < 0 || index > 6) index = 0;
    return colourOrder[index];
}

bool DealCrazy(int player) { return Reduce(NextValue(&pairSeed[player]), 19) == 0; }

bool BombDue(int player)
{
    pairsDealt[player]++;
    if (pairsDealt[player] != bombThreshold[player]) return false;
    bombThreshold[player] += 3 * bombThreshold[player] / 2;
    return true;
}

void DealNextPair(int player)
{
    PlayerState &s = players[player];
    s.nextIsBomb = BombDue(player);
    if (s.nextIsBomb) {
        s.nextPivotKind = BombBottom;
        s.nextSatelliteKind = BombTop;
        s.nextIsCrazy = 0;
        return;
    }
    s.nextPivotKind = (uint8_t)DealColour(player);
    s.nextSatelliteKind = (uint8_t)DealColour(player);
    s.nextIsCrazy = DealCrazy(player);
}

void AddColour(void) { colourCount++; }
