// bounce.cpp -- the elastic squeeze of a column on which see-through candies have landed, and its splash.
#include "game/bounce.h"

#include "game/board.h"
#include "game/draw.h"
#include "game/fragments.h"
#include "game/idle.h"

// Plays a short animation for each column whose columnBounce holds a running frame: the candies
// move closer together and apart again while four drops fly off. It paints only on boardView and
// leaves boardCells as it was, so the clean picture can be copied back from there on the next
// step. BounceColumns erases the old drops, draws the columns, draws the new drops and only then
// moves each counter on, so all helpers of one step see the same frame.
enum { BounceFrames = 21, SplashFrames = 20, SquashedPicture = 17 };

// Spacing between the candies of a bouncing column by frame; negative is upwards.
static const float bounceSpacing[BounceFrames] = {
    -23.17f, -22.42f, -21.78f, -21.24f, -20.8f,  -20.45f, -20.2f,  -20.05f, -20.0f, -20.05f, -20.2f,
    -20.45f, -20.8f,  -21.24f, -21.78f, -22.42f, -23.17f, -24.0f,  -24.0f,  -24.0f, -24.0f,
};

// Leaves out both -1 (idle) and 99 (frozen).
static bool Bouncing(int frame) { return frame >= 0 && frame < BounceFrames; }

static MRect SplashRect(int player, int column, int fragment, int frame)
{
    MRect r = CellRect(column, players[player].columnBounceRow[column]);
    FragmentOffset o = SplashPath(fragment, frame);
    OffsetMRect(&r, o.h, o.v);
    return r;
}

// Cleans the drop's last place and the one it is about to take. Frame 0 has no last place; frame
// 20 has no new one and only removes the drops of frame 19.
static void EraseSplash(int player, int column, int frame)
{
    for (int k = 0; k < 4; k++) {
        if (frame > 0) {
            MRect was = SplashRect(player, column, k, frame - 1);
            CopyToView(player, &was);
        }
        if (frame < SplashFrames) {
            MRect now = SplashRect(player, column, k, frame);
            CopyToView(player, &now);
        }
    }
}

static void DrawSqueezedColumn(int player, int column, int frame)
{
    const Board &b = boards[player];
    int h = LowestEmptyRow(player, column);
    // The spacing is never wider than a cell, so no candy rises above its resting place and this
    // rectangle covers the whole squeezed column.
    MRect below = {(int16_t)(CellSize * h), (int16_t)(CellSize * column), BoardPixelHeight,
                   (int16_t)(CellSize * column + CellSize)};
    RestoreCellBackground(player, &below);
    InvalidateBoardRect(player, &below);
    float spacing = bounceSpacing[frame], y = (float)(BoardPixelHeight - CellSize);
    // Works up from the floor. At a spacing of -20 each 24-pixel cell overlaps the one below by 4
    // pixels, and the third candy from the floor stands 8 pixels lower than at rest.
    for (int r = BoardRows - 1; r >= h; r--, y += spacing) {
        int i = CellIndex(column, r);
        MRect cell = {(int16_t)y, (int16_t)(CellSize * column), (int16_t)((int)y + CellSize),
                      (int16_t)(CellSize * column + CellSize)};
        if (b.kind[i] == SeeThrough) {
            DrawSeeThroughCell(&cell, ShimmerColumn(player));
        } else {
            // The squashed picture shows in frames 4 to 12, where the spacing is -20.8 to -20, and
            // only on candies with no connections or other look.
            int picture = LookPicture(b.look[i]);
            // Squashed while the squeeze is strongest.
            if (IsColoured(b.kind[i]) && b.look[i] == 0 && spacing > -21.0f) picture = SquashedPicture;
            DrawCell(player, &cell, b.kind[i], picture, b.overlay[i]);
        }
    }
}

// The splash drops are see-through too: drawn through their weight maps.
static void DrawSplash(int player, int column, int frame)
{
    for (int k = 0; k < 4; k++) {
        MRect at = SplashRect(player, column, k, frame);
        DrawSeeThroughCell(&at, FragmentPicture(frame));
    }
}

void BounceColumns(int player)
{
    PlayerState &s = players[player];
    // All columns are erased before any is drawn; otherwise a drop's erasure reaching into a
    // neighbouring column could wipe what this step has just painted there.
    for (int c = 0; c < BoardColumns; c++)
        if (Bouncing(s.columnBounce[c])) EraseSplash(player, c, s.columnBounce[c]);
    SDLU_AcquireSurface(boardView[player]);
    for (int c = 0; c < BoardColumns; c++)
        if (Bouncing(s.columnBounce[c])) DrawSqueezedColumn(player, c, s.columnBounce[c]);
    for (int c = 0; c < BoardColumns; c++)
        if (Bouncing(s.columnBounce[c]) && s.columnBounce[c] < SplashFrames) DrawSplash(player, c, s.columnBounce[c]);
    SDLU_ReleaseSurface(boardView[player]);
    // Frame 20 draws the normal spacing once more, then the counter falls back to -1.
    for (int c = 0; c < BoardColumns; c++)
        s.columnBounce[c] = s.columnBounce[c] >= 0 && s.columnBounce[c] < BounceFrames - 1 ? s.columnBounce[c] + 1 : -1;
}
