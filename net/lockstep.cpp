// lockstep.cpp -- both players' inputs tick by tick, the input delay, the hash check, and why an online game ended.
#include "net/lockstep.h"

#include <cmath>
#include <cstring>

bool lockstepPeerPaused;
uint32_t lockstepDropped;
uint32_t lockstepRoundTripMs, lockstepSpreadMs;
uint32_t lockstepHashesCompared;
int32_t lockstepDelayLeast, lockstepDelayMost;

static LockstepSendFunction sendMessage;    // hands an encoded message to the transport
static int localPlayer;                     // our board: 0 host, 1 joiner
static int matchKind;                       // MatchTwoPlayer or MatchRunner
static InputRecord records[2][InputRing];   // by tick % InputRing
static int32_t heldUpTo[2];                 // last tick whose record is held (theirs: with none missing)
static int32_t sentUpTo;                    // last tick of ours sent at least once
static int32_t ackedUpTo;                   // last tick of ours they hold
static int32_t ackSent;                     // our acknowledgement in the last Input sent
static uint32_t lastInputSentMs;
static int32_t nextTick;                    // the next tick to step
static LockstepEnd ended;
static bool localPaused;

// The input delay: delayNow until nextTick reaches planFrom, then planned. Only the host
// plans; the joiner takes the plan from the host's Inputs.
static int32_t delayNow, planned, planFrom;
static int32_t lowCount; // for AdaptInputDelay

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
static uint32_t roundTrips[RoundTripWindow]; // the latest, by count % RoundTripWindow
static uint32_t roundTripCount;

static void Send(const Message &m, bool reliable)
{
    uint8_t bytes[MaxMessageSize];
    size_t size = EncodeMessage(m, bytes);
    if (size && sendMessage) sendMessage(bytes, size, reliable);
}

static void SendSimple(uint8_t type, uint32_t tick, bool reliable)
{
    Message m = {};
    m.type = type;
    m.tick = tick;
    m.stamp = tick;
    Send(m, reliable);
}

static int32_t Clamp(int32_t delay, int32_t least, int32_t most)
{
    return delay < least ? least : delay > most ? most : delay;
}

void LockstepBegin(int player, int match, int32_t firstDelay, LockstepSendFunction send, uint32_t nowMs)
{
    sendMessage = send;
    localPlayer = player;
    matchKind = match;
    memset(records, 0, sizeof records);
    delayNow = planned = Clamp(firstDelay, MinInputDelay, MaxInputDelay);
    // No key has been read for the first ticks of a two-player game: both sides hold
    // those empty records from the start, so neither waits for the other's first datagram.
    int32_t known = match == MatchTwoPlayer ? delayNow : 0;
    heldUpTo[0] = heldUpTo[1] = known;
    sentUpTo = ackedUpTo = ackSent = known;
    lastInputSentMs = nowMs;
    nextTick = 1;
    ended = LockstepRunning;
    localPaused = lockstepPeerPaused = false;
    planFrom = 1;
    lowCount = 0;
    lockstepDelayLeast = lockstepDelayMost = delayNow;
    memset(ourHashes, 0, sizeof ourHashes);
    memset(theirHashes, 0, sizeof theirHashes);
    lastHeardMs = lastInputMs = lastPingMs = nowMs;
    roundTripCount = 0;
    lockstepDropped = lockstepRoundTripMs = lockstepSpreadMs = lockstepHashesCompared = 0;
}

bool LockstepPutLocal(InputRecord record)
{
    if (heldUpTo[localPlayer] - ackedUpTo >= InputRing) return false;
    int32_t tick = ++heldUpTo[localPlayer];
    records[localPlayer][tick % InputRing] = record;
    return true;
}

int32_t LockstepLocalUpTo(void) { return heldUpTo[localPlayer]; }

void LockstepFlush(uint32_t nowMs)
{
    int32_t remote = 1 - localPlayer;
    bool fresh = heldUpTo[localPlayer] > sentUpTo || heldUpTo[remote] != ackSent;
    bool due = heldUpTo[localPlayer] > ackedUpTo && nowMs - lastInputSentMs >= ResendMs;
    if (!fresh && !due) return;
    Message m = {};
    m.type = MsgInput;
    m.ack = (uint32_t)heldUpTo[remote];
    m.delayFrom = (uint32_t)planFrom;
    m.delay = (uint8_t)planned;
    m.tick = (uint32_t)(ackedUpTo + 1);
    m.count = (uint8_t)(heldUpTo[localPlayer] - ackedUpTo);
    for (int k = 0; k < m.count; k++) m.records[k] = records[localPlayer][(m.tick + k) % InputRing];
    Send(m, false);
    sentUpTo = heldUpTo[localPlayer];
    ackSent = heldUpTo[remote];
    lastInputSentMs = nowMs;
}

bool LockstepAllAcknowledged(void) { return ackedUpTo >= heldUpTo[localPlayer]; }

bool LockstepHeld(int player, int32_t tick) { return tick <= heldUpTo[player & 1]; }
bool LockstepReady(int32_t tick) { return tick <= heldUpTo[0] && tick <= heldUpTo[1]; }
InputRecord LockstepRecord(int player, int32_t tick) { return records[player & 1][tick % InputRing]; }
int32_t LockstepNextTick(void) { return nextTick; }

int32_t LockstepDelay(void) { return nextTick >= planFrom ? planned : delayNow; }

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
        Send(bye, true);
    }
}

void LockstepTickDone(int32_t tick, uint32_t hash)
{
    nextTick = tick + 1;
    if (nextTick >= planFrom) delayNow = planned;
    if (delayNow < lockstepDelayLeast) lockstepDelayLeast = delayNow;
    if (delayNow > lockstepDelayMost) lockstepDelayMost = delayNow;
    if (tick % HashInterval != 0) return;
    *Slot(ourHashes, tick) = {tick, hash};
    Message m = {};
    m.type = MsgHash;
    m.tick = (uint32_t)tick;
    m.hash = hash;
    Send(m, true);
    CompareHashes(tick);
}

// The host's plan, as the joiner hears it: a later one replaces the one it knew.
// Datagrams overtake each other, so an older plan is ignored.
static void TakePlan(const Message &m)
{
    if (localPlayer != 1 || (int64_t)m.delayFrom <= planFrom) return;
    if (nextTick >= planFrom) delayNow = planned;
    planFrom = (int32_t)m.delayFrom;
    planned = m.delay;
}

// Their records come in any order and again and again, each datagram from the first
// they had not seen acknowledged; what is held already is ignored. The first must not
// leave a gap and the last must stay within reach of our next tick, so the ring never
// overwrites a record not yet stepped; the acknowledgement cannot pass what we sent.
static bool TakeInput(const Message &m, uint32_t nowMs)
{
    int remote = 1 - localPlayer;
    int64_t first = m.tick, last = first + m.count - 1;
    if ((int64_t)m.ack > sentUpTo) return false;
    if (m.count > 0 && (first > (int64_t)heldUpTo[remote] + 1 || last > (int64_t)nextTick + MaxTicksAhead))
        return false;
    if ((int32_t)m.ack > ackedUpTo) ackedUpTo = (int32_t)m.ack;
    for (int64_t t = heldUpTo[remote] + 1; t <= last; t++) records[remote][t % InputRing] = m.records[t - first];
    if (last > heldUpTo[remote]) {
        heldUpTo[remote] = (int32_t)last;
        lastInputMs = nowMs;
    }
    TakePlan(m);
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

// The latest round trips but the longest, once there are enough: one late pong (the
// other machine busy for a moment) does not raise the delay for the seconds it takes to
// fall again. The host changes the delay only once the last change is in force here and
// the joiner holds our record of the tick before it, so it heard of that plan first.
static void PlanDelay(void)
{
    uint32_t count = roundTripCount < (uint32_t)RoundTripWindow ? roundTripCount : (uint32_t)RoundTripWindow;
    uint32_t kept[RoundTripWindow];
    memcpy(kept, roundTrips, sizeof kept);
    if (count >= RoundTripWindow / 2) {
        uint32_t longest = 0;
        for (uint32_t k = 1; k < count; k++)
            if (kept[k] > kept[longest]) longest = k;
        kept[longest] = kept[--count];
    }
    int32_t needed = DelayForRoundTrips(kept, (int)count, &lockstepRoundTripMs, &lockstepSpreadMs);
    if (localPlayer != 0 || nextTick < planFrom || ackedUpTo < planFrom - 1) return;
    int32_t next = AdaptInputDelay(planned, needed, &lowCount);
    if (next == planned) return;
    planFrom = heldUpTo[localPlayer] + 2;
    planned = next;
}

static bool TakePong(const Message &m, uint32_t nowMs)
{
    uint32_t sample = nowMs - m.stamp;
    if (sample > 60000) return false; // not a ping of ours
    roundTrips[roundTripCount++ % RoundTripWindow] = sample;
    PlanDelay();
    return true;
}

// A goodbye's reason as this match knows it: the runner's "done" means nothing in a
// two-player game, and reasons of the handshake nothing in a goodbye.
static LockstepEnd ByeEnd(uint8_t reason)
{
    switch (reason) {
    case ReasonEnded: return EndPeerEnded;
    case ReasonOutOfStep: return EndOutOfStep;
    case ReasonDone:
        if (matchKind == MatchRunner) return EndDone;
        return EndPeerQuit;
    default: return EndPeerQuit;
    }
}

// A decoded message in the running game; false drops it.
static bool UseMessage(const Message &m, uint32_t nowMs)
{
    switch (m.type) {
    case MsgInput: return TakeInput(m, nowMs);
    case MsgHash: return TakeHash(m);
    case MsgPause:
    case MsgResume:
        lockstepPeerPaused = m.type == MsgPause;
        lastInputMs = nowMs;
        return true;
    case MsgPing: SendSimple(MsgPong, m.stamp, false); return true;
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
        SendSimple(MsgPing, nowMs, false);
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
    SendSimple(paused ? MsgPause : MsgResume, (uint32_t)nextTick, true);
}

void LockstepLeave(uint8_t byeReason)
{
    if (ended == LockstepRunning) ended = EndLeft;
    Message bye = {};
    bye.type = MsgBye;
    bye.reason = byeReason;
    Send(bye, true);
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

int32_t DelayForRoundTrips(const uint32_t *samplesMs, int count, uint32_t *meanMs, uint32_t *spreadMs)
{
    *meanMs = *spreadMs = 0;
    if (count <= 0) return MaxInputDelay;
    double sum = 0, squares = 0;
    for (int k = 0; k < count; k++) sum += samplesMs[k];
    double mean = sum / count;
    for (int k = 0; k < count; k++) squares += (samplesMs[k] - mean) * (samplesMs[k] - mean);
    double spread = std::sqrt(squares / count);
    *meanMs = (uint32_t)(mean + 0.5);
    *spreadMs = (uint32_t)(spread + 0.5);
    // A record must reach the other side before it steps that tick: half the round trip
    // and its spread, in ticks of 1000/60 ms, and one more for the frames' phase.
    int32_t ticks = (int32_t)std::ceil((mean / 2 + spread) * 60 / 1000) + 1;
    return Clamp(ticks, MinInputDelay, MaxInputDelay);
}

int32_t AdaptInputDelay(int32_t delay, int32_t needed, int32_t *low)
{
    needed = Clamp(needed, MinInputDelay, MaxInputDelay);
    if (needed >= delay) {
        *low = 0;
        return needed;
    }
    if (++*low < DelayCalmSamples) return delay;
    *low = 0;
    return delay - 1;
}
