// online.h -- the two-player game over the network: the handshake, the main loop's lockstep step, pauses on both sides, and the end.
#pragma once
#include <cstdint>

#include "net/handshake.h"

// An online game is set up; the main loop steps it through OnlineGameStep.
extern bool onlineGameRunning;
// How the last online game went, written to standard error at its end: the input
// delay's least and most, its stalls (a due tick waiting for the other side's record,
// the last wait too; the other side's pause is none), the round trip, the hash checks,
// and the wall time from the first tick to the end.
struct OnlineFigures {
    int32_t delayLeast, delayMost;
    uint32_t longestStallMs, frameStalls, longStalls; // stalls over a frame, over 100 ms
    uint32_t roundTripMs, hashesCompared;
    bool outOfStep;
    uint32_t playedMs;
};
extern OnlineFigures onlineFigures;

// The dialogs start the connection: hosting on a port, or joining an address. False
// (HandshakeError says why) when it cannot even start.
bool HostOnlineGame(uint16_t port);
bool JoinOnlineGame(const char *name, uint16_t port);
// Once per dialog frame while connecting: the handshake moves on. Once it is done the
// dialog closes and StartConnectedGame sets up the game (the two-player game, our board
// left for the host and right for the joiner) and starts its first round: the dialog
// restores the screen it froze, so the play screen is drawn after it. Escape in the
// dialog, or any other way out before the game starts, calls CancelOnlineGame.
HandshakeState OnlineConnectStep(void);
void StartConnectedGame(void);
void CancelOnlineGame(void);
// The game itself once both sides agree: our board, the agreed seed and first input
// delay, and how long the first tick waits. StartConnectedGame calls it; the tests start
// a game with it and play the other side by hand.
void StartOnlineGame(int localPlayer, uint32_t seed, int32_t firstDelay, uint32_t firstTickInMs);

// In place of UpdatePlayers while an online game runs, once per main-loop pass: sends
// our keys for the tick the input delay puts them on, steps every tick that both
// records are in for and whose time has come (one more a pass while a short stall is
// made up), shows "Waiting for the other player..." after half a second without one and
// the round trip in milliseconds below the middle column, and ends the game with its
// message and the main menu when the lockstep says so.
void OnlineGameStep(void);

// The pause sequence around the pause dialog: the other side is told, so its game
// waits too; after the dialog, "End Game" (the main menu requested) ends it for both.
void OnlinePauseBegins(void);
void OnlinePauseEnds(void);
// The program is closing: the other side hears that this player left.
void QuitOnlineGame(void);

// A repaint of this machine alone (focus, the video dialog, a notice gone) redraws the
// next-pair previews where they stand: restarting them takes shared draws and moves
// their wobble, which the game's ticks must see alike on both machines. A round start
// inside a tick restarts them as always.
bool OnlineRepaintKeepsPreviews(void);
// Whether an online game's tick is being stepped: the high-score check asks, as nothing
// that waits for this player alone may run inside one.
bool OnlineTickRunning(void);
// What the hash check compares: both boards and scores, and the game's shared generator.
uint32_t OnlineGameHash(void);

// The keys of both key sets as one player's held-key bits (KeyBit), from heldFrames
// after ReadKeyboard.
uint8_t LocalKeyBits(void);
// Ticks of a game stepped by the lockstep follow their records' key bits: a key held
// in the record counts up, one let go is 0 (the heldFrames of a tick).
void StepHeldCounters(int16_t counters[4], uint8_t keyBits);
