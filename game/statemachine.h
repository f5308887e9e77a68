// statemachine.h -- each player's mode machine: the per-frame order of work and the landing grace.
#pragma once

// Once per main-loop pass during play: player 0 completely, then player 1, so what
// player 0 does in a frame is seen by player 1 in the same frame.
void UpdatePlayers(void);
// One player's part of UpdatePlayers. The match runner's online mode steps the two
// halves apart, because each machine decides one of them.
void UpdatePlayer(int player);

// The control step of a falling or landing pair, by who drives the board.
void ControlStep(int player);

// The other player has started losing (from the PairFalling step).
void StartWinning(int player);
// The spawn cell is occupied (from SpawnPair).
void StartLosing(int player);
