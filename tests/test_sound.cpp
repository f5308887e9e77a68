// test_sound.cpp -- the audio front end: effects by player and step, the music track and its switches.
#include <gtest/gtest.h>
#include <xmp.h>

#include "audio/mixer.h"
#include "audio/modstream.h"
#include "audio/sound.h"
#include "audio/xmpkit.h"
#include "audiofixture.h"
#include "prefs/prefs.h"
#include "support.h"

// Drives the sound front end through the real mixer, but with the audio device paused, so that
// voices advance just when a test mixes frames by hand and positions and samples can be checked
// exactly. Effect files are written to a temporary folder before they are loaded, and a test
// writes its music modules there before starting a track. Results are read from the global
// effectVoices and musicVoice. The soundOn and musicOn switches are global too, so tear-down turns
// them on again after releasing the music and shutting the effects down.
class SoundTest : public testing::Test {
  protected:
    void SetUp() override
    {
        WriteFixtureEffects(folder);
        SoundEffects_Load();
        // Comes after the load, when there is a device to pause. Left running, its callback would
        // move the voices between two checks.
        SDL_PauseAudioDevice(cmixer_Device(), 1);
        // At full master gain the expected levels depend on the voice's own gain and pan alone.
        cmixer_SetMasterGain(1.0);
    }
    void TearDown() override
    {
        Music_Release();
        SoundEffects_Shutdown();
        soundOn = musicOn = true;
    }
    // The title is stored inside the module, which lets a test tell later which file was really
    // loaded.
    void WriteMusic(const std::string &name, const char *title)
    {
        Bytes module = SquareModule(title);
        folder.WriteFile(name, module.data(), module.size());
    }
    // Needs a running track, since it goes through musicVoice to the libxmp context. The name is
    // copied into the string, so it outlives the track.
    static std::string MusicTitle()
    {
        xmp_module_info info;
        xmp_get_module_info(musicVoice->stream.mod.module->context, &info);
        return info.mod->name;
    }
    TempResourceFolder folder;
};

// Player 0 sounds from the left, player 1 from the right and other numbers from the centre. Gains
// and rates have 12 fraction bits: 0.7 * 4096 gives 2867, and the far side gets half, 1433. A
// 22050 Hz source at 44100 Hz is rate 2048, and step 2 makes it 2048 * 1.125 = 2304.
TEST_F(SoundTest, EffectsPlayAtThePlayersPanAndPitchStep)
{
    struct Case {
        int player, number, step;
        double pan;
        int32_t lgain, rgain, rate; // rate: 22050 Hz source, pitch 1 + step / 16
    } cases[] = {
        {1, SndGroupPop, 2, 0.5, 1433, 2867, 2304},
        {0, SndPairMove, 0, -0.5, 2867, 1433, 2048},
        {0, SndGroupPop, 5, -0.5, 2867, 1433, 2688},
        {2, SndDialogOpen, 0, 0.0, 2867, 2867, 2048},
        {7, SndClick, 1, 0.0, 2867, 2867, 2176},
    };
    // The expected rates hold at this output rate alone.
    ASSERT_EQ(cmixer_GetSampleRate(), 44100);
    for (const Case &c : cases) {
        SoundEffects_Play(c.player, c.number, c.step);
        CMVoice *v = effectVoices[c.number];
        EXPECT_EQ(v->pan, c.pan) << "player " << c.player << ", effect " << c.number;
        // This is 0.7 as a float widened to double, so comparing with the double 0.7 would fail.
        EXPECT_EQ(v->gain, 0.699999988079071);
        EXPECT_EQ(v->lgain, c.lgain) << "player " << c.player;
        EXPECT_EQ(v->rgain, c.rgain) << "player " << c.player;
        EXPECT_EQ(v->rate, c.rate) << "step " << c.step;
        EXPECT_TRUE(v->active);
        EXPECT_TRUE(v->interpolate);
    }
    SoundEffects_PlayForPlayer(1, SndBlast);
    EXPECT_EQ(effectVoices[SndBlast]->pan, 0.5);
    EXPECT_EQ(effectVoices[SndBlast]->rate, 2048);
    SoundEffects_PlayCentred(SndNotice);
    EXPECT_EQ(effectVoices[SndNotice]->pan, 0.0);
}

TEST_F(SoundTest, PlayingAnEffectAgainRestartsItWithoutOverlap)
{
    SoundEffects_Play(2, SndClick, 0);
    MixFrames(300);
    CMVoice *v = effectVoices[SndClick];
    // The position has 12 fraction bits, and 300 output frames at rate one half are 150 source
    // frames.
    EXPECT_EQ(v->position >> 12, 150) << "half-rate source";
    SoundEffects_Play(2, SndClick, 0);
    EXPECT_EQ(v->position, 0);
    std::vector<int16_t> out = MixFrames(4);
    // One voice from its start: gain 0.7 of source frames 0, 0.5, 1, 1.5 (ramp of 10 a frame).
    EXPECT_EQ(out[0], 0);
    // Samples are interleaved left and right, so index 6 is the left side of frame 3, at source
    // position 1.5. Interpolating between 10 and 20 gives 15, and the gain brings it to 10. A
    // second voice still sounding would add to this.
    EXPECT_EQ(out[6], (15 * 2867) >> 12);
    int listed = 0;
    for (CMVoice *e : effectVoices) listed += e->active;
    EXPECT_EQ(listed, 1);
}

// The switch stops new plays but leaves running voices alone: a refused play must not rewind or
// change a voice that is still sounding.
TEST_F(SoundTest, WithSoundOffEffectsAlreadySoundingFinish)
{
    SoundEffects_Play(0, SndPairLand, 0);
    MixFrames(100);
    CMVoice *v = effectVoices[SndPairLand];
    soundOn = false;
    SoundEffects_Play(0, SndPairLand, 3);
    SoundEffects_Play(1, SndWin, 0);
    EXPECT_EQ(v->position >> 12, 50) << "not rewound";
    EXPECT_EQ(v->pan, -0.5) << "not touched";
    EXPECT_FALSE(effectVoices[SndWin]->active);
    // This brings the total to 4000 output frames, exactly the 2000 source frames. The voice is
    // still active at that point and goes inactive in the next mix.
    MixFrames(4000 - 100); // 2000 frames at half rate
    EXPECT_TRUE(v->active);
    MixFrames(10);
    EXPECT_FALSE(v->active) << "ends at its own end";
}

// Track n is read from the file numbered n + 128. Number 15 has both of its files here and is
// still refused, so the range check decides and not a missing file. A start that finds no track
// also ends the one playing and sets the current number to -1.
TEST_F(SoundTest, MusicPrefersTheModFileAndOutOfRangeNumbersOnlyStop)
{
    struct Case {
        int number;
        bool mod, s3m;
        const char *title; // null: no track
    } cases[] = {
        {14, true, true, "mod file"},  {14, false, true, "s3m file"}, {0, true, false, "mod file"},
        {3, false, false, nullptr},    {15, true, true, nullptr},     {-1, true, true, nullptr},
        {65535, true, true, nullptr},
    };
    WriteMusic("mod_129.mod", "earlier");
    for (const Case &c : cases) {
        std::string stem = "mod_" + std::to_string(c.number + 128);
        // Number 14 comes up twice, and the second case needs the .mod file of the first gone to
        // reach the .s3m file.
        std::remove((folder.path() + "/" + stem + ".mod").c_str());
        std::remove((folder.path() + "/" + stem + ".s3m").c_str());
        if (c.mod) WriteMusic(stem + ".mod", "mod file");
        if (c.s3m) WriteMusic(stem + ".s3m", "s3m file"); // the kit knows a module by content
        Music_Start(1); // a track to replace or stop
        ASSERT_NE(musicVoice, nullptr);
        Music_Start(c.number);
        if (c.title) {
            ASSERT_NE(musicVoice, nullptr) << c.number;
            EXPECT_EQ(MusicTitle(), c.title) << c.number;
            EXPECT_EQ(Music_Current(), c.number);
            EXPECT_TRUE(musicVoice->active);
        } else {
            EXPECT_EQ(musicVoice, nullptr) << c.number;
            EXPECT_EQ(Music_Current(), -1) << c.number;
        }
    }
}

TEST_F(SoundTest, MusicStartedWithMusicOffIsSilentUntilSwitchedOn)
{
    WriteMusic("mod_128.mod", "quiet");
    // Must be off before the start, since the track takes its audibility from the switch.
    musicOn = false;
    Music_Start(0);
    std::vector<int16_t> out = MixFrames(4000);
    EXPECT_EQ(out, std::vector<int16_t>(out.size(), 0));
    EXPECT_TRUE(musicVoice->active) << "plays on silently";
    Music_SetAudible(true);
    out = MixFrames(4000);
    EXPECT_NE(out, std::vector<int16_t>(out.size(), 0));
    // Both mixes of 4000 frames count, the silent one too, so the music joins in at the place it
    // would have reached anyway.
    EXPECT_EQ(musicVoice->position >> 12, 8000) << "in step: nothing was held back";
    Music_SetAudible(false);
    out = MixFrames(1000);
    EXPECT_EQ(out, std::vector<int16_t>(out.size(), 0));
}

TEST_F(SoundTest, PauseAndResumeKeepTheTrackWhereItWas)
{
    WriteMusic("mod_128.mod", "pause");
    Music_Start(0);
    MixFrames(1000);
    Music_Pause();
    // These 500 frames pass while the track is paused and must not move it, so it stands at 1000
    // and reaches 1500 after the resume.
    MixFrames(500);
    EXPECT_FALSE(musicVoice->active);
    EXPECT_EQ(musicVoice->position >> 12, 1000);
    Music_Resume();
    MixFrames(500);
    EXPECT_EQ(musicVoice->position >> 12, 1500);
    EXPECT_EQ(Music_Current(), 0);
}

// The front end remembers whether the speed-up is in force and acts just on a change. To see
// whether a call did anything, the test first sets the stream's speed directly to a value that the
// call would have overwritten.
TEST_F(SoundTest, SpeedUpAndNormalSpeedEachApplyOnce)
{
    WriteMusic("mod_128.mod", "speed");
    Music_Start(0);
    CMModStream *s = &musicVoice->stream.mod;
    Music_NormalSpeed();
    EXPECT_EQ(s->speed, 1.0);
    CMModStream_SetSpeed(musicVoice, 1.3); // behind the front end's back
    Music_NormalSpeed();
    EXPECT_EQ(s->speed, 1.3) << "normal speed without a speed-up does nothing";
    Music_Start(0);
    // The new start replaced the voice, so the old stream pointer must not be used again.
    s = &musicVoice->stream.mod;
    Music_SpeedUp();
    EXPECT_EQ(s->speed, 1.3);
    CMModStream_SetSpeed(musicVoice, 1.0);
    Music_SpeedUp();
    EXPECT_EQ(s->speed, 1.0) << "the second speed-up is not applied";
    // Ends the remembered speed-up, which lets the next one apply again.
    Music_NormalSpeed();
    Music_SpeedUp();
    EXPECT_EQ(s->speed, 1.3);
    Music_Start(0);
    EXPECT_EQ(musicVoice->stream.mod.speed, 1.0) << "a new track starts at normal speed";
    Music_NormalSpeed();
    EXPECT_EQ(musicVoice->stream.mod.speed, 1.0);
}

TEST_F(SoundTest, ReleaseKeepsTheNumberAndShutdownClosesEverything)
{
    WriteMusic("mod_140.mod", "release");
    Music_Start(12);
    Music_Release();
    EXPECT_EQ(musicVoice, nullptr);
    // Unlike a start that finds no track, a release keeps the number, so the caller can still
    // learn which track was on.
    EXPECT_EQ(Music_Current(), 12);
    Music_Pause(); // without a track these do nothing
    Music_Resume();
    Music_SpeedUp();
    Music_SetAudible(true);
    SoundEffects_Shutdown();
    for (CMVoice *v : effectVoices) EXPECT_EQ(v, nullptr);
    EXPECT_EQ(cmixer_Device(), 0u);
    StartMixerPaused(); // for TearDown's shutdown
}

// Stands outside the fixture, whose set-up would load a full set of effects first. Here loading
// has to stop at effect 3, the file numbered 128 + 3 = 131.
TEST(SoundDeathTest, MissingEffectFileIsFatalWithItsPath)
{
    TempResourceFolder folder;
    WriteFixtureEffects(folder, 3);
    // The child process makes its own folder, so only the folder's name may differ.
    std::string text = FatalText("FOLDER/snd_131.wav");
    // The six letters of FOLDER give way to a pattern, because the folder's name ends in
    // characters that differ from run to run.
    text.replace(text.find("FOLDER"), 6, std::string(scratchRegex) + "fizzres\\.[A-Za-z0-9]+");
    EXPECT_DEATH(SoundEffects_Load(), text);
}
