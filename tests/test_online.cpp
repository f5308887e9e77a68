// test_online.cpp -- the online two-player game through the main loop, the other side played by hand: stepping in lockstep, waiting, keys on both boards, the end.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "fakerouter.h"
#include "game/board.h"
#include "game/random.h"
#include "opponent/preview.h"
#include "prefs/prefs.h"
#include "match_fixture.h"
#include "support.h"
#include "net/lockstep.h"
#include "net/message.h"
#include "net/portmap.h"
#include "net/transport.h"
#include "rawpeer.h"
#include "screens/match.h"
#include "screens/online.h"
#include "script_input.h"
#include "shell/clock.h"
#include "shell/shell.h"
#include "video/keyboard.h"
#include "video/present.h"

namespace {

class OnlineGameTest : public MatchTest {
  protected:
    int32_t theirUpTo = 0; // the last tick the other side has sent keys for

    void SetUp() override
    {
        MatchTest::SetUp();
        StartOnlineGame(0, 4242, 3, 0);
    }
    void TearDown() override
    {
        QuitOnlineGame();
        MatchTest::TearDown();
    }
    // The other side's keys for the next count ticks, 16 to a datagram.
    void TheirKeys(int count, uint8_t keys)
    {
        for (int done = 0; done < count;) {
            Message m = {};
            m.type = MsgInput;
            m.delay = 3;
            m.ack = (uint32_t)(LockstepNextTick() - 1); // what we stepped was sent
            m.tick = (uint32_t)(theirUpTo + 1);
            m.count = (uint8_t)(count - done < 16 ? count - done : 16);
            for (int k = 0; k < m.count; k++) m.records[k] = {keys, 0, 0};
            uint8_t bytes[MaxMessageSize];
            size_t size = EncodeMessage(m, bytes);
            LockstepReceive(bytes, size, Milliseconds());
            theirUpTo += m.count;
            done += m.count;
        }
    }
    // A message of theirs that carries only its type and a reason.
    void TheirMessage(uint8_t type, uint8_t reason = 0)
    {
        Message m = {};
        m.type = type;
        m.reason = reason;
        uint8_t bytes[MaxMessageSize];
        size_t size = EncodeMessage(m, bytes);
        LockstepReceive(bytes, size, Milliseconds());
    }
    void Passes(int count)
    {
        for (int k = 0; k < count; k++) ASSERT_TRUE(Pass());
    }
    // Ends the fixture's game and hosts a connection on 127.0.0.1 that raw joins and
    // the game takes; from then on the game's waits move the clock (script::OnEverySleep
    // plays the other side), and the next game started plays over it.
    void ConnectRawPeer(RawPeer &raw)
    {
        QuitOnlineGame();
        ASSERT_TRUE(NetOpenHost(0));
        raw.Connect(NetLocalPort());
        int chosen = -1;
        for (int k = 0; k < 2000 && (chosen < 0 || !raw.connected); k++) {
            raw.Serve();
            uint8_t data[MaxMessageSize];
            size_t size;
            int peer;
            if (NetService(1, data, sizeof data, &size, &peer) == NetConnected) chosen = peer;
        }
        ASSERT_TRUE(raw.connected && chosen >= 0);
        NetChoosePeer(chosen);
        script::Install();
    }
    // The test clock's milliseconds pass at once in real time: a little real time for the
    // loopback to deliver a datagram just sent, before the other end looks.
    static void LetTheLoopbackDeliver() { std::this_thread::sleep_for(std::chrono::microseconds(200)); }
    // The left edge of the band where notices are written, on the frame.
    uint32_t NoticeBand() const { return FrameAt({200, 0, 280, 640}, 2, 38); }
};

TEST_F(OnlineGameTest, ItIsTheTwoPlayerGameOnATickClockOfItsOwn)
{
    EXPECT_TRUE(onlineGameRunning);
    EXPECT_EQ(gameType, 2);
    EXPECT_EQ(players[0].mode, ChoosingHandicap);
    EXPECT_EQ(players[1].mode, ChoosingHandicap);
    EXPECT_EQ(players[1].pairColumn, 3) << "both machines start on the middle handicap";
    EXPECT_EQ(GameTicks(), 0);
}

TEST_F(OnlineGameTest, WithoutTheirKeysTheGameStandsStillAndSaysSoAfterHalfASecond)
{
    uint32_t before = NoticeBand();
    Passes(3);
    EXPECT_EQ(GameTicks(), 3) << "the first ticks are empty on both sides: no need to wait";
    Passes(25);
    EXPECT_EQ(GameTicks(), 3);
    EXPECT_EQ(NoticeBand(), before) << "a short wait is not shown";
    Passes(10);
    EXPECT_EQ(GameTicks(), 3);
    EXPECT_NE(NoticeBand(), before) << "after half a second the notice is up";
    TheirKeys(8, 0);
    Passes(1);
    EXPECT_GE(GameTicks(), 4);
    EXPECT_LE(GameTicks(), 5) << "after a stall the game goes on, it does not race";
    Passes(10);
    EXPECT_EQ(GameTicks(), 8) << "and stops again at the last tick they sent";
    EXPECT_EQ(NoticeBand(), before) << "the notice went with the stall";
    EXPECT_GE(onlineFigures.longestStallMs, 34 * 1000 / 60u);
    EXPECT_EQ(onlineFigures.longStalls, 1u);
}

// The game's time keeps the wall clock's: what a short stall cost is made up one tick a
// frame; of a long one, only half a second is.
TEST_F(OnlineGameTest, AStallsTicksAreMadeUpUpToHalfASecond)
{
    struct Case {
        int stallPasses, madeUp;
    } cases[] = {{10, 10}, {29, 29}, {100, 30}};
    for (const Case &c : cases) {
        QuitOnlineGame();
        theirUpTo = 0;
        StartOnlineGame(0, 4242, 3, 0);
        TheirKeys(3, 0);
        Passes(3);
        ASSERT_EQ(GameTicks(), 3);
        Passes(c.stallPasses);
        ASSERT_EQ(GameTicks(), 3);
        for (int k = 0; k < 150; k++) {
            TheirKeys(LockstepNextTick() + 30 - theirUpTo, 0);
            ASSERT_TRUE(Pass());
        }
        EXPECT_EQ(GameTicks(), 3 + 150 + c.madeUp) << "a stall of " << c.stallPasses << " frames";
    }
}

TEST_F(OnlineGameTest, TheStallFigureCountsTheWaitTheGameEndedIn)
{
    TheirKeys(3, 0);
    Passes(3);
    Passes(90); // a second and a half without their keys
    TheirMessage(MsgBye, ReasonQuit);
    Passes(1);
    EXPECT_FALSE(onlineGameRunning);
    EXPECT_GE(onlineFigures.longestStallMs, 1480u);
    EXPECT_EQ(onlineFigures.longStalls, 1u);
}

TEST_F(OnlineGameTest, TheirPauseIsNoStall)
{
    TheirKeys(3, 0);
    Passes(3);
    TheirMessage(MsgPause);
    Passes(120);
    TheirMessage(MsgResume);
    TheirKeys(10, 0);
    Passes(5);
    EXPECT_EQ(onlineFigures.longStalls, 0u);
    EXPECT_LT(onlineFigures.longestStallMs, 100u);
}

// The round trip shows below the middle column, clear of both boards and everything
// beside them, in the normal and the widescreen layout.
TEST_F(OnlineGameTest, TheRoundTripShowsClearOfTheBoardsAndScores)
{
    FontRecord *font = GetFont(258), saved = *font;
    *font = FontRecord{};
    font->surface = MakeSurface8(16, 12, 255);
    for (int c = ' '; c < 127; c++) font->width[c] = 8;
    MRect shown = {392, 250, 408, 390};
    uint32_t before = FrameAt(shown, 60, 4);
    Message pong = {};
    pong.type = MsgPong;
    pong.stamp = Milliseconds() - 20;
    uint8_t bytes[MaxMessageSize];
    LockstepReceive(bytes, EncodeMessage(pong, bytes), Milliseconds());
    EXPECT_EQ(lockstepRoundTripMs, 20u);
    Passes(1);
    EXPECT_NE(FrameAt(shown, 60, 4), before) << "\"20 ms\" is written there";
    SDL_FreeSurface(font->surface);
    *font = saved;
    for (bool wide : {false, true}) {
        widescreen = wide;
        SetUpGame(Keyboard, Keyboard);
        for (int p = 0; p < 2; p++) {
            const MRect *taken[] = {&boardRect[p], &scoreRect[p], &pendingRect[p], &nextPairRect[p]};
            for (const MRect *r : taken)
                EXPECT_TRUE(shown.left >= r->right || shown.right <= r->left || shown.top >= r->bottom ||
                            shown.bottom <= r->top)
                    << "player " << p << (wide ? " widescreen" : "");
        }
        for (const MRect *r : {&levelRect, &portraitRect}) EXPECT_TRUE(shown.top >= r->bottom);
        EXPECT_LE(shown.bottom, widescreen ? widescreenBand.y + 360 : 480);
        EXPECT_GE(shown.top, widescreen ? widescreenBand.y : 0);
    }
    widescreen = false;
}

// On the same network a ping comes back well within a frame. The other side, on
// 127.0.0.1, answers each ping a set number of milliseconds after it was sent; the game
// runs its own frames, paced by its waits on the test clock. The round trip shown is
// that figure, not the frame or two until the game would look again.
TEST_F(OnlineGameTest, TheRoundTripIsTimedWhenThePongComesNotAtTheNextFrame)
{
    RawPeer raw;
    raw.answerPings = false;
    ConnectRawPeer(raw);
    uint32_t answerMs = 0;
    size_t answered = 0; // the pings of raw.received looked at
    script::OnEverySleep([&] {
        LetTheLoopbackDeliver();
        raw.Serve();
        for (; answered < raw.received.size(); answered++) {
            Message m = raw.received[answered];
            if (m.type != MsgPing) continue;
            if (testclock::Now() - m.stamp < answerMs) break; // not yet
            m.type = MsgPong;
            raw.Send(Bytes(m), false);
            LetTheLoopbackDeliver();
        }
    });
    for (uint32_t ms : {1u, 6u, 13u}) {
        answerMs = ms;
        answered = raw.received.size();
        StartOnlineGame(0, 4242, 3, 0);
        for (int k = 0; k < 60 && lockstepRoundTripMs == 0; k++) MainLoopPass();
        EXPECT_EQ(lockstepRoundTripMs, ms) << "answered after " << ms << " ms";
    }
    NetClose(0);
}

// The other way: their ping, come while the game waits for its next frame, is answered
// within the millisecond, so their figure is the line's too.
TEST_F(OnlineGameTest, TheirPingIsAnsweredAsItComesNotAtTheNextFrame)
{
    RawPeer raw;
    ConnectRawPeer(raw);
    StartOnlineGame(0, 4242, 3, 0);
    uint32_t sentAt = testclock::Now() + 200, pongAt = 0;
    bool sent = false;
    script::OnEverySleep([&] {
        LetTheLoopbackDeliver();
        raw.Serve();
        if (!sent && testclock::Now() >= sentAt) {
            Message ping = {};
            ping.type = MsgPing;
            ping.stamp = sentAt = testclock::Now();
            raw.Send(Bytes(ping), false);
            sent = true;
            LetTheLoopbackDeliver();
        }
        for (const Message &m : raw.received)
            if (m.type == MsgPong && m.stamp == sentAt && pongAt == 0) pongAt = testclock::Now();
    });
    for (int k = 0; k < 60 && pongAt == 0; k++) MainLoopPass();
    ASSERT_NE(pongAt, 0u);
    EXPECT_LE(pongAt - sentAt, 1u) << "seen by them at their next look, a millisecond on";
    NetClose(0);
}

TEST_F(OnlineGameTest, OneTickAFrameWhileTheirKeysKeepComing)
{
    TheirKeys(3, 0); // they are as far ahead as their delay
    for (int k = 1; k <= 150; k++) {
        TheirKeys(1, 0);
        ASSERT_TRUE(Pass());
        ASSERT_EQ(GameTicks(), k);
    }
    EXPECT_EQ(lockstepDropped, 0u);
}

TEST_F(OnlineGameTest, KeysSentFurtherAheadThanAnyDelayAreDropped)
{
    TheirKeys(200, 0);
    EXPECT_GT(lockstepDropped, 0u);
    Passes(40);
    // Two messages of 16 end within reach of tick 1 (1 + 40); the third (to 48) would not.
    EXPECT_EQ(GameTicks(), 32) << "the messages within reach were taken";
}

TEST_F(OnlineGameTest, TheirKeysMoveTheirBoardAndOursMoveOursAfterTheDelay)
{
    TheirKeys(3, KeyBitLeft); // ticks 1 to 3 are empty on both sides: these are ignored
    TheirKeys(1, KeyBitLeft); // tick 4: their left goes down
    TheirKeys(20, 0);
    keys[SDL_SCANCODE_RIGHT] = 1; // the right board's key set steers our left board online
    Passes(1);
    keys[SDL_SCANCODE_RIGHT] = 0;
    Passes(2);
    EXPECT_EQ(GameTicks(), 3);
    EXPECT_EQ(players[1].pairColumn, 3) << "their first records are empty";
    EXPECT_EQ(players[0].pairColumn, 3) << "our press acts only on tick 1 + 3";
    Passes(1);
    EXPECT_EQ(players[0].pairColumn, 4);
    EXPECT_EQ(players[1].pairColumn, 2) << "their left press on tick 4";
}

TEST_F(OnlineGameTest, TheirGoodbyeEndsTheGameWithTheMessageAndTheMenu)
{
    TheirKeys(10, 0);
    Passes(5);
    TheirMessage(MsgBye, ReasonQuit);
    Passes(1);
    EXPECT_FALSE(onlineGameRunning);
    EXPECT_TRUE(showMainMenu);
    int32_t stepped = GameTicks();
    SetTick(RawTicks() + 100);
    EXPECT_NE(GameTicks(), stepped) << "the game clock is the wall clock's again";
}

TEST_F(OnlineGameTest, TheirPauseIsShownAtOnce)
{
    uint32_t before = NoticeBand();
    TheirMessage(MsgPause);
    Passes(1);
    EXPECT_TRUE(lockstepPeerPaused);
    EXPECT_NE(NoticeBand(), before);
}

// The port the host's router forwards is closed however the game ends.
TEST_F(OnlineGameTest, EveryEndOfTheGameRemovesTheRoutersMapping)
{
    enum { Port = 27964 };
    FakeIgd router;
    PortMapRouter at = {PortMapUpnpAt, {}};
    snprintf(at.where, sizeof at.where, "%s", router.DescriptionUrl().c_str());
    struct Case {
        const char *name;
        std::function<void()> end;
    } cases[] = {
        {"their goodbye", [this] { TheirMessage(MsgBye, ReasonQuit); Passes(1); }},
        {"the connection lost", [this] { LockstepEndWith(EndLost); Passes(1); }},
        {"End Game in the pause",
         [] {
             OnlinePauseBegins();
             showMainMenu = true;
             OnlinePauseEnds();
         }},
        {"the window closed", [] { QuitOnlineGame(); }},
    };
    for (const Case &c : cases) {
        QuitOnlineGame();
        showMainMenu = false;
        theirUpTo = 0;
        // As the host dialog left it: the port open, then the game started.
        PortMapStart(Port, at, Milliseconds());
        for (int k = 0; k < 2000 && PortMapStep(Milliseconds()) == PortMapAsking; k++)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(PortMapStep(Milliseconds()), PortMapOpen) << c.name;
        StartOnlineGame(0, 4242, 3, 0);
        TheirKeys(10, 0);
        Passes(5);
        EXPECT_EQ(router.Mappings().size(), 1u) << c.name << ": held while the game lasts";
        c.end();
        EXPECT_FALSE(onlineGameRunning) << c.name;
        EXPECT_TRUE(router.WaitFor("DeletePortMapping", (size_t)(&c - cases) + 1, 10000)) << c.name;
        EXPECT_TRUE(router.Mappings().empty()) << c.name;
    }
    EXPECT_TRUE(PortMapShutdown(10000));
}

// Two machines come to the game from different screens and games; what each did
// before must not reach the game: the same records give the same ticks.
TEST_F(OnlineGameTest, WhatCameBeforeOnThisMachineDoesNotReachTheGame)
{
    auto play = [this](int leftoverDraws) {
        QuitOnlineGame();
        theirUpTo = 0;
        for (int k = 0; k < leftoverDraws; k++) Random(60); // the menu, a dialog
        // A repaint of an earlier online game that ended at a tick of its own.
        SetSteppedGameClock(leftoverDraws * 10);
        for (int p = 0; p < 2; p++) RestartPreview(p);
        EndSteppedGameClock();
        StartOnlineGame(0, 777, 3, 0);
        std::vector<uint32_t> hashes;
        TheirKeys(3, 0);
        for (int k = 1; k <= 600; k++) {
            TheirKeys(1, k % 50 < 5 ? KeyBitDrop : 0);
            needsFullRedraw = k % 97 == 0; // this machine's own repaints
            EXPECT_TRUE(Pass());
            hashes.push_back(OnlineGameHash());
        }
        return hashes;
    };
    std::vector<uint32_t> a = play(3), b = play(11);
    ASSERT_EQ(a.size(), 600u);
    EXPECT_EQ(a, b);
}

TEST(OnlineKeys, BothKeySetsAreOnePlayersKeysAndTicksCountThemUp)
{
    memset(heldFrames, 0, sizeof heldFrames);
    heldFrames[0][KeyLeft] = 4;
    heldFrames[1][KeyRotate] = 1;
    EXPECT_EQ(LocalKeyBits(), KeyBitLeft | KeyBitRotate);
    int16_t counters[4] = {0, 0, 7, 0};
    StepHeldCounters(counters, KeyBitLeft | KeyBitDrop);
    StepHeldCounters(counters, KeyBitLeft);
    EXPECT_EQ(counters[KeyLeft], 2);
    EXPECT_EQ(counters[KeyDrop], 0);
    EXPECT_EQ(counters[KeyRight], 0);
    memset(heldFrames, 0, sizeof heldFrames);
}

} // namespace
