// bomb.h -- the bomb: decals around it, the colour it clears or the cells around it, and its blast.
#pragma once
#include <cstdint>

#include "video/surface.h"

// Per player: blast frame 0..15 (15: no blast running) and where it is drawn.
extern int32_t blastFrame[2];
extern MRect blastRect[2];

// From PlaceLandedPair instead of writing the pair: marks what the bomb clears,
// scores 100 per candy (times the one-player level) and goes Vaporizing. The bomb
// itself never enters the board and sends no see-through candies.
void PlaceBomb(int player);
// AnimateVaporize, at the start of each step: the view over the blast made clean.
void RestoreBlast(int player);
// AnimateVaporize, at the end of each step: the next of the 14 blast frames; true
// while the blast still runs, which holds the board in Vaporizing.
bool DrawBlastFrame(int player);
