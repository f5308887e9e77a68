// message_fuzz.cpp -- libFuzzer target: the online game's message decoder, then the lockstep that takes the message.
// tests/fuzz/run.sh fuzzes it with clang; the suite replays its corpus (tests/fuzz/corpus/message).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "net/lockstep.h"
#include "net/message.h"

static void Discard(const uint8_t *, size_t, bool) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Message m;
    if (DecodeMessage(data, size, &m)) {
        // What decodes must encode back to the very same bytes: nothing read was ignored.
        uint8_t again[MaxMessageSize];
        size_t length = EncodeMessage(m, again);
        if (length != size || memcmp(again, data, size) != 0) abort();
    }
    HelloVersion(data, size);
    // A game some way in, with records of ours ahead: the message must be taken or
    // dropped, never read or written out of bounds. The fuzzer's own Inputs acknowledge
    // ours, so at most a ring's worth is put.
    LockstepBegin(0, MatchTwoPlayer, 3, Discard, 0);
    for (int t = 1; t <= 200; t++) {
        LockstepPutLocal({0, 0, 0});
        LockstepTickDone(t, (uint32_t)t);
    }
    LockstepFlush(500);
    LockstepReceive(data, size, 1000);
    LockstepReceive(data, size, 2000); // the same again: a repeat
    LockstepPoll(3000);
    return 0;
}
