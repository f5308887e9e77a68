// transport.h -- the online game's connection: ENet over UDP, a reliable channel and an unreliable one.
#pragma once
#include <cstddef>
#include <cstdint>

enum {
    DefaultOnlinePort = 27960,
    SilenceLimitMs = 10000,
    // Connections a host holds at once: the player it chose, and others still to say
    // hello, so that one who never does cannot keep a real player out.
    MaxPeers = 8,
    // The longest packet ENet takes in; longer ones it refuses unanswered, and a
    // reliable one would then be sent again and again, holding up the channel.
    LargestPacket = 4096,
};

// The host listens on every address at port (0: any free port, see NetLocalPort) for
// other players. False when the port cannot be had; NetError says why.
bool NetOpenHost(uint16_t port);
// Starts connecting to name (a host name or an address) at port. False when the name
// does not resolve or no socket could be made; NetError says why.
bool NetOpenJoin(const char *name, uint16_t port);
// The port the host listens on.
uint16_t NetLocalPort(void);
const char *NetError(void);

// NetIgnored: something came and was dropped here (empty, too long, from a connection
// no longer heard); the caller goes on reading.
enum NetEventKind { NetNothing, NetConnected, NetReceived, NetDisconnected, NetIgnored };
// Waits at most waitMs for something to happen and reports it, with the connection it
// came from in *peer (the host's handshake tells its joiners apart by it). A received
// message is copied into data (cap bytes); an empty one is ignored, a longer one is
// dropped and counted in netOversized. Once a peer is chosen, nothing from any other
// connection is reported and new ones are turned away.
NetEventKind NetService(uint32_t waitMs, uint8_t *data, size_t cap, size_t *size, int *peer);
// The host's handshake: this connection is the other player; every other one is closed.
// A joiner's connection is chosen as it opens.
void NetChoosePeer(int peer);
// Queues a message for the chosen peer: reliable (in order, resent until it arrives),
// or unreliable (sent once, in any order; the lockstep repeats what matters). NetFlush
// sends what is queued.
enum NetDelivery { NetReliable, NetUnreliable };
void NetSend(const uint8_t *data, size_t size, NetDelivery delivery);
// The host's handshake answers one connection before choosing it, or closes it.
void NetSendTo(int peer, const uint8_t *data, size_t size, NetDelivery delivery);
void NetDropPeer(int peer);
void NetFlush(void);
bool NetConnectedNow(void);
// ENet's running estimate of the round trip, in milliseconds.
uint32_t NetRoundTripMs(void);
// Says goodbye (waiting up to waitMs for the other side to acknowledge it) and closes.
// Safe to call when nothing is open.
void NetClose(uint32_t waitMs);

// Packets longer than any message; dropped unread.
extern uint32_t netOversized;

// The machine's own IPv4 addresses other than loopback, for the host to show; up to
// count of them, each at most 16 characters. Returns how many were found.
int NetLocalAddresses(char (*out)[16], int count);
