// roundend.h -- the ends of a round: the loser's fall and game over, the winner's sweep and time bonus, the handicap choice.
#pragma once
#include <cstdint>

// StartRound in game type 2: both boards show the four handicaps with a cursor on each
// player's previous choice (3 the first time); the choice closes after 8 seconds.
void StartHandicapChoice(void);

// The state machine's handlers of ChoosingHandicap, Losing and Winning, once per frame.
void HandicapStep(int player);
void LosingStep(int player);
void WinningStep(int player);

// Written on the winner's board during the sweep: the round's length in seconds, then
// the time bonus, which is added to the score (times the level in game type 1).
void ShowRoundTime(int player);
void AwardTimeBonus(int player);

// Whole seconds between the round's start and the moment the winner was declared.
int32_t RoundSeconds(void);
// The time bonus of a round that lasted the given whole seconds.
int32_t TimeBonus(int32_t seconds);
