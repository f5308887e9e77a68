// wav_fuzz.cpp -- libFuzzer target: the WAV parser, then the voice it makes played through twice.
// tests/fuzz/run.sh fuzzes it with clang; the suite replays its corpus (tests/fuzz/corpus/wav).
#include <cstddef>
#include <cstdint>

#include "audio/wavstream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    WavInfo info;
    if (WavParse(data, size, &info)) return 0;
    // libFuzzer hands over exactly size bytes, so ASan sees any read past the file.
    CMVoice *voice = CMVoice_NewWav(&info);
    int16_t ring[256];
    int64_t frames = 2 * (int64_t)info.frames + 1; // through the end and round again
    for (int64_t done = 0; done < frames && done < (1 << 20); done += 128) voice->fill(voice, ring, 256);
    CMVoice_Free(voice);
    return 0;
}
