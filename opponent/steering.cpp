// steering.cpp -- the computer player's control step: one turn or shift at a time towards its target.
#include "opponent/steering.h"

#include "game/board.h"
#include "game/pair.h"
#include "game/random.h"
#include "opponent/target.h"
#include "screens/match.h"
#include "shell/clock.h"

static void TurnOrShift(int player)
{
    const PlayerState &s = players[player];
    if (Random(2) == 0) {
        if (s.pairRotation != targetRotation[player] && CanRotate(player)) RotatePair(player);
        return;
    }
    if (s.pairColumn < targetColumn[player] && CanPairMove(player, +1, s.halfStep)) MovePairRight(player);
    if (s.pairColumn > targetColumn[player] && CanPairMove(player, -1, s.halfStep)) MovePairLeft(player);
}

void ComputerControl(int player)
{
    const PlayerState &s = players[player];
    const LevelRecord &level = levelRecord[player];
    if (!TimeHasCome(nextActionTime[player])) return;
    // Added to the schedule, not to now: the pace holds whatever the frame rate.
    nextActionTime[player] += hurry[player] ? level.cpuHurryDelay : level.cpuMoveDelay;
    TurnOrShift(player);
    if (s.pairColumn == targetColumn[player] && s.pairRotation == targetRotation[player] &&
        Random(100) < level.cpuSkill)
        StartFastDrop(player);
}
