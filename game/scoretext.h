// scoretext.h -- the points of a vaporize round shown over the board, rising and fading.
#pragma once
#include <cstdint>

// Per player; set when a round scores, animated by AnimateVaporize.
extern char scoreText[2][20];
extern int16_t scoreTextTop[2], scoreTextLeft[2]; // board coordinates
extern int32_t scoreTextColour[2][3];
extern int32_t scoreTextWidth[2];
extern int32_t scoreTextFrame[2]; // 0..35

// Shows value alone ("%d") when count is 1, else "value*count", in the text colour of
// kind (8 is the bomb's grey), starting at cell (column, row) and kept inside the
// board's width. Nothing for a value or count below 1 or a cell or kind out of range.
void SetScoreText(int player, int value, int count, int column, int row, int kind);
// One frame of the rising text on boardView: restore where it was, draw it again.
// Returns whether the text is still moving.
bool AnimateScoreText(int player);
