// mod_fuzz.cpp -- libFuzzer target: the module stream over arbitrary module bytes, played with changing speed and mute masks at odd output rates.
//
// Input: one byte choosing the output rate, eight control bytes, then the module file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "audio/modstream.h"
#include "audio/xmpkit.h"

// Rates a device might give, below, inside and above the range libxmp renders at.
static const int outputRates[8] = {3999, 8000, 11025, 22051, 44100, 48000, 49171, 96001};
enum { ControlBytes = 8, Steps = 24 };

// The stream's whole speed range and a little past both ends, which it must clamp.
static double SpeedFor(uint8_t control) { return 0.4 + (control & 0x3F) * (3.8 / 63); }

static uint32_t MaskFor(uint8_t control)
{
    uint32_t bits = control;
    return bits | bits << 9 | bits << 18 | bits << 27; // spread over all 32 channels
}

// The kit renders a tick straight into a block exactly as long as its own rule asks,
// so the sanitizer sees any frame written past it; a tick that fills the block to the
// last value may have been cut short, which the rule is there to prevent.
static void RenderTickWithMask(XmpKitReplay *replay, int rate, uint8_t control)
{
    const int capacity = XmpKit_TickBufferValues(rate, (int)(CMModSlowestSpeed * 100));
    int32_t *block = (int32_t *)malloc(capacity * sizeof *block);
    int percent = (int)(SpeedFor(control) * 100);
    if (percent < CMModSlowestSpeed * 100) percent = (int)(CMModSlowestSpeed * 100);
    if (percent > CMModFastestSpeed * 100) percent = (int)(CMModFastestSpeed * 100);
    int frames = XmpKit_RenderTick(replay, block, capacity, MaskFor(control), percent);
    if (frames < 0 || 2 * frames >= capacity) abort();
    free(block);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 + ControlBytes) return 0;
    const int rate = outputRates[data[0] & 7];
    const uint8_t *controls = data + 1;
    size_t moduleSize = size - 1 - ControlBytes;
    // An exact copy, so the sanitizer sees any read past the file's end.
    uint8_t *file = (uint8_t *)malloc(moduleSize ? moduleSize : 1);
    memcpy(file, data + 1 + ControlBytes, moduleSize);
    char error[64];
    CMVoice *voice = CMVoice_NewMod(file, moduleSize, rate, error);
    if (!voice) return 0;
    XmpKitReplay *replay = CMModStream_Check(voice)->replay;
    int16_t ring[256];
    for (int step = 0; step < Steps; step++) {
        uint8_t control = controls[step % ControlBytes];
        CMModStream_SetSpeed(voice, SpeedFor(control));
        voice->fill(voice, ring, 256);
        if (control & 0x40) RenderTickWithMask(replay, rate, control);
    }
    CMVoice_Free(voice);
    return 0;
}
