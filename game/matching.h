// matching.h -- finding the groups of a settled board, chains, scoring, and the end of a turn.
#pragma once
#include <cstdint>

// Handler of Matching. Groups found: score them, send see-through candies, mark them
// and go Vaporizing. None: the turn ends, the ready see-through candies are laid out
// and the player goes DroppingSeeThrough.
void FindGroups(int player);

// The multiplier of a round before the cap: 1 for the first, then 8, 16, 32, ...
int32_t ChainMultiplier(int32_t chainLevel);
