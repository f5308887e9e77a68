// test_audio_front.cpp -- the generated sound effects and tracks load and sound through the game's
// own audio front end: its WAV and module loaders, the mixer and the speed-up.
#include <gtest/gtest.h>

#include <cstring>

#include "audio/mixer.h"
#include "audio/modstream.h"
#include "audio/sound.h"
#include "audiofixture.h"
#include "shell/shell.h"

// Plays the generated sounds through the game's loaders and mixer and checks that they can be
// heard. SetUp points the resource prefix at the generated set before loading the effects, since
// loading depends on it, and pauses the device so that playback does not consume the mix alongside
// the tests' own MixFrames calls. TearDown releases music and effects and puts the prefix back.
class GameAudio : public testing::Test {
  protected:
    void SetUp() override
    {
        memcpy(savedPrefix, resourcePrefix, sizeof savedPrefix);
        snprintf(resourcePrefix, sizeof resourcePrefix, "%s", "FizzbaneResources/");
        SoundEffects_Load();
        SDL_PauseAudioDevice(cmixer_Device(), 1);
    }
    void TearDown() override
    {
        Music_Release();
        SoundEffects_Shutdown();
        memcpy(resourcePrefix, savedPrefix, sizeof savedPrefix);
    }
    static int Peak(const std::vector<int16_t> &samples)
    {
        int peak = 0;
        // Widened to int first, because the magnitude of -32768 does not fit in 16 bits.
        for (int16_t s : samples) peak = std::max(peak, std::abs((int)s));
        return peak;
    }
    char savedPrefix[512];
};

TEST_F(GameAudio, EveryEffectSoundsAndEnds)
{
    for (int n = 0; n < SoundEffectCount; n++) {
        CMVoice *v = effectVoices[n];
        ASSERT_GT(v->length, 0) << "effect " << n;
        SoundEffects_Play(n % 3, n, n % 4);
        // Twice the effect's length in output frames, plus 1024 spare: 22050 samples at 22050 Hz,
        // mixed at 44100 Hz, give 89224. The voice must have stopped by then.
        int frames = (int)(2.0 * v->length * cmixer_GetSampleRate() / v->samplerate) + 1024;
        EXPECT_GT(Peak(MixFrames(frames)), 300) << "effect " << n;
        EXPECT_FALSE(v->active) << "effect " << n << " ends at its end";
    }
}

TEST_F(GameAudio, EveryTrackPlaysAndSpeedsUp)
{
    for (int n = 0; n <= 14; n++) {
        Music_Start(n);
        ASSERT_EQ(Music_Current(), n) << "track " << n;
        EXPECT_GT(Peak(MixFrames(cmixer_GetSampleRate())), 1000) << "track " << n;
        Music_SpeedUp();
        // Measured on the track already running, so it shows that the speed-up does not silence
        // it.
        EXPECT_GT(Peak(MixFrames(cmixer_GetSampleRate() / 2)), 1000) << "track " << n << " sped up";
        EXPECT_TRUE(musicVoice->active);
    }
}
