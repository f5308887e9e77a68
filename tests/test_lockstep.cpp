// test_lockstep.cpp -- the online game's messages and their checks, the input delay, the lockstep's records, acknowledgements and hashes, silence, and the computer's moves repeated on another machine.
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

// The wire bytes of m, cut to the size the encoder reports. An empty result means that the encoder
// refused the message, and the welcome test relies on that.
std::vector<uint8_t> Encode(const Message &m)
{
    uint8_t bytes[MaxMessageSize];
    size_t size = EncodeMessage(m, bytes);
    return std::vector<uint8_t>(bytes, bytes + size);
}

// Everything is zero except a delay of 3 from tick 1. The types that carry a delay need one within
// the limits, and zero lies below MinInputDelay, so a message without it would be refused.
Message Make(uint8_t type)
{
    Message m = {};
    m.type = type;
    m.delay = 3;
    m.delayFrom = 1;
    return m;
}

// Their Input: records for count ticks from first, and what they hold of ours.
Message Inputs(uint32_t first, int count, uint8_t keys = 0, uint32_t ack = 0)
{
    Message m = Make(MsgInput);
    m.tick = first;
    m.count = (uint8_t)count;
    m.ack = ack;
    for (int k = 0; k < count; k++) m.records[k] = {keys, 0, 0};
    return m;
}

// Every message the lockstep sends, decoded, and whether it went reliably.
std::vector<Message> sent;
// Capture appends to both lists, so their last entries belong together. Equal indices match only
// as long as both lists are cleared together, as the Lockstep fixture does.
std::vector<bool> sentReliably;
// Handed to LockstepBegin as its way to send. A failed ASSERT returns from here, so a message that
// does not decode fails the test and is not recorded.
void Capture(const uint8_t *data, size_t size, bool reliable)
{
    Message m;
    ASSERT_TRUE(DecodeMessage(data, size, &m)) << "the lockstep sent a message that does not decode";
    sent.push_back(m);
    sentReliably.push_back(reliable);
}

// Plays the network: m goes through the real encoder and arrives as bytes at time nowMs. A message
// the encoder refuses fails here, so tests of malformed input have to write their bytes by hand.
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
    welcome.levels[0] = 12, welcome.levels[1] = 1, welcome.rounds = 300, welcome.delay = MaxInputDelay;
    // The four bytes of each number differ, so a lost or swapped byte shows up after decoding.
    Message input = Inputs(0x01020304, MaxRecordsPerMessage, 0, 0x05060708);
    // The last record carries the highest values allowed: 15 sets all four key bits and all four
    // move bits.
    input.records[63] = {15, 15, MaxDrawsPerTick};
    input.delayFrom = 0x0A0B0C0D, input.delay = MinInputDelay;
    Message ack = Inputs(9, 0, 0, 8); // only the acknowledgement
    Message hash = Make(MsgHash);
    hash.tick = 600, hash.hash = 0x89ABCDEF;
    Message bye = Make(MsgBye);
    bye.reason = ReasonQuit;
    Message ping = Make(MsgPing);
    // Larger than a signed 32-bit number can hold (2147483647), so the stamp has to stay unsigned
    // all the way.
    ping.stamp = 4000000000u;
    Message hello = Make(MsgHello);
    hello.version = 3;
    const Message cases[] = {hello, welcome, input, ack, hash, bye, ping};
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
        // Make gives every message a delay, even a type such as MsgHash whose bytes have no room
        // for one, so the delay is compared for these two types alone.
        if (m.type == MsgInput || m.type == MsgWelcome) {
            EXPECT_EQ(back.delay, m.delay);
        }
        if (m.type == MsgInput) {
            EXPECT_EQ(back.ack, m.ack);
            EXPECT_EQ(back.delayFrom, m.delayFrom);
        }
        // The whole array is compared, not just the first count records, so the decoder must leave
        // the unused ones zero.
        EXPECT_EQ(memcmp(back.records, m.records, sizeof m.records), 0);
    }
    EXPECT_EQ(Encode(input).size(), (size_t)MaxMessageSize) << "a full Input is the largest message";
    // The layout is fixed byte by byte, little-endian.
    std::vector<uint8_t> h = Encode(hash);
    // 600 is 0x258, so the tick goes out as 58 02 00 00, and the hash follows with its lowest
    // byte, EF, first.
    const uint8_t expected[] = {MsgHash, 0x58, 0x02, 0, 0, 0xEF, 0xCD, 0xAB, 0x89};
    EXPECT_EQ(h, std::vector<uint8_t>(expected, expected + sizeof expected));
    std::vector<uint8_t> a = Encode(ack);
    // In order: type, acknowledged tick 8, the delay's first tick 1, delay 3, first tick 9, count
    // 0. That is 1 + 4 + 4 + 1 + 4 + 1 = 15 bytes, the whole header, with no records after it.
    const uint8_t ackBytes[] = {MsgInput, 8, 0, 0, 0, 1, 0, 0, 0, 3, 9, 0, 0, 0, 0};
    EXPECT_EQ(a, std::vector<uint8_t>(ackBytes, ackBytes + sizeof ackBytes));
}

// An Input's bytes: its header (acknowledging 0, delay 3 from tick 1, first tick 5), then the records.
std::vector<uint8_t> InputBytes(uint8_t count, std::vector<uint8_t> records, uint8_t delay = 3, uint8_t firstTick = 5)
{
    // Put together by hand because Encode yields nothing for values that the decoder would refuse.
    // The tick arguments are single bytes, placed lowest byte first.
    std::vector<uint8_t> b = {MsgInput, 0, 0, 0, 0, 1, 0, 0, 0, delay, firstTick, 0, 0, 0, count};
    b.insert(b.end(), records.begin(), records.end());
    return b;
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
    // Most cases take a valid message and break one rule, so that a refusal points at that one
    // check. The input cut to 14 bytes, for example, ends just before its count, the 15th byte of
    // the header.
    std::vector<Case> cases = {
        {"empty", {}},
        {"unknown type", {42, 0, 0, 0, 0}},
        {"type 0", {0}},
        {"hash one byte short", std::vector<uint8_t>(hash.begin(), hash.end() - 1)},
        {"hash one byte long", [&] { auto b = hash; b.push_back(0); return b; }()},
        {"input shorter than its count says", std::vector<uint8_t>(input.begin(), input.end() - 1)},
        {"input shorter than its header", std::vector<uint8_t>(input.begin(), input.begin() + 14)},
        {"input with count 65", InputBytes(65, std::vector<uint8_t>(3 * 65, 0))},
        {"input for tick 0", InputBytes(1, {0, 0, 0}, 3, 0)},
        {"input with a delay under the least", InputBytes(1, {0, 0, 0}, MinInputDelay - 1)},
        {"input with a delay over the most", InputBytes(1, {0, 0, 0}, MaxInputDelay + 1)},
        {"key bits past the four keys", InputBytes(1, {16, 0, 0})},
        {"move bits past the four moves", InputBytes(1, {0, 16, 0})},
        {"too many draws", InputBytes(1, {0, 0, MaxDrawsPerTick + 1})},
        {"hello without the magic", [&] { auto b = hello; b[1] ^= 1; return b; }()},
        {"hello one byte long", [&] { auto b = hello; b.push_back(0); return b; }()},
        {"bye with no known reason", {MsgBye, 0}},
        {"bye with a reason past the last", {MsgBye, ReasonDone + 1}},
        {"longer than any message", std::vector<uint8_t>(MaxMessageSize + 1, MsgInput)},
    };
    for (const Case &c : cases) {
        Message m;
        EXPECT_FALSE(DecodeMessage(c.bytes.data(), c.bytes.size(), &m)) << c.what;
    }
}

TEST(Message, WelcomeMatchAndDelayMustBeOnesThatExist)
{
    // The rows stand at the limits: a two-player welcome with a level set is refused, a runner's
    // levels go from 1 to 12 and it needs at least one round, and the delay must lie between
    // MinInputDelay and MaxInputDelay, both ends included.
    struct Case {
        uint8_t match, left, right;
        uint16_t rounds;
        uint8_t delay;
        bool good;
    } cases[] = {
        {MatchTwoPlayer, 0, 0, 0, 3, true}, {MatchTwoPlayer, 3, 0, 0, 3, false}, {MatchRunner, 1, 12, 1, 3, true},
        {MatchRunner, 0, 5, 3, 3, false},  {MatchRunner, 5, 13, 3, 3, false},   {MatchRunner, 5, 5, 0, 3, false},
        {2, 0, 0, 0, 3, false},
        {MatchTwoPlayer, 0, 0, 0, MinInputDelay - 1, false}, {MatchTwoPlayer, 0, 0, 0, MaxInputDelay, true},
        {MatchTwoPlayer, 0, 0, 0, MaxInputDelay + 1, false},
    };
    for (const Case &c : cases) {
        // Written by hand: the encoder refuses what it could not read back.
        uint8_t b[17] = {MsgWelcome, 0x46, 0x5A, 0x42, 0x4E, ProtocolVersion, 0, 1, 2, 3, 4,
                         c.match, c.left, c.right, (uint8_t)c.rounds, (uint8_t)(c.rounds >> 8), c.delay};
        Message m;
        EXPECT_EQ(DecodeMessage(b, sizeof b, &m), c.good) << (int)c.match << " " << (int)c.left << " " << (int)c.right
                                                          << " delay " << (int)c.delay;
        Message w = Make(MsgWelcome);
        w.match = c.match, w.levels[0] = c.left, w.levels[1] = c.right, w.rounds = c.rounds, w.delay = c.delay;
        // Encoder and decoder must agree on every row: what the decoder refuses, the encoder must
        // not produce.
        EXPECT_EQ(Encode(w).empty(), !c.good);
    }
}

TEST(Message, AHelloOfAnyVersionIsRecognised)
{
    Message hello = Make(MsgHello);
    hello.version = 9;
    std::vector<uint8_t> b = Encode(hello);
    // DecodeMessage refuses a hello with a byte too many, but HelloVersion reads just the start.
    // That way a peer with another version can still be told why it is turned away.
    EXPECT_EQ(HelloVersion(b.data(), b.size()), 9);
    // A later version may say more in its hello; the version still reads, for the refusal.
    b.push_back(1);
    EXPECT_EQ(HelloVersion(b.data(), b.size()), 9);
    // A changed byte in the magic gives -1, as does a message too short to hold the version;
    // neither can be mistaken for a real version.
    b[2] ^= 1;
    EXPECT_EQ(HelloVersion(b.data(), b.size()), -1);
    EXPECT_EQ(HelloVersion(b.data(), 3), -1);
}

// ---- the input delay ----

TEST(InputDelay, CoversHalfTheRoundTripAndItsSpreadPlusATick)
{
    // The time to cover is half the mean plus the spread, and the spread is the standard
    // deviation. For the samples around 80 the mean square deviation is 224, so the spread is 15
    // and 40 + 15 = 55 ms. At 60 ticks a second that is 3.3 ticks, rounded up to 4, plus one: 5.
    // Past MaxInputDelay the result is cut to it.
    struct Case {
        const char *what;
        std::vector<uint32_t> samples;
        int32_t expected;
        uint32_t mean, spread;
    } cases[] = {
        {"loopback", {0, 1, 0, 1, 0, 1, 0, 1}, 2, 1, 1},
        {"a frame each way on loopback", {10, 20, 30, 12, 24, 16, 8, 14}, 2, 17, 7},
        {"steady 100 ms", {100, 100, 100, 100}, 4, 100, 0},        // 50 ms is 3 ticks, + 1
        {"40 +- 15 each way", {56, 72, 80, 88, 104, 64, 96, 80}, 5, 80, 15}, // 55 ms: 3.3 ticks
        {"120 +- 40 each way", {180, 210, 240, 260, 300, 230, 250, 250}, 11, 240, 33}, // 153 ms: 9.2
        {"150 ms each way, steady", {300, 300, 300}, 10, 300, 0},
        {"past what the delay may cover", {600, 650, 700}, MaxInputDelay, 650, 41},
        {"no pong came back", {}, MaxInputDelay, 0, 0},
    };
    for (const Case &c : cases) {
        // Filled with 99 to show that both results are written even without samples, where they
        // must come out as 0.
        uint32_t mean = 99, spread = 99;
        EXPECT_EQ(DelayForRoundTrips(c.samples.data(), (int)c.samples.size(), &mean, &spread), c.expected) << c.what;
        EXPECT_EQ(mean, c.mean) << c.what;
        EXPECT_EQ(spread, c.spread) << c.what;
    }
}

TEST(InputDelay, RisesAtOnceAndFallsByOneAfterEachCalmSpell)
{
    // The count of calm samples lives with the caller and is carried from call to call, so a new
    // sequence has to start it at 0, as done below.
    int32_t low = 0;
    EXPECT_EQ(AdaptInputDelay(3, 7, &low), 7);
    EXPECT_EQ(AdaptInputDelay(3, 40, &low), MaxInputDelay);
    EXPECT_EQ(AdaptInputDelay(3, 0, &low), 3) << "needing less only counts after a calm spell";
    int32_t delay = 8;
    low = 0;
    std::vector<int> fallsAt;
    // The limit of 10000 only keeps a delay that never falls from hanging the test.
    for (int k = 1; k <= 10000 && delay > MinInputDelay; k++) {
        int32_t next = AdaptInputDelay(delay, 0, &low);
        if (next != delay) {
            EXPECT_EQ(next, delay - 1);
            fallsAt.push_back(k);
        }
        delay = next;
    }
    ASSERT_EQ(fallsAt.size(), 6u); // 8 -> 2
    // The count starts over after each fall, so the falls come at 1, 2, 3 and so on times
    // DelayCalmSamples; one long calm spell cannot bring the delay down in a single jump.
    for (size_t k = 0; k < fallsAt.size(); k++) EXPECT_EQ(fallsAt[k], (int)(k + 1) * DelayCalmSamples);
    // A sample needing the delay there is starts the calm spell again.
    delay = 5, low = 0;
    for (int k = 0; k < DelayCalmSamples - 1; k++) delay = AdaptInputDelay(delay, 2, &low);
    delay = AdaptInputDelay(delay, 5, &low);
    // The two calm runs together are far longer than one spell, but the 5 between them cancelled
    // the first. The second is again one sample short, so the delay stays 5 until the next calm
    // sample makes it 4.
    for (int k = 0; k < DelayCalmSamples - 1; k++) delay = AdaptInputDelay(delay, 2, &low);
    EXPECT_EQ(delay, 5);
    EXPECT_EQ(AdaptInputDelay(delay, 2, &low), 4);
}

// ---- the lockstep ----

class Lockstep : public testing::Test {
  protected:
    // LockstepBegin restarts the lockstep's global state: we are player 0, the delay is 3 ticks
    // and the time is 1000, from which the silence and resend times in the tests are counted. The
    // capture lists are global too and would otherwise still hold an earlier test's messages.
    void SetUp() override
    {
        sent.clear();
        sentReliably.clear();
        // The runner's match: no records are held before they come (see the last test).
        LockstepBegin(0, MatchRunner, 3, Capture, 1000);
    }
    // The last Input we sent.
    const Message *LastInput() const
    {
        // The condition tests k before lowering it, so the unsigned index cannot wrap below 0, and
        // an empty list falls through to nullptr. The result points into sent: clearing the list
        // or capturing another message can invalidate it.
        for (size_t k = sent.size(); k-- > 0;)
            if (sent[k].type == MsgInput) return &sent[k];
        return nullptr;
    }
};

TEST_F(Lockstep, EveryDatagramRepeatsWhatTheyHaveNotAcknowledged)
{
    for (int k = 0; k < 20; k++) LockstepPutLocal({(uint8_t)(k % 16), 0, 0});
    EXPECT_EQ(LockstepLocalUpTo(), 20);
    LockstepFlush(1000);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(sentReliably[0]) << "inputs go unreliably";
    EXPECT_EQ(sent[0].tick, 1u);
    EXPECT_EQ(sent[0].count, 20);
    // Record k of a message belongs to tick m.tick + k, so records[19] is tick 20, which was put
    // with keys 19 % 16 = 3.
    EXPECT_EQ(sent[0].records[19].keys, 19 % 16);
    LockstepFlush(1000 + ResendMs - 1);
    EXPECT_EQ(sent.size(), 1u) << "nothing new, and not yet time to send it again";
    LockstepFlush(1000 + ResendMs);
    ASSERT_EQ(sent.size(), 2u) << "unacknowledged: sent again";
    EXPECT_EQ(sent[1].count, 20);
    // They hold up to 12: the rest goes, with the next record.
    Receive(Inputs(1, 0, 0, 12));
    LockstepPutLocal({1, 0, 0});
    LockstepFlush(1020);
    ASSERT_EQ(sent.size(), 3u);
    // Ticks 13 to 20 are still unacknowledged and tick 21 is new, which makes 9 records starting
    // at 13.
    EXPECT_EQ(sent[2].tick, 13u);
    EXPECT_EQ(sent[2].count, 9);
    // Everything acknowledged: nothing to repeat, however long it waits.
    Receive(Inputs(1, 0, 0, 21));
    LockstepFlush(5000);
    EXPECT_EQ(sent.size(), 3u);
    EXPECT_EQ(lockstepDropped, 0u);
}

TEST_F(Lockstep, WhatWeHoldOfTheirsIsAcknowledgedInTheNextDatagram)
{
    Receive(Inputs(1, 5));
    LockstepFlush(1000);
    ASSERT_NE(LastInput(), nullptr);
    EXPECT_EQ(LastInput()->ack, 5u);
    EXPECT_EQ(LastInput()->count, 0) << "nothing of ours yet: the acknowledgement alone";
    LockstepFlush(1000 + 10 * ResendMs);
    EXPECT_EQ(sent.size(), 1u) << "an acknowledgement is not repeated by itself";
    // An acknowledgement means that everything up to its tick is held. Ticks 7 to 9 therefore
    // cannot be taken while 6 is missing, and the tick to acknowledge stays 5.
    Receive(Inputs(7, 3)); // a gap: tick 6 is missing
    LockstepFlush(2000);
    EXPECT_EQ(sent.size(), 1u) << "nothing new is held without a gap";
}

TEST_F(Lockstep, TheRingNeverOverwritesWhatTheyHaveNotAcknowledged)
{
    // Ends when a put is refused; the 200 stops the loop should the ring never report itself full.
    int put = 0;
    while (put < 200 && LockstepPutLocal({0, 0, 0})) put++;
    EXPECT_EQ(put, InputRing);
    // Sent before the acknowledgement arrives, because one for records that never went out would
    // be dropped. Acknowledging 10 then frees ten places, and the next put takes tick InputRing +
    // 1.
    LockstepFlush(1000);
    Receive(Inputs(1, 0, 0, 10));
    EXPECT_TRUE(LockstepPutLocal({0, 0, 0}));
    EXPECT_EQ(LockstepLocalUpTo(), InputRing + 1);
}

TEST_F(Lockstep, ATickIsReadyOnlyWithBothRecords)
{
    // Player 0 is this side, as SetUp began it, and player 1 is the peer. LockstepPutLocal gives
    // the record the next free tick, here 1.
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

// Datagrams arrive twice, late and out of order: the records are those of the ticks
// they name, the first copy of each.
TEST_F(Lockstep, TheirRecordsAreTakenByTickWhateverTheOrderOfArrival)
{
    Receive(Inputs(1, 4, KeyBitLeft));
    // The rows run in order on one lockstep, each starting from what the row before left held. No
    // tick has been done, so our next tick is 1 and the reach ends at 1 + 40 = 41: four records
    // from 38 end exactly there, five end at 42 and are refused as a whole.
    struct Case {
        const char *what;
        Message m;
        bool taken;
        int32_t heldAfter;
    } cases[] = {
        {"a repeat of records held", Inputs(3, 2, KeyBitDrop), true, 4},
        {"a gap after the last one", Inputs(6, 1), false, 4},
        {"overlapping and going on", Inputs(2, 6, KeyBitRight), true, 7},
        {"older than everything held", Inputs(1, 2, KeyBitDrop), true, 7},
        {"well ahead of our next tick", Inputs(8, 30), true, 37},
        {"past the reach", Inputs(38, 5), false, 37}, // would end at 42, past 1 + 40
        {"up to the reach", Inputs(38, 4), true, 41},
    };
    uint32_t dropped = 0;
    for (const Case &c : cases) {
        Receive(c.m);
        // A repeat adds nothing but is no error and is not counted; a gap or a message past the
        // reach is.
        if (!c.taken) dropped++;
        EXPECT_EQ(lockstepDropped, dropped) << c.what;
        EXPECT_TRUE(LockstepHeld(1, c.heldAfter)) << c.what;
        EXPECT_FALSE(LockstepHeld(1, c.heldAfter + 1)) << c.what;
    }
    // Ticks 1 to 4 keep the keys of the first message although later copies said otherwise. Of the
    // overlapping message, ticks 2 to 7, just 5 to 7 were new.
    for (int32_t t = 1; t <= 4; t++) EXPECT_EQ(LockstepRecord(1, t).keys, KeyBitLeft) << "tick " << t;
    for (int32_t t = 5; t <= 7; t++) EXPECT_EQ(LockstepRecord(1, t).keys, KeyBitRight) << "tick " << t;
    // Garbage counts the same way and changes nothing.
    uint8_t junk[] = {MsgInput, 1, 2};
    LockstepReceive(junk, sizeof junk, 0);
    EXPECT_EQ(lockstepDropped, dropped + 1);
    EXPECT_EQ(LockstepEnded(), LockstepRunning);
}

TEST_F(Lockstep, AnAcknowledgementOfWhatWasNeverSentIsDropped)
{
    for (int k = 0; k < 5; k++) LockstepPutLocal({0, 0, 0});
    LockstepFlush(1000);
    // Five records went out, so an acknowledgement of 6 cannot be true. The message is refused
    // before its own record for tick 1 is stored.
    Receive(Inputs(1, 1, 0, 6));
    EXPECT_EQ(lockstepDropped, 1u);
    EXPECT_FALSE(LockstepHeld(1, 1)) << "nothing of it is taken";
    Receive(Inputs(1, 1, 0, 5));
    // Late but truthful, so it is not dropped; the acknowledged tick stays at 5 and does not go
    // back to 2.
    Receive(Inputs(1, 1, 0, 2)); // an older datagram, overtaken
    EXPECT_EQ(lockstepDropped, 1u);
    LockstepFlush(1000 + ResendMs);
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent.back().count, 0) << "all five were acknowledged; an older acknowledgement does not undo it";
}

// Both sides play at the delay the host plans: a change rides in its Inputs for a tick
// the joiner cannot step before it has heard of it, and both switch on that tick.
TEST_F(Lockstep, TheHostPlansADelayChangeAndBothSwitchOnTheSameTick)
{
    // The host: 3 ticks of delay, records put, then round trips of 200 ms.
    for (int k = 0; k < 3; k++) LockstepPutLocal({0, 0, 0});
    LockstepFlush(1000);
    Receive(Inputs(1, 3, 0, 3));
    // With four equal round trips of 200 ms the spread is 0, so the delay has to cover 100 ms.
    for (uint32_t k = 0; k < 4; k++) {
        Message pong = Make(MsgPong);
        pong.stamp = 2000 + k;
        Receive(pong, 2200 + k);
    }
    EXPECT_EQ(lockstepRoundTripMs, 200u);
    EXPECT_EQ(LockstepDelay(), 3) << "planned, not yet in force";
    LockstepFlush(2300);
    ASSERT_NE(LastInput(), nullptr);
    // Copied, because LastInput points into sent, which is cleared below while the plan is still
    // needed.
    Message plan = *LastInput();
    EXPECT_EQ(plan.delay, 7) << "100 ms each way is 6 ticks, + 1 for the frames";
    EXPECT_EQ(plan.delayFrom, 5u) << "past the last record put (3) and the one after";
    // Finishing tick 4 makes 5 the next tick, and that is when the planned delay takes effect.
    for (int32_t t = 1; t <= 4; t++) LockstepTickDone(t, 0);
    EXPECT_EQ(LockstepDelay(), 7) << "in force from tick 5";

    // The joiner hears of it in the host's Inputs; an older one overtaking it changes nothing.
    sent.clear();
    LockstepBegin(1, MatchRunner, 3, Capture, 1000);
    Message planned = Inputs(1, 4);
    // The plan arrives together with the records up to tick 4. The joiner cannot step tick 5
    // without a later record from the host, so it knows of the change before it gets there.
    planned.delayFrom = plan.delayFrom, planned.delay = plan.delay;
    Message early = Inputs(1, 3);
    Receive(planned);
    Receive(early);
    // The old delay must hold through tick 4. A switch at the moment the plan arrives would put
    // the two sides on different delays.
    for (int32_t t = 1; t <= 3; t++) {
        EXPECT_EQ(LockstepDelay(), 3) << "tick " << t;
        LockstepTickDone(t, 0);
    }
    LockstepTickDone(4, 0);
    EXPECT_EQ(LockstepDelay(), 7);
    EXPECT_EQ(lockstepDelayLeast, 3);
    EXPECT_EQ(lockstepDelayMost, 7);
    EXPECT_EQ(lockstepDropped, 0u);
    // The joiner plans nothing itself, whatever its round trips.
    Message pong = Make(MsgPong);
    pong.stamp = 5000;
    Receive(pong, 5001);
    for (int32_t t = 5; t <= 10; t++) LockstepTickDone(t, 0);
    EXPECT_EQ(LockstepDelay(), 7);
}

TEST_F(Lockstep, TheHostPlansNoSecondChangeBeforeTheJoinerHeardOfTheFirst)
{
    for (int k = 0; k < 3; k++) LockstepPutLocal({0, 0, 0});
    LockstepFlush(1000);
    Receive(Inputs(1, 3, 0, 3));
    Message pong = Make(MsgPong);
    pong.stamp = 2000;
    Receive(pong, 2200); // needs 7: planned from tick 5
    // Tick 4's record travels in an Input that already carries the plan, so an acknowledgement of
    // tick 4 proves that the joiner has heard of it.
    LockstepPutLocal({0, 0, 0});
    LockstepFlush(2200);
    for (int32_t t = 1; t <= 4; t++) LockstepTickDone(t, 0);
    // Round trips of 400 ms ask for more than 7, but the first plan must stand: replacing it now
    // could leave the joiner switching on a tick the host has given up.
    for (uint32_t k = 1; k < RoundTripWindow; k++) {
        pong.stamp = 3000 + k;
        Receive(pong, 3000 + k + 400); // needs more still
    }
    LockstepFlush(3500);
    EXPECT_EQ(LastInput()->delayFrom, 5u) << "the joiner has not acknowledged tick 4 yet";
    // Acknowledges tick 4, which frees the host to plan again; the next pong then brings the
    // second change.
    Receive(Inputs(4, 1, 0, 4));
    pong.stamp = 3600;
    Receive(pong, 4000);
    LockstepFlush(4000);
    EXPECT_GT(LastInput()->delayFrom, 5u);
    EXPECT_GT(LastInput()->delay, 7);
}

// No key has been read for the first ticks of a two-player game: both sides hold those
// records, empty, and neither waits for the other's first datagram.
TEST_F(Lockstep, InATwoPlayerGameTheFirstTicksAreHeldEmptyOnBothSides)
{
    for (int player = 0; player < 2; player++) {
        sent.clear();
        LockstepBegin(player, MatchTwoPlayer, 5, Capture, 0);
        // With a delay of 5, ticks 1 to 5 are complete before a single datagram has come, and tick
        // 6 is the first that needs real input.
        EXPECT_TRUE(LockstepReady(5));
        EXPECT_FALSE(LockstepReady(6));
        EXPECT_EQ(LockstepLocalUpTo(), 5);
        EXPECT_EQ(LockstepRecord(1 - player, 5).keys, 0);
        LockstepFlush(1000);
        EXPECT_TRUE(sent.empty()) << "nothing to send or acknowledge yet";
        // The empty records use up ticks 1 to 5, so this one becomes tick 6. The acknowledgement
        // that goes with it already says 5, though nothing has arrived from the peer.
        LockstepPutLocal({KeyBitDrop, 0, 0});
        LockstepFlush(1000);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].tick, 6u);
        EXPECT_EQ(sent[0].count, 1);
        EXPECT_EQ(sent[0].ack, 5u);
        // Of these eight records the first five are for ticks already held as empty and are passed
        // over. Taking them would change input that this side may already have played.
        Receive(Inputs(1, 8, KeyBitLeft, 6)); // from tick 1, as their ring goes
        EXPECT_TRUE(LockstepHeld(1 - player, 8));
        EXPECT_EQ(LockstepRecord(1 - player, 5).keys, 0) << "what is held is not replaced";
        EXPECT_EQ(LockstepRecord(1 - player, 6).keys, KeyBitLeft);
    }
}

TEST_F(Lockstep, OneLatePongDoesNotRaiseTheDelayTwoDo)
{
    // A record that stays unacknowledged makes the later flushes send an Input, and the test reads
    // the delay from that.
    LockstepPutLocal({0, 0, 0});
    Message pong = Make(MsgPong);
    for (uint32_t k = 0; k < RoundTripWindow; k++) {
        pong.stamp = 2000 + 100 * k;
        // One pong takes 150 ms and the others take 2. Left in, it would raise both the mean and
        // the spread, and with them the delay.
        Receive(pong, pong.stamp + (k == 10 ? 150 : 2));
    }
    LockstepFlush(5000);
    ASSERT_NE(LastInput(), nullptr);
    EXPECT_EQ(LastInput()->delay, 3) << "the late one is left out";
    EXPECT_EQ(lockstepRoundTripMs, 2u);
    // This second slow pong joins the first, which is still in the window. With one sample left
    // out, the other now counts and the delay rises.
    pong.stamp = 7000;
    Receive(pong, 7150);
    LockstepFlush(7200);
    EXPECT_GT(LastInput()->delay, 3);
}

TEST_F(Lockstep, EqualHashesPassAndADifferentOneEndsTheGameOnBothSides)
{
    for (int32_t t = 1; t <= 120; t++) LockstepTickDone(t, t == 60 ? 0x1234 : 0x5678);
    // Of 120 finished ticks, 60 and 120 are the multiples of HashInterval, so two hashes go out
    // and the remaining ticks' hashes stay here.
    EXPECT_EQ(CountSent(MsgHash), 2);
    EXPECT_TRUE(sentReliably.back()) << "hashes go reliably";
    Message theirs = Make(MsgHash);
    theirs.tick = 60, theirs.hash = 0x1234;
    Receive(theirs);
    EXPECT_EQ(lockstepHashesCompared, 1u);
    EXPECT_EQ(LockstepEnded(), LockstepRunning);
    theirs.tick = 120, theirs.hash = 0x9999;
    Receive(theirs);
    EXPECT_EQ(LockstepEnded(), EndOutOfStep);
    // The side that notices the difference also sends a bye with the reason, so the peer ends its
    // game too and does not wait for input that will not come.
    ASSERT_EQ(sent.back().type, MsgBye);
    EXPECT_EQ(sent.back().reason, ReasonOutOfStep);
}

TEST_F(Lockstep, TheirHashMayComeFirst)
{
    Message theirs = Make(MsgHash);
    theirs.tick = 60, theirs.hash = 77;
    // Our next tick is 41, so tick 60 is within the reach of 41 + 40. Their hash has to be kept
    // until we finish tick 60 ourselves and can compare it.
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
    // A hash belongs to a played multiple of HashInterval, which rules out 0, 59 and 61; the other
    // four are multiples but too old or too far ahead. All seven must be counted as dropped
    // without ending the game, even though their value, 1, differs from our 5.
    uint32_t ticks[] = {0, 59, 61, 60, 420, 660, 720};
    // 60 and 420 are forgotten already (600 - 3 * 60 = 420); 660 is beyond reach of 601 + 40.
    for (uint32_t t : ticks) {
        Message m = Make(MsgHash);
        m.tick = t, m.hash = 1;
        Receive(m);
    }
    EXPECT_EQ(lockstepDropped, 7u);
    EXPECT_EQ(LockstepEnded(), LockstepRunning);
    Message m = Make(MsgHash);
    // 480 is the oldest tick still remembered, with 540 and 600 after it, so this hash is compared
    // and found equal.
    m.tick = 480, m.hash = 5;
    Receive(m);
    EXPECT_EQ(lockstepHashesCompared, 1u);
}

TEST_F(Lockstep, SilenceEndsTheGameAndAPauseHoldsOnlyTheInputTimer)
{
    // One millisecond short of the limit, counted from the start at 1000.
    LockstepPoll(1000 + LockstepSilenceMs - 1);
    EXPECT_EQ(LockstepEnded(), LockstepRunning);
    EXPECT_GE(CountSent(MsgPing), 1) << "pings go out while waiting";
    // They keep pinging but send no input: stuck, not paused.
    Receive(Make(MsgPing), 9000);
    EXPECT_EQ(sent.back().type, MsgPong);
    EXPECT_FALSE(sentReliably.back()) << "pings and pongs go unreliably";
    // There are two timers. The ping at 9000 is just 2 seconds old, but no new input has come
    // since the start at 1000, and that is what ends the game.
    LockstepPoll(11000);
    EXPECT_EQ(LockstepEnded(), EndSilent);

    sent.clear();
    LockstepBegin(1, MatchRunner, 3, Capture, 0);
    Message pause = Make(MsgPause);
    Receive(pause, 5000);
    EXPECT_TRUE(lockstepPeerPaused);
    // The pings keep the general silence timer fresh, and the pause holds the input timer, which
    // would otherwise have run out long before 60000.
    for (uint32_t t = 5000; t < 60000; t += 1000) {
        Receive(Make(MsgPing), t);
        LockstepPoll(t + 500);
    }
    EXPECT_EQ(LockstepEnded(), LockstepRunning) << "a long pause is no silence";
    // The last ping came at 59000. A pause does not hold this timer, so a peer that vanishes while
    // paused is still noticed.
    LockstepPoll(61000 + LockstepSilenceMs);
    EXPECT_EQ(LockstepEnded(), EndSilent) << "nothing at all for ten seconds";
}

TEST_F(Lockstep, RepeatedRecordsAreNoSignOfLife)
{
    Receive(Inputs(1, 3), 1000);
    // Records already held do not refresh the input timer. If they did, a peer stuck on tick 3 and
    // sending the same datagram over and over would keep the game waiting for good.
    for (uint32_t t = 2000; t <= 1000 + LockstepSilenceMs; t += 500) {
        Receive(Inputs(1, 3), t); // the same three, again and again
        LockstepPoll(t);
    }
    EXPECT_EQ(LockstepEnded(), EndSilent);
}

TEST_F(Lockstep, OurOwnPauseIsToldAndHoldsTheirInputTimer)
{
    LockstepSetPaused(true);
    ASSERT_EQ(sent.back().type, MsgPause);
    EXPECT_TRUE(sentReliably.back());
    // No input comes from them for far longer than the silence limit. Our own pause has to hold
    // their input timer, while their pings show that they are still there.
    for (uint32_t t = 2000; t < 40000; t += 1000) {
        Receive(Make(MsgPing), t);
        LockstepPoll(t);
    }
    EXPECT_EQ(LockstepEnded(), LockstepRunning);
    LockstepSetPaused(false);
    EXPECT_EQ(sent.back().type, MsgResume);
}

TEST_F(Lockstep, PongsMeasureTheRoundTripOfTheLatestPings)
{
    Message pong = Make(MsgPong);
    pong.stamp = 1000;
    Receive(pong, 1080);
    EXPECT_EQ(lockstepRoundTripMs, 80u);
    pong.stamp = 2000;
    Receive(pong, 2040);
    // The round trips are 2040 - 2000 = 40 and the earlier 80: their mean is 60 and both lie 20
    // from it.
    EXPECT_EQ(lockstepRoundTripMs, 60u);
    EXPECT_EQ(lockstepSpreadMs, 20u);
    // A full window of 10 ms round trips pushes out the 80 and the 40, so neither mean nor spread
    // shows a trace of them.
    for (uint32_t k = 0; k < RoundTripWindow; k++) {
        pong.stamp = 3000 + k;
        Receive(pong, 3010 + k);
    }
    EXPECT_EQ(lockstepRoundTripMs, 10u) << "the oldest are forgotten";
    EXPECT_EQ(lockstepSpreadMs, 0u);
    pong.stamp = 5000; // from the future: not ours
    // The stamp lies after the present time. In unsigned numbers 3000 - 5000 would wrap to more
    // than four thousand million milliseconds, so the pong is dropped and the average stays as it
    // was.
    Receive(pong, 3000);
    EXPECT_EQ(lockstepDropped, 1u);
    EXPECT_EQ(lockstepRoundTripMs, 10u);
}

TEST_F(Lockstep, AByeSaysWhyTheOtherSideLeftAsTheMatchKnowsIt)
{
    struct Case {
        int match;
        uint8_t reason;
        LockstepEnd end;
    } cases[] = {
        {MatchTwoPlayer, ReasonEnded, EndPeerEnded}, {MatchTwoPlayer, ReasonQuit, EndPeerQuit},
        {MatchTwoPlayer, ReasonOutOfStep, EndOutOfStep}, {MatchTwoPlayer, ReasonDone, EndPeerQuit},
        {MatchTwoPlayer, ReasonVersion, EndPeerQuit}, {MatchTwoPlayer, ReasonBusy, EndPeerQuit},
        {MatchRunner, ReasonDone, EndDone}, {MatchRunner, ReasonQuit, EndPeerQuit},
    };
    for (const Case &c : cases) {
        // The bye ends the game, so each case needs a fresh start, and the match given here
        // decides how the reason is read: ReasonDone is a normal end for the runner but counts as
        // quitting in a two-player game.
        LockstepBegin(0, c.match, 3, Capture, 0);
        Message bye = Make(MsgBye);
        bye.reason = c.reason;
        Receive(bye);
        EXPECT_EQ(LockstepEnded(), c.end) << "match " << c.match << " reason " << (int)c.reason;
        EXPECT_STRNE(LockstepEndMessage(c.end), "");
    }
    // Handshake messages have no place in a running game.
    LockstepBegin(0, MatchTwoPlayer, 3, Capture, 0);
    Message hello = Make(MsgHello);
    // Counted as dropped like any message that does not fit, and the game goes on.
    Receive(hello);
    EXPECT_EQ(lockstepDropped, 1u);
    // Leaving takes effect at once, without an answer from the peer, who learns the reason from a
    // reliable bye.
    LockstepLeave(ReasonEnded);
    EXPECT_EQ(LockstepEnded(), EndLeft);
    EXPECT_EQ(sent.back().reason, ReasonEnded);
    EXPECT_TRUE(sentReliably.back());
}

// ---- the real game in lockstep ----

class LockstepGame : public testing::Test {
  protected:
    void SetUp() override
    {
        sent.clear();
        // The restarts in the tests below repeat these steps in this order, with the seed set
        // after PrepareRunner and before the round starts. Two runs can be compared only if they
        // begin from the same seed, levels and settings.
        PrepareRunner(false, 250000);
        sharedSeed = 11;
        StartRunnerRound(9, 9);
    }
    void TearDown() override
    {
        // These flags are global; left on, they would keep the next test's computers waiting for
        // moves from outside.
        computerRemote[0] = computerRemote[1] = false;
        FinishRunner();
    }
};

// Mixing in sharedSeed makes a difference in the shared seed show up even while the boards still
// look alike.
uint32_t StateHash() { return BoardsHash() ^ sharedSeed; }

// Both sides' hashes of a run, every 60 ticks.
std::vector<uint32_t> RunAndHash(int ticks, int alterAt)
{
    std::vector<uint32_t> hashes;
    for (int t = 1; t <= ticks; t++) {
        RunnerFrame();
        // The ticks count from 1, so an alterAt of -1 means that nothing is altered.
        if (t == alterAt) boards[1].kind[CellIndex(2, 12)] ^= 1; // one candy changes colour
        // The hash of tick t lands at index t / HashInterval - 1: tick 60 at 0, tick 120 at 1.
        if (t % HashInterval == 0) hashes.push_back(StateHash());
    }
    return hashes;
}

TEST_F(LockstepGame, AnAlteredBoardIsCaughtWithinSixtyTicks)
{
    std::vector<uint32_t> theirs = RunAndHash(600, -1);
    // The change falls just after a hash, between two, and just before one: 61 is caught at 120,
    // which is 59 ticks later, 200 at 240, and 359 at 360.
    for (int alterAt : {61, 200, 359}) {
        FinishRunner();
        PrepareRunner(false, 250000);
        sharedSeed = 11;
        StartRunnerRound(9, 9);
        LockstepBegin(0, MatchRunner, 3, Capture, 0);
        int caughtAt = -1;
        for (int t = 1; t <= 600 && caughtAt < 0; t++) {
            RunnerFrame();
            // Done before LockstepTickDone, so that the hash of this very tick already includes
            // the change.
            if (t == alterAt) boards[1].kind[CellIndex(2, 12)] ^= 1;
            LockstepTickDone(t, StateHash());
            if (t % HashInterval == 0) {
                Message m = Make(MsgHash);
                m.tick = (uint32_t)t, m.hash = theirs[t / HashInterval - 1];
                Receive(m);
            }
            if (LockstepEnded() == EndOutOfStep) caughtAt = t;
        }
        // Fails both when the change was never caught (-1) and when the game was stopped before
        // anything had been altered.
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
    // The hash check depends on this: if two untouched runs from one seed differed, honest games
    // would end as out of step.
    EXPECT_EQ(a, b);
}

// The right board's computer, recorded tick by tick, then repeated as if it played on
// another machine: the same round to the last candy.
TEST_F(LockstepGame, AComputerRepeatedFromItsMovesPlaysTheSameRound)
{
    std::vector<InputRecord> moves;
    std::vector<uint32_t> hashes;
    int lastTick = 0;
    // At 60 ticks a second this allows ten minutes, so a round that never ends fails the test and
    // does not hang it.
    for (int t = 1; t <= 60 * 60 * 10; t++) {
        AdvanceRunnerClock();
        UpdatePlayer(0);
        // The frame's steps are written out in place of RunnerFrame, because the moves and draws
        // must be cleared right before the right player's update and read right after it.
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
    // A round in which the computer hardly moved would repeat correctly without proving much.
    EXPECT_GT(movesMade, 20);

    FinishRunner();
    PrepareRunner(false, 250000);
    sharedSeed = 11;
    StartRunnerRound(9, 9);
    // From here on the right board's computer does not choose for itself: it carries out what is
    // put into computerMoves and computerDraws before its update.
    computerRemote[1] = true;
    for (int t = 1; t <= lastTick; t++) {
        AdvanceRunnerClock();
        UpdatePlayer(0);
        computerMoves[1] = moves[t - 1].moves;
        computerDraws[1] = moves[t - 1].draws;
        UpdatePlayer(1);
        // What has been carried out is cleared, so anything left means that a recorded move did
        // not fit this board and the two rounds have parted.
        ASSERT_EQ(computerMoves[1] | computerDraws[1], 0) << "tick " << t << ": not all used";
        AnimateCharacter();
        // Compared on every tick and not just every 60, so a failure names the first tick that
        // differs. The record of tick t is at index t - 1.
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
    // The left move is blocked by the wall and the fast drop is possible, so one step has to sort
    // out the two.
    computerMoves[1] = MoveLeft | MoveFastDrop;
    computerDraws[1] = 2;
    uint32_t draws = sharedDraws;
    ControlStep(1);
    // The bit of the blocked move stays set, and such a leftover is what the repeated round above
    // checks for after each tick.
    EXPECT_EQ(computerMoves[1], MoveLeft) << "the fast drop was made, the move was not";
    EXPECT_EQ(computerDraws[1], 0);
    // Both requested draws are made although a move failed, which keeps the count of shared random
    // numbers equal on the two machines.
    EXPECT_EQ(sharedDraws - draws, 2u);
    EXPECT_TRUE(players[1].fastDrop);
}

} // namespace
