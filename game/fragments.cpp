// fragments.cpp -- the six fragments that fly out of every vaporizing candy, in five styles.
#include "game/fragments.h"

#include <cmath>
#include <cstdlib>

#include "game/board.h"
#include "game/draw.h"
#include "graphics/blit.h"
#include "screens/match.h"

// Computes where the six fragments of a popping candy stand in each of 20 frames and moves them
// over boardView. FragmentPath turns a style, a fragment number and a frame into an offset from
// the candy's cell. In each frame DrawFragments gathers the copies that erase the old places, and
// after FlushCopiesToView DrawFragmentsNow draws the sprites; both take the style from PopStyle
// and so agree on the places. The fan tables are filled during static initialisation and just read
// afterwards.
enum { Frames = 20, Fragments = 6 };

static const int8_t fragmentNumbers[Fragments] = {-3, -2, -1, 1, 2, 3};

// Style 0: one direction per fragment, one distance table.
static const int8_t style0Direction[Fragments][2] = {{0, -2}, {-2, -1}, {-2, 1}, {2, -1}, {2, 1}, {0, 2}};
static const int8_t S0[Frames] = {0, 5, 9, 13, 17, 21, 24, 26, 30, 33, 35, 37, 39, 41, 42, 43, 43, 44, 44, 44};
static const int8_t S2[Frames] = {0, 5, 9, 13, 17, 21, 24, 27, 30, 33, 35, 37, 39, 41, 42, 43, 43, 44, 44, 44};
// Style 1 heights by |a|.
static const int8_t H[3][Frames] = {
    {-4, -8, -12, -17, -22, -26, -30, -33, -36, -39, -41, -42, -43, -44, -44, -44, -43, -42, -41, -39},
    {-4, -7, -10, -14, -18, -21, -23, -25, -26, -27, -27, -27, -26, -25, -23, -21, -18, -14, -10, -7},
    {-2, -4, -5, -6, -7, -8, -9, -10, -10, -11, -11, -11, -10, -9, -8, -7, -6, -5, -3, -1},
};
static const int8_t fanDistance[Frames] = {0, 10, 20, 28, 35, 42, 48, 54, 60, 64, 68, 70, 72, 73, 73, 74, 74, 75, 75, 75};

// Style 4 and the splash: an upward fan, computed once at start-up.
static FragmentOffset fanPath[Fragments][Frames];
static FragmentOffset splashPath[4][Frames];

static int RoundHalfUp(double x) { return (int)std::floor(x + 0.5); }

// The vertical offset grows downwards, so the negative angles point up: -30 degrees at frame 19,
// distance 75, gives 65 right and 37 up.
static FragmentOffset FanOffset(double degrees, int frame)
{
    double theta = degrees * 3.14159265358979323846 / 180.0;
    return {RoundHalfUp(std::cos(theta) * fanDistance[frame]), RoundHalfUp(std::sin(theta) * fanDistance[frame])};
}

static bool BuildFanPaths(void)
{
    static const int fanAngles[Fragments] = {-30, -50, -70, -110, -130, -150};
    static const int splashAngles[4] = {-50, -70, -110, -130};
    for (int f = 0; f < Frames; f++) {
        for (int k = 0; k < Fragments; k++) fanPath[k][f] = FanOffset(fanAngles[k], f);
        for (int k = 0; k < 4; k++) splashPath[k][f] = FanOffset(splashAngles[k], f);
    }
    return true;
}
static const bool fanPathsBuilt = BuildFanPaths();

// Closes the gap at the unused number 0: -3..-1 become slots 0..2 and 1..3 become slots 3..5.
static int FragmentSlot(int fragment) { return fragment < 0 ? fragment + 3 : fragment + 2; }

FragmentOffset FragmentPath(int style, int player, int fragment, int frame)
{
    (void)fanPathsBuilt;
    int k = FragmentSlot(fragment), a = fragment, magnitude = std::abs(a);
    switch (style) {
    case 1: return {3 * a * frame, H[magnitude - 1][frame]};
    case 2: return {0, a * S2[frame]};
    case 3: {
        double x = frame / 2.0, side = player == 0 ? 1.0 : -1.0;
        // With magnitude 2 at frame 10, x is 5 and the drift is 2 * 5 * 4 = 40 pixels, to the
        // right for player 0 and to the left for player 1.
        return {(int)(magnitude * side * x * (x - 1.0)), (int)((a - 3) * x)};
    }
    case 4: return fanPath[k][frame];
    default: return {S0[frame] * style0Direction[k][0], S0[frame] * style0Direction[k][1]};
    }
}

FragmentOffset SplashPath(int fragment, int frame) { return splashPath[fragment & 3][frame]; }

int FragmentPicture(int frame) { return 19 + frame / 5; }

static int PopStyle(int player)
{
    int style = levelRecord[player].popStyle;
    return style >= 0 && style <= 4 ? style : 0;
}

static MRect MovedCell(int column, int row, FragmentOffset o)
{
    MRect r = CellRect(column, row);
    OffsetMRect(&r, o.h, o.v);
    return r;
}

void DrawFragments(int player, int column, int row, int frame)
{
    int style = PopStyle(player);
    for (int k = 0; k < Fragments; k++) {
        int a = fragmentNumbers[k];
        // Frame 0 has no earlier place to erase, and frame 20 has no new one: it just takes away
        // the sprites of frame 19.
        if (frame > 0) {
            MRect was = MovedCell(column, row, FragmentPath(style, player, a, frame - 1));
            GatherCopyToView(player, &was);
        }
        if (frame < Frames) {
            // The new place is gathered too, because this also marks its cells for the frame;
            // DrawFragmentsNow marks nothing itself.
            MRect now = MovedCell(column, row, FragmentPath(style, player, a, frame));
            GatherCopyToView(player, &now);
        }
    }
}

void DrawFragmentsNow(int player, int column, int row, int frame)
{
    MRect sprite;
    // The kind is read from the board on each call, so it must stay in the cell until frame 19 has
    // been drawn.
    int kind = boards[player].kind[CellIndex(column, row)];
    if (frame < 0 || frame >= Frames || !ZoradSpriteRect(kind, FragmentPicture(frame), &sprite)) return;
    int style = PopStyle(player);
    SDLU_AcquireSurface(boardView[player]);
    for (int k = 0; k < Fragments; k++) {
        MRect at = MovedCell(column, row, FragmentPath(style, player, fragmentNumbers[k], frame));
        DrawSprite(&sprite, &at);
    }
    SDLU_ReleaseSurface(boardView[player]);
}
