// candies.h -- the candy sheet as the candies generator left it, for review pictures of other generators.
#pragma once
#include "resgen/paint.h"

// Empty until the candies generator has run (generators run in name order).
extern Canvas candySheet;
extern GreyMap candySpriteMask;

// Copies sheet cell (row, column) through its mask to (x, y), as the game's DrawSprite does.
void DrawCandySprite(Canvas &c, int row, int column, int x, int y);
