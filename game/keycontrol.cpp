// keycontrol.cpp -- steering the falling pair from the held-key counters.
#include "game/keycontrol.h"

#include "game/board.h"
#include "game/pair.h"
#include "screens/match.h"
#include "shell/clock.h"
#include "video/keyboard.h"

enum { RepeatInterval = 12 };

// The counter the player reads for an action: with one human player, a key of
// either set counts for the left board.
static bool KeyHeld(int player, int action)
{
    if (gameType == 1 && player == 0) return heldFrames[0][action] != 0 || heldFrames[1][action] != 0;
    return heldFrames[player][action] != 0;
}

static bool KeyPressed(int player, int action)
{
    if (gameType == 1 && player == 0) return heldFrames[0][action] == 1 || heldFrames[1][action] == 1;
    return heldFrames[player][action] == 1;
}

static void RepeatMove(int player, int direction)
{
    PlayerState &s = players[player];
    if (!TimeHasCome(s.repeatTime)) return;
    s.repeatTime += RepeatInterval;
    if (!CanPairMove(player, direction, s.halfStep)) return;
    if (direction < 0)
        MovePairLeft(player);
    else
        MovePairRight(player);
}

void KeyboardControl(int player)
{
    bool left = KeyHeld(player, KeyLeft), right = KeyHeld(player, KeyRight);
    // Left goes first and takes the due repeat, so both together move left only.
    if (left) RepeatMove(player, -1);
    if (right) RepeatMove(player, +1);
    if (!left && !right) players[player].repeatTime = GameTicks();
    if (KeyPressed(player, KeyRotate) && CanRotate(player)) RotatePair(player);
    if (KeyPressed(player, KeyDrop)) StartFastDrop(player);
    if (!KeyHeld(player, KeyDrop)) StopFastDrop(player);
}
