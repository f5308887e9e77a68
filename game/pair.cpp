// pair.cpp -- the falling pair: spawning with the loss check, moves, the collision rule, turns with kicks.
#include "game/pair.h"

#include "audio/sound.h"
#include "game/board.h"
#include "game/combo.h"
#include "game/hints.h"
#include "game/pairdraw.h"
#include "game/random.h"
#include "game/statemachine.h"
#include "opponent/preview.h"
#include "opponent/target.h"
#include "screens/match.h"
#include "shell/clock.h"

// Steers the falling pair by changing its pivot cell, rotation and half-row flag, from which the
// satellite's place is derived. The cell position changes at once, while the slide, swing and fall
// counters only make the drawing lag behind it. A pair already on view is erased before these
// fields change and redrawn after, because the erase finds the old picture through the same
// fields. SpawnPair starts each pair's life and resets its chain and kick counts.
enum { SpawnColumn = 2, LossCheckRow = 1, LockingFloorKicks = 4 };

static bool CellFree(int player, int column, int row)
{
    // Walls and floor are tested first, so a row above the board is free only between the side
    // walls and CellIndex never sees a negative row.
    if (column < 0 || column >= BoardColumns || row >= BoardRows) return false;
    return row < 0 || boards[player].kind[CellIndex(column, row)] == Empty;
}

bool CanPairMove(int player, int dx, int dy)
{
    const PlayerState &s = players[player];
    int c = s.pairColumn + dx, r = s.pairRow + dy;
    int sc, sr;
    SatelliteOffset(s.pairRotation, &sc, &sr);
    return CellFree(player, c, r) && CellFree(player, c + sc, r + sr);
}

bool CanPairFall(int player) { return CanPairMove(player, 0, 1); }

static void StartSlide(PlayerState &s, int direction)
{
    // The column jumps now and the picture catches up: with 5 steps left it is drawn 12 pixels
    // behind, then 6, 3, 2, 1 and 0.
    s.pairColumn = (int8_t)(s.pairColumn + direction);
    s.slideDir = direction;
    s.slideSteps = 5;
    s.slideTime = GameTicks() + 1;
}

static void MovePair(int player, int direction)
{
    ErasePair(player);
    StartSlide(players[player], direction);
    RedrawPair(player);
    SoundEffects_PlayForPlayer(player, SndPairMove);
}

void MovePairLeft(int player) { MovePair(player, -1); }
void MovePairRight(int player) { MovePair(player, +1); }

bool CanRotate(int player)
{
    return players[player].mode != ChoosingHandicap && !players[player].pairIsBomb;
}

// Up half a row, or a whole one; the fourth kick of a pair ends its grace at once.
static void FloorKick(int player)
{
    PlayerState &s = players[player];
    if (s.halfStep)
        s.halfStep = 0;
    else
        s.pairRow--;
    s.floorKicks++;
    // Kicks add up over the pair's whole life; without a limit, turning could hold it up for ever.
    if (s.floorKicks >= LockingFloorKicks) {
        int32_t now = GameTicks();
        s.frameTime = now;
        s.stepTime = now;
        s.mode = LandingLocked;
        s.pairFrame = 0;
        SoundEffects_Play(player, SndPairLand, player);
    }
}

// A straddling pair is tested in its lower row: at row 4 with halfStep set, the pivot needs row 5
// free.
static bool Fits(int player, int dx) { return CanPairMove(player, dx, players[player].halfStep); }

static void StartSwing(PlayerState &s, int quarters)
{
    // A quarter turn starts 70 degrees short of the new rotation (step 5), a half turn 170 degrees
    // short (step 10).
    s.spinSteps = 5 * quarters;
    s.spinTime = GameTicks() + 1;
}

void RotatePair(int player)
{
    PlayerState &s = players[player];
    ErasePair(player);
    // The satellite goes top (3), right (0), bottom (1), left (2); the mask takes 3 back to 0.
    s.pairRotation = (int8_t)((s.pairRotation + 1) & 3);
    StartSwing(s, 1);
    if (!Fits(player, 0)) {
        if (s.pairRotation == 1) FloorKick(player);
        if (s.pairRotation == 2) {
            if (Fits(player, +1)) {
                StartSlide(s, +1);
                SoundEffects_PlayForPlayer(player, SndPairMove);
            } else {
                s.pairRotation = 3; // straight to the top
                StartSwing(s, 2);
            }
        }
        if (s.pairRotation == 0) {
            if (Fits(player, -1)) {
                StartSlide(s, -1);
                SoundEffects_PlayForPlayer(player, SndPairMove);
            } else {
                // In a shaft one column wide this swaps the candies: pivot at row 8 on the floor,
                // satellite at 7, becomes pivot at 7, satellite at 8 after the kick.
                s.pairRotation = 1; // straight to the bottom
                StartSwing(s, 2);
                if (!Fits(player, 0)) FloorKick(player);
            }
        }
    }
    RedrawPair(player);
    SoundEffects_PlayForPlayer(player, SndPairRotate);
}

void FallStep(int player)
{
    PlayerState &s = players[player];
    ErasePair(player);
    // Two calls make one row: row 4, row 4 with halfStep, row 5. Nothing is tested here, so the
    // caller must know the way is free.
    if (s.halfStep) s.pairRow++;
    s.halfStep = !s.halfStep;
    s.fallSteps = 3;
    s.fallTime = GameTicks() + 1;
    RedrawPair(player);
}

static bool IsLandingMode(int mode) { return mode == Landing || mode == LandingFast || mode == LandingLocked; }

void StartFastDrop(int player)
{
    PlayerState &s = players[player];
    s.fastDrop = 1;
    // Makes the next fall step due now; a landing keeps its own timing.
    if (!IsLandingMode(s.mode)) s.stepTime = GameTicks();
}

void StopFastDrop(int player) { players[player].fastDrop = 0; }

void SpawnPair(int player)
{
    PlayerState &s = players[player];
    int other = 1 - player;
    // Only this one cell decides a loss, and it is ignored once the other player is Losing, so
    // both cannot lose.
    if (players[other].mode != Losing && boards[player].kind[CellIndex(SpawnColumn, LossCheckRow)] != Empty) {
        StartLosing(player);
        return;
    }
    if (!CheckSolitaireLevel(player)) return; // solitaire passed its last level
    HandOverPreview(player);
    // The next fields must all be copied before DealNextPair overwrites them.
    s.pivotIsCrazy = s.nextIsCrazy;
    s.pairIsBomb = s.nextIsBomb;
    s.fastDrop = 0;
    s.pairFrame = 0;
    s.popRounds = 0;
    s.chainLevel = 1;
    characterState[player] = RateBoard(player);
    // One human against the computer: the music hurries while the player is in danger.
    if (gameType == 1 && player == 0) {
        if (characterState[0] == 3)
            Music_SpeedUp();
        else
            Music_NormalSpeed();
    }
    if (s.pairIsBomb || s.pivotIsCrazy) SoundEffects_Play(player, SndSpecialPair, player);
    s.pivotKind = (int8_t)s.nextPivotKind;
    s.satelliteKind = (int8_t)s.nextSatelliteKind;
    DealNextPair(player);
    ComputeHints(player);
    s.pairColumn = SpawnColumn;
    if (s.control == Keyboard) StartComboRecord(player);
    s.pairRow = 0;
    // The satellite starts above the pivot in row -1, which CellFree accepts.
    s.pairRotation = 3;
    s.floorKicks = 0;
    s.halfStep = 0;
    DrawPair(player, PairFallingAnimation);
    s.dropDelay = (uint8_t)(levelRecord[player].dropSpeed & 0xFF);
    int32_t now = GameTicks();
    s.frameTime = now;
    s.stepTime = now;
    s.mode = PairFalling;
    if (s.control == Computer) ChooseTarget(player);
}
