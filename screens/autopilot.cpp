// autopilot.cpp -- the scripted player: a list of commands that deals, steers and drops the left board's pairs.
#include "screens/autopilot.h"

#include <cstdlib>

#include "game/board.h"
#include "game/pair.h"
#include "game/random.h"
#include "game/seethrough.h"
#include "screens/bubble.h"
#include "shell/clock.h"
#include "shell/shell.h"
#include "video/present.h"

enum { MoveRepeat = 12, BombPivotSlot = 9, BombSatelliteSlot = 8 };

static const ScriptCommand *command; // the current command; null until a script starts
static int32_t waitDeadline;         // tick at which a Wait ends; 0 while none runs

void StartScript(const ScriptCommand *first)
{
    waitDeadline = 0;
    command = first;
}

const ScriptCommand *CurrentScriptCommand(void) { return command; }

// A Wait counts game ticks, but only a control step can notice that they have passed.
static bool WaitStep(int32_t ticks)
{
    if (waitDeadline == 0) {
        waitDeadline = GameTicks() + ticks;
        return false;
    }
    if (!TimeHasCome(waitDeadline)) return false;
    waitDeadline = 0;
    return true;
}

// Slots index this round's colour order, so the colours change from run to run while
// the patterns stay; a negative pivot slot is a Crazy Zorad.
static void DealChosenPair(PlayerState &s, int pivotSlot, int satelliteSlot)
{
    if (pivotSlot == BombPivotSlot && satelliteSlot == BombSatelliteSlot) {
        s.nextIsBomb = 1;
        s.nextPivotKind = BombBottom;
        s.nextSatelliteKind = BombTop;
        // A Crazy Zorad left over from the last ordinary deal would cycle the bomb's colour.
        s.nextIsCrazy = 0;
    } else {
        s.nextIsBomb = 0;
        s.nextPivotKind = (uint8_t)colourOrder[abs(pivotSlot)];
        s.nextSatelliteKind = (uint8_t)colourOrder[abs(satelliteSlot)];
        s.nextIsCrazy = pivotSlot < 0;
    }
    s.mode = NewPair;
}

static bool MoveStep(int player, int target)
{
    PlayerState &s = players[player];
    if (s.mode != PairFalling || s.pairColumn == target) return true;
    if (TimeHasCome(s.repeatTime)) {
        s.repeatTime = GameTicks() + MoveRepeat;
        int direction = target < s.pairColumn ? -1 : +1;
        if (CanPairMove(player, direction, s.halfStep)) {
            if (direction < 0)
                MovePairLeft(player);
            else
                MovePairRight(player);
        }
    }
    return false;
}

static bool RotateStep(int player)
{
    if (players[player].mode != PairFalling) return true;
    if (!CanRotate(player)) return false;
    RotatePair(player);
    return true;
}

// The script's own see-through candies: they are announced and fall at once. They are
// announced too so that the drop's bookkeeping, which takes every candy it lays out
// from the announcement, never leaves it below zero.
static void GiveSeeThroughNow(PlayerState &s, int player, int count)
{
    s.pendingSeeThrough = count;
    s.readySeeThrough = count;
    PrepareSeeThroughDrop(player);
    s.stepTime = GameTicks();
    s.mode = DroppingSeeThrough;
}

/*
==================
RunCommand

One step of the current command; true when the script moves on to the next one.
Deal and GiveSeeThrough wait for Ready, the steering commands give up as soon as the
pair is no longer falling, so a script can never stick on a pair that has landed.
==================
*/
static bool RunCommand(int player, const ScriptCommand &c)
{
    PlayerState &s = players[player];
    switch (c.command) {
    case Say: ShowMessage(c.text); return true;
    case Wait: return WaitStep(c.first);
    case Deal:
        if (s.mode != Ready) return false;
        DealChosenPair(s, c.first, c.second);
        return true;
    case Move: return MoveStep(player, c.first);
    case Rotate: return RotateStep(player);
    case AwaitPlaced: return s.mode != PairFalling;
    case Drop:
        if (!s.fastDrop) StartFastDrop(player);
        return s.mode != PairFalling;
    case GiveSeeThrough:
        if (s.mode != Ready) return false;
        GiveSeeThroughNow(s, player, c.first);
        return true;
    case EndScript:
        FadeOut();
        showMainMenu = true;
        return false;
    case AwaitReady: return s.mode == Ready;
    default: return false;
    }
}

void ScriptedPlayerStep(int player)
{
    if (command && RunCommand(player, *command)) command++;
}
