// statemachine.cpp -- each player's mode machine: the per-frame order of work and the landing grace.
#include "game/statemachine.h"

#include <cstdint>

#include "game/board.h"
#include "game/draw.h"
#include "game/gravity.h"
#include "game/idle.h"
#include "game/keycontrol.h"
#include "game/losingfall.h"
#include "game/matching.h"
#include "game/pair.h"
#include "game/pairdraw.h"
#include "game/score.h"
#include "game/seethrough.h"
#include "game/vaporize.h"
#include "audio/sound.h"
#include "opponent/preview.h"
#include "opponent/steering.h"
#include "screens/autopilot.h"
#include "screens/match.h"
#include "screens/roundend.h"
#include "shell/clock.h"

enum { FadeInterval = 135, FrozenColumn = 99 };

// Shadow offsets of the landing grace, by two-tick step: a normal touchdown gives 28
// ticks, a fast one 16, a locked one 12.
static const int8_t landingShadow[] = {6, 6, 5, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1, 0};
static const int8_t landingFastShadow[] = {6, 5, 5, 4, 3, 2, 1, 0};
static const int8_t landingLockedShadow[] = {6, 5, 5, 4, 3, 1};

void ControlStep(int player)
{
    switch (players[player].control) {
    case Keyboard: KeyboardControl(player); break;
    case Computer: ComputerControl(player); break;
    case Autopilot: ScriptedPlayerStep(player); break;
    default: break; // Absent
    }
}

void StartWinning(int player)
{
    PlayerState &s = players[player];
    int32_t now = GameTicks();
    roundEndTime = now;
    winningNextTick = now;
    s.mode = Winning;
    characterState[player] = 2;
    winningCounter = 0;
    ErasePair(player);
    for (int c = 0; c < BoardColumns; c++) s.columnBounce[c] = FrozenColumn;
    if (player == 0) {
        Music_Start(-1);
        SoundEffects_PlayCentred(SndWin);
    }
}

void StartLosing(int player)
{
    PlayerState &s = players[player];
    losingNextTick = GameTicks();
    losingCounter = 0;
    s.mode = Losing;
    characterState[player] = 3;
    for (int c = 0; c < BoardColumns; c++) s.columnBounce[c] = FrozenColumn;
    ResetLosingFall(player);
    if (player == 0) {
        Music_Start(-1);
        SoundEffects_PlayCentred(SndLose);
    }
}

static void PairFallingStep(int player)
{
    PlayerState &s = players[player];
    if (players[1 - player].mode == Losing) {
        StartWinning(player);
        return;
    }
    s.shadowOffset = 6;
    AnimatePair(player, PairFallingAnimation);
    if (TimeHasCome(s.stepTime)) {
        if (!CanPairFall(player)) {
            // Touchdown: the grace starts now, and this frame has no control step.
            int32_t now = GameTicks();
            s.frameTime = now;
            s.stepTime = now;
            s.mode = s.fastDrop ? LandingFast : Landing;
            s.pairFrame = 0;
            SoundEffects_Play(player, SndPairLand, player);
            return;
        }
        s.stepTime += s.fastDrop ? 1 : s.dropDelay;
        FallStep(player);
    }
    ControlStep(player);
}

static uint32_t LandingStepIndex(const PlayerState &s)
{
    return ((uint32_t)GameTicks() - (uint32_t)s.stepTime) / 2;
}

// Landing and LandingFast: the player may still steer; sliding off the support falls
// on at the old schedule, since stepTime is left alone.
static void LandingStep(int player, const int8_t *shadows, uint32_t length)
{
    PlayerState &s = players[player];
    uint32_t i = LandingStepIndex(s);
    if (i >= length) {
        s.mode = PlacePair;
        return;
    }
    ControlStep(player);
    s.shadowOffset = shadows[i];
    AnimatePair(player, PairLandingAnimation);
    // A fourth floor kick during the grace has locked the pair: it stays locked.
    if (s.mode != LandingLocked && CanPairFall(player)) s.mode = PairFalling;
}

static void LandingLockedStep(int player)
{
    PlayerState &s = players[player];
    uint32_t i = LandingStepIndex(s);
    if (i >= sizeof landingLockedShadow) {
        s.mode = PlacePair;
        return;
    }
    s.shadowOffset = landingLockedShadow[i];
    AnimatePair(player, PairLandingAnimation);
}

static void NewPairStep(int player)
{
    ReleaseSeeThrough(1 - player);
    SpawnPair(player);
}

static void HandicapChosenStep(int player)
{
    if (players[1 - player].mode != HandicapChosen) return;
    players[0].mode = Matching;
    players[1].mode = Matching;
}

/*
==================
ModeStep

One step of the player's mode. Most steps look at the clock and change the mode
when their work is done; Ready starts the next pair in the same frame.
==================
*/
static void ModeStep(int player)
{
    PlayerState &s = players[player];
    switch (s.mode) {
    case PairFalling: PairFallingStep(player); break;
    case NewPair: NewPairStep(player); break;
    case PlacePair: PlaceLandedPair(player); break;
    case Landing: LandingStep(player, landingShadow, sizeof landingShadow); break;
    case LandingFast: LandingStep(player, landingFastShadow, sizeof landingFastShadow); break;
    case LandingLocked: LandingLockedStep(player); break;
    case Settling: SettleBoard(player); break;
    case Matching: FindGroups(player); break;
    case Vaporizing: AnimateVaporize(player); break;
    case DroppingSeeThrough: DropSeeThrough(player); break;
    case Losing: LosingStep(player); break;
    case Winning: WinningStep(player); break;
    case ChoosingHandicap: HandicapStep(player); break;
    case HandicapChosen: HandicapChosenStep(player); break;
    case Ready:
        if (s.control == Autopilot) {
            ScriptedPlayerStep(player); // the script deals its own pairs
            break;
        }
        s.mode = NewPair;
        NewPairStep(player);
        break;
    default: break; // Idle
    }
}

void UpdatePlayer(int p)
{
    PlayerState &s = players[p];
    CountUpScore(p);
    AnimatePreview(p);
    ShimmerSeeThrough(p);
    if (levelRecord[p].hints) GlowHints(p);
    BlinkCandies(p);
    if (TimeHasCome(s.fadeTime) && s.mode == PairFalling) {
        s.fadeTime += FadeInterval;
        FadeOverlays(p);
    }
    ModeStep(p);
    PresentBoard(p);
}

void UpdatePlayers(void)
{
    for (int p = 0; p < 2; p++) UpdatePlayer(p);
}
