// effects_fixture.cpp -- a resource folder's worth of small sound effects for tests that play them.
#include "audio/sound.h"
#include "audiofixture.h"
#include "support.h"

void WriteFixtureEffects(const TempResourceFolder &folder, int skip)
{
    std::vector<int16_t> ramp;
    for (int i = 0; i < 2000; i++) ramp.push_back((int16_t)(i * 10));
    Bytes wav = Wave(1, 16, 22050, Samples16(ramp));
    for (int n = 0; n < SoundEffectCount; n++)
        if (n != skip) folder.WriteFile("snd_" + std::to_string(n + 128) + ".wav", wav.data(), wav.size());
}
