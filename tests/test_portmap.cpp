// test_portmap.cpp -- asking the router for the host's port against fake routers on 127.0.0.1: UPnP IGD and NAT-PMP, their refusals, garbage and silence, the time limits, renewals and removal.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "fakerouter.h"
#include "net/portmap.h"

namespace {

// Checks that a port mapping is asked for, renewed and removed by a worker while the caller polls
// its state. A test starts a fake router, calls PortMapStart, polls PortMapStep until it stops
// reporting PortMapAsking, then compares the requests and mappings the fake recorded.
// PortMapRelease gives the mapping up, but the removal is certain to be over only once
// PortMapShutdown has returned true, so the final checks follow it. The dialog's clock is a number
// passed in, so its time limits can be crossed without waiting; WaitMs bounds the waits in real
// time.
enum { Port = 27963, WaitMs = 10000 };

PortMapRouter Upnp(const std::string &url)
{
    PortMapRouter router = {PortMapUpnpAt, {}};
    // A URL longer than the fixed array is cut, and the text stays terminated.
    snprintf(router.where, sizeof router.where, "%s", url.c_str());
    return router;
}

PortMapRouter NatPmpHere()
{
    // No port is given because NAT-PMP has a fixed one, 5351, which the fake gateway must
    // therefore get hold of.
    PortMapRouter router = {PortMapNatPmpAt, "127.0.0.1"};
    return router;
}

// The dialog's view once the worker has come to an answer, on a dialog clock that
// stands at nowMs (so no time limit runs out while the router is slow to answer).
PortMapState Settle(uint32_t nowMs = 0)
{
    auto start = std::chrono::steady_clock::now();
    PortMapState state = PortMapStep(nowMs);
    // Real time bounds the loop. If the worker never answers, PortMapAsking is returned and the
    // caller's expectation fails instead of the test hanging.
    while (state == PortMapAsking && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(WaitMs)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        state = PortMapStep(nowMs);
    }
    return state;
}

size_t Count(FakeRouter &router, const std::string &action)
{
    size_t n = 0;
    for (const FakeRequest &r : router.Requests()) n += r.action == action;
    return n;
}

// The last request of the action the router took; an empty one when none came.
FakeRequest Last(FakeRouter &router, const std::string &action)
{
    // Works on its own copy, so both iterators belong to one list even if the router takes more
    // requests meanwhile.
    std::vector<FakeRequest> requests = router.Requests();
    for (auto r = requests.rbegin(); r != requests.rend(); ++r)
        if (r->action == action) return *r;
    return {};
}

// Every test leaves no worker behind, so the next one starts from nothing.
class PortMapTest : public testing::Test {
  protected:
    // This also runs when an ASSERT has ended the test early. Many tests have already shut down by
    // then, so a second call with no worker left must return true as well.
    void TearDown() override { EXPECT_TRUE(PortMapShutdown(WaitMs)) << "a worker never finished"; }
};

// ---------------------------------------------------------------- UPnP IGD

using UpnpMapping = PortMapTest;

TEST_F(UpnpMapping, AsksForOurUdpPortToOurAddressWithALeaseAndShowsTheExternalAddress)
{
    FakeIgd igd;
    PortMapStart(Port, Upnp(igd.DescriptionUrl()), 0);
    EXPECT_EQ(PortMapStep(0), PortMapAsking);
    ASSERT_EQ(Settle(), PortMapOpen);
    EXPECT_STREQ(PortMapExternalAddress(), FakeIgd::external);
    EXPECT_EQ(PortMapExternalPort(), Port);
    ASSERT_EQ(Count(igd, "AddPortMapping"), 1u);
    FakeRequest add = Last(igd, "AddPortMapping");
    std::map<std::string, std::string> asked = {
        {"NewExternalPort", std::to_string(Port)}, {"NewInternalPort", std::to_string(Port)},
        {"NewProtocol", "UDP"},                    {"NewInternalClient", "127.0.0.1"},
        {"NewLeaseDuration", "3600"},              {"NewEnabled", "1"},
    };
    // Indexing a map with a missing name yields an empty string, so an argument that was never
    // sent fails the comparison.
    for (const auto &a : asked) EXPECT_EQ(add.args[a.first], a.second) << a.first;
    EXPECT_EQ(igd.Mappings().size(), 1u);
    EXPECT_EQ(Count(igd, "DeletePortMapping"), 0u) << "held while hosting lasts";

    PortMapRelease();
    // The state changes at once on release, while the removal itself is left to the worker. That
    // is why the request is looked up only after the shutdown.
    EXPECT_EQ(PortMapStep(0), PortMapNotAsked);
    ASSERT_TRUE(PortMapShutdown(WaitMs));
    FakeRequest removed = Last(igd, "DeletePortMapping");
    EXPECT_EQ(removed.args["NewExternalPort"], std::to_string(Port));
    EXPECT_EQ(removed.args["NewProtocol"], "UDP");
    EXPECT_TRUE(igd.Mappings().empty());
}

TEST_F(UpnpMapping, ARouterThatRefusesOrAnswersGarbageLeavesNothingMapped)
{
    // The cases follow the order of the exchange: description, external address, mapping,
    // read-back. A failure in the first two stages must come before any AddPortMapping; from the
    // mapping on, exactly one has been sent.
    struct Case {
        const char *action;
        FakeAnswer answer;
        size_t adds; // AddPortMapping requests the router saw
    } cases[] = {
        {"description", AnswerRefusing, 0},
        {"description", AnswerGarbage, 0},
        {"GetExternalIPAddress", AnswerRefusing, 0},
        {"GetExternalIPAddress", AnswerGarbage, 0},
        {"AddPortMapping", AnswerRefusing, 1},
        // Mapped, but the read-back is garbled: not open, and removed again.
        {"GetSpecificPortMappingEntry", AnswerGarbage, 1},
        {"GetSpecificPortMappingEntry", AnswerRefusing, 1},
    };
    for (const Case &c : cases) {
        std::string name = std::string(c.action) + (c.answer == AnswerGarbage ? " garbage" : " refused");
        FakeIgd igd;
        // Set before the start, so that the worker cannot get past this stage with a normal
        // answer.
        igd.Answer(c.action, c.answer);
        PortMapStart(Port, Upnp(igd.DescriptionUrl()), 0);
        EXPECT_EQ(Settle(), PortMapFailed) << name;
        EXPECT_EQ(Count(igd, "AddPortMapping"), c.adds) << name;
        ASSERT_TRUE(PortMapShutdown(WaitMs)) << name;
        // Checked after the shutdown because a failure in the read-back leaves a mapping that the
        // worker still has to remove.
        EXPECT_TRUE(igd.Mappings().empty()) << name;
    }
}

TEST_F(UpnpMapping, NoRouterAtTheAddressFails)
{
    std::string url;
    {
        FakeIgd gone; // its port, closed again: nothing answers there
        // The URL is copied out, since the router is gone at the end of this block.
        url = gone.DescriptionUrl();
    }
    PortMapStart(Port, Upnp(url), 0);
    EXPECT_EQ(Settle(), PortMapFailed);
}

// The dialog gives up on a step that takes longer than its limit; the worker, stuck in
// the request, finishes once the router lets go, and removes what it may have mapped.
TEST_F(UpnpMapping, ARouterThatNeverAnswersRunsOutTheTimeLimitOfItsStep)
{
    const char *const silent[] = {"description", "GetExternalIPAddress", "AddPortMapping",
                                  "GetSpecificPortMappingEntry"};
    for (const char *action : silent) {
        FakeIgd igd;
        igd.Answer(action, AnswerNever);
        PortMapStart(Port, Upnp(igd.DescriptionUrl()), 0);
        // The clock moves only once the worker is held in this very request, so the limit that
        // runs out is that of this step and not of an earlier one.
        ASSERT_TRUE(igd.WaitFor(action, 1, WaitMs)) << action;
        EXPECT_EQ(PortMapStep(1000), PortMapAsking) << action;
        // The limit counts from the step seen at 1000, not from the start at 0, and reaching it
        // exactly is still in time; one millisecond more fails.
        EXPECT_EQ(PortMapStep(1000 + PortMapStepLimitMs), PortMapAsking) << action << ": at the limit";
        EXPECT_EQ(PortMapStep(1001 + PortMapStepLimitMs), PortMapFailed) << action << ": past it";
        EXPECT_EQ(PortMapStep(99999), PortMapFailed) << action << ": failed stays failed";
        // Goes back to normal answers before letting go, or a later request of the same kind, such
        // as one made while cleaning up, would be held again.
        igd.Answer(action, AnswerNormally);
        igd.LetGo(); // the held connection closes; the worker's request fails
        ASSERT_TRUE(PortMapShutdown(WaitMs)) << action;
        EXPECT_TRUE(igd.Mappings().empty()) << action;
    }
}

TEST_F(UpnpMapping, TheMappingIsRenewedAtHalfTheLeaseTheRouterSaysIsLeft)
{
    FakeIgd igd;
    // The router reports 2 seconds left although 3600 were asked for. Half of that is 1 second, so
    // the renewal falls well inside WaitMs; half of 3600 would be 1800 seconds.
    igd.LeaseLeft(2);
    PortMapStart(Port, Upnp(igd.DescriptionUrl()), 0);
    ASSERT_EQ(Settle(), PortMapOpen);
    ASSERT_TRUE(igd.WaitFor("AddPortMapping", 2, WaitMs)) << "renewed after a second";
    FakeRequest renewal = Last(igd, "AddPortMapping");
    EXPECT_EQ(renewal.args["NewExternalPort"], std::to_string(Port));
    EXPECT_EQ(renewal.args["NewInternalPort"], std::to_string(Port));
    EXPECT_EQ(renewal.args["NewInternalClient"], "127.0.0.1");
    // The renewal asks for the full lease again, not for the 2 seconds reported.
    EXPECT_EQ(renewal.args["NewLeaseDuration"], "3600");
    PortMapRelease();
    ASSERT_TRUE(PortMapShutdown(WaitMs));
    EXPECT_TRUE(igd.Mappings().empty());
}

TEST_F(UpnpMapping, HostingAgainRemovesTheMappingBeforeAskingForTheNewPort)
{
    FakeIgd igd;
    PortMapStart(Port, Upnp(igd.DescriptionUrl()), 0);
    ASSERT_EQ(Settle(), PortMapOpen);
    // Started again with no release in between, so the start itself has to see to it that the old
    // mapping goes.
    PortMapStart(Port + 1, Upnp(igd.DescriptionUrl()), 0);
    ASSERT_EQ(Settle(), PortMapOpen);
    EXPECT_EQ(PortMapExternalPort(), Port + 1);
    ASSERT_TRUE(igd.WaitFor("DeletePortMapping", 1, WaitMs));
    auto held = igd.Mappings();
    ASSERT_EQ(held.size(), 1u);
    // Mappings are keyed by external port and protocol, here 27964/UDP. With the size of 1 checked
    // above, this shows that the entry for 27963 is gone.
    EXPECT_EQ(held.begin()->first, std::to_string(Port + 1) + "/UDP");
    PortMapRelease();
    ASSERT_TRUE(PortMapShutdown(WaitMs));
    EXPECT_TRUE(igd.Mappings().empty());
}

// ---------------------------------------------------------------- NAT-PMP

using NatPmpMapping = PortMapTest;

TEST_F(NatPmpMapping, AsksTheGatewayForOurUdpPortAndShowsThePortItGranted)
{
    FakeNatPmp gateway;
    ASSERT_TRUE(gateway.Listening()) << "port 5351 of 127.0.0.1 stayed taken";
    // The gateway grants 40000 although 27963 is asked for, so the two ports cannot be confused in
    // the checks below.
    gateway.Grant(40000, 0);
    PortMapStart(Port, NatPmpHere(), 0);
    ASSERT_EQ(Settle(), PortMapOpen);
    EXPECT_STREQ(PortMapExternalAddress(), FakeNatPmp::external);
    EXPECT_EQ(PortMapExternalPort(), 40000) << "the gateway's choice is the one to give out";
    std::vector<FakeRequest> requests = gateway.Requests();
    // The exact count makes the indexing below sound: the address is asked first, then the
    // mapping.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].action, "address");
    std::map<std::string, std::string> asked = {
        {"protocol", "UDP"}, {"port", std::to_string(Port)}, {"external", std::to_string(Port)},
        {"lifetime", "3600"}};
    EXPECT_EQ(requests[1].action, "map");
    // The whole argument list is compared, so an unexpected extra argument fails too.
    EXPECT_EQ(requests[1].args, asked);

    PortMapRelease();
    ASSERT_TRUE(PortMapShutdown(WaitMs));
    requests = gateway.Requests();
    ASSERT_EQ(requests.size(), 3u);
    // NAT-PMP has no separate delete request: a removal is a map request with lifetime 0 and
    // external port 0. The internal port names the mapping, so the granted 40000 does not appear.
    std::map<std::string, std::string> removal = {
        {"protocol", "UDP"}, {"port", std::to_string(Port)}, {"external", "0"}, {"lifetime", "0"}};
    EXPECT_EQ(requests[2].args, removal);
    EXPECT_TRUE(gateway.Mappings().empty());
}

TEST_F(NatPmpMapping, AGatewayThatRefusesOrAnswersGarbageLeavesNothingMapped)
{
    // One gateway serves all the cases, so its request list keeps growing from case to case.
    FakeNatPmp gateway;
    ASSERT_TRUE(gateway.Listening());
    struct Case {
        const char *action;
        FakeAnswer answer;
        size_t maps;
    } cases[] = {
        {"address", AnswerRefusing, 0},
        {"address", AnswerGarbage, 0},
        {"map", AnswerRefusing, 1},
        {"map", AnswerGarbage, 1},
    };
    for (const Case &c : cases) {
        std::string name = std::string(c.action) + (c.answer == AnswerGarbage ? " garbage" : " refused");
        // Requests from earlier cases are still listed, so only the growth from here on belongs to
        // this case.
        size_t before = Count(gateway, "map");
        gateway.Answer(c.action, c.answer);
        PortMapStart(Port, NatPmpHere(), 0);
        EXPECT_EQ(Settle(), PortMapFailed) << name;
        // Asked once; a removal may follow, the answer it gets aside.
        EXPECT_GE(Count(gateway, "map") - before, c.maps) << name;
        // With maps at 0 the check above holds for any unsigned difference, so that no mapping was
        // asked for needs an exact comparison.
        if (c.maps == 0) {
            EXPECT_EQ(Count(gateway, "map"), before) << name;
        }
        ASSERT_TRUE(PortMapShutdown(WaitMs)) << name;
        // Restored only after the worker has finished, so that each case has a single faulty
        // stage.
        gateway.Answer(c.action, AnswerNormally);
        EXPECT_TRUE(gateway.Mappings().empty()) << name;
    }
}

TEST_F(NatPmpMapping, AGatewayThatNeverAnswersRunsOutTheTimeLimitOfItsStep)
{
    FakeNatPmp gateway;
    ASSERT_TRUE(gateway.Listening());
    for (const char *action : {"address", "map"}) {
        // NAT-PMP runs over UDP, so there is no held connection to close and this test needs no
        // LetGo as the UPnP one does.
        gateway.Answer(action, AnswerNever);
        PortMapStart(Port, NatPmpHere(), 0);
        ASSERT_TRUE(gateway.WaitFor(action, 1, WaitMs)) << action;
        EXPECT_EQ(PortMapStep(1000), PortMapAsking) << action;
        EXPECT_EQ(PortMapStep(1000 + PortMapStepLimitMs), PortMapAsking) << action;
        // As with UPnP, the limit runs from the first step seen at 1000 and is passed one
        // millisecond after it is reached.
        EXPECT_EQ(PortMapStep(1001 + PortMapStepLimitMs), PortMapFailed) << action;
        // The worker notices the release between the library's retries.
        ASSERT_TRUE(PortMapShutdown(WaitMs)) << action;
        gateway.Answer(action, AnswerNormally);
        EXPECT_TRUE(gateway.Mappings().empty()) << action;
    }
}

TEST_F(NatPmpMapping, TheMappingIsRenewedAtHalfTheLifetimeGranted)
{
    FakeNatPmp gateway;
    ASSERT_TRUE(gateway.Listening());
    // A lifetime of 2 seconds is granted in place of the 3600 asked for, so the renewal is due
    // after 1 second.
    gateway.Grant(0, 2);
    PortMapStart(Port, NatPmpHere(), 0);
    ASSERT_EQ(Settle(), PortMapOpen);
    ASSERT_TRUE(gateway.WaitFor("map", 2, WaitMs)) << "renewed after a second";
    FakeRequest renewal = Last(gateway, "map");
    EXPECT_EQ(renewal.args["port"], std::to_string(Port));
    EXPECT_EQ(renewal.args["external"], std::to_string(Port));
    // The short grant does not carry over: the renewal asks for 3600 again.
    EXPECT_EQ(renewal.args["lifetime"], "3600");
    PortMapRelease();
    ASSERT_TRUE(PortMapShutdown(WaitMs));
    EXPECT_TRUE(gateway.Mappings().empty());
}

// ---------------------------------------------------------------- not asking

TEST_F(PortMapTest, NothingIsAskedWhenThePlayerTurnedItOffOrTheRouterIsNotOnThisMachine)
{
    // None of the cases is given this router's URL; it is here so that its request list can be
    // shown to stay empty.
    FakeIgd igd;
    struct Case {
        const char *name;
        PortMapRouter router;
    } cases[] = {
        {"turned off", {PortMapNoRouter, ""}},
        // The tests' guard (test_main): anything past this machine is never asked.
        {"any router", {PortMapAnyRouter, ""}},
        {"a router elsewhere", Upnp("http://192.0.2.1:5000/rootDesc.xml")},
        {"a gateway elsewhere", {PortMapNatPmpAt, "192.0.2.1"}},
    };
    for (const Case &c : cases) {
        PortMapStart(Port, c.router, 0);
        EXPECT_EQ(PortMapStep(0), PortMapNotAsked) << c.name;
        // Nothing was started, so no time limit runs either: much later the state is still
        // PortMapNotAsked and has not turned into PortMapFailed.
        EXPECT_EQ(PortMapStep(99999), PortMapNotAsked) << c.name;
    }
    // A release with nothing asked for must be accepted, and must not send a removal.
    PortMapRelease();
    EXPECT_TRUE(igd.Requests().empty());
}

} // namespace
