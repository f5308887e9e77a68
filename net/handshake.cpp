// handshake.cpp -- how two machines agree to play: the joiner's hello, the round trip measured, the host's welcome with the seed and the input delay, or a refusal.
#include "net/handshake.h"

#include <cstdio>
#include <cstring>

#include "net/lockstep.h"
#include "net/transport.h"

Message handshakeWelcome;
uint32_t handshakeRoundTripMs, handshakeSpreadMs, handshakeSamples;
uint32_t handshakeTurnedAway;
uint16_t handshakeVersion = ProtocolVersion;

static bool hosting;           // we listen and welcome; else we joined
static HandshakeClock clockMs; // the caller's time
static char errorText[200];    // the failure, for the player
static char joinedName[64];    // where the joiner went, for its messages
static uint32_t startedMs;     // the joiner's start, for its limit

// The host's connections: each says hello within HelloLimitMs or is closed. The first
// with a good hello has its round trip measured, then is welcomed.
enum PeerStage { PeerNone, PeerWaitingHello, PeerHelloed };
static PeerStage stage[MaxPeers];
static uint32_t connectedMs[MaxPeers];
static int measured = -1;                 // the connection being measured; -1 none
static uint32_t measureStartMs, pingsSent;
static uint32_t samples[MeasurePings];    // its round trips so far
static uint32_t sampleCount;

static size_t Encode(const Message &m, uint8_t *bytes) { return EncodeMessage(m, bytes); }

// To the joiner's host, or to one of the host's connections.
static void SendTo(int peer, const Message &m, NetDelivery delivery)
{
    uint8_t bytes[MaxMessageSize];
    size_t size = Encode(m, bytes);
    if (size == 0) return;
    if (hosting)
        NetSendTo(peer, bytes, size, delivery);
    else
        NetSend(bytes, size, delivery);
    NetFlush();
}

// errorText says why by now.
static HandshakeState Fail(void)
{
    NetClose(200);
    return HandshakeFailed;
}

static void DescribeMismatch(int theirs)
{
    snprintf(errorText, sizeof errorText,
             "The other player's Fizzbane speaks network version %d and this one version %d: "
             "both need the same version.",
             theirs, handshakeVersion);
}

static void Refuse(int peer)
{
    Message m = {};
    m.type = MsgRefuse;
    m.version = handshakeVersion;
    m.reason = ReasonVersion;
    SendTo(peer, m, NetReliable);
}

static void ResetPeers(void)
{
    memset(stage, 0, sizeof stage);
    measured = -1;
}

bool HandshakeHost(uint16_t port, const Message &welcome, HandshakeClock clock)
{
    hosting = true;
    clockMs = clock;
    errorText[0] = 0;
    handshakeTurnedAway = 0;
    ResetPeers();
    handshakeWelcome = welcome;
    handshakeWelcome.type = MsgWelcome;
    if (NetOpenHost(port)) return true;
    snprintf(errorText, sizeof errorText, "The game could not be hosted: %s.", NetError());
    return false;
}

bool HandshakeJoin(const char *name, uint16_t port, HandshakeClock clock)
{
    hosting = false;
    clockMs = clock;
    errorText[0] = 0;
    startedMs = clock();
    snprintf(joinedName, sizeof joinedName, "%s:%u", name, (unsigned)port);
    if (NetOpenJoin(name, port)) return true;
    snprintf(errorText, sizeof errorText, "The game could not be joined: %s.", NetError());
    return false;
}

// ---------------------------------------------------------------- the host

static void TurnAway(int peer)
{
    handshakeTurnedAway++;
    NetDropPeer(peer);
    stage[peer] = PeerNone;
    if (measured == peer) measured = -1;
}

// A hello of exactly our size and version is welcome; any other that names a version
// is refused and its connection closed, and anything else is ignored.
static void HostReceived(int peer, const uint8_t *data, size_t size, uint32_t now)
{
    Message m;
    bool decoded = DecodeMessage(data, size, &m);
    if (decoded && m.type == MsgPong && peer == measured) {
        uint32_t sample = now - m.stamp;
        if (sample <= MeasureLimitMs && sampleCount < MeasurePings) samples[sampleCount++] = sample;
        return;
    }
    int theirs = HelloVersion(data, size);
    if (theirs < 0 || stage[peer] != PeerWaitingHello) return;
    if (theirs != handshakeVersion || !decoded) {
        Refuse(peer);
        if (theirs != handshakeVersion)
            DescribeMismatch(theirs);
        else
            snprintf(errorText, sizeof errorText, "A hello of %u bytes, not %d, was refused.", (unsigned)size,
                     (int)HelloSize);
        TurnAway(peer);
        return;
    }
    stage[peer] = PeerHelloed;
}

// The first connection with a good hello is pinged; once its round trips are in (or the
// time for them is up) it is welcomed with the delay they call for.
static HandshakeState Measure(uint32_t now)
{
    if (measured < 0) {
        for (int k = 0; k < MaxPeers && measured < 0; k++)
            if (stage[k] == PeerHelloed) measured = k;
        if (measured < 0) return HandshakeWaiting;
        measureStartMs = now;
        pingsSent = sampleCount = 0;
    }
    bool over = sampleCount >= MeasurePings || now - measureStartMs >= MeasureLimitMs;
    if (!over) {
        if (pingsSent < MeasurePings && now - measureStartMs >= pingsSent * MeasureSpacingMs) {
            Message ping = {};
            ping.type = MsgPing;
            ping.stamp = now;
            SendTo(measured, ping, NetUnreliable);
            pingsSent++;
        }
        return HandshakeWaiting;
    }
    handshakeSamples = sampleCount;
    handshakeWelcome.delay = (uint8_t)DelayForRoundTrips(samples, (int)sampleCount, &handshakeRoundTripMs,
                                                          &handshakeSpreadMs);
    handshakeWelcome.version = handshakeVersion;
    SendTo(measured, handshakeWelcome, NetReliable);
    NetChoosePeer(measured);
    ResetPeers();
    return HandshakeDone;
}

static void DropSilentPeers(uint32_t now)
{
    for (int k = 0; k < MaxPeers; k++)
        if (stage[k] == PeerWaitingHello && now - connectedMs[k] >= HelloLimitMs) {
            snprintf(errorText, sizeof errorText, "A connection that said nothing for %d seconds was closed.",
                     HelloLimitMs / 1000);
            TurnAway(k);
        }
}

static void HostEvent(NetEventKind event, int peer, const uint8_t *data, size_t size, uint32_t now)
{
    if (peer < 0 || peer >= MaxPeers) return;
    if (event == NetConnected) {
        stage[peer] = PeerWaitingHello;
        connectedMs[peer] = now;
    }
    if (event == NetReceived) HostReceived(peer, data, size, now);
    if (event == NetDisconnected) {
        stage[peer] = PeerNone;
        if (measured == peer) measured = -1;
    }
}

// ---------------------------------------------------------------- the joiner

static HandshakeState NoAnswer(void)
{
    snprintf(errorText, sizeof errorText, "No game answered at %s.", joinedName);
    return Fail();
}

static HandshakeState JoinerEvent(NetEventKind event, const uint8_t *data, size_t size)
{
    if (event == NetDisconnected) return NoAnswer();
    if (event == NetConnected) {
        Message hello = {};
        hello.type = MsgHello;
        hello.version = handshakeVersion;
        SendTo(0, hello, NetReliable);
        return HandshakeWaiting;
    }
    Message m;
    if (event != NetReceived || !DecodeMessage(data, size, &m)) return HandshakeWaiting;
    if (m.type == MsgPing) {
        m.type = MsgPong; // its round trip, for the host to measure
        SendTo(0, m, NetUnreliable);
        return HandshakeWaiting;
    }
    if (m.type == MsgRefuse) {
        DescribeMismatch(m.version);
        return Fail();
    }
    if (m.type != MsgWelcome) return HandshakeWaiting;
    if (m.version != handshakeVersion) {
        Refuse(0);
        DescribeMismatch(m.version);
        return Fail();
    }
    handshakeWelcome = m;
    return HandshakeDone;
}

// ================================================================ the step
// Every waiting event is read (up to MaxEventsPerStep), then the host's time limits and
// measurement, or the joiner's limit.
HandshakeState HandshakeStep(uint32_t waitMs)
{
    uint8_t data[MaxMessageSize];
    for (int k = 0; k < MaxEventsPerStep; k++) {
        size_t size;
        int peer;
        NetEventKind event = NetService(k == 0 ? waitMs : 0, data, sizeof data, &size, &peer);
        if (event == NetNothing) break;
        if (hosting) {
            HostEvent(event, peer, data, size, clockMs());
            continue;
        }
        HandshakeState state = JoinerEvent(event, data, size);
        if (state != HandshakeWaiting) return state; // what follows is the game's
    }
    uint32_t now = clockMs();
    if (!hosting) return now - startedMs >= JoinLimitMs ? NoAnswer() : HandshakeWaiting;
    DropSilentPeers(now);
    return Measure(now);
}

const char *HandshakeError(void) { return errorText; }
