// audiofixture.cpp -- WAV files and a small four-channel module made byte by byte for the audio tests.
#include "audiofixture.h"

#include <cstdio>
#include <cstring>

#include "audio/mixer.h"

// Builds WAV and module files in memory as byte vectors and measures what the mixer makes of them.
// The little-endian writers feed the chunk builder, which Riff and Wave nest into a whole file;
// SquareModule instead fills a zeroed image at fixed offsets. StartMixerPaused must run before
// MixFrames, whose interleaved stereo output TonePeriod can time against SquareModuleFrequency.
static void Put32(Bytes &b, uint32_t v)
{
    for (int i = 0; i < 4; i++) b.push_back((uint8_t)(v >> (8 * i)));
}

static void Put16(Bytes &b, int v)
{
    b.push_back((uint8_t)v);
    b.push_back((uint8_t)(v >> 8));
}

Bytes Chunk(const char *id, const Bytes &body, int64_t sizeField)
{
    Bytes b(id, id + 4);
    // A non-negative sizeField is written as it stands, so the header can disagree with the body
    // that follows.
    Put32(b, (uint32_t)(sizeField < 0 ? body.size() : sizeField));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

Bytes FmtBody(int formatTag, int channels, uint32_t rate, int bits)
{
    Bytes b;
    Put16(b, formatTag);
    Put16(b, channels);
    Put32(b, rate);
    // Bytes per second, then bytes per frame: 22050 Hz mono at 16 bits gives 44100 and 2.
    Put32(b, rate * channels * bits / 8);
    Put16(b, channels * bits / 8);
    Put16(b, bits);
    return b;
}

Bytes Riff(const std::vector<Bytes> &chunks)
{
    Bytes body = {'W', 'A', 'V', 'E'};
    for (const Bytes &c : chunks) body.insert(body.end(), c.begin(), c.end());
    return Chunk("RIFF", body);
}

Bytes Wave(int channels, int bits, uint32_t rate, const Bytes &data)
{
    return Riff({Chunk("fmt ", FmtBody(1, channels, rate, bits)), Chunk("data", data)});
}

Bytes Samples16(const std::vector<int16_t> &values)
{
    Bytes b;
    for (int16_t v : values) Put16(b, v);
    return b;
}

Bytes SquareModule(const char *title, int amigaPeriod, int squarePeriod, int bpm, int channels)
{
    // 1084 bytes of header, then one pattern of 64 rows x 4 channels x 4 bytes; the sample data is
    // appended last.
    Bytes m(1084 + 1024, 0);
    strncpy((char *)&m[0], title, 20);
    uint8_t *sample = &m[20]; // sample 1's header; words are big-endian
    memcpy(sample, "square", 6);
    // Lengths count 16-bit words, so squarePeriod should be even: 32 samples are stored as 16.
    int words = squarePeriod / 2;
    sample[22] = (uint8_t)(words >> 8);
    sample[23] = (uint8_t)words;
    sample[25] = 64; // volume
    sample[28] = (uint8_t)(words >> 8);
    sample[29] = (uint8_t)words; // loop the whole sample
    m[950] = 1;                  // song length
    m[951] = 127;
    memcpy(&m[1080], "M.K.", 4);
    for (int channel = 0; channel < channels; channel++) {
        uint8_t *cell = &m[1084 + channel * 4];
        // The period's top four bits go here, the rest in the next byte: 428 is 0x1AC, stored as 1
        // and 0xAC.
        cell[0] = (uint8_t)((amigaPeriod >> 8) & 15);
        cell[1] = (uint8_t)amigaPeriod;
        cell[2] = 1 << 4; // sample 1, no effect
    }
    if (bpm != 125) {
        // Or-ing keeps the sample number already there when channels is 3 or more.
        m[1084 + 2 * 4 + 2] |= 0x0F; // set tempo
        m[1084 + 2 * 4 + 3] = (uint8_t)bpm;
    }
    for (int i = 0; i < squarePeriod; i++) m.push_back(i < squarePeriod / 2 ? 100 : (uint8_t)-100);
    return m;
}

double SquareModuleFrequency(int amigaPeriod, int squarePeriod)
{
    // With the defaults, about 8287 samples a second over 32 per cycle, or 259 Hz.
    return 7093789.2 / (2.0 * amigaPeriod) / squarePeriod;
}

void WriteBytes(const std::string &path, const Bytes &bytes)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

void StartMixerPaused(double masterGain)
{
    cmixer_InitWithSDL();
    SDL_PauseAudioDevice(cmixer_Device(), 1);
    cmixer_SetMasterGain(masterGain);
}

std::vector<int16_t> MixFrames(int frames)
{
    std::vector<int16_t> out((size_t)frames * 2);
    // A frame is two 16-bit samples, hence four bytes.
    cmixer_MixCallback(nullptr, (Uint8 *)out.data(), frames * 4);
    return out;
}

double TonePeriod(const std::vector<int16_t> &stereo, int channel, size_t from)
{
    // Period between the first and the last rising crossing, so partial cycles don't count.
    long first = -1, last = -1, rises = 0;
    for (size_t i = from + 1; i < stereo.size() / 2; i++) {
        if (stereo[2 * (i - 1) + channel] < 0 && stereo[2 * i + channel] >= 0) {
            // The first crossing only opens the span, so rises counts whole cycles: crossings at
            // 10, 42 and 74 give 64 / 2 = 32.
            if (first < 0) first = (long)i;
            else rises++;
            last = (long)i;
        }
    }
    return rises > 0 ? (double)(last - first) / rises : 0.0;
}
