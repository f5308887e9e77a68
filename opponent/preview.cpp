// preview.cpp -- the next-pair preview beside each board: wobbling candies and the hand-over of a new pair.
#include "opponent/preview.h"

#include "game/board.h"
#include "game/draw.h"
#include "game/random.h"
#include "graphics/blit.h"
#include "graphics/picture.h"
#include "screens/match.h"
#include "shell/clock.h"
#include "video/present.h"

SDL_Surface *nextPairBackdrop;
SDL_Surface *previewSurface;
int32_t wobbleStep[2][2];
int32_t wobbleTime[2][2];
int32_t handOverPivotKind[2], handOverSatelliteKind[2];
uint8_t handOverIsCrazy[2];

enum {
    PreviewWidth = 32,
    PreviewHeight = 72,
    HandOverFirst = 10, // set by HandOverPreview, never drawn
    HandOverEnd = 18,   // steps 11..17 are drawn, then the resting pair
    WobbleSteps = 8,
    CrazyPicture = 26,
    ShadowWeight = 24,
};

// Satellite, then pivot: picture columns of the candy sheet by wobble step; 17 and 18
// are the squashed pictures of the landing bounce.
static const int8_t wobblePictures[WobbleSteps] = {0, 17, 0, 18, 0, 17, 0, 18};
// Vertical offsets by drawn hand-over step 11..17: the old pair slides up and out
// while the new one rises into place.
static const int8_t leavingOffset[7] = {18, 15, 8, -6, -26, -46, -66};
static const int8_t arrivingOffset[7] = {66, 48, 36, 29, 26, 24, 23};

static void Replace(SDL_Surface **slot, SDL_Surface *fresh)
{
    if (*slot) SDL_FreeSurface(*slot);
    *slot = fresh;
}

void InitPreview(void)
{
    static const double across[2] = {0.46, 0.54};
    for (int p = 0; p < 2; p++) {
        nextPairRect[p] = {0, 0, PreviewHeight, PreviewWidth};
        PlaceMRect(&nextPairRect[p], across[p], 0.25);
    }
    Replace(&nextPairBackdrop, LoadPicture(1002, 32));
    SDL_Rect r = {0, 0, PreviewWidth, PreviewHeight};
    Replace(&previewSurface, SDLU_InitSurface(&r, 32));
}

static MRect CellAt(int top, int left)
{
    MRect r = {(int16_t)top, (int16_t)left, (int16_t)(top + CellSize), (int16_t)(left + CellSize)};
    return r;
}

// A soft dark halo: the candy's mask tinted toward black four times, two pixels up,
// left, down and right of the shadow cell.
static void DrawShadow(int kind, int picture, MRect cell)
{
    MRect mask;
    if (!ZoradSpriteRect(kind, picture, &mask)) return;
    static const int8_t dh[4] = {0, -2, 0, 2}, dv[4] = {-2, 0, 2, 0};
    for (int k = 0; k < 4; k++) {
        MRect at = cell;
        OffsetMRect(&at, dh[k], dv[k]);
        TintThroughMask(zoradMask, previewSurface, &mask, &at, 0, 0, 0, ShadowWeight);
    }
}

// A candy with its shadow; the sprite cell's top-left is (top, left), the shadow
// sits 4 pixels right and down.
static void DrawPreviewCandy(int kind, int picture, int top, int left)
{
    DrawShadow(kind, picture, CellAt(top + 4, left + 4));
    MRect at = CellAt(top, left);
    DrawZorad(kind, picture, &at);
}

static void BeginPreview(void)
{
    if (nextPairBackdrop) BlitSurface(nextPairBackdrop, nullptr, previewSurface, nullptr);
    SDLU_AcquireSurface(previewSurface);
}

static void EndPreview(int player)
{
    SDLU_ReleaseSurface(previewSurface);
    if (!FrameSurface) return;
    SDL_Rect to;
    BlitToFrame(previewSurface, nullptr, SDLRectFromMRect(&nextPairRect[player], &to));
}

void DrawPreview(int player)
{
    const PlayerState &s = players[player];
    if (!showNextPair[player] || s.control == Absent || !previewSurface) return;
    BeginPreview();
    int satellitePicture = s.nextIsBomb ? 0 : wobblePictures[wobbleStep[player][0] & 7];
    int pivotPicture = s.nextIsBomb ? 0 : s.nextIsCrazy ? (int)CrazyPicture : wobblePictures[wobbleStep[player][1] & 7];
    DrawPreviewCandy(s.nextSatelliteKind, satellitePicture, 22, 4);
    DrawPreviewCandy(s.nextPivotKind, pivotPicture, 22 + CellSize, 4);
    EndPreview(player);
}

static void DrawSlidingPair(int satellite, int pivot, bool crazy, int offset)
{
    DrawPreviewCandy(satellite, 0, offset, 4);
    DrawPreviewCandy(pivot, crazy ? CrazyPicture : 0, offset + CellSize, 4);
}

static void DrawHandOver(int player)
{
    const PlayerState &s = players[player];
    if (!showNextPair[player] || !previewSurface) return;
    int i = wobbleStep[player][0] - (HandOverFirst + 1);
    if (i < 0 || i >= 7) return;
    BeginPreview();
    // Each pair shows its own Crazy Zorad: the leaving one is the pair now in play.
    DrawSlidingPair(handOverSatelliteKind[player], handOverPivotKind[player], handOverIsCrazy[player],
                    leavingOffset[i]);
    DrawSlidingPair(s.nextSatelliteKind, s.nextPivotKind, s.nextIsCrazy, arrivingOffset[i]);
    EndPreview(player);
}

void HandOverPreview(int player)
{
    const PlayerState &s = players[player];
    handOverPivotKind[player] = s.nextPivotKind;
    handOverSatelliteKind[player] = s.nextSatelliteKind;
    handOverIsCrazy[player] = s.nextIsCrazy;
    wobbleStep[player][0] = HandOverFirst;
    wobbleTime[player][0] = GameTicks();
}

// Both candies at rest, each to wobble again within a second.
static void RestWobbles(int player, int32_t now)
{
    wobbleStep[player][0] = wobbleStep[player][1] = 0;
    wobbleTime[player][0] = now + Random(60);
    wobbleTime[player][1] = now + Random(60);
}

void RestartPreview(int player)
{
    RestWobbles(player, GameTicks());
    DrawPreview(player);
}

// Strictly after the moment, unlike the rules' timers.
static bool HasPassed(int32_t now, int32_t moment) { return (uint32_t)now > (uint32_t)moment; }

static void StepHandOver(int player, int32_t now)
{
    int32_t *step = wobbleStep[player], *time = wobbleTime[player];
    if (!HasPassed(now, time[0])) return;
    step[0]++;
    if (step[0] < HandOverEnd) {
        DrawHandOver(player);
        time[0]++;
        return;
    }
    RestWobbles(player, now);
    DrawPreview(player);
}

void AnimatePreview(int player)
{
    int32_t now = GameTicks();
    int32_t *step = wobbleStep[player], *time = wobbleTime[player];
    if (step[0] >= HandOverFirst) {
        StepHandOver(player, now);
        return;
    }
    bool stepped = false;
    for (int i = 0; i < 2; i++) {
        if (!HasPassed(now, time[i])) continue;
        stepped = true;
        if (++step[i] < WobbleSteps) {
            time[i] += 2;
        } else {
            step[i] = 0;
            time[i] += 40 + Random(80);
        }
    }
    if (stepped) DrawPreview(player);
}
