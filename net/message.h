// message.h -- the online game's messages: their byte layout, and the checks every received one passes.
#pragma once
#include <cstddef>
#include <cstdint>

// Bumped whenever a message or the lockstep rules change; both sides must agree.
enum { ProtocolVersion = 2 };
// "FZBN": the first bytes of every handshake message, so a stray datagram is not taken for one.
enum : uint32_t { ProtocolMagic = 0x4E425A46u };

enum MessageType : uint8_t {
    MsgHello = 1,   // joiner -> host: magic, version
    MsgWelcome = 2, // host -> joiner: magic, version, seed, match, the first input delay
    MsgRefuse = 3,  // either way: magic, our version, reason
    MsgInput = 4,   // either way, unreliable: what the sender holds of ours, its delay plan,
                    // and its records the other side has not acknowledged yet
    MsgHash = 5,    // either way: the hash of both boards and scores after a tick
    MsgPause = 6,   // the sender's pause dialog opened at its tick
    MsgResume = 7,  // ... and closed
    MsgBye = 8,     // the sender leaves the game; reason
    MsgPing = 9,    // the sender's clock, to be sent back; also tells the other side we are here
    MsgPong = 10,   // a Ping's clock sent back: the round trip
};

// What one player did in one tick. A human sends held keys; the match runner's
// computer sends the moves it made and how many shared random draws it took, so the
// other machine can repeat them without deciding anything itself.
struct InputRecord {
    uint8_t keys;    // KeyBit mask
    uint8_t moves;   // ComputerMove mask
    uint8_t draws;   // shared-generator draws, at most MaxDrawsPerTick
};
enum KeyBit { KeyBitLeft = 1, KeyBitRight = 2, KeyBitDrop = 4, KeyBitRotate = 8 };
enum ComputerMove { MoveRotate = 1, MoveRight = 2, MoveLeft = 4, MoveFastDrop = 8 };

enum {
    MaxRecordsPerMessage = 64, // every record the lockstep's ring can hold unacknowledged
    MaxDrawsPerTick = 100,     // a target search takes 49; more means a broken peer
    HashInterval = 60,         // ticks between hash exchanges
    // The input delay a Welcome or an Input may name, in ticks: up to 250 ms, enough for
    // 150 ms each way and its spread.
    MinInputDelay = 2,
    MaxInputDelay = 15,
};

// Why a Refuse or a Bye was sent.
enum { ReasonVersion = 1, ReasonBusy = 2, ReasonEnded = 3, ReasonQuit = 4, ReasonOutOfStep = 5,
       ReasonDone = 6 };

// What the match is: the two-player game, or the runner's computer-against-computer rounds.
enum { MatchTwoPlayer = 0, MatchRunner = 1 };

// One message, decoded; only the fields of its type mean anything.
struct Message {
    uint8_t type;
    uint16_t version;  // Hello, Welcome, Refuse
    uint32_t seed;     // Welcome
    uint8_t match;     // Welcome: MatchTwoPlayer or MatchRunner
    uint8_t levels[2]; // Welcome of a runner match: ladder levels 1..12
    uint16_t rounds;   // Welcome of a runner match: 1..
    uint8_t reason;    // Refuse, Bye
    uint32_t tick;     // Input: first record's tick; Hash, Pause, Resume
    uint32_t stamp;    // Ping, Pong
    uint32_t hash;     // Hash
    uint32_t ack;      // Input: the last tick of the receiver's held here with none missing
    uint32_t delayFrom; // Input: the tick from which delay holds (the host decides it)
    uint8_t delay;     // Welcome, Input: MinInputDelay..MaxInputDelay
    uint8_t count;     // Input: 0..MaxRecordsPerMessage (0: only the acknowledgement)
    InputRecord records[MaxRecordsPerMessage];
};

// A Hello's size, and an Input's before its records; the largest message is an Input
// with every record.
enum { HelloSize = 7, InputHeaderSize = 15, MaxMessageSize = InputHeaderSize + 3 * MaxRecordsPerMessage };

// Writes the message into out (at least MaxMessageSize bytes); returns its size, or 0
// when its fields could not be decoded again (a bug in the caller).
size_t EncodeMessage(const Message &m, uint8_t *out);
// Everything a received datagram must be before the lockstep looks at it: a known type,
// exactly that type's size, the magic on handshake messages, fields in range. False
// (and out unusable) otherwise. The tick range depends on where the game is, so the
// lockstep checks it.
bool DecodeMessage(const uint8_t *data, size_t size, Message *out);
// A Hello whose magic is right but whose size or version is not ours still gets a
// clear refusal: the version it names, or -1 when it is not a Hello at all. Only one
// that DecodeMessage takes (our size) may be welcomed.
int HelloVersion(const uint8_t *data, size_t size);
