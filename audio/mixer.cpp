// mixer.cpp -- cmixer: the SDL audio device and up to eight voices mixed in 4.12 fixed point.
#include "audio/mixer.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "video/window.h"

enum { MaxVoices = 8, ChunkValues = 512, RingMask = 511 };

static SDL_mutex *lock;             // the voice table and every listed voice's mixing fields
static CMVoice *voices[MaxVoices];  // scanned in index order; null is a free slot
static int32_t mixbuf[ChunkValues]; // one chunk's sum, interleaved L, R
static int32_t samplerate;          // what the device gave
static std::atomic<int32_t> gain;   // master gain, 4.12; read outside the lock
static bool inited;                 // the audio subsystem was started here
static SDL_AudioDeviceID device;

[[noreturn]] void cmixer_Fail(const char *operation, int line, const char *message)
{
    char text[256];
    snprintf(text, sizeof text, "%s:%d: %s", operation, line, message);
    fprintf(stderr, "%s\n", text);
    ShowErrorBox("cmixer", text);
    abort();
}

// Double to 4.12 (or any int32) with truncation; out-of-range and NaN inputs are
// clamped first so the conversion itself is always defined.
static int32_t ToFixed(double value, double lo, double hi)
{
    if (!(value >= lo)) return (int32_t)lo;
    if (value > hi) return (int32_t)hi;
    return (int32_t)value;
}

// The rate never drops to 0: the mixer divides by it, and a 0 step would stall.
static int32_t StepFor(int32_t sourceRate, double pitch)
{
    return ToFixed((double)sourceRate / samplerate * pitch * 4096.0, 1, INT32_MAX);
}

// Linear pan law. Gains above 16 are cut so that sample x gain stays in 32 bits.
static void RecomputeGains(CMVoice *v)
{
    double left = v->gain * (v->pan <= 0 ? 1.0 : 1.0 - v->pan);
    double right = v->gain * (v->pan >= 0 ? 1.0 : 1.0 + v->pan);
    v->lgain = ToFixed(left * 4096.0, -65535, 65535);
    v->rgain = ToFixed(right * 4096.0, -65535, 65535);
}

uint8_t *cmixer_ReadFile(const char *path, size_t *size)
{
    *size = 0;
    FILE *f = fopen(path, "rb");
    if (!f) return nullptr;
    uint8_t *bytes = nullptr;
    long end = -1;
    if (fseek(f, 0, SEEK_END) == 0) end = ftell(f);
    if (end > 0 && fseek(f, 0, SEEK_SET) == 0) bytes = (uint8_t *)malloc((size_t)end);
    if (bytes) *size = fread(bytes, 1, (size_t)end, f);
    fclose(f);
    return bytes;
}

void CMVoice_Check(CMVoice *voice)
{
    if (!voice || voice->cookie != CMCookieVoice) CMIXER_FAIL("CMVoice_Check", "VOIX cookie not found");
}

void cmixer_CheckStream(CMVoice *voice, const char *operation, uint32_t cookie, const char *missing)
{
    if (!voice || voice->cookie != CMCookieVoice) cmixer_Fail(operation, __LINE__, "VOIX cookie not found");
    // Either record's cookie: both streams keep it first.
    if (voice->stream.wav.cookie != cookie) cmixer_Fail(operation, __LINE__, missing);
}

// ---- mixing (audio thread, lock held) ----

// Adds count frames from the ring at the source rate: no position arithmetic per frame.
static void MixDirect(CMVoice *v, int32_t *dst, int64_t frame, int count)
{
    uint32_t k = (uint32_t)(frame * 2);
    for (int i = 0; i < count; i++, k += 2, dst += 2) {
        dst[0] += (v->pcmbuf[k & RingMask] * v->lgain) >> 12;
        dst[1] += (v->pcmbuf[(k + 1) & RingMask] * v->rgain) >> 12;
    }
    v->position += (int64_t)count * 4096;
}

static void MixInterpolated(CMVoice *v, int32_t *dst, int count)
{
    for (int i = 0; i < count; i++, dst += 2) {
        uint32_t k = (uint32_t)((v->position >> 12) * 2);
        int32_t f = (int32_t)(v->position & 4095);
        int32_t a = v->pcmbuf[k & RingMask], b = v->pcmbuf[(k + 2) & RingMask];
        dst[0] += ((((b - a) * f) >> 12) + a) * v->lgain >> 12;
        a = v->pcmbuf[(k + 1) & RingMask];
        b = v->pcmbuf[(k + 3) & RingMask];
        dst[1] += ((((b - a) * f) >> 12) + a) * v->rgain >> 12;
        v->position += v->rate;
    }
}

static void MixNearest(CMVoice *v, int32_t *dst, int count)
{
    for (int i = 0; i < count; i++, dst += 2) {
        uint32_t k = (uint32_t)((v->position >> 12) * 2);
        dst[0] += (v->pcmbuf[k & RingMask] * v->lgain) >> 12;
        dst[1] += (v->pcmbuf[(k + 1) & RingMask] * v->rgain) >> 12;
        v->position += v->rate;
    }
}

static void RewindNow(CMVoice *v)
{
    if (v->on_rewind) v->on_rewind(v);
    v->end = v->length;
    v->position = 0;
    v->nextfill = 0;
    v->rewind = false;
}

// One voice for len values of the chunk. The ring holds the two newest 128-frame
// blocks and reading stops two frames short of nextfill, so the interpolating path
// always has the frame after the one it reads.
static void ProcessVoice(CMVoice *v, int32_t *dst, int len)
{
    CMVoice_Check(v);
    if (v->rewind) RewindNow(v);
    if (v->state != CMPlaying) return;
    while (len >= 2) {
        int64_t frame = v->position >> 12;
        if (frame + 3 >= v->nextfill) {
            v->fill(v, &v->pcmbuf[(v->nextfill * 2) & RingMask], 256);
            v->nextfill += 128;
        }
        if (frame >= v->end) {
            v->end = frame + v->length;
            if (!v->loop) {
                v->state = CMStopped;
                return;
            }
        }
        int64_t limit = v->nextfill - 2 < v->end ? v->nextfill - 2 : v->end;
        int64_t count = ((limit - frame) * 4096) / v->rate;
        if (count < 1) count = 1;
        if (count > len / 2) count = len / 2;
        len -= (int)(2 * count);
        if (v->rate == 4096)
            MixDirect(v, dst, frame, (int)count);
        else if (v->interpolate)
            MixInterpolated(v, dst, (int)count);
        else
            MixNearest(v, dst, (int)count);
        dst += 2 * count;
    }
}

static void MixChunk(int16_t *out, int n)
{
    memset(mixbuf, 0, n * sizeof *mixbuf);
    SDL_LockMutex(lock);
    for (int i = 0; i < MaxVoices; i++) {
        CMVoice *v = voices[i];
        if (!v) continue;
        ProcessVoice(v, mixbuf, n);
        if (v->state != CMPlaying) {
            v->active = false;
            voices[i] = nullptr;
        }
    }
    SDL_UnlockMutex(lock);
    int64_t g = gain.load(std::memory_order_relaxed);
    for (int i = 0; i < n; i++) {
        int64_t s = (mixbuf[i] * g) >> 12;
        out[i] = (int16_t)(s > 32767 ? 32767 : s < -32768 ? -32768 : s);
    }
}

void cmixer_MixCallback(void *, Uint8 *stream, int bytes)
{
    int16_t *out = (int16_t *)stream;
    for (int count = bytes / 2; count > 0; count -= ChunkValues, out += ChunkValues)
        MixChunk(out, count < ChunkValues ? count : ChunkValues);
}

// ---- start-up and shutdown ----

void cmixer_InitWithSDL(void)
{
    if (inited) CMIXER_FAIL("cmixer_InitWithSDL", "SDL audio subsystem already inited");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) CMIXER_FAIL("cmixer_InitWithSDL", SDL_GetError());
    inited = true;
    SDL_AudioSpec want, have;
    SDL_zero(want);
    want.freq = 44100;
    want.format = AUDIO_S16LSB;
    want.channels = 2;
    want.samples = 1024;
    want.callback = cmixer_MixCallback;
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) CMIXER_FAIL("cmixer_InitWithSDL", SDL_GetError());
    samplerate = have.freq;
    lock = SDL_CreateMutex();
    gain = 2048;
    SDL_PauseAudioDevice(device, 0);
}

void cmixer_Shutdown(void)
{
    if (device) SDL_CloseAudioDevice(device);
    device = 0;
    // Voices still listed stay valid records; they are simply no longer mixed.
    for (CMVoice *&v : voices) {
        if (v) v->active = false;
        v = nullptr;
    }
    if (lock) SDL_DestroyMutex(lock);
    lock = nullptr;
    if (inited) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    inited = false;
}

void cmixer_Lock(void) { SDL_LockMutex(lock); }
void cmixer_Unlock(void) { SDL_UnlockMutex(lock); }
int cmixer_GetSampleRate(void) { return samplerate; }
SDL_AudioDeviceID cmixer_Device(void) { return device; }

void cmixer_SetMasterGain(double g) { gain = ToFixed((g > 0 ? g : 0) * 4096.0, 0, INT32_MAX); }
double cmixer_GetMasterGain(void) { return gain.load() / 4096.0; }

// ---- voices (game thread) ----

CMVoice *CMVoice_New(int sourceRate, int length)
{
    CMVoice *v = (CMVoice *)calloc(1, sizeof *v);
    v->cookie = CMCookieVoice;
    v->samplerate = sourceRate;
    v->length = length;
    v->gain = 1.0;
    RecomputeGains(v);
    v->rewind = true;
    v->rate = StepFor(sourceRate, 1.0);
    return v;
}

// Lock held. A voice already listed just plays on; a full table leaves it as it was.
static void Mixer_AddVoice(CMVoice *v)
{
    if (v->active) {
        v->state = CMPlaying;
        return;
    }
    if (!v->fill) CMIXER_FAIL("Mixer_AddVoice", "fill buffer callback not set");
    for (CMVoice *&slot : voices) {
        if (slot == v) CMIXER_FAIL("Mixer_AddVoice", "voice added twice to mixer");
        if (!slot) {
            slot = v;
            v->state = CMPlaying;
            v->active = true;
            return;
        }
    }
}

void CMVoice_Play(CMVoice *voice)
{
    CMVoice_Check(voice);
    if (voice->length == 0) return;
    SDL_LockMutex(lock);
    Mixer_AddVoice(voice);
    SDL_UnlockMutex(lock);
}

void CMVoice_Free(CMVoice *voice)
{
    CMVoice_Check(voice);
    SDL_LockMutex(lock);
    for (CMVoice *&slot : voices)
        if (slot == voice) slot = nullptr;
    voice->active = false;
    SDL_UnlockMutex(lock);
    if (voice->on_free) voice->on_free(voice);
    voice->cookie = CMCookieDead;
    free(voice);
}

void CMVoice_Pause(CMVoice *voice)
{
    SDL_LockMutex(lock);
    voice->state = CMPaused;
    SDL_UnlockMutex(lock);
}

void CMVoice_Stop(CMVoice *voice)
{
    SDL_LockMutex(lock);
    voice->state = CMStopped;
    voice->rewind = true;
    SDL_UnlockMutex(lock);
}

void CMVoice_TogglePause(CMVoice *voice)
{
    if (voice->state == CMPlaying)
        CMVoice_Pause(voice);
    else if (voice->state == CMPaused)
        CMVoice_Play(voice);
}

void CMVoice_Rewind(CMVoice *voice)
{
    SDL_LockMutex(lock);
    RewindNow(voice);
    SDL_UnlockMutex(lock);
}

void CMVoice_SetGain(CMVoice *voice, double g)
{
    SDL_LockMutex(lock);
    voice->gain = g;
    RecomputeGains(voice);
    SDL_UnlockMutex(lock);
}

void CMVoice_SetPan(CMVoice *voice, double pan)
{
    SDL_LockMutex(lock);
    voice->pan = pan < -1 ? -1 : pan > 1 ? 1 : pan;
    RecomputeGains(voice);
    SDL_UnlockMutex(lock);
}

void CMVoice_SetPitch(CMVoice *voice, double pitch)
{
    SDL_LockMutex(lock);
    voice->rate = pitch > 0 ? StepFor(voice->samplerate, pitch) : 4; // 4 = trunc(0.001 * 4096)
    SDL_UnlockMutex(lock);
}

void CMVoice_SetLoop(CMVoice *voice, bool loop)
{
    SDL_LockMutex(lock);
    voice->loop = loop;
    SDL_UnlockMutex(lock);
}

void CMVoice_SetInterpolation(CMVoice *voice, bool on)
{
    SDL_LockMutex(lock);
    voice->interpolate = on;
    SDL_UnlockMutex(lock);
}

int CMVoice_GetState(CMVoice *voice) { return voice->state; }

double CMVoice_GetLength(CMVoice *voice) { return (double)voice->length / voice->samplerate; }

double CMVoice_GetPosition(CMVoice *voice)
{
    if (voice->length <= 0) return 0;
    return (double)((voice->position >> 12) % voice->length) / voice->samplerate;
}
