// gravity.h -- the landed pair written into the board, single candies falling, connection shapes.
#pragma once

// Handler of PlacePair: the pair goes into the board exactly where it stands (the
// bomb goes off instead); a member above the board is lost.
void PlaceLandedPair(int player);
// Handler of Settling: every candy over a gap falls one row per two ticks, drawn at
// half rows in between; landed candies bounce; when nothing moves, Matching.
void SettleBoard(int player);
// The connection bits of every coloured candy of rows 1..12, redrawing what changed.
void UpdateConnections(int player);
