// wavstream.h -- the WAV stream: RIFF/WAVE integer PCM held in memory, converted as the mixer asks.
#pragma once
#include <cstddef>
#include <cstdint>

#include "audio/mixer.h"

// Reads and checks the whole file; fatal (in the mixer's manner) on anything it
// can't play. Returns a stopped voice at the file's rate. SoundEffects_Load calls it.
CMVoice *CMVoice_LoadWAV(const char *path);
// Fatal unless the voice is a live WAV stream voice; gives its stream record.
CMWavStream *CMWavStream_Check(CMVoice *voice);

// What the parser finds in a file's bytes. data points into those bytes and size
// is cut to the bytes present, so reading frames * bytes-per-frame stays inside.
struct WavInfo {
    int channels;
    int bits;
    int32_t samplerate;
    const uint8_t *data;
    int64_t size;
    int32_t frames;
    uint8_t pcmformat;
};
// Null on success, else the loader's message. Shared by the loader and the fuzz target.
const char *WavParse(const uint8_t *bytes, size_t size, WavInfo *info);
// The loader's second half: a voice owning a copy of the parsed data chunk.
CMVoice *CMVoice_NewWav(const WavInfo *info);
// n frames from frame first into 16-bit stereo; false for a layout code it doesn't know.
bool WavConvert(uint8_t pcmformat, const uint8_t *data, int32_t first, int32_t n, int16_t *dst);
