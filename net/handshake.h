// handshake.h -- how two machines agree to play: the joiner's hello, the round trip measured, the host's welcome with the seed and the input delay, or a refusal.
#pragma once
#include <cstdint>

#include "net/message.h"

enum HandshakeState { HandshakeWaiting, HandshakeDone, HandshakeFailed };

enum {
    HelloLimitMs = 5000,     // a connection that has not said hello by then is closed
    JoinLimitMs = 4500,      // a joiner not welcomed by then says that no game answered
    MeasurePings = 8,        // round trips the host measures before it welcomes
    MeasureSpacingMs = 20,   // between those pings
    MeasureLimitMs = 1500,   // the welcome goes then with what has come back
    MaxEventsPerStep = 256,  // what one step reads at most: a flood cannot hold a frame
};

// Where the handshake reads the time: the game's clock, the runner's wall clock.
typedef uint32_t (*HandshakeClock)(void);

// The host opens the port and waits for a joiner; welcome holds the seed and the match
// it offers (its type, version and delay are filled in here). False when the port
// cannot be had; HandshakeError says why.
bool HandshakeHost(uint16_t port, const Message &welcome, HandshakeClock clock);
// The joiner starts connecting to name at port. False when the name does not resolve.
bool HandshakeJoin(const char *name, uint16_t port, HandshakeClock clock);
// Serves the network for at most waitMs and moves the handshake on. Done: the
// connection is open and both sides know the match and the first input delay
// (handshakeWelcome); Failed: the connection is closed and HandshakeError says why in a
// sentence for the player. A host is never failed by a joiner: one it turns away (another
// version, a wrong hello, silence) is closed and the next may come; HandshakeError then
// says why the last one was turned away.
HandshakeState HandshakeStep(uint32_t waitMs);
const char *HandshakeError(void);
// The match both sides play: the host's offer, or what the joiner was sent.
extern Message handshakeWelcome;
// The host's measurement behind the delay: the mean round trip and its standard
// deviation, in milliseconds, and how many pings came back.
extern uint32_t handshakeRoundTripMs, handshakeSpreadMs, handshakeSamples;

// How many connections the host has turned away; HandshakeError says why, for the last.
extern uint32_t handshakeTurnedAway;

// The version this side claims; the tests of the refusal pretend to be another.
extern uint16_t handshakeVersion;
