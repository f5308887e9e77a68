// bench_audio.cpp -- the mixing cost of one second at the device rate, as a fraction of one core.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <string>
#include <time.h>
#include <unistd.h>

#include "audio/mixer.h"
#include "audio/modstream.h"
#include "audio/wavstream.h"
#include "audiofixture.h"

// Effects at 22050 Hz, pitched apart and interpolated as the game plays them, looped so
// that all of them sound for the whole second; music is a four-channel module.
struct AudioScene {
    explicit AudioScene(int effects)
    {
        char pattern[] = "/tmp/fizzbench.XXXXXX";
        dir = mkdtemp(pattern);
        std::vector<int16_t> noise;
        uint32_t seed = 12345;
        for (int i = 0; i < 2 * 30000; i++) noise.push_back((int16_t)((seed = seed * 1664525 + 1013904223) >> 16));
        WriteBytes(dir + "/effect.wav", Wave(2, 16, 22050, Samples16(noise)));
        WriteBytes(dir + "/music.mod", SquareModule("bench", 428, 32, 125, 4));
        StartMixerPaused(0.5);
        for (int i = 0; i < effects; i++) {
            CMVoice *v = CMVoice_LoadWAV((dir + "/effect.wav").c_str());
            CMVoice_SetInterpolation(v, true);
            CMVoice_SetPitch(v, 1.0 + (i + 1) * 0.0625);
            CMVoice_SetGain(v, 0.7f);
            CMVoice_SetPan(v, i % 2 ? 0.5 : -0.5);
            CMVoice_SetLoop(v, true);
            CMVoice_Play(v);
            voices.push_back(v);
        }
        music = CMVoice_LoadMOD((dir + "/music.mod").c_str());
        CMVoice_Play(music); // listed only while a slot is free
    }
    ~AudioScene()
    {
        for (CMVoice *v : voices) CMVoice_Free(v);
        CMVoice_Free(music);
        cmixer_Shutdown();
        unlink((dir + "/effect.wav").c_str());
        unlink((dir + "/music.mod").c_str());
        rmdir(dir.c_str());
    }
    // One second in the device's 1024-frame requests, as SDL's audio thread asks.
    void MixOneSecond()
    {
        static int16_t buffer[2 * 1024];
        for (int frames = cmixer_GetSampleRate(); frames > 0; frames -= 1024) {
            int n = frames < 1024 ? frames : 1024;
            cmixer_MixCallback(nullptr, (Uint8 *)buffer, n * 4);
            // With every slot taken by effects, render the music beside them, 128 frames a
            // time as the mixer would ask, so its cost is counted all the same.
            for (int k = 0; k < n && !music->active; k += 128) music->fill(music, ring, 256);
        }
        benchmark::DoNotOptimize(buffer);
    }
    std::string dir;
    std::vector<CMVoice *> voices;
    CMVoice *music;
    int16_t ring[256];
};

static double ThreadCpuSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// core_fraction: CPU seconds of the mixing thread per second of audio (0.02 is 2 %).
static void MixSeconds(benchmark::State &state, int effects)
{
    AudioScene scene(effects);
    double start = ThreadCpuSeconds();
    for (auto _ : state) scene.MixOneSecond();
    double perSecond = (ThreadCpuSeconds() - start) / (double)state.iterations();
    state.counters["core_fraction"] = perSecond;
    state.counters["core_percent"] = 100 * perSecond;
}

// Eight interpolating, pitched effects fill the table; the music renders beside them.
static void BM_MixSecond_EightEffectsAndMusic(benchmark::State &state) { MixSeconds(state, 8); }
BENCHMARK(BM_MixSecond_EightEffectsAndMusic)->Unit(benchmark::kMillisecond);

// The fullest table the game can have: seven effects and the music, all mixed by the callback.
static void BM_MixSecond_SevenEffectsAndMusicListed(benchmark::State &state) { MixSeconds(state, 7); }
BENCHMARK(BM_MixSecond_SevenEffectsAndMusicListed)->Unit(benchmark::kMillisecond);
