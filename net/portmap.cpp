// portmap.cpp -- asking the home router to forward the hosted game's UDP port: UPnP IGD, else NAT-PMP, on a thread of its own.
//
// Each hosting gets a worker from a small static pool. The worker asks, publishes what
// came of it through its stage, holds the mapping (renewing it at half its lease) until
// it is released, then removes it. Only atomics cross between the threads; what the
// worker writes besides is written before the stage that tells of it. A worker the host
// stopped waiting for goes on alone until its router answers or its socket times out,
// and then removes whatever it was granted; so does one still running as the program
// ends, unless the program ends first, in which case the lease runs out.
#include "net/portmap.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>
#include <natpmp.h>
#include <sys/select.h>
#include <system_error>
#include <thread>

enum {
    MaxWorkers = 4,        // hostings whose workers may still be finishing
    HoldPollMs = 100,      // how soon a held mapping notices its release
    RemoveLimitMs = 1000,  // a NAT-PMP removal waits this long for its answer
    ShortestRenewSeconds = 1,
};

// What a worker is doing, as the host's dialog sees it. Each step before Open has a
// time limit in the dialog.
enum Stage {
    StageStarting,
    StageDiscovering,   // listening for UPnP routers on the network
    StageDescribing,    // reading a router's description
    StageAskingAddress, // its external address
    StageMapping,       // AddPortMapping
    StageVerifying,     // reading the mapping back
    StageNatPmpAddress, // NAT-PMP: the public address
    StageNatPmpMapping, // NAT-PMP: the mapping
    StageOpen,
    StageFailed,
};

struct Worker {
    std::atomic<bool> running;  // its thread has not finished; the slot is taken
    std::atomic<bool> released; // hosting ended or the host gave up: remove and stop
    std::atomic<int> stage;     // a Stage; external and externalPort are set before StageOpen
    uint16_t port;              // the port the game listens on: the only one ever mapped
    PortMapRouter router;
    char external[INET_ADDRSTRLEN];
    uint16_t externalPort;
};

// A UPnP router as one worker knows it.
struct Upnp {
    UPNPUrls urls;
    IGDdatas data;
    char lan[64];      // our address as the router sees us: the mapping's internal client
    bool mapped;       // a mapping was asked for and not refused: it is removed at the end
    unsigned lease;    // seconds the router says are left, 0 when it did not say
};

// A NAT-PMP gateway as one worker knows it.
struct NatPmp {
    natpmp_t pmp;
    bool opened;       // initnatpmp succeeded: closenatpmp at the end
    bool mapped;       // a mapping request was sent: it is removed at the end
    unsigned lease;    // the lifetime the gateway granted
};

static Worker workers[MaxWorkers]; // the pool; a slot is free while not running
static Worker *current;            // the hosting under way, for the dialog; null when none
static PortMapState shownState;    // what PortMapStep answered last
static int seenStage;              // the worker's stage at the last step
static uint32_t seenAtMs;          // when the dialog first saw that stage
static char shownAddress[INET_ADDRSTRLEN];
static uint16_t shownPort;
static bool keepToThisMachine;     // the tests' guard: only routers on 127.0.0.0/8

static const char lanDescription[] = "Fizzbane";
static const char igdType[] = "urn:schemas-upnp-org:device:InternetGatewayDevice:1";

// ---------------------------------------------------------------- the worker's side

static int64_t SteadyMs(void)
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

static void Enter(Worker *w, Stage stage) { w->stage.store(stage, std::memory_order_release); }

// An IPv4 address a player could type: not empty, not 0.0.0.0.
static bool UsableAddress(const char *text)
{
    in_addr address;
    return inet_pton(AF_INET, text, &address) == 1 && address.s_addr != 0;
}

// Finds the router: straight from its description URL, or by listening on the network.
static bool FindUpnp(Worker *w, Upnp *u)
{
    if (w->router.way == PortMapUpnpAt) {
        Enter(w, StageDescribing);
        if (!UPNP_GetIGDFromUrl(w->router.where, &u->urls, &u->data, u->lan, sizeof u->lan))
            return false;
    } else {
        Enter(w, StageDiscovering);
        int error = 0;
        UPNPDev *devices = upnpDiscoverDevice(igdType, PortMapDiscoverMs, nullptr, nullptr,
                                              UPNP_LOCAL_PORT_ANY, 0, 2, &error);
        if (!devices || w->released) {
            freeUPNPDevlist(devices);
            return false;
        }
        Enter(w, StageDescribing);
        int found = UPNP_GetValidIGD(devices, &u->urls, &u->data, u->lan, sizeof u->lan);
        freeUPNPDevlist(devices);
        if (found != 1) return false; // none, one not connected, or no gateway at all
    }
    // A description without a WANIPConnection (or a garbled one) names no service.
    return u->data.first.servicetype[0] != 0 && u->urls.controlURL && u->urls.controlURL[0];
}

// AddPortMapping for our port to our address. Only a refusal says for sure that nothing
// was mapped; a lost or garbled answer may hide a mapping, which is removed at the end.
static bool AddUpnp(Worker *w, Upnp *u, const char *port)
{
    char lease[16];
    snprintf(lease, sizeof lease, "%d", PortMapLeaseSeconds);
    int answer = UPNP_AddPortMapping(u->urls.controlURL, u->data.first.servicetype, port, port,
                                     u->lan, lanDescription, "UDP", nullptr, lease);
    if (answer <= 0 && answer != UPNPCOMMAND_INVALID_ARGS) u->mapped = true;
    return answer == UPNPCOMMAND_SUCCESS && !w->released;
}

// The mapping read back: a router that garbled its answer, or mapped the port to another
// machine, has not opened it for us. Notes the lease it says is left.
static bool VerifyUpnp(Worker *w, Upnp *u, const char *port)
{
    char client[64] = "", inPort[16] = "", desc[96] = "", enabled[16] = "", left[32] = "";
    int answer = UPNP_GetSpecificPortMappingEntry(u->urls.controlURL, u->data.first.servicetype,
                                                  port, "UDP", nullptr, client, inPort, desc,
                                                  enabled, left);
    u->lease = (unsigned)strtoul(left, nullptr, 10);
    return answer == UPNPCOMMAND_SUCCESS && strcmp(client, u->lan) == 0 &&
           strtoul(inPort, nullptr, 10) == w->port;
}

static bool AskUpnp(Worker *w, Upnp *u)
{
    if (!FindUpnp(w, u) || w->released) return false;
    Enter(w, StageAskingAddress);
    char external[64] = "", port[8];
    int answer = UPNP_GetExternalIPAddress(u->urls.controlURL, u->data.first.servicetype, external);
    if (answer != UPNPCOMMAND_SUCCESS || !UsableAddress(external) || w->released) return false;
    snprintf(port, sizeof port, "%u", (unsigned)w->port);
    Enter(w, StageMapping);
    if (!AddUpnp(w, u, port)) return false;
    Enter(w, StageVerifying);
    if (!VerifyUpnp(w, u, port)) return false;
    snprintf(w->external, sizeof w->external, "%s", external);
    w->externalPort = w->port;
    return true;
}

// One NAT-PMP request: the public address, or a mapping of our port (lease 0 removes it).
struct NatPmpAsk {
    int type; // NATPMP_RESPTYPE_PUBLICADDRESS or NATPMP_RESPTYPE_UDPPORTMAPPING
    uint16_t external;
    uint32_t lease;
};

static bool SendNatPmp(Worker *w, NatPmp *n, const NatPmpAsk &ask)
{
    if (ask.type == NATPMP_RESPTYPE_PUBLICADDRESS) return sendpublicaddressrequest(&n->pmp) >= 0;
    n->mapped = true; // from the moment it may reach the gateway
    return sendnewportmappingrequest(&n->pmp, NATPMP_PROTOCOL_UDP, w->port, ask.external,
                                     ask.lease) >= 0;
}

// How long to sleep for the answer, the library's next retry, or a look at the release
// flag: at most 50 ms.
static timeval NatPmpWait(NatPmp *n)
{
    timeval wait = {0, 50000};
    if (getnatpmprequesttimeout(&n->pmp, &wait) != 0) return {0, 50000};
    int64_t us = (int64_t)wait.tv_sec * 1000000 + wait.tv_usec;
    if (us < 0) us = 0;
    if (us > 50000) us = 50000;
    return {0, (suseconds_t)us};
}

// Sends the request and waits up to limitMs for its answer; the library retries on its
// schedule. A late answer to an earlier request is passed over and the request sent
// again. Until the removal, a release ends the wait at once.
static bool AskNatPmpOnce(Worker *w, NatPmp *n, const NatPmpAsk &ask, natpmpresp_t *answer,
                          int64_t limitMs, bool removing)
{
    int64_t deadline = SteadyMs() + limitMs;
    if (!SendNatPmp(w, n, ask)) return false;
    for (;;) {
        int result = readnatpmpresponseorretry(&n->pmp, answer);
        bool ours = answer->type == ask.type &&
                    (ask.type == NATPMP_RESPTYPE_PUBLICADDRESS ||
                     answer->pnu.newportmapping.privateport == w->port);
        if (result == 0 && ours) return true;
        if (result == 0 && !SendNatPmp(w, n, ask)) return false;
        if (result != 0 && result != NATPMP_TRYAGAIN) return false;
        if (SteadyMs() >= deadline || (w->released && !removing)) return false;
        timeval wait = NatPmpWait(n);
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(n->pmp.s, &readable);
        select(n->pmp.s + 1, &readable, nullptr, nullptr, &wait);
    }
}

static bool AskNatPmp(Worker *w, NatPmp *n)
{
    in_addr gateway = {};
    bool named = w->router.way == PortMapNatPmpAt;
    if (named && inet_pton(AF_INET, w->router.where, &gateway) != 1) return false;
    Enter(w, StageNatPmpAddress);
    if (initnatpmp(&n->pmp, named ? 1 : 0, gateway.s_addr) != 0) return false;
    n->opened = true;
    natpmpresp_t answer;
    if (!AskNatPmpOnce(w, n, {NATPMP_RESPTYPE_PUBLICADDRESS, 0, 0}, &answer, PortMapStepLimitMs, false))
        return false;
    char external[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &answer.pnu.publicaddress.addr, external, sizeof external);
    if (!UsableAddress(external) || w->released) return false;
    Enter(w, StageNatPmpMapping);
    NatPmpAsk map = {NATPMP_RESPTYPE_UDPPORTMAPPING, w->port, PortMapLeaseSeconds};
    if (!AskNatPmpOnce(w, n, map, &answer, PortMapStepLimitMs, false) ||
        answer.pnu.newportmapping.mappedpublicport == 0)
        return false;
    snprintf(w->external, sizeof w->external, "%s", external);
    w->externalPort = answer.pnu.newportmapping.mappedpublicport;
    n->lease = answer.pnu.newportmapping.lifetime;
    return true;
}

// Asks again for the same mapping as its lease nears its end; a refusal changes nothing
// here, as the old lease still runs.
static void Renew(Worker *w, Upnp *u, NatPmp *n)
{
    if (u->mapped) {
        char port[8];
        snprintf(port, sizeof port, "%u", (unsigned)w->port);
        if (AddUpnp(w, u, port)) VerifyUpnp(w, u, port);
        return;
    }
    natpmpresp_t answer;
    NatPmpAsk map = {NATPMP_RESPTYPE_UDPPORTMAPPING, w->externalPort, PortMapLeaseSeconds};
    if (AskNatPmpOnce(w, n, map, &answer, PortMapStepLimitMs, false))
        n->lease = answer.pnu.newportmapping.lifetime;
}

// Half the lease the router says is left (ours when it says none), at least a second.
static int64_t RenewalMs(unsigned granted)
{
    int64_t seconds = PortMapLeaseSeconds;
    if (granted > 0 && granted < seconds) seconds = granted;
    seconds /= 2;
    return 1000 * (seconds < ShortestRenewSeconds ? (int64_t)ShortestRenewSeconds : seconds);
}

// While hosting lasts.
static void Hold(Worker *w, Upnp *u, NatPmp *n)
{
    int64_t renewAt = SteadyMs() + RenewalMs(u->mapped ? u->lease : n->lease);
    while (!w->released) {
        std::this_thread::sleep_for(std::chrono::milliseconds(HoldPollMs));
        if (w->released || SteadyMs() < renewAt) continue;
        Renew(w, u, n);
        renewAt = SteadyMs() + RenewalMs(u->mapped ? u->lease : n->lease);
    }
}

static void Remove(Worker *w, Upnp *u, NatPmp *n)
{
    if (u->mapped) {
        char port[8];
        snprintf(port, sizeof port, "%u", (unsigned)w->port);
        UPNP_DeletePortMapping(u->urls.controlURL, u->data.first.servicetype, port, "UDP", nullptr);
    }
    if (n->mapped) {
        natpmpresp_t answer;
        AskNatPmpOnce(w, n, {NATPMP_RESPTYPE_UDPPORTMAPPING, 0, 0}, &answer, RemoveLimitMs, true);
    }
}

static void Work(Worker *w)
{
    Upnp u;
    NatPmp n;
    memset(&u, 0, sizeof u);
    memset(&n, 0, sizeof n);
    bool open = false;
    if (w->router.way != PortMapNatPmpAt) open = AskUpnp(w, &u);
    // A UPnP router that was found but failed is still a router that answered; NAT-PMP
    // is for networks where none did.
    bool upnpAnswered = u.data.first.servicetype[0] != 0;
    if (!open && !upnpAnswered && w->router.way != PortMapUpnpAt && !w->released)
        open = AskNatPmp(w, &n);
    Enter(w, open ? StageOpen : StageFailed);
    if (open) Hold(w, &u, &n);
    Remove(w, &u, &n);
    FreeUPNPUrls(&u.urls);
    if (n.opened) closenatpmp(&n.pmp);
    w->running.store(false, std::memory_order_release);
}

// ---------------------------------------------------------------- the host's side

static bool OnThisMachine(const PortMapRouter &router)
{
    if (router.way == PortMapUpnpAt) return strncmp(router.where, "http://127.", 11) == 0;
    if (router.way == PortMapNatPmpAt) return strncmp(router.where, "127.", 4) == 0;
    return false;
}

static Worker *FreeWorker(void)
{
    for (Worker &w : workers)
        if (!w.running.load(std::memory_order_acquire)) return &w;
    return nullptr;
}

// The longest the dialog waits on a stage: discovery listens for its own time first.
static uint32_t StageLimitMs(int stage)
{
    return stage == StageDiscovering ? PortMapDiscoverMs + PortMapStepLimitMs : PortMapStepLimitMs;
}

void PortMapStart(uint16_t port, const PortMapRouter &router, uint32_t nowMs)
{
    PortMapRelease();
    shownState = PortMapNotAsked;
    if (router.way == PortMapNoRouter || (keepToThisMachine && !OnThisMachine(router))) return;
    shownState = PortMapFailed;
    Worker *w = FreeWorker();
    if (!w) return; // every slot still waits on a router that never answered
    w->released = false;
    w->stage = StageStarting;
    w->port = port;
    w->router = router;
    w->router.where[sizeof w->router.where - 1] = 0;
    w->external[0] = 0;
    w->externalPort = 0;
    w->running = true;
    try {
        std::thread(Work, w).detach();
    } catch (const std::system_error &) {
        w->running = false;
        return;
    }
    current = w;
    shownState = PortMapAsking;
    seenStage = StageStarting;
    seenAtMs = nowMs;
}

PortMapState PortMapStep(uint32_t nowMs)
{
    if (shownState != PortMapAsking) return shownState;
    int stage = current->stage.load(std::memory_order_acquire);
    if (stage == StageOpen) {
        memcpy(shownAddress, current->external, sizeof shownAddress);
        shownPort = current->externalPort;
        shownState = PortMapOpen;
    } else if (stage == StageFailed) {
        PortMapRelease();
        shownState = PortMapFailed;
    } else if (stage != seenStage) {
        seenStage = stage;
        seenAtMs = nowMs;
    } else if (nowMs - seenAtMs > StageLimitMs(stage)) {
        PortMapRelease();
        shownState = PortMapFailed;
    }
    return shownState;
}

const char *PortMapExternalAddress(void) { return shownAddress; }
uint16_t PortMapExternalPort(void) { return shownPort; }

void PortMapRelease(void)
{
    if (current) current->released.store(true, std::memory_order_release);
    current = nullptr;
    shownState = PortMapNotAsked;
}

bool PortMapShutdown(uint32_t waitMs)
{
    PortMapRelease();
    int64_t deadline = SteadyMs() + waitMs;
    for (;;) {
        bool busy = false;
        for (Worker &w : workers) busy = busy || w.running.load(std::memory_order_acquire);
        if (!busy) return true;
        if (SteadyMs() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void PortMapKeepToThisMachine(void) { keepToThisMachine = true; }
