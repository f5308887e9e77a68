// transport.cpp -- the online game's connection: ENet over UDP, one peer, one reliable sequenced channel.
#include "net/transport.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <enet/enet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include "net/message.h"

uint32_t netOversized;

static bool enetReady;          // enet_initialize has run
static ENetHost *netHost;       // our end: listening (host) or connecting (joiner)
static ENetPeer *netPeer;       // the other player, once connecting or connected
static bool peerConnected;      // the connect event has been seen and no disconnect since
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

// Nothing larger than a message is buffered for the peer, so a flood cannot grow memory.
static void LimitHost(void)
{
    netHost->maximumPacketSize = MaxMessageSize;
    netHost->maximumWaitingData = 64 * 1024;
}

bool NetOpenHost(uint16_t port)
{
    NetClose(0);
    if (!StartEnet()) return false;
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    address.port = port;
    // One peer: a second player trying to join finds no room and is turned away by ENet.
    netHost = enet_host_create(&address, 1, 1, 0, 0);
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
    netHost = enet_host_create(nullptr, 1, 1, 0, 0);
    if (!netHost) {
        snprintf(errorText, sizeof errorText, "no network socket could be made");
        return false;
    }
    LimitHost();
    netPeer = enet_host_connect(netHost, &address, 1, 0);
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

static NetEventKind Received(ENetEvent &event, uint8_t *data, size_t cap, size_t *size)
{
    size_t length = event.packet->dataLength;
    bool fits = event.peer == netPeer && length <= cap;
    if (fits) memcpy(data, event.packet->data, length);
    enet_packet_destroy(event.packet);
    if (!fits) {
        netOversized++;
        return NetNothing;
    }
    *size = length;
    return NetReceived;
}

NetEventKind NetService(uint32_t waitMs, uint8_t *data, size_t cap, size_t *size)
{
    *size = 0;
    if (!netHost) return NetNothing;
    ENetEvent event;
    if (enet_host_service(netHost, &event, waitMs) <= 0) return NetNothing;
    switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
        netPeer = event.peer;
        peerConnected = true;
        enet_peer_timeout(netPeer, 0, SilenceLimitMs, SilenceLimitMs);
        return NetConnected;
    case ENET_EVENT_TYPE_RECEIVE: return Received(event, data, cap, size);
    case ENET_EVENT_TYPE_DISCONNECT:
        if (event.peer != netPeer) return NetNothing;
        peerConnected = false;
        netPeer = nullptr;
        return NetDisconnected;
    default: return NetNothing;
    }
}

void NetSend(const uint8_t *data, size_t size)
{
    if (!netPeer || !peerConnected) return;
    ENetPacket *packet = enet_packet_create(data, size, ENET_PACKET_FLAG_RELIABLE);
    if (packet && enet_peer_send(netPeer, 0, packet) != 0) enet_packet_destroy(packet);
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
        enet_peer_disconnect_later(netPeer, 0);
        ENetEvent event;
        while (enet_host_service(netHost, &event, waitMs) > 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) break;
        }
    }
    if (netPeer) enet_peer_reset(netPeer);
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
