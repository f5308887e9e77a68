// hints.h -- marking the candies a new pair could complete into a group of four.
#pragma once

// Called by SpawnPair. With the level's hints on and an ordinary pair, tries every
// straight drop of the pair and marks (hint 1) every group of four or more it would
// make; the marks stay until the pair is placed.
void ComputeHints(int player);
