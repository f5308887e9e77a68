// steering.h -- the computer player's control step: one turn or shift at a time towards its target.
#pragma once

// The control step of a Computer player, once per frame from the state machine while
// its pair falls or lands. Acts when nextActionTime has come: a coin toss between a
// quarter turn and a shift towards the target (the loser of the toss is a lost
// action), then, once on target, a cpuSkill percent chance of the fast drop.
void ComputerControl(int player);
