// bounce.h -- the elastic squeeze of a column on which see-through candies have landed, and its splash.
#pragma once

// From DropSeeThrough on every step: each column with a bounce running is drawn
// squeezed on boardView, returning to its normal spacing over 21 steps, with a
// splash of four see-through fragments for the first 20.
void BounceColumns(int player);
