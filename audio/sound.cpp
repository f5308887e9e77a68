// sound.cpp -- the game's audio front end: seventeen sound effects and the one music track.
#include "audio/sound.h"

#include <cstdint>

#include "audio/mixer.h"
#include "audio/modstream.h"
#include "audio/wavstream.h"
#include "graphics/picture.h"
#include "prefs/prefs.h"
#include "shell/shell.h"

// Turns game events into mixer calls: each effect has one preloaded voice, reused for every play,
// while the music voice is built and freed per track. The device must be open before a voice is
// made, since the voice's read step is divided by the device's rate. Voices are freed before the
// mixer shuts down, because freeing takes its lock.
CMVoice *effectVoices[SoundEffectCount];
CMVoice *musicVoice;
static int musicNumber = -1; // the track started by number
static bool musicFast;       // the current track runs at 1.3

void SoundEffects_Open(void)
{
    if (!cmixer_Device()) cmixer_InitWithSDL();
}

void SoundEffects_Load(void)
{
    SoundEffects_Open();
    for (int n = 0; n < SoundEffectCount; n++) {
        const char *path = ResourcePath("snd", n + 128, ".wav");
        if (!FileExists(path)) FatalError(path);
        effectVoices[n] = CMVoice_LoadWAV(path);
        CMVoice_SetInterpolation(effectVoices[n], true);
    }
}

void SoundEffects_Play(int player, int number, int step)
{
    if (!soundOn || number < 0 || number >= SoundEffectCount || !effectVoices[number]) return;
    CMVoice *voice = effectVoices[number];
    // CMVoice_Play leaves the position alone, so without this an effect still sounding would just
    // carry on.
    CMVoice_Rewind(voice);
    CMVoice_SetGain(voice, 0.7f); // single precision, as the gains were always worked out
    CMVoice_SetPan(voice, player == 0 ? -0.5 : player == 1 ? 0.5 : 0.0);
    // Step 4 gives 1.25, a read step of 5120 when source and device rates match.
    CMVoice_SetPitch(voice, 1.0 + step * 0.0625);
    CMVoice_Play(voice);
}

void SoundEffects_PlayForPlayer(int player, int number) { SoundEffects_Play(player, number, 0); }
void SoundEffects_PlayCentred(int number) { SoundEffects_Play(2, number, 0); }

void SoundEffects_Shutdown(void)
{
    for (CMVoice *&voice : effectVoices) {
        if (voice) CMVoice_Free(voice);
        voice = nullptr;
    }
    cmixer_Shutdown();
}

void Music_Start(int number)
{
    Music_Release();
    musicNumber = -1;
    // The cast wraps -1 to 65535, so one comparison turns it away too.
    if ((uint16_t)number > 14) return;
    const char *path = ResourcePath("mod", number + 128, ".mod");
    if (!FileExists(path)) path = ResourcePath("mod", number + 128, ".s3m");
    if (!FileExists(path)) return;
    musicVoice = CMVoice_LoadMOD(path);
    CMVoice_SetGain(musicVoice, musicOn ? 1.0 : 0.0);
    CMVoice_Play(musicVoice);
    musicNumber = number;
    // A new stream starts at speed 1.0; a stale true would make Music_SpeedUp return early.
    musicFast = false;
}

int Music_Current(void) { return musicNumber; }

void Music_SetAudible(bool on)
{
    if (musicVoice) CMVoice_SetGain(musicVoice, on ? 1.0 : 0.0);
}

void Music_Pause(void)
{
    if (musicVoice) CMVoice_Pause(musicVoice);
}

void Music_Resume(void)
{
    // Play does not rewind, so the track continues from where it paused.
    if (musicVoice) CMVoice_Play(musicVoice);
}

void Music_SpeedUp(void)
{
    if (!musicVoice || musicFast) return;
    CMModStream_SetSpeed(musicVoice, 1.3);
    musicFast = true;
}

void Music_NormalSpeed(void)
{
    if (!musicVoice || !musicFast) return;
    CMModStream_SetSpeed(musicVoice, 1.0);
    musicFast = false;
}

void Music_Release(void)
{
    // Freeing unlists the voice under the mixer's lock before its module goes, so no fill can
    // still be reading it.
    if (musicVoice) CMVoice_Free(musicVoice);
    musicVoice = nullptr;
}
