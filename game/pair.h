// pair.h -- the falling pair: spawning with the loss check, moves, the collision rule, turns with kicks.
#pragma once

// Handler of NewPair (after the other player's see-through candies are released):
// the loss check, the new pair at column 2 of the hidden row, the next pair dealt.
void SpawnPair(int player);

// Whether the pair fits dx columns and dy rows away. Rows above the board are free.
// While the pair straddles two rows (halfStep), callers test sideways moves with dy 1.
bool CanPairMove(int player, int dx, int dy);
bool CanPairFall(int player);
// Unconditional one-column moves; the keyboard, the computer and the tutorial test first.
void MovePairLeft(int player);
void MovePairRight(int player);
bool CanRotate(int player);
// One clockwise quarter turn with the wall and floor kicks; the fourth floor kick
// of a pair locks it (LandingLocked).
void RotatePair(int player);
// Half a row down: the PairFalling step's gravity.
void FallStep(int player);
void StartFastDrop(int player);
void StopFastDrop(int player);
