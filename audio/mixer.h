// mixer.h -- cmixer: the SDL audio device and up to eight voices mixed in 4.12 fixed point.
#pragma once
#include <SDL.h>
#include <cstddef>
#include <cstdint>

struct XmpKitModule;
struct XmpKitReplay;

// Record cookies: four letters, the first in the most significant byte.
enum : uint32_t {
    CMCookieVoice = 0x564F4958, // VOIX
    CMCookieWav = 0x57415653,   // WAVS
    CMCookieMod = 0x4D4F4453,   // MODS
    CMCookieDead = 0x44454144,  // DEAD, once released
};

enum { CMStopped = 0, CMPlaying = 1, CMPaused = 2 };

// The stream records ride inside the voice, so one allocation holds a sound. Both
// start with their cookie, so either stream check may read it whatever the kind.
struct CMWavStream {
    uint32_t cookie;
    uint8_t pcmformat; // channels * 16 + bytes per sample: 0x11, 0x12, 0x21, 0x22
    int32_t idx;       // next source frame to deliver
    uint8_t *data;     // the data chunk's bytes
    int64_t size;
    bool owns;
};

struct CMModStream {
    uint32_t cookie;
    XmpKitModule *module;
    XmpKitReplay *replay;
    uint8_t *file;      // the file's bytes, kept while the module lives
    int32_t *mixbuf;    // one tick of the kit's output, interleaved L, R
    int32_t mixbufSize; // in values: the kit's rule for the mixer's rate and slowest speed
    int32_t pos;        // next frame to take from mixbuf
    int32_t remaining;  // frames of mixbuf not yet taken
    double speed;       // tempo factor
};

struct CMVoice;
typedef void (*CMFillFunction)(CMVoice *voice, int16_t *dst, int count);
typedef void (*CMVoiceFunction)(CMVoice *voice);

// One sound source. The mixing fields are guarded by the mixer's lock while listed.
struct CMVoice {
    int16_t pcmbuf[512]; // ring of 256 stereo frames, filled 128 frames at a time
    int32_t samplerate;
    int32_t length;    // frames in one play-through; 0 never plays
    int32_t loopstart; // where a WAV stream resumes after its last frame
    // Frame counts run continuously from the last rewind; 64 bits like position so
    // a module voice (length 0x7FFFFFFF) can't overflow them in a long session.
    int64_t end;
    int32_t state;
    int64_t position; // frames * 4096
    int32_t lgain, rgain;
    int32_t rate; // read step per output frame, 4.12; 4096 plays at the source rate
    int64_t nextfill;
    bool loop;
    bool rewind; // carried out at the start of the next mixing pass
    bool active; // listed in the voice table
    bool interpolate;
    double gain;
    double pan;
    CMFillFunction fill;
    CMVoiceFunction on_rewind;
    CMVoiceFunction on_free;
    uint32_t cookie;
    union {
        CMWavStream wav;
        CMModStream mod;
    } stream;
};

// Start-up, before any voice exists (SoundEffects_Load); fatal if run twice.
void cmixer_InitWithSDL(void);
// Exit, after the game has freed its voices (SoundEffects_Shutdown).
void cmixer_Shutdown(void);

// Streams create voices; the game plays, pauses and frees them from its own thread.
CMVoice *CMVoice_New(int samplerate, int length);
void CMVoice_Free(CMVoice *voice);
void CMVoice_Play(CMVoice *voice); // never restarts: Rewind first for that
void CMVoice_Pause(CMVoice *voice);
void CMVoice_Stop(CMVoice *voice);
void CMVoice_TogglePause(CMVoice *voice);
void CMVoice_Rewind(CMVoice *voice);
void CMVoice_SetGain(CMVoice *voice, double gain);
void CMVoice_SetPan(CMVoice *voice, double pan);
void CMVoice_SetPitch(CMVoice *voice, double pitch);
void CMVoice_SetLoop(CMVoice *voice, bool loop);
void CMVoice_SetInterpolation(CMVoice *voice, bool on);
int CMVoice_GetState(CMVoice *voice);
double CMVoice_GetLength(CMVoice *voice);   // seconds
double CMVoice_GetPosition(CMVoice *voice); // seconds into the current play-through
void CMVoice_Check(CMVoice *voice);         // fatal unless the VOIX cookie is there
// The stream checks: the voice cookie, then the stream's own, both reported under
// the stream check's name (CMWavStream_Check, CMModStream_Check).
void cmixer_CheckStream(CMVoice *voice, const char *operation, uint32_t cookie, const char *missing);

void cmixer_SetMasterGain(double gain);
double cmixer_GetMasterGain(void);
// The rate the device gave (Hz); streams made at this rate never resample.
int cmixer_GetSampleRate(void);
// The open device, 0 when none; tests and the benchmark pause it to drive the mixer.
SDL_AudioDeviceID cmixer_Device(void);

// SDL's audio thread calls this; tests call it directly with the device paused.
void cmixer_MixCallback(void *userdata, Uint8 *stream, int bytes);

// For stream operations that change what the fill reads (the module speed).
void cmixer_Lock(void);
void cmixer_Unlock(void);

// Both loaders read a file whole: a malloc'd buffer the caller frees, or null
// with *size 0 when it can't be opened or is empty.
uint8_t *cmixer_ReadFile(const char *path, size_t *size);

// The mixer's and the streams' fatal report: "operation:line: message" in a box
// titled "cmixer" (and on stderr), then an immediate abort.
[[noreturn]] void cmixer_Fail(const char *operation, int line, const char *message);
#define CMIXER_FAIL(operation, message) cmixer_Fail(operation, __LINE__, message)
