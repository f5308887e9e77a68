// modstream.cpp -- the music stream: a tracker module rendered one tick at a time through the kit.
#include "audio/modstream.h"

#include <cstdlib>
#include <cstring>

#include "audio/xmpkit.h"

enum { MinimumMixbufValues = 16384 }; // 64 KB, enough for most tempos at 48 kHz

CMModStream *CMModStream_Check(CMVoice *voice)
{
    cmixer_CheckStream(voice, "CMModStream_Check", CMCookieMod, "MODS cookie not found");
    return &voice->stream.mod;
}

static int32_t Clamp16(int32_t value) { return value > 32767 ? 32767 : value < -32768 ? -32768 : value; }

// Audio thread, under the mixer's lock: the speed read here was written under it.
static void FillModule(CMVoice *voice, int16_t *dst, int count)
{
    CMModStream *s = CMModStream_Check(voice);
    for (int frames = count / 2; frames > 0;) {
        if (s->remaining == 0) {
            s->pos = 0;
            s->remaining = XmpKit_RenderTick(s->replay, s->mixbuf, s->mixbufSize, 0,
                                             (int)(s->speed * 100));
            if (s->remaining == 0) { // a kit that renders nothing gives silence, not a hang
                memset(dst, 0, frames * 2 * sizeof *dst);
                return;
            }
        }
        int n = s->remaining < frames ? s->remaining : frames;
        const int32_t *src = s->mixbuf + 2 * s->pos;
        for (int i = 0; i < 2 * n; i++) dst[i] = (int16_t)Clamp16(src[i]);
        dst += 2 * n;
        s->pos += n;
        s->remaining -= n;
        frames -= n;
    }
}

// The replay borrows the module's player, so it goes first.
static void ReleaseModule(CMVoice *voice)
{
    CMModStream *s = CMModStream_Check(voice);
    XmpKit_FreeReplay(s->replay);
    XmpKit_FreeModule(s->module);
    free(s->file);
    free(s->mixbuf);
    s->replay = nullptr;
    s->module = nullptr;
    s->file = nullptr;
    s->mixbuf = nullptr;
    s->cookie = CMCookieDead;
}

CMVoice *CMVoice_NewMod(uint8_t *file, size_t size, int rate, char errorText[64])
{
    XmpKitModule *module = XmpKit_LoadModule(file, size, errorText);
    if (!module) {
        free(file);
        return nullptr;
    }
    CMVoice *voice = CMVoice_New(rate, 0x7FFFFFFF);
    voice->fill = FillModule;
    voice->on_free = ReleaseModule;
    CMModStream *s = &voice->stream.mod;
    s->cookie = CMCookieMod;
    // Sized by the kit's rule for the rate the device gave, so no rate overflows it.
    int values = XmpKit_TickBufferValues(rate, (int)(CMModSlowestSpeed * 100));
    s->mixbufSize = values > MinimumMixbufValues ? values : MinimumMixbufValues;
    s->mixbuf = (int32_t *)calloc(s->mixbufSize, sizeof *s->mixbuf);
    s->pos = s->remaining = 0;
    s->speed = 1.0;
    s->file = file;
    s->module = module;
    s->replay = XmpKit_NewReplay(module, rate, false);
    return voice;
}

CMVoice *CMVoice_LoadMOD(const char *path)
{
    size_t size;
    uint8_t *file = cmixer_ReadFile(path, &size);
    char error[64];
    CMVoice *voice = CMVoice_NewMod(file, size, cmixer_GetSampleRate(), error);
    if (!voice) CMIXER_FAIL("CMVoice_LoadMOD", error);
    return voice;
}

void CMModStream_SetSpeed(CMVoice *voice, double factor)
{
    CMModStream *s = CMModStream_Check(voice);
    if (!(factor >= CMModSlowestSpeed)) factor = CMModSlowestSpeed;
    if (factor > CMModFastestSpeed) factor = CMModFastestSpeed;
    cmixer_Lock();
    s->speed = factor;
    cmixer_Unlock();
}
