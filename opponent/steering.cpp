// steering.cpp -- the computer player's control step: one turn or shift at a time towards its target.
#include "opponent/steering.h"

#include "game/board.h"
#include "game/pair.h"
#include "game/random.h"
#include "net/message.h"
#include "opponent/target.h"
#include "screens/match.h"
#include "shell/clock.h"

bool computerRemote[2];
uint8_t computerMoves[2];
uint8_t computerDraws[2];

static void Rotate(int player)
{
    RotatePair(player);
    computerMoves[player] |= MoveRotate;
}

static void Shift(int player, int direction)
{
    if (direction > 0)
        MovePairRight(player);
    else
        MovePairLeft(player);
    computerMoves[player] |= direction > 0 ? MoveRight : MoveLeft;
}

static void TurnOrShift(int player)
{
    const PlayerState &s = players[player];
    if (Random(2) == 0) {
        if (s.pairRotation != targetRotation[player] && CanRotate(player)) Rotate(player);
        return;
    }
    if (s.pairColumn < targetColumn[player] && CanPairMove(player, +1, s.halfStep)) Shift(player, +1);
    if (s.pairColumn > targetColumn[player] && CanPairMove(player, -1, s.halfStep)) Shift(player, -1);
}

void RepeatRemoteDraws(int player)
{
    SkipRandom(computerDraws[player]);
    computerDraws[player] = 0;
}

// The moves the other machine's computer made, in the order they were made; a move
// that cannot be made here stays in computerMoves, which the runner takes for a
// broken peer.
static void RepeatRemoteMoves(int player)
{
    const PlayerState &s = players[player];
    uint8_t &moves = computerMoves[player];
    RepeatRemoteDraws(player);
    if ((moves & MoveRotate) && CanRotate(player)) RotatePair(player), moves &= ~MoveRotate;
    if ((moves & MoveRight) && CanPairMove(player, +1, s.halfStep)) MovePairRight(player), moves &= ~MoveRight;
    if ((moves & MoveLeft) && CanPairMove(player, -1, s.halfStep)) MovePairLeft(player), moves &= ~MoveLeft;
    if (moves & MoveFastDrop) StartFastDrop(player), moves &= ~MoveFastDrop;
}

static void DecideMoves(int player)
{
    const PlayerState &s = players[player];
    const LevelRecord &level = levelRecord[player];
    if (!TimeHasCome(nextActionTime[player])) return;
    // Added to the schedule, not to now: the pace holds whatever the frame rate.
    nextActionTime[player] += hurry[player] ? level.cpuHurryDelay : level.cpuMoveDelay;
    TurnOrShift(player);
    if (s.pairColumn == targetColumn[player] && s.pairRotation == targetRotation[player] &&
        Random(100) < level.cpuSkill) {
        StartFastDrop(player);
        computerMoves[player] |= MoveFastDrop;
    }
}

void ComputerDecision(int player, void (*decide)(int), void (*repeat)(int))
{
    if (computerRemote[player]) {
        repeat(player);
        return;
    }
    uint32_t drawsBefore = sharedDraws;
    decide(player);
    computerDraws[player] = (uint8_t)(computerDraws[player] + sharedDraws - drawsBefore);
}

void ComputerControl(int player) { ComputerDecision(player, DecideMoves, RepeatRemoteMoves); }
