// vaporize.h -- the pops of marked candies: the waiting flash, the vaporize pictures, fragments, score text.
#pragma once

// Handler of Vaporizing, one step per tick; also run by the winner's sweep. Marked
// candies flash while they wait, pop through the vaporize pictures and leave the
// board; marked see-through candies fade out. When the bomb blast is over and
// nothing moves any more, the board settles again.
void AnimateVaporize(int player);
