// handshake.cpp -- how two machines agree to play: the joiner's hello, the host's welcome with the seed, or a refusal.
#include "net/handshake.h"

#include <cstdio>

#include "net/transport.h"

Message handshakeWelcome;
uint16_t handshakeVersion = ProtocolVersion;

static bool hosting;         // we listen and welcome; else we joined
static char errorText[200];  // the failure, for the player
static char joinedName[64];  // where the joiner went, for its messages

static void SendMessage(const Message &m)
{
    uint8_t bytes[MaxMessageSize];
    size_t size = EncodeMessage(m, bytes);
    if (size) NetSend(bytes, size);
    NetFlush();
}

static HandshakeState Fail(const char *text)
{
    snprintf(errorText, sizeof errorText, "%s", text);
    NetClose(200);
    return HandshakeFailed;
}

static HandshakeState VersionMismatch(int theirs)
{
    char text[200];
    snprintf(text, sizeof text,
             "The other player's Fizzbane speaks network version %d and this one version %d: "
             "both need the same version.",
             theirs, handshakeVersion);
    return Fail(text);
}

static void Refuse(void)
{
    Message m = {};
    m.type = MsgRefuse;
    m.version = handshakeVersion;
    m.reason = ReasonVersion;
    SendMessage(m);
}

bool HandshakeHost(uint16_t port, const Message &welcome)
{
    hosting = true;
    handshakeWelcome = welcome;
    handshakeWelcome.type = MsgWelcome;
    if (NetOpenHost(port)) return true;
    snprintf(errorText, sizeof errorText, "The game could not be hosted: %s.", NetError());
    return false;
}

bool HandshakeJoin(const char *name, uint16_t port)
{
    hosting = false;
    snprintf(joinedName, sizeof joinedName, "%s:%u", name, (unsigned)port);
    if (NetOpenJoin(name, port)) return true;
    snprintf(errorText, sizeof errorText, "The game could not be joined: %s.", NetError());
    return false;
}

// The host has a joiner: its hello decides.
static HandshakeState HostReceived(const uint8_t *data, size_t size)
{
    int theirs = HelloVersion(data, size);
    if (theirs < 0) return HandshakeWaiting; // not a hello: nothing to answer
    if (theirs != handshakeVersion) {
        Refuse();
        return VersionMismatch(theirs);
    }
    handshakeWelcome.version = handshakeVersion;
    SendMessage(handshakeWelcome);
    return HandshakeDone;
}

static HandshakeState JoinerReceived(const uint8_t *data, size_t size)
{
    Message m;
    if (!DecodeMessage(data, size, &m)) return HandshakeWaiting;
    if (m.type == MsgRefuse) return VersionMismatch(m.version);
    if (m.type != MsgWelcome) return HandshakeWaiting;
    if (m.version != handshakeVersion) {
        Refuse();
        return VersionMismatch(m.version);
    }
    handshakeWelcome = m;
    return HandshakeDone;
}

static void SendHello(void)
{
    Message m = {};
    m.type = MsgHello;
    m.version = handshakeVersion;
    SendMessage(m);
}

HandshakeState HandshakeStep(uint32_t waitMs)
{
    uint8_t data[MaxMessageSize];
    size_t size;
    switch (NetService(waitMs, data, sizeof data, &size)) {
    case NetConnected:
        if (!hosting) SendHello();
        return HandshakeWaiting;
    case NetReceived: return hosting ? HostReceived(data, size) : JoinerReceived(data, size);
    case NetDisconnected:
        if (hosting) return HandshakeWaiting; // a joiner gave up; the next may come
        char text[200];
        snprintf(text, sizeof text, "No game answered at %s.", joinedName);
        return Fail(text);
    default: return HandshakeWaiting;
    }
}

const char *HandshakeError(void) { return errorText; }
