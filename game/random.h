// random.h -- the shared random generator and the two pair generators that deal equal pairs.
#pragma once
#include <cstdint>

// One recurrence for all: s = s * 1103515245 + 12345, value (s >> 16) & 32767.
extern uint32_t sharedSeed;     // 1 at program start, never reseeded
extern uint32_t pairSeed[2];    // per player; equal at every round start
extern int32_t colourOrder[7];  // the colours 1..7 in this round's order
extern int32_t colourCount;     // the first colourCount entries are dealt
extern int32_t pairsDealt[2];   // pairs taken in this round
extern int32_t bombThreshold[2]; // pairsDealt at which the next pair is the bomb

// Draws taken from the shared generator since the program started; the match runner's
// online mode counts a computer's draws with it.
extern uint32_t sharedDraws;

// 0..n-1 from the shared generator; any caller.
int32_t Random(int32_t n);
// Steps the shared generator count times, as that many draws would: a computer played
// on the other machine took them there.
void SkipRandom(int32_t count);
// Round start, before ResetBoards: equal pair seeds, a new colour order.
void SeedRound(int32_t colours);
// Where SeedRound takes the pair seed: the millisecond counter, or (an online game)
// a value both machines compute alike; null restores the counter.
void SetRoundSeedSource(uint32_t (*source)(void));
// Pair generator draws; only the round start and the spawn deal with them.
int DealColour(int player);
bool DealCrazy(int player);
bool BombDue(int player);
// The next pair of a spawn: the bomb when due (no draw), else pivot, satellite, crazy.
void DealNextPair(int player);
// The solitaire level change brings one more colour into play.
void AddColour(void);
