// losingfall.h -- the losing board's columns sliding out through the bottom, one after another.
#pragma once

// StartLosing: every column of the board back at the top (0.1 pixel).
void ResetLosingFall(int player);
// One step of the losing sequence, ticks 1 or 2 elapsed. Columns start as the losing
// counter reaches 28, 14, 0, 7, 21, 35 (columns 0..5) and accelerate.
void LosingFall(int player, int ticks);
// Fall position of a column in pixels.
float LosingFallPosition(int player, int column);
