// rawpeer.h -- the other side of an online connection, played by hand with ENet itself over 127.0.0.1, for the tests of the handshake and the game.
#pragma once
#include <enet/enet.h>

#include <cstdint>
#include <vector>

#include "net/message.h"

// A message's bytes as the game sends them.
std::vector<uint8_t> Bytes(const Message &m);

// A joiner (Connect) or a host (Listen). It answers pings at once when answerPings
// holds, and keeps every message it receives, in order.
struct RawPeer {
    ENetHost *host = nullptr;
    ENetPeer *peer = nullptr;
    bool connected = false, disconnected = false, answerPings = true;
    std::vector<Message> received;

    ~RawPeer();
    void Connect(uint16_t port);
    // Listens on any free port of 127.0.0.1; returns it.
    uint16_t Listen();
    // Sends and flushes at once: on channel 0 reliably, or on channel 1 unsequenced.
    void Send(const std::vector<uint8_t> &bytes, bool reliable = true);
    // Reads everything that has arrived, without waiting.
    void Serve();
    bool Got(uint8_t type) const;
};
