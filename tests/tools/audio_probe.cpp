// audio_probe.cpp -- drives the audio front end the way the game does, for the disk-driver recording test.
//   audio_probe play SECONDS   loads the effects, starts the title music (13) and an effect, lets
//                              it play for SECONDS of real time, then shuts down as the game does
//   audio_probe check FILE     reads a recording (16-bit stereo at 44100 Hz) and checks that its
//                              last half second is the title music's tone, at full rate
#include <SDL.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "audio/mixer.h"
#include "audio/sound.h"
#include "audiofixture.h"
#include "shell/shell.h"

static int Play(double seconds)
{
    char pattern[] = "/tmp/fizzprobe.XXXXXX";
    std::string dir = mkdtemp(pattern);
    std::vector<int16_t> ramp;
    for (int i = 0; i < 2000; i++) ramp.push_back((int16_t)((i % 100) * 300 - 15000));
    for (int n = 0; n < SoundEffectCount; n++)
        WriteBytes(dir + "/snd_" + std::to_string(n + 128) + ".wav", Wave(1, 16, 22050, Samples16(ramp)));
    WriteBytes(dir + "/mod_141.mod", SquareModule("title"));
    snprintf(resourcePrefix, sizeof resourcePrefix, "%s/", dir.c_str());

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) {
        fprintf(stderr, "audio_probe: SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    printf("audio driver %s\n", SDL_GetCurrentAudioDriver());
    SoundEffects_Load(); // the loading sequence
    printf("mixer rate %d Hz\n", cmixer_GetSampleRate());
    Music_Start(13); // the title screen
    SoundEffects_PlayCentred(SndGameStart);
    Uint32 start = SDL_GetTicks();
    while (SDL_GetTicks() - start < (Uint32)(seconds * 1000)) {
        SDL_PumpEvents();
        SDL_Delay(10);
    }
    Music_Release(); // the shell's shutdown order
    SoundEffects_Shutdown();
    SDL_Quit();
    for (int n = 0; n < SoundEffectCount; n++) remove((dir + "/snd_" + std::to_string(n + 128) + ".wav").c_str());
    remove((dir + "/mod_141.mod").c_str());
    rmdir(dir.c_str());
    return 0;
}

static int Check(const char *path)
{
    FILE *f = fopen(path, "rb");
    if (!f) {
        fprintf(stderr, "audio_probe: no recording at %s\n", path);
        return 1;
    }
    std::vector<int16_t> samples;
    int16_t pair[2];
    while (fread(pair, sizeof pair, 1, f) == 1) samples.insert(samples.end(), pair, pair + 2);
    fclose(f);
    const size_t frames = samples.size() / 2, window = 22050;
    printf("recorded %zu frames (%.2f s at 44100 Hz)\n", frames, frames / 44100.0);
    if (frames < 2 * window) {
        fprintf(stderr, "audio_probe: recording too short\n");
        return 1;
    }
    size_t from = frames - window;
    double energy = 0;
    int peak = 0;
    for (size_t i = 2 * from; i < samples.size(); i++) {
        energy += (double)samples[i] * samples[i];
        peak = std::max(peak, std::abs((int)samples[i]));
    }
    double rms = std::sqrt(energy / (2.0 * window));
    double period = TonePeriod(samples, 0, from);
    double expected = 44100 / SquareModuleFrequency();
    printf("last half second: rms %.0f, peak %d, tone period %.2f frames (expected %.2f)\n", rms, peak,
           period, expected);
    if (rms < 500 || peak < 2000) {
        fprintf(stderr, "audio_probe: the recording is silent\n");
        return 1;
    }
    if (std::fabs(period - expected) > expected * 0.02) {
        fprintf(stderr, "audio_probe: the tone is off: not 16-bit stereo at 44100 Hz\n");
        return 1;
    }
    return 0;
}

int main(int argc, char **argv)
{
    if (argc == 3 && std::string(argv[1]) == "play") return Play(atof(argv[2]));
    if (argc == 3 && std::string(argv[1]) == "check") return Check(argv[2]);
    fprintf(stderr, "usage: audio_probe play SECONDS | check FILE\n");
    return 2;
}
