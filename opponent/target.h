// target.h -- the computer player's choice of where each pair goes, and the rating of a position.
#pragma once
#include <cstdint>

#include "game/board.h"

// Per player, set by ChooseTarget once per pair and read by the steering.
extern int32_t targetColumn[2];   // column the pivot should reach
extern int32_t targetRotation[2]; // pairRotation the pair should reach
extern uint8_t hurry[2];          // 1: steer at cpuHurryDelay instead of cpuMoveDelay
extern int32_t nextActionTime[2]; // tick of the next steering step; the round start sets it too

// Trial placements, chain simulations and scores all work on this one grid, laid out
// like the kind layer; the real boards are never changed. Each user fills it first.
extern uint8_t scratchBoard[BoardCells];

// The rating of p's position, stored by SpawnPair in characterState at every new
// pair: 0 even, 1 behind (fuller board), 2 ahead, 3 in danger; 3 and 2 while losing
// and winning.
int RateBoard(int player);

// From SpawnPair when control is Computer, after the pair stands at its start and
// mode is PairFalling: sets targetColumn, targetRotation, hurry and nextActionTime.
void ChooseTarget(int player);

// The worth of dropping the current pair straight down in a column with a rotation:
// the board after the simulated chains, plus a bonus that grows tenfold per chain
// round (above skill 16 only chains of two rounds or more earn it). Higher is better.
int32_t EvaluatePlacement(int player, int column, int rotation);

// From the Crazy Zorad's landing, with the satellite already in the real board: the
// colour 1..7 that rates best at (column, row), the lower colour on a tie.
int BestCrazyColour(int player, int column, int row);

// The placement switches of one search (entry 4 * column + rotation): the first
// cpuSkill entries on, shuffled with the shared generator, the two placements that
// would put the satellite outside the board off.
void ShufflePlacementMask(int cpuSkill, uint8_t mask[24]);

// On scratchBoard: pops every group of four or more, compacts the columns and
// repeats; returns the number of rounds that popped.
int SimulateChains(void);
// On scratchBoard: empty space weighs by height and column, see-through candies cost
// the same, connected candies that can still be reached earn most.
int32_t BoardScore(void);
// On scratchBoard: clears colour k from (c, r) down the column and around, taking the
// see-through candies that touch it.
void EraseGroup(int column, int row, int colour);
// base * 10^rounds while that stays at most 10^9; each round past that adds a fixed
// 5 * 10^7, so longer chains keep rating higher without leaving 32 bits.
int32_t ChainBonus(int32_t base, int rounds);
