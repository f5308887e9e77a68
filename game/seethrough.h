// seethrough.h -- see-through candies: announcing and cancelling, laying out a drop, the drop, the indicator.
#pragma once
#include <SDL.h>
#include <cstdint>

// The 144x32 surface the indicator above each board is composed on.
extern SDL_Surface *indicatorSurface;

// Candies each player has sent since the match statistics last cleared it, the ones
// that only cancelled candies announced to the sender included.
extern int32_t seeThroughSent[2];

// Start-up: the indicator surface (filled from picture 1000) and both pendingRects.
void InitSeeThroughIndicator(void);

// From FindGroups: n candies from the other player to the receiver; they first
// cancel what is announced to the sender.
void SendSeeThrough(int receiver, int n);
// From the other player's NewPair step: what was announced may now fall.
void ReleaseSeeThrough(int player);
// From FindGroups at the end of a turn: whole rows first, then single candies in
// random columns with room for two. What finds no room stays announced.
void PrepareSeeThroughDrop(int player);
// Handler of DroppingSeeThrough, one step per tick: the stacks fall, land, bounce;
// Ready once every column is done.
void DropSeeThrough(int player);
// After PrepareSeeThroughDrop: whether any column has candies to drop or a landing
// bounce still running, so the end of the turn announces the fall.
bool SeeThroughWillFall(int player);
// The announced candies above the board: large icons for 24, candies for 6, then
// the picture of the remainder.
void DrawSeeThroughIndicator(int player);
