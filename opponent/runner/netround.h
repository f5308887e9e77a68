// netround.h -- the runner's online mode: each machine's computer plays its own board, the other board repeats what was sent.
#pragma once
#include <cstdint>

#include "net/lockstep.h"
#include "net/message.h"

// How the online part of a match went; printed in the runner's summary.
// Every tick waits a round trip for the other machine's half of it; a stall is what a
// wait took beyond the round trip measured by the pings (a lost datagram sent again).
struct OnlineStats {
    uint32_t longestWaitMs;  // the longest wait for the other side's record of a tick
    uint32_t longestStallMs; // the longest stall
    uint32_t longStalls;     // stalls over 100 ms
    uint32_t ticks;          // ticks stepped in lockstep
};
extern OnlineStats onlineStats;

// The handshake, waiting at most limitMs: the host offers the match (seed, levels,
// rounds), the joiner takes it into match. False, with the reason printed, when it
// failed.
bool RunnerHostHandshake(uint16_t port, uint32_t seed, const int levels[2], int rounds, uint32_t limitMs);
bool RunnerJoinHandshake(const char *address, Message *match, uint32_t limitMs);

// After the handshake: our board is localPlayer (0 host, 1 joiner), whose computer
// decides here; the other's repeats the moves its machine sends.
void BeginOnlineRunner(int localPlayer);
// The frame of PlayRunnerRoundWith in the online mode: one tick in lockstep. False once
// the game has ended (LockstepEnded says why).
bool OnlineRunnerFrame(void);
// The match is over here: the other side is told, and the connection closed.
void EndOnlineRunner(void);
