// portmap.h -- asking the home router to forward the hosted game's UDP port: UPnP IGD, else NAT-PMP, on a thread of its own.
//
// A player behind a home router cannot be reached from the internet unless the router
// forwards the port. While a game is hosted, the router is asked for exactly the port
// the game listens on, for a lease that runs out by itself (renewed while hosting
// lasts), and the mapping is removed when hosting ends. The router's answers come on a
// worker thread, so the host's dialog keeps moving; the caller passes the clock.
#pragma once
#include <cstdint>

enum {
    PortMapLeaseSeconds = 3600, // a crashed game's mapping lapses within the hour
    PortMapDiscoverMs = 2000,   // how long UPnP discovery listens for a router
    PortMapStepLimitMs = 3000,  // the longest the host waits on any one step
    PortMapWhereSize = 200,     // a description URL or a gateway's address, its zero included
};

// Which router the host asks.
enum PortMapWay {
    PortMapAnyRouter, // a UPnP router found on the network, else NAT-PMP at the default gateway
    PortMapNoRouter,  // the player does not want the router asked
    PortMapUpnpAt,    // the UPnP router whose root description is at the URL in where
    PortMapNatPmpAt,  // NAT-PMP at the gateway whose IPv4 address is in where
};
struct PortMapRouter {
    PortMapWay way;
    char where[PortMapWhereSize];
};

// What the host's dialog shows: not asked, still asking, the port open (the router's
// address and port to give out), or no router answered or it refused.
enum PortMapState { PortMapNotAsked, PortMapAsking, PortMapOpen, PortMapFailed };

// The host's dialog, once hosting listens on port: the router is asked to forward UDP
// port to this machine. Ends whatever was asked before, as PortMapRelease does.
void PortMapStart(uint16_t port, const PortMapRouter &router, uint32_t nowMs);
// Once a frame while the dialog shows it. A step that lasts longer than its limit
// counts as failed; a mapping the router grants after that is removed again.
PortMapState PortMapStep(uint32_t nowMs);
// Once open: the router's external address (an IPv4 address) and the port it forwards
// to ours (NAT-PMP routers may choose another).
const char *PortMapExternalAddress(void);
uint16_t PortMapExternalPort(void);
// Hosting has ended, however it ended: the mapping is removed on the worker thread, so
// the caller never waits. Safe to call when nothing was asked.
void PortMapRelease(void);
// The program is closing, or a test wants the routers' last word: PortMapRelease, then
// waits up to waitMs for every worker to finish its removal. False when one has not.
bool PortMapShutdown(uint32_t waitMs);

// The tests call this first: from then on only routers named on 127.0.0.0/8 are asked,
// and any other choice asks nothing, so no test reaches past this machine.
void PortMapKeepToThisMachine(void);
