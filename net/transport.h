// transport.h -- the online game's connection: ENet over UDP, one peer, one reliable sequenced channel.
#pragma once
#include <cstddef>
#include <cstdint>

enum { DefaultOnlinePort = 27960, SilenceLimitMs = 10000 };

// The host listens on every address at port (0: any free port, see NetLocalPort) for one
// other player. False when the port cannot be had; NetError says why.
bool NetOpenHost(uint16_t port);
// Starts connecting to name (a host name or an address) at port. False when the name
// does not resolve or no socket could be made; NetError says why.
bool NetOpenJoin(const char *name, uint16_t port);
// The port the host listens on.
uint16_t NetLocalPort(void);
const char *NetError(void);

enum NetEventKind { NetNothing, NetConnected, NetReceived, NetDisconnected };
// Waits at most waitMs for something to happen and reports it. A received message is
// copied into data (cap bytes); a longer one is dropped and counted in netOversized.
NetEventKind NetService(uint32_t waitMs, uint8_t *data, size_t cap, size_t *size);
// Queues a message on the reliable channel; NetFlush sends what is queued.
void NetSend(const uint8_t *data, size_t size);
void NetFlush(void);
bool NetConnectedNow(void);
// ENet's running estimate of the round trip, in milliseconds.
uint32_t NetRoundTripMs(void);
// Says goodbye (waiting up to waitMs for the other side to acknowledge it) and closes.
// Safe to call when nothing is open.
void NetClose(uint32_t waitMs);

// Datagrams longer than any message; dropped unread.
extern uint32_t netOversized;

// The machine's own IPv4 addresses other than loopback, for the host to show; up to
// count of them, each at most 16 characters. Returns how many were found.
int NetLocalAddresses(char (*out)[16], int count);
