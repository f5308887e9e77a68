// groups.h -- groups of one colour: counting them on any kind array and marking them to vaporize.
#pragma once
#include <cstdint>

// Counts the cells of colour k connected to (c, r) on a 6x13 kind array (the hidden
// row included), negating each visited cell; 0 when (c, r) is outside or not k.
// RestoreGroup from the same cell puts the array back as it was. Used by matching,
// the hints, the Crazy Zorad and the computer opponent.
int CountGroup(uint8_t *kind, int column, int row, int colour);
void RestoreGroup(uint8_t *kind, int column, int row, int colour);
// CountGroup then RestoreGroup.
int GroupSize(uint8_t *kind, int column, int row, int colour);

// Marks the group at (c, r) of the player's board to vaporize, along with every
// see-through candy touching it; delays grow by 3 ticks along the walk.
void MarkGroup(int player, int column, int row, int colour, int delay);
