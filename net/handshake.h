// handshake.h -- how two machines agree to play: the joiner's hello, the host's welcome with the seed, or a refusal.
#pragma once
#include <cstdint>

#include "net/message.h"

enum HandshakeState { HandshakeWaiting, HandshakeDone, HandshakeFailed };

// The host opens the port and waits for one joiner; welcome holds the seed and the
// match it offers (its type and version are filled in here). False when the port
// cannot be had; HandshakeError says why.
bool HandshakeHost(uint16_t port, const Message &welcome);
// The joiner starts connecting to name at port. False when the name does not resolve.
bool HandshakeJoin(const char *name, uint16_t port);
// Serves the network for at most waitMs and moves the handshake on. Done: the
// connection is open and both sides know the match (handshakeWelcome); Failed: the
// connection is closed and HandshakeError says why in a sentence for the player.
HandshakeState HandshakeStep(uint32_t waitMs);
const char *HandshakeError(void);
// The match both sides play: the host's offer, or what the joiner was sent.
extern Message handshakeWelcome;

// The version this side claims; the tests of the refusal pretend to be another.
extern uint16_t handshakeVersion;
