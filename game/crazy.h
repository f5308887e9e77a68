// crazy.h -- the Crazy Zorad taking its colour where it lands.
#pragma once

// From PlaceLandedPair when the pivot is a Crazy Zorad: finds where the pair will come
// to rest, with the satellite there for the moment, and sets pivotKind.
void ChooseCrazyColour(int player);
// The colour 1..7 that makes the largest group at (column, row), the lower colour on
// a tie. A placeholder for the computer opponent's rating of the seven colours.
int LargestGroupColour(int player, int column, int row);
