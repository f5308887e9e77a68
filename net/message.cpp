// message.cpp -- the online game's messages: their byte layout, and the checks every received one passes.
#include "net/message.h"

#include <cstring>

// Little-endian fields, written and read one byte at a time, so the layout does not
// depend on the machine or on structure padding.
struct Writer {
    uint8_t *at;
    // The cast keeps only the low byte, so U16 and U32 can pass shifted values without masking
    // them.
    void U8(uint32_t v) { *at++ = (uint8_t)v; }
    void U16(uint32_t v) { U8(v), U8(v >> 8); }
    void U32(uint32_t v) { U16(v), U16(v >> 16); }
};

// Reads carry no bounds check: whoever makes a Reader must first have compared the size with the
// bytes it will take.
struct Reader {
    const uint8_t *at;
    uint32_t U8() { return *at++; }
    // The low half is read in its own statement because C++ does not fix the order in which the
    // operands of | are evaluated; two reads in one expression could swap the bytes.
    uint32_t U16() { uint32_t lo = U8(); return lo | U8() << 8; }
    uint32_t U32() { uint32_t lo = U16(); return lo | U16() << 16; }
};

// The size of each type's message; an Input's is InputHeaderSize + 3 per record.
static size_t FixedSize(uint8_t type)
{
    switch (type) {
    case MsgHello: return HelloSize;
    // Type 1, magic 4, version 2, seed 4, match 1, levels 2, rounds 2 and delay 1 make 17; a field
    // added to the encoder and decoder must be counted here too.
    case MsgWelcome: return 17;
    case MsgRefuse: return 8;
    case MsgHash: return 9;
    case MsgPause:
    case MsgResume:
    case MsgPing:
    case MsgPong: return 5;
    case MsgBye: return 2;
    // Zero marks a type without a fixed size, which DecodeMessage rejects.
    default: return 0;
    }
}

static bool RecordInRange(const InputRecord &r)
{
    return r.keys < 16 && r.moves < 16 && r.draws <= MaxDrawsPerTick;
}

static bool ReasonInRange(uint32_t reason) { return reason >= ReasonVersion && reason <= ReasonDone; }

static bool DelayInRange(uint32_t delay) { return delay >= MinInputDelay && delay <= MaxInputDelay; }

static bool MatchInRange(const Message &m)
{
    // Fields a two-player match does not use must be zero, not merely ignored.
    if (m.match == MatchTwoPlayer) return m.levels[0] == 0 && m.levels[1] == 0 && m.rounds == 0;
    if (m.match != MatchRunner) return false;
    for (uint8_t l : m.levels)
        if (l < 1 || l > 12) return false;
    return m.rounds >= 1;
}

size_t EncodeMessage(const Message &m, uint8_t *out)
{
    Writer w = {out};
    w.U8(m.type);
    switch (m.type) {
    case MsgHello: w.U32(ProtocolMagic), w.U16(m.version); break;
    case MsgWelcome:
        w.U32(ProtocolMagic), w.U16(m.version), w.U32(m.seed);
        w.U8(m.match), w.U8(m.levels[0]), w.U8(m.levels[1]), w.U16(m.rounds), w.U8(m.delay);
        break;
    case MsgRefuse: w.U32(ProtocolMagic), w.U16(m.version), w.U8(m.reason); break;
    case MsgInput:
        // Tested before the loop, since the decoding at the end would come too late to keep it
        // inside records and out.
        if (m.count > MaxRecordsPerMessage) return 0;
        w.U32(m.ack), w.U32(m.delayFrom), w.U8(m.delay), w.U32(m.tick), w.U8(m.count);
        for (int k = 0; k < m.count; k++) w.U8(m.records[k].keys), w.U8(m.records[k].moves), w.U8(m.records[k].draws);
        break;
    case MsgHash: w.U32(m.tick), w.U32(m.hash); break;
    case MsgPause:
    case MsgResume: w.U32(m.tick); break;
    case MsgBye: w.U8(m.reason); break;
    case MsgPing:
    case MsgPong: w.U32(m.stamp); break;
    default: return 0;
    }
    size_t size = (size_t)(w.at - out);
    // Decoding the result holds the sender to the receiver's rules: an Input with delay 1 or tick
    // 0, for instance, returns 0, although out has been written by then.
    Message check;
    return DecodeMessage(out, size, &check) ? size : 0;
}

static bool DecodeInput(Reader &r, size_t size, Message *m)
{
    if (size < InputHeaderSize) return false;
    m->ack = r.U32(), m->delayFrom = r.U32(), m->delay = (uint8_t)r.U8();
    m->tick = r.U32();
    m->count = (uint8_t)r.U8();
    // The size must fit the count exactly before any record is read: 2 records need 15 + 6 = 21
    // bytes, so the loop cannot run past the data.
    if (!DelayInRange(m->delay) || m->tick == 0 || m->count > MaxRecordsPerMessage ||
        size != InputHeaderSize + 3 * (size_t)m->count)
        return false;
    for (int k = 0; k < m->count; k++) {
        InputRecord &rec = m->records[k];
        rec.keys = (uint8_t)r.U8(), rec.moves = (uint8_t)r.U8(), rec.draws = (uint8_t)r.U8();
        if (!RecordInRange(rec)) return false;
    }
    return true;
}

// Past the type byte, with the size already matched to the type.
static bool DecodeFixed(Reader &r, Message *m)
{
    switch (m->type) {
    // Any version passes here; comparing it is left to the caller. The comma stores it only once
    // the magic matches.
    case MsgHello: return r.U32() == ProtocolMagic && (m->version = (uint16_t)r.U16(), true);
    case MsgWelcome:
        if (r.U32() != ProtocolMagic) return false;
        m->version = (uint16_t)r.U16(), m->seed = r.U32();
        m->match = (uint8_t)r.U8(), m->levels[0] = (uint8_t)r.U8(), m->levels[1] = (uint8_t)r.U8();
        m->rounds = (uint16_t)r.U16(), m->delay = (uint8_t)r.U8();
        return MatchInRange(*m) && DelayInRange(m->delay);
    case MsgRefuse:
        if (r.U32() != ProtocolMagic) return false;
        m->version = (uint16_t)r.U16(), m->reason = (uint8_t)r.U8();
        return ReasonInRange(m->reason);
    case MsgHash: m->tick = r.U32(), m->hash = r.U32(); return true;
    case MsgPause:
    case MsgResume: m->tick = r.U32(); return true;
    case MsgBye: m->reason = (uint8_t)r.U8(); return ReasonInRange(m->reason);
    default: m->stamp = r.U32(); return true; // Ping, Pong
    }
}

bool DecodeMessage(const uint8_t *data, size_t size, Message *out)
{
    // Cleared before any check, so fields the type does not carry read as zero.
    memset(out, 0, sizeof *out);
    if (!data || size < 1 || size > MaxMessageSize) return false;
    Reader r = {data};
    out->type = (uint8_t)r.U8();
    if (out->type == MsgInput) return DecodeInput(r, size, out);
    size_t expected = FixedSize(out->type);
    // The order matters: DecodeFixed runs only after the size has matched.
    return expected != 0 && size == expected && DecodeFixed(r, out);
}

int HelloVersion(const uint8_t *data, size_t size)
{
    // A longer Hello is accepted, as only its first 7 bytes are read; a 16-bit version can never
    // be mistaken for -1.
    if (!data || size < HelloSize || data[0] != MsgHello) return -1;
    Reader r = {data + 1};
    if (r.U32() != ProtocolMagic) return -1;
    return (int)r.U16();
}
