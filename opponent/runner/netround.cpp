// netround.cpp -- the runner's online mode: each machine's computer plays its own board, the other board repeats what was sent.
//
// A computer decides at the moment its board is stepped, on the board as it stands in
// that very tick (the left board is stepped first and the right one sees its moves),
// so the runner cannot send its moves ahead as a human's keys are: each tick waits
// for the other machine's half of it, a round trip per tick. In exchange the rounds
// are exactly those of a local run.
#include "opponent/runner/netround.h"

#include <chrono>
#include <cstdio>

#include "game/board.h"
#include "game/random.h"
#include "game/statemachine.h"
#include "net/handshake.h"
#include "net/transport.h"
#include "opponent/character.h"
#include "opponent/runner/round.h"
#include "opponent/steering.h"

OnlineStats onlineStats;

enum { GoodbyeWaitMs = 3000 }; // the longest the last records may take to be acknowledged

static int localPlayer; // our board

static uint32_t WallMs(void)
{
    using namespace std::chrono;
    return (uint32_t)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

static bool WaitForHandshake(uint32_t limitMs)
{
    uint32_t start = WallMs(), turnedAway = 0;
    for (;;) {
        HandshakeState state = HandshakeStep(10);
        if (handshakeTurnedAway != turnedAway) {
            turnedAway = handshakeTurnedAway;
            fprintf(stderr, "fizzrunner: turned a joiner away: %s\n", HandshakeError());
        }
        if (state == HandshakeDone) return true;
        if (state == HandshakeFailed) {
            fprintf(stderr, "fizzrunner: %s\n", HandshakeError());
            return false;
        }
        if (WallMs() - start >= limitMs) {
            fprintf(stderr, "fizzrunner: nobody came within %u seconds\n", limitMs / 1000);
            NetClose(0);
            return false;
        }
    }
}

bool RunnerHostHandshake(uint16_t port, uint32_t seed, const int levels[2], int rounds, uint32_t limitMs)
{
    Message offer = {};
    offer.seed = seed;
    offer.match = MatchRunner;
    offer.levels[0] = (uint8_t)levels[0];
    offer.levels[1] = (uint8_t)levels[1];
    offer.rounds = (uint16_t)rounds;
    if (!HandshakeHost(port, offer, WallMs)) {
        fprintf(stderr, "fizzrunner: %s\n", HandshakeError());
        return false;
    }
    // The test scripts read the port from here when they asked for any free one.
    printf("hosting on port %u\n", (unsigned)NetLocalPort());
    fflush(stdout);
    return WaitForHandshake(limitMs);
}

bool RunnerJoinHandshake(const char *address, Message *match, uint32_t limitMs)
{
    char name[64];
    unsigned port;
    if (sscanf(address, "%63[^:]:%u", name, &port) != 2 || port < 1 || port > 65535) {
        fprintf(stderr, "fizzrunner: \"%s\" is not HOST:PORT\n", address);
        return false;
    }
    if (!HandshakeJoin(name, (uint16_t)port, WallMs)) {
        fprintf(stderr, "fizzrunner: %s\n", HandshakeError());
        return false;
    }
    if (!WaitForHandshake(limitMs)) return false;
    if (handshakeWelcome.match != MatchRunner) {
        fprintf(stderr, "fizzrunner: the host offers a game, not a runner match\n");
        NetClose(200);
        return false;
    }
    *match = handshakeWelcome;
    return true;
}

static void SendToPeer(const uint8_t *data, size_t size, bool reliable)
{
    NetSend(data, size, reliable ? NetReliable : NetUnreliable);
}

void BeginOnlineRunner(int player)
{
    localPlayer = player;
    computerRemote[player] = false;
    computerRemote[1 - player] = true;
    onlineStats = {};
    LockstepBegin(player, MatchRunner, handshakeWelcome.delay, SendToPeer, WallMs());
}

// One round of the network: everything that has arrived (a flood at most
// MaxEventsPerStep at a time), our records again when they wait for an
// acknowledgement, and the silence check.
static void ServeNetwork(uint32_t waitMs)
{
    uint8_t data[MaxMessageSize];
    for (int k = 0; k < MaxEventsPerStep; k++) {
        size_t size;
        int peer;
        NetEventKind event = NetService(k == 0 ? waitMs : 0, data, sizeof data, &size, &peer);
        if (event == NetNothing) break;
        if (event == NetReceived) LockstepReceive(data, size, WallMs());
        if (event == NetDisconnected) LockstepEndWith(EndLost);
    }
    LockstepPoll(WallMs());
    LockstepFlush(WallMs());
    NetFlush();
}

static void NoteWait(uint32_t waited)
{
    if (waited > onlineStats.longestWaitMs) onlineStats.longestWaitMs = waited;
    uint32_t stall = waited > lockstepRoundTripMs ? waited - lockstepRoundTripMs : 0;
    if (stall > onlineStats.longestStallMs) onlineStats.longestStallMs = stall;
    if (stall > 100) onlineStats.longStalls++;
}

static bool WaitForRecord(int player, int32_t tick)
{
    uint32_t start = WallMs();
    while (!LockstepHeld(player, tick) && LockstepEnded() == LockstepRunning) ServeNetwork(1);
    // The first tick also waits while the joiner loads its pictures: not a stall.
    if (tick > 1) NoteWait(WallMs() - start);
    return LockstepEnded() == LockstepRunning;
}

// Our computer's half of the tick, then its record goes out at once: the other side
// waits for it.
static bool StepLocal(int player)
{
    computerMoves[player] = computerDraws[player] = 0;
    uint32_t before = sharedDraws;
    UpdatePlayer(player);
    if (sharedDraws - before > MaxDrawsPerTick) {
        fprintf(stderr, "fizzrunner: the computer took %u draws in one tick\n", sharedDraws - before);
        LockstepEndWith(EndBrokenPeer);
        return false;
    }
    if (!LockstepPutLocal({0, computerMoves[player], computerDraws[player]})) {
        LockstepEndWith(EndBrokenPeer); // it acknowledges nothing of ours
        return false;
    }
    LockstepFlush(WallMs());
    NetFlush();
    return true;
}

static bool StepRemote(int player, int32_t tick)
{
    if (!WaitForRecord(player, tick)) return false;
    InputRecord r = LockstepRecord(player, tick);
    computerMoves[player] = r.moves;
    computerDraws[player] = r.draws;
    UpdatePlayer(player);
    if (computerMoves[player] || computerDraws[player]) {
        LockstepEndWith(EndBrokenPeer);
        return false;
    }
    return true;
}

bool OnlineRunnerFrame(void)
{
    int32_t tick = LockstepNextTick();
    AdvanceRunnerClock();
    for (int p = 0; p < 2; p++) {
        bool stepped = p == localPlayer ? StepLocal(p) : StepRemote(p, tick);
        if (!stepped) return false;
    }
    AnimateCharacter();
    LockstepTickDone(tick, BoardsHash() ^ sharedSeed);
    ServeNetwork(0);
    onlineStats.ticks++;
    // The other side may finish the match as soon as it has sent its last record; this
    // tick is whole all the same. Had it ended early, the next tick waits in vain.
    return LockstepEnded() == LockstepRunning || LockstepEnded() == EndDone;
}

void EndOnlineRunner(void)
{
    // Our last records reach the other side before the goodbye does.
    uint32_t start = WallMs();
    while (!LockstepAllAcknowledged() && (LockstepEnded() == LockstepRunning || LockstepEnded() == EndDone) &&
           WallMs() - start < GoodbyeWaitMs)
        ServeNetwork(1);
    if (LockstepEnded() == LockstepRunning) LockstepLeave(ReasonDone);
    NetFlush();
    NetClose(1000);
}
