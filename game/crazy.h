// crazy.h -- the Crazy Zorad taking its colour where it lands.
#pragma once

// From PlaceLandedPair when the pivot is a Crazy Zorad: finds where the pair will come
// to rest, with the satellite there for the moment, and sets pivotKind.
void ChooseCrazyColour(int player);
