// fragments.h -- the six fragments that fly out of every vaporizing candy, in five styles.
#pragma once

struct FragmentOffset {
    int h, v;
};

// Offset of fragment a (-3..-1, 1..3) at frame 0..19 in the player's pop style; style 3
// mirrors its sideways drift on the right board.
FragmentOffset FragmentPath(int style, int player, int fragment, int frame);
// Offset of splash fragment 0..3 of a see-through landing at frame 0..19.
FragmentOffset SplashPath(int fragment, int frame);
// Picture column of a fragment (or splash) frame.
int FragmentPicture(int frame);

// Called by AnimateVaporize for every popping candy: the erase of the previous and
// this frame's places (frame 0..20, gathered: done by FlushCopiesToView), then, after
// every erase of the frame, the draw (frame 0..19). Both on boardView; fragments leaving
// the board are clipped.
void DrawFragments(int player, int column, int row, int frame);
void DrawFragmentsNow(int player, int column, int row, int frame);
