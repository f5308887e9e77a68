// match.h -- the match state: kind of game, level ladder, credits, and each player's level settings.
#pragma once
#include <cstdint>

#include "video/surface.h"

// One glow layer over the opponent portrait; all three colour bytes 0 is off.
struct PortraitGlow {
    uint8_t pulseTable; // 0 or 1: which brightness table
    uint8_t red, green, blue;
    int16_t interval; // ticks between pulse phases
};

// One entry of the level table, copied whole into each player's levelRecord.
struct LevelRecord {
    int16_t artSet; // picture set; -1 marks the end of the ladder
    int16_t cpuSkill;
    int16_t popStyle; // vaporize fragment style 0..4
    int16_t cpuShape[6];
    int16_t cpuMoveDelay;
    int16_t cpuHurryDelay;
    int16_t musicNumber;
    int16_t dropSpeed; // ticks per half-row step; its low byte becomes dropDelay
    PortraitGlow portraitGlow[2];
    int16_t hints;
};

extern int32_t gameType; // number of Keyboard players: 0, 1 or 2
extern int32_t level;    // 1..12 on the ladder, 14 in the tutorial
extern int32_t credits;
extern int32_t roundStartTime;

extern LevelRecord levelRecord[2];
extern int32_t seeThroughDivisor[2]; // points that send one see-through candy
extern uint8_t showBoard[2], showNextPair[2], showScore[2], showPending[2];
extern MRect boardRect[2], nextPairRect[2], pendingRect[2], scoreRect[2];
extern MRect levelRect, portraitRect;

// Progress of the round-end sequences: the winner and the loser each have a counter
// and the tick of their next step. StartWinning and StartLosing reset them; the
// losing board's fall reads the losing counter.
extern int32_t roundEndTime; // tick at which the winner was declared
extern int32_t losingCounter, losingNextTick;
extern int32_t winningCounter, winningNextTick;
