// audiofixture.h -- WAV files and a small four-channel module made byte by byte for the audio tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<uint8_t> Bytes;

// A chunk: four-letter id, 32-bit little-endian size (sizeField, or the body's
// length when negative) and the body.
Bytes Chunk(const char *id, const Bytes &body, int64_t sizeField = -1);
// The 16-byte fmt body.
Bytes FmtBody(int formatTag, int channels, uint32_t rate, int bits);
// "RIFF", a size, "WAVE", then the chunks in order.
Bytes Riff(const std::vector<Bytes> &chunks);
// A plain PCM file: fmt then data.
Bytes Wave(int channels, int bits, uint32_t rate, const Bytes &data);
// 16-bit samples as little-endian bytes.
Bytes Samples16(const std::vector<int16_t> &values);

// An "M.K." module: one pattern whose first row starts a looped square wave of
// squarePeriod samples (half at +100, half at -100) on the first `channels` of its
// four channels, at the Amiga period given (428 is C-2). Speed 6 (6 ticks a row) at
// the tempo given (32..255 BPM; other than 125 it is set by an F effect on channel 2).
Bytes SquareModule(const char *title, int amigaPeriod = 428, int squarePeriod = 32, int bpm = 125,
                   int channels = 2);
// The tone SquareModule plays, in Hz, on a PAL Amiga clock.
double SquareModuleFrequency(int amigaPeriod = 428, int squarePeriod = 32);

void WriteBytes(const std::string &path, const Bytes &bytes);

class TempResourceFolder;
// Every sound effect file but skip, each a 22050 Hz mono ramp of 2000 frames, so
// pitch shows in the rate (tests/effects_fixture.cpp; unit tests only).
void WriteFixtureEffects(const TempResourceFolder &folder, int skip = -1);

// Starts the mixer on the current audio driver with its device paused, so that only
// the test drives the mixing callback; master gain 1.0 unless given.
void StartMixerPaused(double masterGain = 1.0);
// Runs the mixing callback for frames stereo frames (one call, SDL's way) and returns them.
std::vector<int16_t> MixFrames(int frames);
// A tone's mean period in frames, measured between rising zero crossings of one
// channel (0 left, 1 right) from frame `from` on; 0 without two crossings.
double TonePeriod(const std::vector<int16_t> &stereo, int channel, size_t from = 0);
