// pairdraw.cpp -- drawing the falling pair: animation tables, smoothing and swing offsets, shadows.
#include "game/pairdraw.h"

#include <cmath>

#include "game/board.h"
#include "game/draw.h"
#include "graphics/blit.h"
#include "shell/clock.h"

enum { AnimationFrames = 25, RestartFrame = -1, HoldFrame = -2 };

// Picture numbers by animation row (animation, +3 for the bomb) and frame; -1 starts
// again at frame 0, -2 stays on the frame before.
struct AnimationRow {
    int8_t pivot[AnimationFrames];
    int8_t satellite[AnimationFrames];
};
static const AnimationRow animations[6] = {
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27, 27, -1},
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1}},
    {{0, 17, 0, 18, 0, 17, 0, 18, 0, -2}, {0, 17, 0, 18, 0, 17, 0, 18, 0, -2}},
    {{24, 24, 24, 24, 25, 25, 25, 25, -1}, {24, 24, 24, 24, 25, 25, 25, 25, -1}},
    {{0, 1, 2, -1}, {0, 1, 2, -1}},
    {{3, 1, 5, 0, 4, 2, -1}, {3, 1, 5, 0, 4, 2, -1}},
    {{0}, {0}},
};

// The pair trails its new place by these pixels on the steps after a move or fall.
static const int8_t smoothing[6] = {0, -1, -2, -3, -6, -12};

static int lastAnimation[2];

// Swing angles by remaining step; rotations 2 and 3 negate rotations 0 and 1.
static SwingOffset swingTable[4][11];

static int RoundHalfUp(double x) { return (int)std::floor(x + 0.5); }

static bool BuildSwingTable(void)
{
    static const int angles[11] = {0, 5, 10, 30, 50, 70, 90, 110, 130, 150, 170};
    const double degrees = 3.14159265358979323846 / 180.0;
    for (int rotation = 0; rotation < 2; rotation++) {
        for (int step = 0; step < 11; step++) {
            double theta = (90.0 * rotation - angles[step]) * degrees;
            SwingOffset o = {RoundHalfUp(24.0 * std::cos(theta)), RoundHalfUp(24.0 * std::sin(theta))};
            swingTable[rotation][step] = o;
            swingTable[rotation + 2][step] = {-o.h, -o.v};
        }
    }
    return true;
}
static const bool swingTableBuilt = BuildSwingTable(); // computed once at start-up

SwingOffset SwingOffsetFor(int rotation, int spinSteps)
{
    (void)swingTableBuilt;
    if (spinSteps < 0) spinSteps = 0;
    if (spinSteps > 10) spinSteps = 10;
    return swingTable[rotation & 3][spinSteps];
}

static int SmoothingOffset(int steps)
{
    return steps > 0 && steps <= 5 ? smoothing[steps] : 0;
}

void PairRects(int player, MRect *pivot, MRect *satellite)
{
    const PlayerState &s = players[player];
    *pivot = CellRect(s.pairColumn, s.pairRow);
    OffsetMRect(pivot, SmoothingOffset(s.slideSteps) * s.slideDir,
                SmoothingOffset(s.fallSteps) + (s.halfStep ? CellSize / 2 : 0));
    SwingOffset swing = SwingOffsetFor(s.pairRotation, s.spinSteps);
    *satellite = *pivot;
    OffsetMRect(satellite, swing.h, swing.v);
}

// The area a drawn candy may cover, its shadow included.
static MRect Grown(const MRect &r)
{
    MRect g = {(int16_t)(r.top - 2), (int16_t)(r.left - 2), (int16_t)(r.bottom + 8),
               (int16_t)(r.right + 8)};
    return g;
}

static void DrawShadow(int kind, int picture, const MRect &r, int offset)
{
    static const int8_t around[4][2] = {{0, -2}, {-2, 0}, {0, 2}, {2, 0}}; // (h, v)
    MRect sprite;
    if (!ZoradSpriteRect(kind, picture, &sprite)) return;
    for (int k = 0; k < 4; k++) {
        MRect shadow = r;
        OffsetMRect(&shadow, offset + around[k][0], offset + around[k][1]);
        TintThroughMask(zoradMask, CurrentSurface(), &sprite, &shadow, 0, 0, 0, 24);
    }
}

// The animation row's pictures at pairFrame, after the restart and hold marks.
static void FramePictures(int player, int animation, int *pivotPicture, int *satellitePicture)
{
    PlayerState &s = players[player];
    int row = animation + (s.pairIsBomb ? 3 : 0);
    if (row < 0 || row > 5) row = 0;
    const AnimationRow &a = animations[row];
    // A frame outside the table (the unused bomb cursor row counts on) starts again.
    if (s.pairFrame < 0 || s.pairFrame >= AnimationFrames) s.pairFrame = 0;
    if (a.pivot[s.pairFrame] == HoldFrame) s.pairFrame--;
    if (a.pivot[s.pairFrame] == RestartFrame) s.pairFrame = 0;
    *pivotPicture = a.pivot[s.pairFrame];
    *satellitePicture = a.satellite[s.pairFrame];
}

void DrawPair(int player, int animation)
{
    PlayerState &s = players[player];
    lastAnimation[player] = animation;
    int pivotPicture, satellitePicture;
    FramePictures(player, animation, &pivotPicture, &satellitePicture);
    ErasePair(player); // clean copies under both candies first
    MRect pivot, satellite;
    PairRects(player, &pivot, &satellite);
    SDLU_AcquireSurface(boardView[player]);
    DrawShadow(s.pivotKind, pivotPicture, pivot, s.shadowOffset);
    DrawShadow(s.satelliteKind, satellitePicture, satellite, s.shadowOffset);
    DrawZorad(s.pivotKind, pivotPicture, &pivot);
    DrawZorad(s.satelliteKind, satellitePicture, &satellite);
    SDLU_ReleaseSurface(boardView[player]);
}

void RedrawPair(int player) { DrawPair(player, lastAnimation[player]); }

void ErasePair(int player)
{
    MRect pivot, satellite;
    PairRects(player, &pivot, &satellite);
    MRect g = Grown(pivot);
    CopyToView(player, &g);
    g = Grown(satellite);
    CopyToView(player, &g);
}

static bool StepDue(int32_t steps, int32_t time) { return steps > 0 && TimeHasCome(time); }

void AnimatePair(int player, int animation)
{
    PlayerState &s = players[player];
    bool frameDue = TimeHasCome(s.frameTime);
    bool slideDue = StepDue(s.slideSteps, s.slideTime);
    bool fallDue = StepDue(s.fallSteps, s.fallTime);
    bool spinDue = StepDue(s.spinSteps, s.spinTime);
    bool redraw = frameDue || slideDue || fallDue || spinDue || s.shadowOffset != 0;
    // Erased where it stands before it moves, so no trail is left behind.
    if (redraw) ErasePair(player);
    if (frameDue) {
        s.pairFrame++;
        s.frameTime += 2;
        // The Crazy Zorad runs through all seven colours, whatever is in play.
        if (s.pivotIsCrazy) s.pivotKind = (int8_t)(s.pivotKind >= 7 ? 1 : s.pivotKind + 1);
    }
    if (slideDue) s.slideSteps--, s.slideTime++;
    if (fallDue) s.fallSteps--, s.fallTime++;
    if (spinDue) s.spinSteps--, s.spinTime++;
    if (redraw) DrawPair(player, animation);
}
