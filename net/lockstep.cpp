// lockstep.cpp -- both players' inputs tick by tick, the input delay, the hash check, and why an online game ended.
#include "net/lockstep.h"

#include <cstring>

bool lockstepPeerPaused;
uint32_t lockstepDropped;
uint32_t lockstepRoundTripMs;
uint32_t lockstepHashesCompared;

static LockstepSendFunction sendMessage;    // hands an encoded message to the transport
static int localPlayer;                     // our board: 0 host, 1 joiner
static InputRecord records[2][InputRing];   // by tick % InputRing
static int32_t heldUpTo[2];                 // last tick whose record is held, per player
static int32_t flushedUpTo;                 // last tick of ours already sent
static int32_t nextTick;                    // the next tick to step
static LockstepEnd ended;
static bool localPaused;

// Hashes after every HashInterval-th tick, ours and the other side's, kept until both
// are there (tick 0: empty slot).
struct TickHash {
    int32_t tick;
    uint32_t hash;
};
static TickHash ourHashes[HashRing], theirHashes[HashRing];

static uint32_t lastHeardMs;   // any good message from the other side
static uint32_t lastInputMs;   // the last new record of theirs, or a pause change
static uint32_t lastPingMs;
static bool roundTripMeasured; // a Pong has come back

static void Send(const Message &m)
{
    uint8_t bytes[MaxMessageSize];
    size_t size = EncodeMessage(m, bytes);
    if (size && sendMessage) sendMessage(bytes, size);
}

static void SendSimple(uint8_t type, uint32_t tick)
{
    Message m = {};
    m.type = type;
    m.tick = tick;
    m.stamp = tick;
    Send(m);
}

void LockstepBegin(int player, LockstepSendFunction send, uint32_t nowMs)
{
    sendMessage = send;
    localPlayer = player;
    memset(records, 0, sizeof records);
    heldUpTo[0] = heldUpTo[1] = 0;
    flushedUpTo = 0;
    nextTick = 1;
    ended = LockstepRunning;
    localPaused = lockstepPeerPaused = false;
    memset(ourHashes, 0, sizeof ourHashes);
    memset(theirHashes, 0, sizeof theirHashes);
    lastHeardMs = lastInputMs = lastPingMs = nowMs;
    roundTripMeasured = false;
    lockstepDropped = lockstepRoundTripMs = lockstepHashesCompared = 0;
}

void LockstepPutLocal(InputRecord record)
{
    int32_t tick = ++heldUpTo[localPlayer];
    records[localPlayer][tick % InputRing] = record;
}

int32_t LockstepLocalUpTo(void) { return heldUpTo[localPlayer]; }

void LockstepFlush(void)
{
    while (flushedUpTo < heldUpTo[localPlayer]) {
        Message m = {};
        m.type = MsgInput;
        m.tick = (uint32_t)(flushedUpTo + 1);
        int32_t count = heldUpTo[localPlayer] - flushedUpTo;
        m.count = (uint8_t)(count < MaxRecordsPerMessage ? count : MaxRecordsPerMessage);
        for (int k = 0; k < m.count; k++) m.records[k] = records[localPlayer][(m.tick + k) % InputRing];
        Send(m);
        flushedUpTo += m.count;
    }
}

bool LockstepHeld(int player, int32_t tick) { return tick <= heldUpTo[player & 1]; }
bool LockstepReady(int32_t tick) { return tick <= heldUpTo[0] && tick <= heldUpTo[1]; }
InputRecord LockstepRecord(int player, int32_t tick) { return records[player & 1][tick % InputRing]; }
int32_t LockstepNextTick(void) { return nextTick; }

static TickHash *Slot(TickHash *ring, int32_t tick) { return &ring[(tick / HashInterval) % HashRing]; }

// Both hashes of a tick are there: equal, or the game is out of step.
static void CompareHashes(int32_t tick)
{
    TickHash *ours = Slot(ourHashes, tick), *theirs = Slot(theirHashes, tick);
    if (ours->tick != tick || theirs->tick != tick) return;
    lockstepHashesCompared++;
    if (ours->hash != theirs->hash && ended == LockstepRunning) {
        ended = EndOutOfStep;
        Message bye = {};
        bye.type = MsgBye;
        bye.reason = ReasonOutOfStep;
        Send(bye);
    }
}

void LockstepTickDone(int32_t tick, uint32_t hash)
{
    nextTick = tick + 1;
    if (tick % HashInterval != 0) return;
    *Slot(ourHashes, tick) = {tick, hash};
    Message m = {};
    m.type = MsgHash;
    m.tick = (uint32_t)tick;
    m.hash = hash;
    Send(m);
    CompareHashes(tick);
}

// Their records must follow on from the last one held (the channel keeps order and
// loses nothing) and stay within reach of our next tick, so the ring never overwrites
// a record not yet stepped.
static bool TakeInput(const Message &m)
{
    int remote = 1 - localPlayer;
    int64_t first = m.tick, last = first + m.count - 1;
    if (first != heldUpTo[remote] + 1 || last > (int64_t)nextTick + MaxTicksAhead) return false;
    for (int k = 0; k < m.count; k++) records[remote][(first + k) % InputRing] = m.records[k];
    heldUpTo[remote] = (int32_t)last;
    return true;
}

// A hash for a tick the ring can hold: not beyond where they can be, not so old that
// ours has been forgotten.
static bool TakeHash(const Message &m)
{
    int64_t tick = m.tick;
    if (tick == 0 || tick % HashInterval != 0 || tick > (int64_t)nextTick + MaxTicksAhead ||
        tick <= (int64_t)nextTick - HashInterval * (HashRing - 1))
        return false;
    *Slot(theirHashes, (int32_t)tick) = {(int32_t)tick, m.hash};
    CompareHashes((int32_t)tick);
    return true;
}

static bool TakePong(const Message &m, uint32_t nowMs)
{
    uint32_t sample = nowMs - m.stamp;
    if (sample > 60000) return false; // not a ping of ours
    // The smoothing of TCP's estimate: an eighth of each new sample.
    lockstepRoundTripMs = roundTripMeasured ? (lockstepRoundTripMs * 7 + sample) / 8 : sample;
    roundTripMeasured = true;
    return true;
}

static LockstepEnd ByeEnd(uint8_t reason)
{
    switch (reason) {
    case ReasonQuit: return EndPeerQuit;
    case ReasonOutOfStep: return EndOutOfStep;
    case ReasonDone: return EndDone;
    default: return EndPeerEnded;
    }
}

// A decoded message in the running game; false drops it.
static bool UseMessage(const Message &m, uint32_t nowMs)
{
    switch (m.type) {
    case MsgInput:
        if (!TakeInput(m)) return false;
        lastInputMs = nowMs;
        return true;
    case MsgHash: return TakeHash(m);
    case MsgPause:
    case MsgResume:
        lockstepPeerPaused = m.type == MsgPause;
        lastInputMs = nowMs;
        return true;
    case MsgPing: SendSimple(MsgPong, m.stamp); return true;
    case MsgPong: return TakePong(m, nowMs);
    case MsgBye:
        if (ended == LockstepRunning) ended = ByeEnd(m.reason);
        return true;
    default: return false; // the handshake is over
    }
}

void LockstepReceive(const uint8_t *data, size_t size, uint32_t nowMs)
{
    Message m;
    if (!DecodeMessage(data, size, &m) || !UseMessage(m, nowMs)) {
        lockstepDropped++;
        return;
    }
    lastHeardMs = nowMs;
}

void LockstepPoll(uint32_t nowMs)
{
    if (nowMs - lastPingMs >= PingIntervalMs) {
        lastPingMs = nowMs;
        SendSimple(MsgPing, nowMs);
    }
    if (ended != LockstepRunning) return;
    // While either side is paused no input is due; a paused side still pings.
    bool inputDue = !localPaused && !lockstepPeerPaused;
    if (nowMs - lastHeardMs >= LockstepSilenceMs || (inputDue && nowMs - lastInputMs >= LockstepSilenceMs))
        ended = EndSilent;
}

void LockstepSetPaused(bool paused)
{
    if (paused == localPaused) return;
    localPaused = paused;
    // Our pause holds their game too; their input timer starts again afterwards.
    lastInputMs = lastHeardMs;
    SendSimple(paused ? MsgPause : MsgResume, (uint32_t)nextTick);
}

void LockstepLeave(uint8_t byeReason)
{
    if (ended == LockstepRunning) ended = EndLeft;
    Message bye = {};
    bye.type = MsgBye;
    bye.reason = byeReason;
    Send(bye);
}

void LockstepEndWith(LockstepEnd why)
{
    if (ended == LockstepRunning) ended = why;
}

LockstepEnd LockstepEnded(void) { return ended; }

const char *LockstepEndMessage(LockstepEnd why)
{
    switch (why) {
    case EndOutOfStep: return "The two games have fallen out of step, so the game has ended.";
    case EndPeerEnded: return "The other player has ended the game.";
    case EndPeerQuit: return "The other player has left the game.";
    case EndLost: return "The connection to the other player was lost.";
    case EndSilent: return "The other player has not answered for 10 seconds.";
    case EndDone: return "The other side has finished the match.";
    case EndBrokenPeer: return "The other player's game sent moves that cannot be made here.";
    default: return "";
    }
}

int32_t AdaptInputDelay(int32_t delay, uint32_t roundTripMs, int32_t *lowTicks)
{
    // Our record must reach the other side before it steps that tick: half the round
    // trip, plus a tick because the two machines' frames are not in phase, plus one
    // for the jitter of the trip.
    int32_t oneWay = (int32_t)((roundTripMs / 2 * 60 + 999) / 1000);
    int32_t needed = oneWay + 2;
    if (needed < MinInputDelay) needed = MinInputDelay;
    if (needed > MaxInputDelay) needed = MaxInputDelay;
    if (delay < MinInputDelay || delay > MaxInputDelay) delay = FirstInputDelay;
    if (needed >= delay) {
        *lowTicks = 0;
        return needed;
    }
    if (++*lowTicks < DelayCalmTicks) return delay;
    *lowTicks = 0;
    return delay - 1;
}
