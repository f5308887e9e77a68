// lockstep.h -- both players' inputs tick by tick, the input delay, the hash check, and why an online game ended.
//
// Both machines run the same game from the same seed. A tick is stepped only when the
// record of both players for that tick is held; each side sends its own records,
// repeated in every datagram until acknowledged, and every 60 ticks the hash of both
// boards and scores, and compares the other's. Nothing here knows the network or the
// clock: the caller passes the milliseconds and the send function, so the rules can be
// driven by tests directly.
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
    InputRing = MaxRecordsPerMessage, // records kept per player, indexed by tick % InputRing
    MaxTicksAhead = 40,    // the furthest past our next tick an input or hash may be
    HashRing = 4,          // hashes kept each way, one per HashInterval
    PingIntervalMs = 100,
    ResendMs = 15,         // records not acknowledged go again this often when nothing new goes
    RoundTripWindow = 16,  // the latest round trips, which the input delay follows
    LockstepSilenceMs = 10000,
};

// Sends an encoded message: reliable (handshake, hashes, pauses, goodbyes) or
// unreliable (inputs, pings), which the lockstep repeats itself.
typedef void (*LockstepSendFunction)(const uint8_t *data, size_t size, bool reliable);

// A new game: our board is localPlayer (0 the host, 1 the joiner), the match what the
// Welcome named (a goodbye's reason is read for it), firstDelay the Welcome's input
// delay; the first tick to step is 1. In a two-player game both players' records of
// the first firstDelay ticks are held from the start, empty: no key has been read for
// them. nowMs starts the silence timers.
void LockstepBegin(int localPlayer, int match, int32_t firstDelay, LockstepSendFunction send, uint32_t nowMs);

// Our record for the next tick of ours (ticks go up by one with every call); sent with
// the next LockstepFlush. False, and nothing put, when the other side has not yet
// acknowledged as many records as the ring holds.
bool LockstepPutLocal(InputRecord record);
// The last tick of ours whose record has been put.
int32_t LockstepLocalUpTo(void);
// Sends one datagram with every record of ours the other side has not acknowledged
// and what we hold of theirs, when there is something new or the last went ResendMs ago.
void LockstepFlush(uint32_t nowMs);

// Whether the other side has acknowledged every record of ours: the runner waits for it
// before saying goodbye, as a goodbye on the reliable channel may overtake the last inputs.
bool LockstepAllAcknowledged(void);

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
// Records already held, and old acknowledgements, are ignored: datagrams come in any order.
void LockstepReceive(const uint8_t *data, size_t size, uint32_t nowMs);
// Pings when due and ends the game when the other side has been silent too long.
void LockstepPoll(uint32_t nowMs);

// The input delay of our next tick: a key read now goes on the tick this many ahead.
// Both sides use the same: the host plans each change (from the round trips of its
// pings) for a tick the joiner cannot reach before it has heard of it, as the plan
// rides in every Input.
int32_t LockstepDelay(void);

// Our pause dialog opened or closed at our next tick; the other side is told.
void LockstepSetPaused(bool paused);
extern bool lockstepPeerPaused;

// The game ends: locally (a reason for the Bye) or for a reason seen here.
void LockstepLeave(uint8_t byeReason);
void LockstepEndWith(LockstepEnd why);
LockstepEnd LockstepEnded(void);

// What to tell the player about an end; empty for EndLeft and LockstepRunning.
const char *LockstepEndMessage(LockstepEnd why);

// Measurements: messages dropped by the checks, the round trip of the latest pings
// (their mean and standard deviation), how often the hashes were compared, and the
// least and most input delay used.
extern uint32_t lockstepDropped;
extern uint32_t lockstepRoundTripMs, lockstepSpreadMs;
extern uint32_t lockstepHashesCompared;
extern int32_t lockstepDelayLeast, lockstepDelayMost;

// The input delay that round trips call for: enough ticks to cover half their mean and
// their standard deviation (*meanMs, *spreadMs), plus one for the two machines' frames
// being out of phase; between MinInputDelay and MaxInputDelay. No samples: the most.
int32_t DelayForRoundTrips(const uint32_t *samplesMs, int count, uint32_t *meanMs, uint32_t *spreadMs);
// The host's next delay: up at once to what is needed, down by one only after it has
// needed less for DelayCalmSamples round trips in a row (lowCount counts them).
enum { DelayCalmSamples = 50 };
int32_t AdaptInputDelay(int32_t delay, int32_t needed, int32_t *lowCount);
