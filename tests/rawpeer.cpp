// rawpeer.cpp -- the other side of an online connection, played by hand with ENet itself over 127.0.0.1, for the tests of the handshake and the game.
#include "rawpeer.h"

// Plays the remote end of a connection with one ENet host that has a single peer slot and two
// channels. Connect and Listen only set it up; the handshake advances and messages arrive while
// Serve is called, so a test has to call it repeatedly. A listening peer has no one to send to
// until Serve has seen the connect event. Bytes that do not decode are dropped without a trace in
// received.
std::vector<uint8_t> Bytes(const Message &m)
{
    uint8_t bytes[MaxMessageSize];
    size_t size = EncodeMessage(m, bytes);
    return std::vector<uint8_t>(bytes, bytes + size);
}

RawPeer::~RawPeer()
{
    if (host) enet_host_destroy(host);
}

void RawPeer::Connect(uint16_t port)
{
    host = enet_host_create(nullptr, 1, 2, 0, 0);
    ENetAddress address;
    enet_address_set_host(&address, "127.0.0.1");
    address.port = port;
    peer = enet_host_connect(host, &address, 2, 0);
}

uint16_t RawPeer::Listen()
{
    ENetAddress address;
    enet_address_set_host(&address, "127.0.0.1");
    // Port 0 lets the system choose a free port, which ENet then stores in the host's address.
    address.port = 0;
    host = enet_host_create(&address, 1, 2, 0, 0);
    return host->address.port;
}

void RawPeer::Send(const std::vector<uint8_t> &bytes, bool reliable)
{
    ENetPacket *p = enet_packet_create(bytes.empty() ? nullptr : bytes.data(), bytes.size(),
                                       reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
    enet_peer_send(peer, reliable ? 0 : 1, p);
    enet_host_flush(host);
}

void RawPeer::Serve()
{
    ENetEvent e;
    while (enet_host_service(host, &e, 0) > 0) {
        if (e.type == ENET_EVENT_TYPE_CONNECT) peer = e.peer, connected = true;
        if (e.type == ENET_EVENT_TYPE_DISCONNECT) disconnected = true;
        if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
        Message m;
        if (DecodeMessage(e.packet->data, e.packet->dataLength, &m)) {
            received.push_back(m);
            if (m.type == MsgPing && answerPings) {
                // The ping is already stored, so changing the type here alters just the reply,
                // which carries the ping's other fields back unchanged.
                m.type = MsgPong;
                Send(Bytes(m), false);
            }
        }
        // A received packet belongs to the receiver, so it is destroyed whether or not it decoded.
        enet_packet_destroy(e.packet);
    }
}

bool RawPeer::Got(uint8_t type) const
{
    for (const Message &m : received)
        if (m.type == type) return true;
    return false;
}
