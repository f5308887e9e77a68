// steering.h -- the computer player's control step: one turn or shift at a time towards its target.
#pragma once
#include <cstdint>

// The control step of a Computer player, once per frame from the state machine while
// its pair falls or lands. Acts when nextActionTime has come: a coin toss between a
// quarter turn and a shift towards the target (the loser of the toss is a lost
// action), then, once on target, a cpuSkill percent chance of the fast drop.
void ComputerControl(int player);

// The match runner's online mode. A computer whose board is played on the other machine
// decides nothing here: at its first step of a tick (the target choice or the steering)
// it takes the shared draws that machine's computer took, and its steering makes the
// moves that machine sent. A computer played here adds to these what it did. The
// runner clears them before each tick and checks afterwards that a remote computer's
// were all used up.
extern bool computerRemote[2];
extern uint8_t computerMoves[2]; // ComputerMove mask
extern uint8_t computerDraws[2];
// A remote computer's draws of the tick, used up here.
void RepeatRemoteDraws(int player);
// Both computer steps, the target choice and the steering, go through this: a computer
// played here decides (and its draws are counted), a remote one repeats.
void ComputerDecision(int player, void (*decide)(int), void (*repeat)(int));
