// test_handshake.cpp -- the handshake and the connection against a peer that sends what it likes, over 127.0.0.1: empty, too long and flooding packets, a wrong hello or welcome, silence, and the time limits on a clock the test moves.
#include <gtest/gtest.h>

#include <enet/enet.h>
#include <cstring>
#include <string>
#include <vector>

#include "net/handshake.h"
#include "net/lockstep.h"
#include "net/message.h"
#include "net/transport.h"
#include "rawpeer.h"

namespace {

uint32_t fakeNow;
uint32_t FakeClock() { return fakeNow; }

std::vector<uint8_t> Hello()
{
    Message m = {};
    m.type = MsgHello;
    m.version = ProtocolVersion;
    return Bytes(m);
}

// Both sides served by turns (a millisecond apart in real time, for ENet; stepMs apart on
// the handshake's clock) until done holds or about two seconds pass; the handshake's
// state at the end.
template <typename Done>
HandshakeState Exchange(std::vector<RawPeer *> raws, Done done, HandshakeState *state, uint32_t stepMs = 1)
{
    for (int k = 0; k < 2000 && !done() && *state == HandshakeWaiting; k++) {
        for (RawPeer *r : raws) r->Serve();
        *state = HandshakeStep(1);
        fakeNow += stepMs;
    }
    for (RawPeer *r : raws) r->Serve();
    return *state;
}

class HostHandshake : public testing::Test {
  protected:
    uint16_t port = 0;
    HandshakeState state = HandshakeWaiting;
    void SetUp() override
    {
        fakeNow = 1000;
        netOversized = 0;
        Message offer = {};
        offer.seed = 99;
        offer.match = MatchTwoPlayer;
        ASSERT_TRUE(HandshakeHost(0, offer, FakeClock));
        port = NetLocalPort();
    }
    void TearDown() override { NetClose(0); }
    void ConnectAndWait(RawPeer &raw, std::vector<RawPeer *> others = {})
    {
        raw.Connect(port);
        others.push_back(&raw);
        Exchange(others, [&] { return raw.connected; }, &state, 0);
        ASSERT_TRUE(raw.connected);
    }
    // Says hello and plays the exchange until the welcome comes or the handshake ends.
    void HelloUntilWelcomed(RawPeer &raw)
    {
        raw.Send(Hello());
        Exchange({&raw}, [&] { return raw.Got(MsgWelcome); }, &state);
    }
};

TEST_F(HostHandshake, AHelloIsMeasuredAndWelcomedWithTheDelay)
{
    RawPeer raw;
    ConnectAndWait(raw);
    HelloUntilWelcomed(raw);
    EXPECT_EQ(state, HandshakeDone);
    ASSERT_TRUE(raw.Got(MsgWelcome));
    EXPECT_EQ(handshakeSamples, (uint32_t)MeasurePings) << "every ping came back";
    EXPECT_EQ(raw.received.back().delay, MinInputDelay) << "on loopback";
    EXPECT_EQ(raw.received.back().seed, 99u);
}

// Empty packets, and reliable ones too long for any message, come before the hello on
// the same channel: ignored, the long ones counted, and the hello still gets through.
TEST_F(HostHandshake, EmptyAndTooLongPacketsAreDroppedWithoutHoldingUpTheHello)
{
    RawPeer raw;
    ConnectAndWait(raw);
    raw.Send({}, true);
    raw.Send({}, false);
    raw.Send(std::vector<uint8_t>(MaxMessageSize + 1, MsgHello), true);
    raw.Send(std::vector<uint8_t>(3000, 7), true); // in fragments
    HelloUntilWelcomed(raw);
    EXPECT_EQ(state, HandshakeDone);
    EXPECT_EQ(netOversized, 2u);
}

// A flood before the hello is read within the step it arrives in: the measuring starts
// at once.
TEST_F(HostHandshake, AFloodIsReadInOneStep)
{
    RawPeer raw;
    ConnectAndWait(raw);
    for (int k = 0; k < 200; k++) raw.Send({42, (uint8_t)k, 0, 0, 0});
    raw.Send(Hello());
    // Everything is in the host's socket before the one step.
    for (int k = 0; k < 50; k++) {
        raw.Serve();
        enet_host_service(raw.host, nullptr, 1);
    }
    HandshakeStep(0);
    for (int k = 0; k < 100 && !raw.Got(MsgPing); k++) {
        raw.Serve();
        enet_host_service(raw.host, nullptr, 1);
    }
    EXPECT_TRUE(raw.Got(MsgPing)) << "the host read past the flood to the hello in one step";
}

TEST_F(HostHandshake, AHelloOfTheWrongSizeIsRefusedAndTheHostGoesOnWaiting)
{
    RawPeer wrong, right;
    ConnectAndWait(wrong);
    std::vector<uint8_t> longer = Hello();
    longer.resize(20, 0);
    wrong.Send(longer);
    Exchange({&wrong}, [&] { return wrong.Got(MsgRefuse); }, &state);
    EXPECT_TRUE(wrong.Got(MsgRefuse));
    EXPECT_FALSE(wrong.Got(MsgPing)) << "not measured";
    EXPECT_EQ(state, HandshakeWaiting);
    EXPECT_EQ(handshakeTurnedAway, 1u);
    EXPECT_NE(std::string(HandshakeError()).find("20 bytes"), std::string::npos) << HandshakeError();
    ConnectAndWait(right, {&wrong});
    right.Send(Hello());
    Exchange({&wrong, &right}, [&] { return right.Got(MsgWelcome); }, &state);
    EXPECT_EQ(state, HandshakeDone);
}

// A connection that never says hello holds a place for five seconds, no longer, and a
// real player is welcomed meanwhile.
TEST_F(HostHandshake, ASilentConnectionIsClosedAfterFiveSecondsAndKeepsNoOneOut)
{
    RawPeer silent, player;
    ConnectAndWait(silent);
    fakeNow += HelloLimitMs - 1;
    Exchange({&silent}, [&] { return silent.disconnected; }, &state, 0);
    EXPECT_FALSE(silent.disconnected) << "still within its five seconds";
    ConnectAndWait(player, {&silent});
    fakeNow += 1;
    Exchange({&silent, &player}, [&] { return silent.disconnected; }, &state, 0);
    EXPECT_TRUE(silent.disconnected);
    EXPECT_EQ(handshakeTurnedAway, 1u);
    EXPECT_FALSE(player.disconnected) << "the other connection is not the silent one's";
    fakeNow += HelloLimitMs - 1;
    player.Send(Hello());
    Exchange({&silent, &player}, [&] { return player.Got(MsgWelcome); }, &state);
    EXPECT_EQ(state, HandshakeDone);
}

TEST_F(HostHandshake, OnceChosenTheGamesConnectionIgnoresEmptyAndLongPackets)
{
    RawPeer raw;
    ConnectAndWait(raw);
    HelloUntilWelcomed(raw);
    ASSERT_EQ(state, HandshakeDone);
    raw.Send({}, false);
    raw.Send(std::vector<uint8_t>(500, MsgInput), true);
    Message bye = {};
    bye.type = MsgBye;
    bye.reason = ReasonQuit;
    raw.Send(Bytes(bye));
    uint8_t data[MaxMessageSize];
    size_t size = 0;
    int peer;
    NetEventKind event = NetNothing;
    for (int k = 0; k < 2000 && event != NetReceived; k++) {
        raw.Serve();
        event = NetService(1, data, sizeof data, &size, &peer);
    }
    ASSERT_EQ(event, NetReceived);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(data[0], MsgBye);
    EXPECT_EQ(netOversized, 1u);
}

class JoinHandshake : public testing::Test {
  protected:
    RawPeer raw;
    uint16_t port = 0;
    HandshakeState state = HandshakeWaiting;
    void SetUp() override
    {
        fakeNow = 1000;
        netOversized = 0;
        port = raw.Listen();
        ASSERT_TRUE(HandshakeJoin("127.0.0.1", port, FakeClock));
        Exchange({&raw}, [&] { return raw.Got(MsgHello); }, &state, 0);
        ASSERT_TRUE(raw.Got(MsgHello));
    }
    void TearDown() override { NetClose(0); }
};

// A host that sends everything but a proper welcome: the joiner holds, answers its
// pings, and says no game answered at the time limit.
TEST_F(JoinHandshake, AHostileHostIsIgnoredAndTheJoinerGivesUpInTime)
{
    raw.Send({}, true);
    raw.Send(std::vector<uint8_t>(400, MsgWelcome), true);
    for (int k = 0; k < 300; k++) raw.Send({MsgInput, (uint8_t)k}, false);
    Message welcome = {};
    welcome.type = MsgWelcome;
    welcome.version = ProtocolVersion;
    welcome.delay = 3;
    std::vector<uint8_t> longer = Bytes(welcome);
    longer.push_back(0);
    raw.Send(longer);
    Message ping = {};
    ping.type = MsgPing;
    ping.stamp = 1234;
    raw.Send(Bytes(ping), false);
    Exchange({&raw}, [&] { return raw.Got(MsgPong); }, &state, 0);
    EXPECT_TRUE(raw.Got(MsgPong));
    EXPECT_EQ(state, HandshakeWaiting);
    EXPECT_EQ(netOversized, 1u);
    fakeNow += JoinLimitMs - 1;
    EXPECT_EQ(HandshakeStep(0), HandshakeWaiting);
    fakeNow += 1;
    EXPECT_EQ(HandshakeStep(0), HandshakeFailed);
    EXPECT_EQ(std::string(HandshakeError()), "No game answered at 127.0.0.1:" + std::to_string(port) + ".");
}

TEST_F(JoinHandshake, AWelcomeAfterTheJunkStartsTheGame)
{
    raw.Send({}, false);
    for (int k = 0; k < 50; k++) raw.Send({MsgHash, (uint8_t)k}, true);
    Message welcome = {};
    welcome.type = MsgWelcome;
    welcome.version = ProtocolVersion;
    welcome.seed = 5;
    welcome.delay = 9;
    raw.Send(Bytes(welcome));
    Exchange({&raw}, [] { return false; }, &state);
    EXPECT_EQ(state, HandshakeDone);
    EXPECT_EQ(handshakeWelcome.delay, 9);
    EXPECT_EQ(handshakeWelcome.seed, 5u);
}

TEST(JoinNowhere, NoGameAnsweringIsToldWithinTheLimit)
{
    RawPeer gone;
    uint16_t port = gone.Listen();
    enet_host_destroy(gone.host);
    gone.host = nullptr;
    fakeNow = 50;
    ASSERT_TRUE(HandshakeJoin("127.0.0.1", port, FakeClock));
    HandshakeState state = HandshakeWaiting;
    for (int k = 0; k < 20 && state == HandshakeWaiting; k++) state = HandshakeStep(1);
    EXPECT_EQ(state, HandshakeWaiting);
    fakeNow += JoinLimitMs;
    EXPECT_EQ(HandshakeStep(0), HandshakeFailed);
    EXPECT_LT((int)JoinLimitMs, 5000);
}

} // namespace
