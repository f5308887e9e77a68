// match.cpp -- the match state: kind of game, level ladder, credits, and each player's level settings.
#include "screens/match.h"

int32_t gameType;
int32_t level;
int32_t credits;
int32_t roundStartTime;

LevelRecord levelRecord[2];
int32_t seeThroughDivisor[2] = {90, 90};
uint8_t showBoard[2], showNextPair[2], showScore[2], showPending[2];
MRect boardRect[2], nextPairRect[2], pendingRect[2], scoreRect[2];
MRect levelRect, portraitRect;

int32_t roundEndTime;
int32_t losingCounter, losingNextTick;
int32_t winningCounter, winningNextTick;
