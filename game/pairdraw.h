// pairdraw.h -- drawing the falling pair: animation tables, smoothing and swing offsets, shadows.
#pragma once
#include "video/surface.h"

// Animations of AnimatePair and DrawPair.
enum { PairFallingAnimation = 0, PairLandingAnimation = 1, HandicapCursorAnimation = 2 };

// The satellite's offset from the pivot while it swings, by rotation and remaining
// swing step 0..10; at step 0 exactly the cell offset of the rotation.
struct SwingOffset {
    int h, v;
};
SwingOffset SwingOffsetFor(int rotation, int spinSteps);

// Where the pivot and the satellite are drawn now, smoothing included.
void PairRects(int player, MRect *pivot, MRect *satellite);
// On boardView: clean copies under both candies, their shadows, then the candies.
// The animation is remembered for redraws after moves and turns.
void DrawPair(int player, int animation);
void RedrawPair(int player); // DrawPair with the animation last drawn
void ErasePair(int player);
// Every frame of the falling, landing and handicap steps: frame, Crazy Zorad colour
// and smoothing steps advance; the pair is redrawn when anything changed or it casts
// a shadow.
void AnimatePair(int player, int animation);
