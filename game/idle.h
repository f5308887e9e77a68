// idle.h -- the board's idle animations: blinking candies, see-through shimmer, hint glow, decal fades.
#pragma once
#include <cstdint>

// See-through shimmer per player: frame 0..5 and the tick of its next step. The
// match flow starts the right board's shimmer a second after the left one's.
extern int32_t shimmerFrame[2];
extern int32_t shimmerTime[2];

// The see-through picture column of the player's current shimmer frame.
int ShimmerColumn(int player);

// Called every frame by UpdatePlayers (GlowHints only with the level's hints on,
// FadeOverlays once per 135 ticks while the pair falls). Columns in a landing bounce
// or frozen for the round end are left alone.
void BlinkCandies(int player);
void ShimmerSeeThrough(int player);
void GlowHints(int player);
void FadeOverlays(int player);
// Weight of the hint glow by phase 0..29: 128 * sin^2, 0 at phase 0, 128 at 15.
int HintGlowWeight(int phase);
