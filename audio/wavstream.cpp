// wavstream.cpp -- the WAV stream: RIFF/WAVE integer PCM held in memory, converted as the mixer asks.
#include "audio/wavstream.h"

#include <cstdlib>
#include <cstring>

static uint32_t Read32(const uint8_t *p)
{
    return p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static int Read16(const uint8_t *p) { return p[0] | p[1] << 8; }

// Walks the chunks from offset 12. Sizes are unsigned and summed in 64 bits, so the
// walk only ever moves forward; a body running past the end is cut to what is there.
static bool FindChunk(const uint8_t *bytes, size_t size, const char *id, size_t *body,
                      uint64_t *bodySize)
{
    uint64_t offset = 12;
    while (offset + 8 <= size) {
        uint64_t declared = Read32(bytes + offset + 4);
        if (memcmp(bytes + offset, id, 4) == 0) {
            *body = (size_t)offset + 8;
            uint64_t present = size - *body;
            *bodySize = declared < present ? declared : present;
            return true;
        }
        offset += 8 + declared;
    }
    return false;
}

const char *WavParse(const uint8_t *bytes, size_t size, WavInfo *info)
{
    if (size < 12 || memcmp(bytes, "RIFF", 4) != 0 || memcmp(bytes + 8, "WAVE", 4) != 0)
        return "not a WAVE file";
    size_t fmt;
    uint64_t fmtSize;
    // The fields lie in the first 16 bytes; a fmt chunk cut off before them is no fmt chunk.
    if (!FindChunk(bytes, size, "fmt ", &fmt, &fmtSize) || fmt + 16 > size)
        return "no fmt chunk in WAVE";
    if (Read16(bytes + fmt) != 1) return "unsupported WAVE format";
    info->channels = Read16(bytes + fmt + 2);
    if (info->channels != 1 && info->channels != 2) return "unsupported channel count";
    info->bits = Read16(bytes + fmt + 14);
    if (info->bits != 8 && info->bits != 16) return "unsupported bitdepth";
    // A rate beyond 31 bits would turn negative in the voice's rate field.
    uint32_t rate = Read32(bytes + fmt + 4);
    if (rate == 0 || rate > INT32_MAX) return "weird samplerate";
    info->samplerate = (int32_t)rate;
    size_t data;
    uint64_t dataSize;
    if (!FindChunk(bytes, size, "data", &data, &dataSize)) return "no data chunk in WAVE";
    info->data = bytes + data;
    info->size = (int64_t)dataSize;
    int64_t frames = info->size / (info->bits / 8) / info->channels;
    info->frames = frames > INT32_MAX ? INT32_MAX : (int32_t)frames;
    info->pcmformat = (uint8_t)(info->channels * 16 + info->bits / 8);
    return nullptr;
}

bool WavConvert(uint8_t pcmformat, const uint8_t *data, int32_t first, int32_t n, int16_t *dst)
{
    switch (pcmformat) {
    case 0x11:
        for (const uint8_t *p = data + first; n > 0; n--, p++, dst += 2)
            dst[0] = dst[1] = (int16_t)((*p - 128) * 256);
        return true;
    case 0x12:
        for (const uint8_t *p = data + (int64_t)first * 2; n > 0; n--, p += 2, dst += 2)
            dst[0] = dst[1] = (int16_t)Read16(p);
        return true;
    case 0x21:
        for (const uint8_t *p = data + (int64_t)first * 2; n > 0; n--, p += 2, dst += 2) {
            dst[0] = (int16_t)((p[0] - 128) * 256);
            dst[1] = (int16_t)((p[1] - 128) * 256);
        }
        return true;
    case 0x22:
        for (const uint8_t *p = data + (int64_t)first * 4; n > 0; n--, p += 4, dst += 2) {
            dst[0] = (int16_t)Read16(p);
            dst[1] = (int16_t)Read16(p + 2);
        }
        return true;
    }
    return false;
}

CMWavStream *CMWavStream_Check(CMVoice *voice)
{
    cmixer_CheckStream(voice, "CMWavStream_Check", CMCookieWav, "WAVS cookie not found");
    return &voice->stream.wav;
}

// The data repeats without a gap; the voice's end decides whether that is heard.
static void StreamWav(CMVoice *voice, int16_t *dst, int count)
{
    CMWavStream *s = CMWavStream_Check(voice);
    int frames = count / 2;
    if (voice->length <= 0) { // never listed, but a fill must not spin on nothing
        memset(dst, 0, count * sizeof *dst);
        return;
    }
    while (frames > 0) {
        int n = voice->length - s->idx;
        if (n > frames) n = frames;
        if (!WavConvert(s->pcmformat, s->data, s->idx, n, dst))
            CMIXER_FAIL("StreamWav", "unknown pcmformat");
        s->idx += n;
        dst += 2 * n;
        frames -= n;
        if (frames > 0) s->idx = voice->loopstart;
    }
}

static void RewindWav(CMVoice *voice) { CMWavStream_Check(voice)->idx = 0; }

static void ReleaseWav(CMVoice *voice)
{
    CMWavStream *s = CMWavStream_Check(voice);
    if (s->data && s->owns) free(s->data);
    s->cookie = CMCookieDead;
    s->data = nullptr;
    s->size = 0;
    s->owns = false;
}

CMVoice *CMVoice_NewWav(const WavInfo *info)
{
    CMVoice *voice = CMVoice_New(info->samplerate, info->frames);
    CMWavStream *s = &voice->stream.wav;
    s->pcmformat = info->pcmformat;
    s->idx = 0;
    s->size = info->size;
    s->data = (uint8_t *)malloc(info->size > 0 ? (size_t)info->size : 1);
    memcpy(s->data, info->data, (size_t)info->size);
    s->owns = true;
    voice->fill = StreamWav;
    voice->on_rewind = RewindWav;
    voice->on_free = ReleaseWav;
    s->cookie = CMCookieWav;
    return voice;
}

CMVoice *CMVoice_LoadWAV(const char *path)
{
    size_t size;
    uint8_t *bytes = cmixer_ReadFile(path, &size);
    WavInfo info;
    const char *error = WavParse(bytes, size, &info);
    if (error) CMIXER_FAIL("CMVoice_LoadWAV", error);
    CMVoice *voice = CMVoice_NewWav(&info);
    free(bytes);
    return voice;
}
