// round.h -- computer-against-computer rounds with the real rules on a clock that runs as fast as it can.
#pragma once
#include <cstdint>

#include "screens/match.h"

// What one round came to.
struct RoundResult {
    int winner;               // 0 or 1; -1 when nobody lost within the tick limit
    int32_t ticks;            // from the round start to the loss (or the limit)
    int32_t score[2];
    int32_t longestChain[2];  // most vaporize rounds set off by one pair
    int32_t seeThroughSent[2]; // candies sent to the other board, cancelled ones included
    uint32_t boardsHash;      // BoardsHash when the round ended
};

// The ladder's levels 1..12 from the match flow's level table. False for any other
// level, the tutorial's included.
bool RunnerLevel(int level, LevelRecord *out);

// Once, after SDL and the video layer are up: the board, preview, character and score
// surfaces and the frame. With picturesFromFolder the candy and level pictures and the
// fonts come from the resource folder, else the boards are drawn without pictures.
// Installs the runner's clock, starting at startMs; the pair generators are seeded from
// it at every round start, so a start time and a sharedSeed fix the whole run.
void PrepareRunner(bool picturesFromFolder, uint32_t startMs);
// Frees the surfaces and pictures PrepareRunner made (the fonts stay) and gives the
// clock back to SDL.
void FinishRunner(void);

// Starts a round as the match flow would, both boards Computer, the left on one level
// and the right on another: levels, colours, empty boards, the opponent character.
void StartRunnerRound(int leftLevel, int rightLevel);
// One main-loop pass at the next tick: both players, then the character.
void RunnerFrame(void);
// The first part of RunnerFrame: the clock moves on to the next tick.
void AdvanceRunnerClock(void);
// StartRunnerRound, then frames until a player is Losing or tickLimit ticks have passed.
void PlayRunnerRound(int leftLevel, int rightLevel, int32_t tickLimit, RoundResult *result);
// The same with another frame: one that answers false ends the round at once (the
// online mode's game ended), and so does this, with false.
bool PlayRunnerRoundWith(int leftLevel, int rightLevel, int32_t tickLimit, bool (*frame)(void),
                         RoundResult *result);
