// preview.h -- the next-pair preview beside each board: wobbling candies and the hand-over of a new pair.
#pragma once
#include <SDL.h>
#include <cstdint>

// The box's background (picture 1002 at start-up; the round start draws the level's
// backdrop into it) and the 32x72 work surface both players' previews are composed on.
extern SDL_Surface *nextPairBackdrop;
extern SDL_Surface *previewSurface;

// Per player: wobble step of the satellite (entry 0) and of the pivot (entry 1), 0..7,
// with entry 0 holding the hand-over step 10..17 while a new pair is taken; the tick
// of each next step; the pair that is leaving the box.
extern int32_t wobbleStep[2][2];
extern int32_t wobbleTime[2][2];
extern int32_t handOverPivotKind[2], handOverSatelliteKind[2];
extern uint8_t handOverIsCrazy[2];

// Once, from the loading sequence after the board pictures: both nextPairRects at
// their first places, picture 1002 into nextPairBackdrop, the work surface. Calling it
// again replaces the surfaces.
void InitPreview(void);
// From SpawnPair, before the new pair takes over the next pair: the shown pair starts
// to leave the box on this tick.
void HandOverPreview(int player);
// From the full play-screen repaint: both candies at rest, wobbles rescheduled, drawn.
void RestartPreview(int player);
// The board-side display step of a player, once per frame from UpdatePlayers.
void AnimatePreview(int player);
// The resting next pair, copied to nextPairRect on the frame; nothing when the
// player's next pair is hidden or the board has no player.
void DrawPreview(int player);
