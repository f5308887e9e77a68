// lockstep.h -- both players' inputs tick by tick, the input delay, the hash check, and why an online game ended.
//
// Both machines run the same game from the same seed. A tick is stepped only when the
// record of both players for that tick is held; each side sends its own records and
// every 60 ticks the hash of both boards and scores, and compares the other's. Nothing
// here knows the network or the clock: the caller passes the milliseconds and the
// send function, so the rules can be driven by tests directly.
#pragma once
#include <cstddef>
#include <cstdint>

#include "net/message.h"

// Why the game ended; LockstepRunning while it goes on.
enum LockstepEnd {
    LockstepRunning = 0,
    EndOutOfStep,  // the hashes of a tick differ
    EndPeerEnded,  // the other player chose End Game
    EndPeerQuit,   // the other player closed the game
    EndLost,       // the connection dropped
    EndSilent,     // nothing heard, or no input while not paused, for SilenceLimitMs
    EndDone,       // the runner's match is over on the other side too
    EndBrokenPeer, // the other side sent moves our copy of its computer could not make
    EndLeft,       // we left (End Game, the window closed, the runner's match over)
};

enum {
    FirstInputDelay = 3,
    MinInputDelay = 2,
    MaxInputDelay = 8,
    InputRing = 64,        // records kept per player, indexed by tick % InputRing
    MaxTicksAhead = 32,    // the furthest past our next tick an input or hash may be
    HashRing = 4,          // hashes kept each way, one per HashInterval
    PingIntervalMs = 250,
    LockstepSilenceMs = 10000,
};

typedef void (*LockstepSendFunction)(const uint8_t *data, size_t size);

// A new game: our board is localPlayer (0 the host, 1 the joiner); the first tick to
// step is 1. nowMs starts the silence timers.
void LockstepBegin(int localPlayer, LockstepSendFunction send, uint32_t nowMs);

// Our record for the next tick of ours (ticks go up by one with every call); sent with
// the next LockstepFlush.
void LockstepPutLocal(InputRecord record);
// The last tick of ours whose record has been put.
int32_t LockstepLocalUpTo(void);
// Sends the records put since the last flush, 16 at most to a message.
void LockstepFlush(void);

// Whether the player's record for the tick is held.
bool LockstepHeld(int player, int32_t tick);
// Whether the record of both players for the tick is held.
bool LockstepReady(int32_t tick);
// The player's record for a tick it holds.
InputRecord LockstepRecord(int player, int32_t tick);
// The next tick to step.
int32_t LockstepNextTick(void);

// After stepping tick: every HashInterval ticks the caller passes the hash of both
// boards and scores, which is sent and compared with the other side's.
void LockstepTickDone(int32_t tick, uint32_t hash);

// A datagram from the other side: decoded, checked, used, or dropped and counted.
void LockstepReceive(const uint8_t *data, size_t size, uint32_t nowMs);
// Pings when due and ends the game when the other side has been silent too long.
void LockstepPoll(uint32_t nowMs);

// Our pause dialog opened or closed at our next tick; the other side is told.
void LockstepSetPaused(bool paused);
extern bool lockstepPeerPaused;

// The game ends: locally (a reason for the Bye) or for a reason seen here.
void LockstepLeave(uint8_t byeReason);
void LockstepEndWith(LockstepEnd why);
LockstepEnd LockstepEnded(void);

// What to tell the player about an end; empty for EndLeft and LockstepRunning.
const char *LockstepEndMessage(LockstepEnd why);

// Measurements: messages dropped by the checks, the smoothed round trip from the pings,
// and how often the hashes were compared.
extern uint32_t lockstepDropped;
extern uint32_t lockstepRoundTripMs;
extern uint32_t lockstepHashesCompared;

// The input delay after one more tick with the measured round trip: up at once to
// what the round trip needs, down by one only after that has been lower for
// DelayCalmTicks in a row (lowTicks counts them). Between MinInputDelay and MaxInputDelay.
enum { DelayCalmTicks = 120 };
int32_t AdaptInputDelay(int32_t delay, uint32_t roundTripMs, int32_t *lowTicks);
