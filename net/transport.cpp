// transport.cpp -- the online game's connection: ENet over UDP, a reliable channel and an unreliable one.
#include "net/transport.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <enet/enet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include "net/message.h"

uint32_t netOversized;

enum { ReliableChannel, UnreliableChannel, ChannelCount };

static bool enetReady;          // enet_initialize has run
static ENetHost *netHost;       // our end: listening (host) or connecting (joiner)
static ENetPeer *netPeer;       // the other player, once chosen (the joiner's: as it connects)
static bool peerConnected;      // the chosen peer's connect event has been seen, no disconnect since
static bool joining;            // our end connects; else it listens
static char errorText[128];     // why the last open failed

static bool StartEnet(void)
{
    if (!enetReady && enet_initialize() != 0) {
        snprintf(errorText, sizeof errorText, "the network library could not start");
        return false;
    }
    enetReady = true;
    return true;
}

// Nothing much larger than a message is buffered for a peer, so a flood cannot grow
// memory; what is taken in and too long for a message is dropped and counted.
static void LimitHost(void)
{
    netHost->maximumPacketSize = LargestPacket;
    netHost->maximumWaitingData = 64 * 1024;
}

bool NetOpenHost(uint16_t port)
{
    NetClose(0);
    if (!StartEnet()) return false;
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    address.port = port;
    joining = false;
    netHost = enet_host_create(&address, MaxPeers, ChannelCount, 0, 0);
    if (!netHost) {
        snprintf(errorText, sizeof errorText, "port %u is not free", (unsigned)port);
        return false;
    }
    LimitHost();
    return true;
}

bool NetOpenJoin(const char *name, uint16_t port)
{
    NetClose(0);
    if (!StartEnet()) return false;
    ENetAddress address;
    if (enet_address_set_host(&address, name) != 0) {
        snprintf(errorText, sizeof errorText, "\"%.60s\" is not a known address", name);
        return false;
    }
    address.port = port;
    joining = true;
    netHost = enet_host_create(nullptr, 1, ChannelCount, 0, 0);
    if (!netHost) {
        snprintf(errorText, sizeof errorText, "no network socket could be made");
        return false;
    }
    LimitHost();
    netPeer = enet_host_connect(netHost, &address, ChannelCount, 0);
    if (!netPeer) {
        snprintf(errorText, sizeof errorText, "the connection could not be started");
        NetClose(0);
        return false;
    }
    enet_peer_timeout(netPeer, 0, SilenceLimitMs, SilenceLimitMs);
    return true;
}

uint16_t NetLocalPort(void) { return netHost ? netHost->address.port : 0; }
const char *NetError(void) { return errorText; }

static int PeerIndex(const ENetPeer *peer) { return (int)(peer - netHost->peers); }

static ENetPeer *PeerAt(int index)
{
    if (!netHost || index < 0 || (size_t)index >= netHost->peerCount) return nullptr;
    ENetPeer *peer = &netHost->peers[index];
    return peer->state == ENET_PEER_STATE_DISCONNECTED ? nullptr : peer;
}

// Whether events of this connection are reported: the chosen one, or any while the
// host has not chosen yet.
static bool Heard(const ENetPeer *peer) { return netPeer ? peer == netPeer : !joining; }

static NetEventKind Received(ENetEvent &event, uint8_t *data, size_t cap, size_t *size)
{
    size_t length = event.packet->dataLength;
    bool heard = Heard(event.peer);
    if (length > cap) netOversized++;
    bool usable = heard && length > 0 && length <= cap;
    if (usable) memcpy(data, event.packet->data, length);
    enet_packet_destroy(event.packet);
    if (!usable) return NetIgnored;
    *size = length;
    return NetReceived;
}

// The unreliable inputs must not be thinned out by ENet when the round trip wavers:
// its packet throttle stays wide open.
static NetEventKind Connected(ENetPeer *peer)
{
    if (netPeer && peer != netPeer) {
        enet_peer_disconnect_now(peer, 0); // the game has its player
        return NetIgnored;
    }
    enet_peer_timeout(peer, 0, SilenceLimitMs, SilenceLimitMs);
    enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
    if (peer == netPeer) peerConnected = true;
    return NetConnected;
}

NetEventKind NetService(uint32_t waitMs, uint8_t *data, size_t cap, size_t *size, int *peer)
{
    *size = 0;
    *peer = -1;
    if (!netHost) return NetNothing;
    ENetEvent event;
    if (enet_host_service(netHost, &event, waitMs) <= 0) return NetNothing;
    *peer = PeerIndex(event.peer);
    switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT: return Connected(event.peer);
    case ENET_EVENT_TYPE_RECEIVE: return Received(event, data, cap, size);
    case ENET_EVENT_TYPE_NONE: return NetNothing;
    case ENET_EVENT_TYPE_DISCONNECT:
        if (!Heard(event.peer)) return NetIgnored;
        if (event.peer == netPeer) {
            peerConnected = false;
            netPeer = nullptr;
        }
        return NetDisconnected;
    }
    return NetIgnored;
}

void NetChoosePeer(int index)
{
    ENetPeer *chosen = PeerAt(index);
    if (!chosen) return;
    for (size_t k = 0; k < netHost->peerCount; k++) {
        ENetPeer *other = &netHost->peers[k];
        if (other != chosen && other->state != ENET_PEER_STATE_DISCONNECTED) enet_peer_disconnect_now(other, 0);
    }
    netPeer = chosen;
    peerConnected = chosen->state == ENET_PEER_STATE_CONNECTED;
}

static void Queue(ENetPeer *peer, const uint8_t *data, size_t size, NetDelivery delivery)
{
    bool reliable = delivery == NetReliable;
    ENetPacket *packet = enet_packet_create(data, size, reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
    if (packet && enet_peer_send(peer, reliable ? ReliableChannel : UnreliableChannel, packet) != 0)
        enet_packet_destroy(packet);
}

void NetSendTo(int index, const uint8_t *data, size_t size, NetDelivery delivery)
{
    ENetPeer *peer = PeerAt(index);
    if (peer && peer->state == ENET_PEER_STATE_CONNECTED) Queue(peer, data, size, delivery);
}

void NetDropPeer(int index)
{
    ENetPeer *peer = PeerAt(index);
    if (!peer) return;
    // Closed once what was queued for it (a refusal) has arrived; whatever it does
    // meanwhile is ignored, and one that never answers is timed out by ENet.
    enet_peer_disconnect_later(peer, 0);
    if (peer == netPeer) {
        netPeer = nullptr;
        peerConnected = false;
    }
}

void NetSend(const uint8_t *data, size_t size, NetDelivery delivery)
{
    if (netPeer && peerConnected) Queue(netPeer, data, size, delivery);
}

void NetFlush(void)
{
    if (netHost) enet_host_flush(netHost);
}

bool NetConnectedNow(void) { return peerConnected; }
uint32_t NetRoundTripMs(void) { return netPeer ? netPeer->roundTripTime : 0; }

void NetClose(uint32_t waitMs)
{
    if (!netHost) return;
    if (netPeer && peerConnected && waitMs > 0) {
        // The goodbye is sent once the queue is empty; wait for its acknowledgement so
        // the other side hears of it at once and not only when its silence runs out.
        // A peer that keeps sending cannot hold us here past waitMs.
        enet_peer_disconnect_later(netPeer, 0);
        enet_uint32 start = enet_time_get();
        ENetEvent event;
        for (enet_uint32 spent = 0; spent < waitMs; spent = enet_time_get() - start) {
            if (enet_host_service(netHost, &event, waitMs - spent) <= 0) break;
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            if (event.type == ENET_EVENT_TYPE_DISCONNECT && event.peer == netPeer) break;
        }
    }
    enet_host_destroy(netHost);
    netHost = nullptr;
    netPeer = nullptr;
    peerConnected = false;
}

int NetLocalAddresses(char (*out)[16], int count)
{
    struct ifaddrs *all;
    if (getifaddrs(&all) != 0) return 0;
    int found = 0;
    for (struct ifaddrs *a = all; a && found < count; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        const struct sockaddr_in *in = (const struct sockaddr_in *)a->ifa_addr;
        if ((ntohl(in->sin_addr.s_addr) >> 24) == 127) continue;
        if (inet_ntop(AF_INET, &in->sin_addr, out[found], 16)) found++;
    }
    freeifaddrs(all);
    return found;
}
