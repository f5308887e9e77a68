// test_lockstep.cpp -- the online game's messages and their checks, the input delay, the lockstep's records and hashes, silence, and the computer's moves repeated on another machine.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/board.h"
#include "game/pair.h"
#include "game/random.h"
#include "game/statemachine.h"
#include "net/lockstep.h"
#include "net/message.h"
#include "opponent/character.h"
#include "opponent/runner/round.h"
#include "opponent/steering.h"

namespace {

std::vector<uint8_t> Encode(const Message &m)
{
    uint8_t bytes[MaxMessageSize];
    size_t size = EncodeMessage(m, bytes);
    return std::vector<uint8_t>(bytes, bytes + size);
}

Message Make(uint8_t type)
{
    Message m = {};
    m.type = type;
    return m;
}

Message Inputs(uint32_t first, int count, uint8_t keys = 0)
{
    Message m = Make(MsgInput);
    m.tick = first;
    m.count = (uint8_t)count;
    for (int k = 0; k < count; k++) m.records[k] = {keys, 0, 0};
    return m;
}

// Every message the lockstep sends, decoded.
std::vector<Message> sent;
void Capture(const uint8_t *data, size_t size)
{
    Message m;
    ASSERT_TRUE(DecodeMessage(data, size, &m)) << "the lockstep sent a message that does not decode";
    sent.push_back(m);
}

void Receive(const Message &m, uint32_t nowMs = 0)
{
    std::vector<uint8_t> bytes = Encode(m);
    ASSERT_FALSE(bytes.empty());
    LockstepReceive(bytes.data(), bytes.size(), nowMs);
}

int CountSent(uint8_t type)
{
    int n = 0;
    for (const Message &m : sent) n += m.type == type;
    return n;
}

// ---- messages ----

TEST(Message, EveryTypeDecodesToWhatWasEncoded)
{
    Message welcome = Make(MsgWelcome);
    welcome.version = 7, welcome.seed = 0xDEADBEEF, welcome.match = MatchRunner;
    welcome.levels[0] = 12, welcome.levels[1] = 1, welcome.rounds = 300;
    Message input = Inputs(0x01020304, MaxRecordsPerMessage);
    input.records[15] = {15, 15, MaxDrawsPerTick};
    Message hash = Make(MsgHash);
    hash.tick = 600, hash.hash = 0x89ABCDEF;
    Message bye = Make(MsgBye);
    bye.reason = ReasonQuit;
    Message ping = Make(MsgPing);
    ping.stamp = 4000000000u;
    Message hello = Make(MsgHello);
    hello.version = 3;
    const Message cases[] = {hello, welcome, input, hash, bye, ping};
    for (const Message &m : cases) {
        std::vector<uint8_t> bytes = Encode(m);
        ASSERT_FALSE(bytes.empty()) << "type " << (int)m.type;
        Message back;
        ASSERT_TRUE(DecodeMessage(bytes.data(), bytes.size(), &back)) << "type " << (int)m.type;
        EXPECT_EQ(back.type, m.type);
        EXPECT_EQ(back.version, m.version);
        EXPECT_EQ(back.seed, m.seed);
        EXPECT_EQ(back.rounds, m.rounds);
        EXPECT_EQ(back.tick, m.tick);
        EXPECT_EQ(back.hash, m.hash);
        EXPECT_EQ(back.stamp, m.stamp);
        EXPECT_EQ(back.reason, m.reason);
        EXPECT_EQ(back.count, m.count);
        EXPECT_EQ(memcmp(back.records, m.records, sizeof m.records), 0);
    }
    // The layout is fixed byte by byte, little-endian.
    std::vector<uint8_t> h = Encode(hash);
    const uint8_t expected[] = {MsgHash, 0x58, 0x02, 0, 0, 0xEF, 0xCD, 0xAB, 0x89};
    EXPECT_EQ(h, std::vector<uint8_t>(expected, expected + sizeof expected));
}

TEST(Message, MalformedOnesAreRefused)
{
    std::vector<uint8_t> hash = Encode([] { Message m = Make(MsgHash); m.tick = 60; return m; }());
    std::vector<uint8_t> input = Encode(Inputs(5, 2));
    std::vector<uint8_t> hello = Encode([] { Message m = Make(MsgHello); m.version = 1; return m; }());
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"unknown type", {42, 0, 0, 0, 0}},
        {"type 0", {0}},
        {"hash one byte short", std::vector<uint8_t>(hash.begin(), hash.end() - 1)},
        {"hash one byte long", [&] { auto b = hash; b.push_back(0); return b; }()},
        {"input shorter than its count says", std::vector<uint8_t>(input.begin(), input.end() - 1)},
        {"input with count 0", {MsgInput, 5, 0, 0, 0, 0}},
        {"input with count 17", [] { std::vector<uint8_t> b = {MsgInput, 5, 0, 0, 0, 17}; b.resize(6 + 51); return b; }()},
        {"key bits past the four keys", {MsgInput, 5, 0, 0, 0, 1, 16, 0, 0}},
        {"move bits past the four moves", {MsgInput, 5, 0, 0, 0, 1, 0, 16, 0}},
        {"too many draws", {MsgInput, 5, 0, 0, 0, 1, 0, 0, MaxDrawsPerTick + 1}},
        {"hello without the magic", [&] { auto b = hello; b[1] ^= 1; return b; }()},
        {"bye with no known reason", {MsgBye, 0}},
        {"bye with a reason past the last", {MsgBye, ReasonDone + 1}},
        {"longer than any message", std::vector<uint8_t>(MaxMessageSize + 1, MsgInput)},
    };
    for (const Case &c : cases) {
        Message m;
        EXPECT_FALSE(DecodeMessage(c.bytes.data(), c.bytes.size(), &m)) << c.what;
    }
}

TEST(Message, WelcomeMatchMustBeOneThatExists)
{
    struct Case {
        uint8_t match, left, right;
        uint16_t rounds;
        bool good;
    } cases[] = {
        {MatchTwoPlayer, 0, 0, 0, true}, {MatchTwoPlayer, 3, 0, 0, false}, {MatchRunner, 1, 12, 1, true},
        {MatchRunner, 0, 5, 3, false},  {MatchRunner, 5, 13, 3, false},   {MatchRunner, 5, 5, 0, false},
        {2, 0, 0, 0, false},
    };
    for (const Case &c : cases) {
        // Written by hand: the encoder refuses what it could not read back.
        uint8_t b[16] = {MsgWelcome, 0x46, 0x5A, 0x42, 0x4E, ProtocolVersion, 0, 1, 2, 3, 4,
                         c.match, c.left, c.right, (uint8_t)c.rounds, (uint8_t)(c.rounds >> 8)};
        Message m;
        EXPECT_EQ(DecodeMessage(b, sizeof b, &m), c.good) << (int)c.match << " " << (int)c.left << " " << (int)c.right;
        Message w = Make(MsgWelcome);
        w.match = c.match, w.levels[0] = c.left, w.levels[1] = c.right, w.rounds = c.rounds;
        EXPECT_EQ(Encode(w).empty(), !c.good);
    }
}

TEST(Message, AHelloOfAnyVersionIsRecognised)
{
    Message hello = Make(MsgHello);
    hello.version = 9;
    std::vector<uint8_t> b = Encode(hello);
    EXPECT_EQ(HelloVersion(b.data(), b.size()), 9);
    // A later version may say more in its hello; the version still reads.
    b.push_back(1);
    EXPECT_EQ(HelloVersion(b.data(), b.size()), 9);
    b[2] ^= 1;
    EXPECT_EQ(HelloVersion(b.data(), b.size()), -1);
    EXPECT_EQ(HelloVersion(b.data(), 3), -1);
}

// ---- the input delay ----

TEST(InputDelay, RisesAtOnceToWhatTheRoundTripNeeds)
{
    struct Case {
        int32_t delay;
        uint32_t roundTripMs;
        int32_t expected;
    } cases[] = {
        {3, 0, 3},   // needing less only counts after a calm spell
        {3, 30, 3},  // 15 ms one way: one tick, plus two
        {3, 70, 5},  // 35 ms is 2.1 ticks, so 3
        {3, 100, 5}, // 50 ms one way is 3 ticks
        {3, 200, 8}, // 100 ms is 6 ticks
        {3, 400, 8}, // never past 8
        {5, 100, 5},
        {0, 0, 3},   // a delay out of range starts again at 3
        {99, 30, 3},
    };
    for (const Case &c : cases) {
        int32_t low = 0;
        EXPECT_EQ(AdaptInputDelay(c.delay, c.roundTripMs, &low), c.expected) << c.delay << " " << c.roundTripMs;
    }
}

TEST(InputDelay, FallsByOneAfterEachCalmSpellDownToTheLeast)
{
    int32_t delay = 8, low = 0;
    int ticks = 0;
    std::vector<int> fallsAt;
    while (delay > MinInputDelay && ticks < 10000) {
        int32_t next = AdaptInputDelay(delay, 0, &low);
        ticks++;
        if (next != delay) {
            EXPECT_EQ(next, delay - 1);
            fallsAt.push_back(ticks);
        }
        delay = next;
    }
    ASSERT_EQ(fallsAt.size(), 6u); // 8 -> 2
    for (size_t k = 0; k < fallsAt.size(); k++) EXPECT_EQ(fallsAt[k], (int)(k + 1) * DelayCalmTicks);
    EXPECT_EQ(AdaptInputDelay(delay, 0, &low), MinInputDelay);
}

TEST(InputDelay, ABadMomentInACalmSpellStartsItAgain)
{
    int32_t delay = 5, low = 0;
    for (int k = 0; k < DelayCalmTicks - 1; k++) delay = AdaptInputDelay(delay, 0, &low);
    EXPECT_EQ(delay, 5);
    delay = AdaptInputDelay(delay, 100, &low); // exactly what 5 needs
    EXPECT_EQ(delay, 5);
    EXPECT_EQ(low, 0);
    for (int k = 0; k < DelayCalmTicks - 1; k++) delay = AdaptInputDelay(delay, 0, &low);
    EXPECT_EQ(delay, 5);
    EXPECT_EQ(AdaptInputDelay(delay, 0, &low), 4);
}

// ---- the lockstep ----

class Lockstep : public testing::Test {
  protected:
    void SetUp() override
    {
        sent.clear();
        LockstepBegin(0, Capture, 1000);
    }
};

TEST_F(Lockstep, OursGoOutInOrderAtMostSixteenToAMessage)
{
    for (int k = 0; k < 20; k++) LockstepPutLocal({(uint8_t)(k % 16), 0, 0});
    EXPECT_EQ(LockstepLocalUpTo(), 20);
    LockstepFlush();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].tick, 1u);
    EXPECT_EQ(sent[0].count, 16);
    EXPECT_EQ(sent[1].tick, 17u);
    EXPECT_EQ(sent[1].count, 4);
    EXPECT_EQ(sent[1].records[3].keys, 19 % 16);
    LockstepFlush();
    EXPECT_EQ(sent.size(), 2u) << "nothing new, nothing sent";
}

TEST_F(Lockstep, ATickIsReadyOnlyWithBothRecords)
{
    LockstepPutLocal({1, 0, 0});
    EXPECT_TRUE(LockstepHeld(0, 1));
    EXPECT_FALSE(LockstepReady(1));
    Receive(Inputs(1, 3, 4));
    EXPECT_TRUE(LockstepReady(1));
    EXPECT_FALSE(LockstepReady(2)) << "our own record of tick 2 is not there";
    EXPECT_TRUE(LockstepHeld(1, 3));
    EXPECT_EQ(LockstepRecord(1, 2).keys, 4);
    EXPECT_EQ(LockstepRecord(0, 1).keys, 1);
    EXPECT_EQ(lockstepDropped, 0u);
}

TEST_F(Lockstep, TheirRecordsMustFollowOnAndStayWithinReach)
{
    Receive(Inputs(1, 4));
    struct Case {
        const char *what;
        Message m;
        bool taken;
    } cases[] = {
        {"a repeat of records held", Inputs(3, 2), false},
        {"a gap after the last one", Inputs(6, 1), false},
        {"well ahead of our next tick", Inputs(5, 16), true}, // up to 20, within 32 of tick 1
        {"past the reach", Inputs(21, 16), false},            // would end at 36, past 1 + 32
        {"up to the reach", Inputs(21, 13), true},            // ends at 33
    };
    uint32_t dropped = 0;
    for (const Case &c : cases) {
        Receive(c.m);
        if (!c.taken) dropped++;
        EXPECT_EQ(lockstepDropped, dropped) << c.what;
    }
    EXPECT_TRUE(LockstepHeld(1, 33));
    EXPECT_FALSE(LockstepHeld(1, 34));
    // Garbage counts the same way and changes nothing.
    uint8_t junk[] = {MsgInput, 1, 2};
    LockstepReceive(junk, sizeof junk, 0);
    EXPECT_EQ(lockstepDropped, dropped + 1);
    EXPECT_EQ(LockstepEnded(), LockstepRunning);
}

TEST_F(Lockstep, EqualHashesPassAndADifferentOneEndsTheGameOnBothSides)
{
    for (int32_t t = 1; t <= 120; t++) LockstepTickDone(t, t == 60 ? 0x1234 : 0x5678);
    EXPECT_EQ(CountSent(MsgHash), 2);
    Message theirs = Make(MsgHash);
    theirs.tick = 60, theirs.hash = 0x1234;
    Receive(theirs);
    EXPECT_EQ(lockstepHashesCompared, 1u);
    EXPECT_EQ(LockstepEnded(), LockstepRunning);
    theirs.tick = 120, theirs.hash = 0x9999;
    Receive(theirs);
    EXPECT_EQ(LockstepEnded(), EndOutOfStep);
    ASSERT_EQ(sent.back().type, MsgBye);
    EXPECT_EQ(sent.back().reason, ReasonOutOfStep);
}

TEST_F(Lockstep, TheirHashMayComeFirst)
{
    Message theirs = Make(MsgHash);
    theirs.tick = 60, theirs.hash = 77;
    for (int32_t t = 1; t <= 40; t++) LockstepTickDone(t, 0);
    Receive(theirs); // they are 20 ticks ahead
    EXPECT_EQ(lockstepDropped, 0u);
    for (int32_t t = 41; t <= 59; t++) LockstepTickDone(t, 0);
    EXPECT_EQ(LockstepEnded(), LockstepRunning);
    LockstepTickDone(60, 78);
    EXPECT_EQ(LockstepEnded(), EndOutOfStep);
}

TEST_F(Lockstep, HashesOutOfReachAreDropped)
{
    for (int32_t t = 1; t <= 600; t++) LockstepTickDone(t, 5);
    uint32_t ticks[] = {0, 59, 61, 60, 420, 660, 720};
    // 60 and 420 are forgotten already (600 - 3 * 60 = 420); 660 is beyond reach of 601 + 32.
    for (uint32_t t : ticks) {
        Message m = Make(MsgHash);
        m.tick = t, m.hash = 1;
        Receive(m);
    }
    EXPECT_EQ(lockstepDropped, 7u);
    EXPECT_EQ(LockstepEnded(), LockstepRunning);
    Message m = Make(MsgHash);
    m.tick = 480, m.hash = 5;
    Receive(m);
    EXPECT_EQ(lockstepHashesCompared, 1u);
}

TEST_F(Lockstep, SilenceEndsTheGameAndAPauseHoldsOnlyTheInputTimer)
{
    LockstepPoll(1000 + LockstepSilenceMs - 1);
    EXPECT_EQ(LockstepEnded(), LockstepRunning);
    EXPECT_GE(CountSent(MsgPing), 1) << "pings go out while waiting";
    // They keep pinging but send no input: stuck, not paused.
    Receive(Make(MsgPing), 9000);
    EXPECT_EQ(sent.back().type, MsgPong);
    LockstepPoll(11000);
    EXPECT_EQ(LockstepEnded(), EndSilent);

    sent.clear();
    LockstepBegin(1, Capture, 0);
    Message pause = Make(MsgPause);
    Receive(pause, 5000);
    EXPECT_TRUE(lockstepPeerPaused);
    for (uint32_t t = 5000; t < 60000; t += 1000) {
        Receive(Make(MsgPing), t);
        LockstepPoll(t + 500);
    }
    EXPECT_EQ(LockstepEnded(), LockstepRunning) << "a long pause is no silence";
    LockstepPoll(61000 + LockstepSilenceMs);
    EXPECT_EQ(LockstepEnded(), EndSilent) << "nothing at all for ten seconds";
}

TEST_F(Lockstep, OurOwnPauseIsToldAndHoldsTheirInputTimer)
{
    LockstepSetPaused(true);
    ASSERT_EQ(sent.back().type, MsgPause);
    for (uint32_t t = 2000; t < 40000; t += 1000) {
        Receive(Make(MsgPing), t);
        LockstepPoll(t);
    }
    EXPECT_EQ(LockstepEnded(), LockstepRunning);
    LockstepSetPaused(false);
    EXPECT_EQ(sent.back().type, MsgResume);
}

TEST_F(Lockstep, PongsMeasureTheRoundTrip)
{
    Message pong = Make(MsgPong);
    pong.stamp = 1000;
    Receive(pong, 1080);
    EXPECT_EQ(lockstepRoundTripMs, 80u);
    pong.stamp = 2000;
    Receive(pong, 2000);
    EXPECT_EQ(lockstepRoundTripMs, 70u); // an eighth of the way to 0
    pong.stamp = 5000; // from the future: not ours
    Receive(pong, 3000);
    EXPECT_EQ(lockstepDropped, 1u);
    EXPECT_EQ(lockstepRoundTripMs, 70u);
}

TEST_F(Lockstep, AByeSaysWhyTheOtherSideLeft)
{
    struct Case {
        uint8_t reason;
        LockstepEnd end;
    } cases[] = {{ReasonEnded, EndPeerEnded}, {ReasonQuit, EndPeerQuit}, {ReasonOutOfStep, EndOutOfStep},
                 {ReasonDone, EndDone}};
    for (const Case &c : cases) {
        LockstepBegin(0, Capture, 0);
        Message bye = Make(MsgBye);
        bye.reason = c.reason;
        Receive(bye);
        EXPECT_EQ(LockstepEnded(), c.end);
        EXPECT_STRNE(LockstepEndMessage(c.end), "");
    }
    // Handshake messages have no place in a running game.
    LockstepBegin(0, Capture, 0);
    Message hello = Make(MsgHello);
    Receive(hello);
    EXPECT_EQ(lockstepDropped, 1u);
    LockstepLeave(ReasonEnded);
    EXPECT_EQ(LockstepEnded(), EndLeft);
    EXPECT_EQ(sent.back().reason, ReasonEnded);
}

// ---- the real game in lockstep ----

class LockstepGame : public testing::Test {
  protected:
    void SetUp() override
    {
        sent.clear();
        PrepareRunner(false, 250000);
        sharedSeed = 11;
        StartRunnerRound(9, 9);
    }
    void TearDown() override
    {
        computerRemote[0] = computerRemote[1] = false;
        FinishRunner();
    }
};

uint32_t StateHash() { return BoardsHash() ^ sharedSeed; }

// Both sides' hashes of a run, every 60 ticks.
std::vector<uint32_t> RunAndHash(int ticks, int alterAt)
{
    std::vector<uint32_t> hashes;
    for (int t = 1; t <= ticks; t++) {
        RunnerFrame();
        if (t == alterAt) boards[1].kind[CellIndex(2, 12)] ^= 1; // one candy changes colour
        if (t % HashInterval == 0) hashes.push_back(StateHash());
    }
    return hashes;
}

TEST_F(LockstepGame, AnAlteredBoardIsCaughtWithinSixtyTicks)
{
    std::vector<uint32_t> theirs = RunAndHash(600, -1);
    for (int alterAt : {61, 200, 359}) {
        FinishRunner();
        PrepareRunner(false, 250000);
        sharedSeed = 11;
        StartRunnerRound(9, 9);
        LockstepBegin(0, Capture, 0);
        int caughtAt = -1;
        for (int t = 1; t <= 600 && caughtAt < 0; t++) {
            RunnerFrame();
            if (t == alterAt) boards[1].kind[CellIndex(2, 12)] ^= 1;
            LockstepTickDone(t, StateHash());
            if (t % HashInterval == 0) {
                Message m = Make(MsgHash);
                m.tick = (uint32_t)t, m.hash = theirs[t / HashInterval - 1];
                Receive(m);
            }
            if (LockstepEnded() == EndOutOfStep) caughtAt = t;
        }
        ASSERT_GE(caughtAt, alterAt) << "altered at " << alterAt;
        EXPECT_LT(caughtAt - alterAt, HashInterval) << "altered at " << alterAt;
    }
}

TEST_F(LockstepGame, AnUntouchedRunNeverTrips)
{
    std::vector<uint32_t> a = RunAndHash(600, -1);
    FinishRunner();
    PrepareRunner(false, 250000);
    sharedSeed = 11;
    StartRunnerRound(9, 9);
    std::vector<uint32_t> b = RunAndHash(600, -1);
    EXPECT_EQ(a, b);
}

// The right board's computer, recorded tick by tick, then repeated as if it played on
// another machine: the same round to the last candy.
TEST_F(LockstepGame, AComputerRepeatedFromItsMovesPlaysTheSameRound)
{
    std::vector<InputRecord> moves;
    std::vector<uint32_t> hashes;
    int lastTick = 0;
    for (int t = 1; t <= 60 * 60 * 10; t++) {
        AdvanceRunnerClock();
        UpdatePlayer(0);
        computerMoves[1] = computerDraws[1] = 0;
        UpdatePlayer(1);
        AnimateCharacter();
        moves.push_back({0, computerMoves[1], computerDraws[1]});
        hashes.push_back(StateHash());
        lastTick = t;
        if (players[0].mode == Losing || players[1].mode == Losing) break;
    }
    ASSERT_LT(lastTick, 60 * 60 * 10) << "the round should end";
    int movesMade = 0;
    for (const InputRecord &r : moves) movesMade += r.moves != 0;
    EXPECT_GT(movesMade, 20);

    FinishRunner();
    PrepareRunner(false, 250000);
    sharedSeed = 11;
    StartRunnerRound(9, 9);
    computerRemote[1] = true;
    for (int t = 1; t <= lastTick; t++) {
        AdvanceRunnerClock();
        UpdatePlayer(0);
        computerMoves[1] = moves[t - 1].moves;
        computerDraws[1] = moves[t - 1].draws;
        UpdatePlayer(1);
        ASSERT_EQ(computerMoves[1] | computerDraws[1], 0) << "tick " << t << ": not all used";
        AnimateCharacter();
        ASSERT_EQ(StateHash(), hashes[t - 1]) << "tick " << t;
    }
}

TEST_F(LockstepGame, AMoveThatCannotBeMadeIsLeftOver)
{
    // The right pair against the left wall, then a move into the wall is sent for it.
    for (int t = 0; t < 600 && players[1].mode != PairFalling; t++) RunnerFrame();
    ASSERT_EQ(players[1].mode, PairFalling);
    while (CanPairMove(1, -1, players[1].halfStep)) MovePairLeft(1);
    computerRemote[1] = true;
    computerMoves[1] = MoveLeft | MoveFastDrop;
    computerDraws[1] = 2;
    uint32_t draws = sharedDraws;
    ControlStep(1);
    EXPECT_EQ(computerMoves[1], MoveLeft) << "the fast drop was made, the move was not";
    EXPECT_EQ(computerDraws[1], 0);
    EXPECT_EQ(sharedDraws - draws, 2u);
    EXPECT_TRUE(players[1].fastDrop);
}

} // namespace
