// test_mixer.cpp -- the mixer: gain and pan law, rates, chunking, clipping, the voice table, the three paths.
#include <functional>
#include <gtest/gtest.h>

#include "audio/mixer.h"
#include "audiofixture.h"

// Test sources. The ramp puts frame n * rampStep on the left and its negative on the
// right; the level source puts level and -level.
static int rampStep = 1;
static int16_t level;
static int passes; // mixing passes that carried out a rewind

// count is in values, two to a frame, so count / 2 frames are written. The ramp goes on from
// v->nextfill, so it does not depend on how the mixer splits its fills. The modulo keeps s inside
// 16 bits; with rampStep 100 it wraps at source frame 320, beyond the 300 frames that the pitch
// 1.5 case plays.
static void FillRamp(CMVoice *v, int16_t *dst, int count)
{
    for (int i = 0; i < count / 2; i++) {
        int16_t s = (int16_t)((v->nextfill + i) * rampStep % 32000);
        dst[2 * i] = s;
        dst[2 * i + 1] = (int16_t)-s;
    }
}

static void FillLevel(CMVoice *, int16_t *dst, int count)
{
    for (int i = 0; i < count; i += 2) {
        dst[i] = level;
        dst[i + 1] = (int16_t)-level;
    }
}

// Arms a rewind from inside the pass, so every pass starts with one: passes counts them.
static void FillRampAndRearm(CMVoice *v, int16_t *dst, int count)
{
    FillRamp(v, dst, count);
    v->rewind = true;
}

static void CountPass(CMVoice *) { passes++; }

class MixerTest : public testing::Test {
  protected:
    void SetUp() override
    {
        // rampStep is shared by the tests, and the mixing path test leaves it at 100.
        rampStep = 1;
        StartMixerPaused(1.0);
    }
    void TearDown() override
    {
        for (CMVoice *v : made) CMVoice_Free(v);
        cmixer_Shutdown();
    }
    // The fixture owns the voice and TearDown frees it, so a test must not free it too.
    CMVoice *Make(int rate, int length, CMFillFunction fill = FillRamp)
    {
        CMVoice *v = CMVoice_New(rate, length);
        v->fill = fill;
        made.push_back(v);
        return v;
    }
    int Rate() const { return cmixer_GetSampleRate(); }
    // The left channel of mixed frames.
    static std::vector<int> Left(const std::vector<int16_t> &stereo)
    {
        std::vector<int> left;
        for (size_t i = 0; i < stereo.size(); i += 2) left.push_back(stereo[i]);
        return left;
    }
    static std::vector<int> Ramp(int from, int count, int step = 1)
    {
        std::vector<int> r;
        for (int i = 0; i < count; i++) r.push_back((from + i) * step);
        return r;
    }
    std::vector<CMVoice *> made;
};

// Gains are fixed point with 4096 as 1, cut down to whole numbers, and pan lowers only the far
// side. Gain 0.7 at pan -0.5 gives 0.7 * 4096 = 2867 on the left and half of that, 1433, on the
// right. A pan outside -1 to 1 is stored clamped, as -3 shows.
TEST_F(MixerTest, GainAndPanFollowTheLinearLaw)
{
    struct Case {
        double gain, pan;
        int32_t lgain, rgain;
        double storedPan;
    } cases[] = {
        {0.7f, -0.5, 2867, 1433, -0.5}, {1.0, 0.0, 4096, 4096, 0.0},  {1.0, 1.0, 0, 4096, 1.0},
        {1.0, -3.0, 4096, 0, -1.0},     {0.5, 0.25, 1536, 2048, 0.25}, {0.0, 0.0, 0, 0, 0.0},
    };
    CMVoice *v = Make(Rate(), 100);
    EXPECT_EQ(v->lgain, 4096) << "a new voice is centred at gain 1";
    EXPECT_EQ(v->rgain, 4096);
    for (const Case &c : cases) {
        CMVoice_SetGain(v, c.gain);
        CMVoice_SetPan(v, c.pan);
        EXPECT_EQ(v->lgain, c.lgain) << c.gain << " pan " << c.pan;
        EXPECT_EQ(v->rgain, c.rgain) << c.gain << " pan " << c.pan;
        EXPECT_EQ(v->pan, c.storedPan);
    }
}

// rate is the step through the source per output frame, in 4096ths: source rate / device rate *
// pitch * 4096. Half rate at pitch 1.0625 gives 2048 * 1.0625 = 2176. Pitches 0 and -1 both land
// on a floor of 4, so the voice keeps moving.
TEST_F(MixerTest, RateFollowsSourceRateAndPitch)
{
    struct Case {
        int sourceRate;
        double pitch;
        int32_t rate;
    } cases[] = {
        {Rate() / 2, 1.0625, 2176}, {Rate(), 1.0, 4096}, {Rate(), 2.0, 8192}, {Rate() / 2, 1.0, 2048},
        {Rate(), 0.0, 4},           {Rate(), -1.0, 4},
        {1, 1.0, 1}, // a 1 Hz source still moves: a step of 0 would divide by zero
    };
    for (const Case &c : cases) {
        CMVoice *v = Make(c.sourceRate, 100);
        CMVoice_SetPitch(v, c.pitch);
        EXPECT_EQ(v->rate, c.rate) << c.sourceRate << " Hz at pitch " << c.pitch;
    }
    EXPECT_EQ(Make(Rate() / 2, 100)->rate, 2048) << "a new voice plays at pitch 1";
}

// 512 values are 256 stereo frames. 2148 bytes are 537 frames, so chunks of 256, 256 and 25, and
// three passes. The first pass counts too, which means a new voice comes with a rewind pending.
TEST_F(MixerTest, CallbackServesChunksOf512Values)
{
    struct Case {
        int bytes, passes, lastChunkFrames;
    } cases[] = {{4096, 4, 256}, {1000, 1, 250}, {2048 + 100, 3, 25}};
    for (const Case &c : cases) {
        CMVoice *v = Make(Rate(), 100000, FillRampAndRearm);
        v->on_rewind = CountPass;
        CMVoice_Play(v);
        passes = 0;
        std::vector<int16_t> out((size_t)c.bytes / 2);
        cmixer_MixCallback(nullptr, (Uint8 *)out.data(), c.bytes);
        EXPECT_EQ(passes, c.passes) << c.bytes << " bytes";
        // Each chunk started from a rewind, so the ramp restarts at every 256 frames.
        for (size_t i = 0; i < out.size(); i += 2)
            ASSERT_EQ(out[i], (int)(i / 2 % 256)) << c.bytes << " bytes, frame " << i / 2;
        // The fill has armed another rewind by now, but that waits for the next pass, so position
        // still shows how far the last chunk got.
        EXPECT_EQ(v->position, (int64_t)c.lastChunkFrames * 4096);
        CMVoice_Stop(v);
        MixFrames(1);
    }
}

// Two voices of 20000 at master gain 0.5 show the order: 40000 * 0.5 is 20000, while clipping the
// sum first would give 16383. In the other cases the result is beyond 16 bits and has to stop at
// 32767 and -32768.
TEST_F(MixerTest, LoudSumsClipAfterTheMasterGainInsteadOfWrapping)
{
    struct Case {
        int voices;
        int16_t level;
        double master;
        int16_t left, right;
    } cases[] = {
        {8, 30000, 1.0, 32767, -32768}, {2, 20000, 0.5, 20000, -20000},
        {1, 20000, 4.0, 32767, -32768}, {8, 32767, 16.0, 32767, -32768},
    };
    for (const Case &c : cases) {
        level = c.level;
        cmixer_SetMasterGain(c.master);
        std::vector<CMVoice *> listed;
        for (int i = 0; i < c.voices; i++) {
            listed.push_back(Make(Rate(), 100000, FillLevel));
            CMVoice_Play(listed.back());
        }
        std::vector<int16_t> out = MixFrames(64);
        for (size_t i = 0; i < out.size(); i += 2) {
            ASSERT_EQ(out[i], c.left) << c.voices << " voices at " << c.level << " x " << c.master;
            ASSERT_EQ(out[i + 1], c.right);
        }
        for (CMVoice *v : listed) CMVoice_Stop(v);
        // Stopped voices leave the table in a pass, and the eight-voice cases fill it, so this
        // pass makes room for the next case.
        MixFrames(1);
    }
}

TEST_F(MixerTest, NinthVoiceStaysUnlistedUntilASlotFrees)
{
    std::vector<CMVoice *> eight;
    for (int i = 0; i < 8; i++) {
        eight.push_back(Make(Rate(), 1000));
        CMVoice_Play(eight.back());
        EXPECT_TRUE(eight.back()->active);
    }
    CMVoice *ninth = Make(Rate(), 1000);
    // With all eight slots taken, Play returns with the voice still stopped and raises no error.
    // The test calls Play again once a slot is free.
    CMVoice_Play(ninth);
    EXPECT_FALSE(ninth->active);
    EXPECT_EQ(CMVoice_GetState(ninth), CMStopped);
    CMVoice_Pause(eight[3]);
    MixFrames(16); // the paused voice leaves its slot after this pass
    EXPECT_FALSE(eight[3]->active);
    CMVoice_Play(ninth);
    EXPECT_TRUE(ninth->active);
    EXPECT_EQ(CMVoice_GetState(ninth), CMPlaying);
}

TEST_F(MixerTest, VoiceOfLengthZeroIsNeverListed)
{
    CMVoice *v = Make(Rate(), 0);
    CMVoice_Play(v);
    EXPECT_FALSE(v->active);
    EXPECT_EQ(CMVoice_GetState(v), CMStopped);
    EXPECT_EQ(Left(MixFrames(32)), std::vector<int>(32, 0));
}

// Pause and Play only change what the next pass will find. Pausing keeps the position: after 200
// frames and a silent pass of 50, playing resumes at 200.
TEST_F(MixerTest, PauseAndPlayBeforeTheNextPassLeavesNoGap)
{
    CMVoice *v = Make(Rate(), 100000);
    CMVoice_Play(v);
    EXPECT_EQ(Left(MixFrames(100)), Ramp(0, 100));
    CMVoice_Pause(v);
    CMVoice_Play(v);
    EXPECT_EQ(Left(MixFrames(100)), Ramp(100, 100)) << "no pass saw the pause";
    CMVoice_Pause(v);
    EXPECT_EQ(Left(MixFrames(50)), std::vector<int>(50, 0));
    EXPECT_FALSE(v->active) << "a paused voice leaves the table";
    CMVoice_Play(v);
    EXPECT_EQ(Left(MixFrames(10)), Ramp(200, 10)) << "resumes where it was paused";
}

// Reaching the end unlists the voice but does not rewind it, so a second Play gives ramp values
// 100 to 199. The rest of the output after the end is silence.
TEST_F(MixerTest, VoiceReachingItsEndIsUnlistedAndPlaysOnFromThere)
{
    CMVoice *v = Make(Rate(), 100);
    CMVoice_Play(v);
    std::vector<int> expected = Ramp(0, 100);
    expected.resize(256, 0);
    EXPECT_EQ(Left(MixFrames(256)), expected);
    EXPECT_FALSE(v->active);
    EXPECT_EQ(CMVoice_GetState(v), CMStopped);
    CMVoice_Play(v); // no rewind: the next play-through follows on
    expected = Ramp(100, 100);
    expected.resize(150, 0);
    EXPECT_EQ(Left(MixFrames(150)), expected);

    // Looping does not take nextfill back to 0 either: with a length of 100 the ramp goes on to
    // 299. Repeating the sound is therefore up to the fill function.
    CMVoice *looped = Make(Rate(), 100);
    CMVoice_SetLoop(looped, true);
    CMVoice_Play(looped);
    CMVoice_Stop(v);
    EXPECT_EQ(Left(MixFrames(300)), Ramp(0, 300)) << "a looping voice runs through its end";
    EXPECT_TRUE(looped->active);
}

// Unlike a voice that ran to its end, a stopped one starts again at frame 0 on the next Play.
TEST_F(MixerTest, StopRewindsOnTheNextPass)
{
    CMVoice *v = Make(Rate(), 100000);
    CMVoice_Play(v);
    MixFrames(100);
    CMVoice_Stop(v);
    EXPECT_EQ(Left(MixFrames(10)), std::vector<int>(10, 0));
    EXPECT_FALSE(v->active);
    CMVoice_Play(v);
    EXPECT_EQ(Left(MixFrames(10)), Ramp(0, 10));
}

// A rate of exactly 4096 takes the direct path even with interpolation on; at the other rates here
// the flag chooses. At half rate, output frame 1 lies midway between the source values 0 and 100:
// interpolation gives 50, nearest gives 0.
TEST_F(MixerTest, EachMixingPathReadsTheRingItsOwnWay)
{
    struct Case {
        const char *path;
        int sourceRate;
        double pitch;
        bool interpolate;
        int step; // expected output: frame i gives i * step (nearest: see below)
        bool pairs; // nearest at half rate holds each source frame for two output frames
    } cases[] = {
        {"direct", Rate(), 1.0, true, 100, false},
        {"interpolated, half rate", Rate() / 2, 1.0, true, 50, false},
        {"interpolated, pitch 1.5", Rate(), 1.5, true, 150, false},
        {"nearest, half rate", Rate() / 2, 1.0, false, 100, true},
    };
    // Steps of 100 keep the halfway values whole; with a step of 1 the half would be lost in a
    // 16-bit result.
    rampStep = 100;
    for (const Case &c : cases) {
        CMVoice *v = Make(c.sourceRate, 100000);
        CMVoice_SetPitch(v, c.pitch);
        CMVoice_SetInterpolation(v, c.interpolate);
        CMVoice_Play(v);
        std::vector<int> expected;
        for (int i = 0; i < 200; i++) expected.push_back(c.pairs ? i / 2 * c.step : i * c.step);
        EXPECT_EQ(Left(MixFrames(200)), expected) << c.path;
        CMVoice_Stop(v);
        MixFrames(1);
    }
}

// At a step of 4 / 4096 a source frame lasts 1024 output frames, so the voice's two frames end
// after 2048: past the first 1500, within the total of 2500.
TEST_F(MixerTest, PitchZeroCrawlsButStillEnds)
{
    CMVoice *v = Make(Rate(), 2);
    CMVoice_SetPitch(v, 0.0); // 4 / 4096 of a frame per output frame
    CMVoice_Play(v);
    MixFrames(1500);
    EXPECT_TRUE(v->active);
    MixFrames(1000);
    EXPECT_FALSE(v->active);
    EXPECT_EQ(CMVoice_GetState(v), CMStopped);
}

TEST_F(MixerTest, MasterGainStartsAtHalfAndNeverGoesNegative)
{
    // SetUp has already set a master gain, so only a fresh start shows the default. The shutdown
    // has to come first, since a second init is fatal.
    cmixer_Shutdown();
    cmixer_InitWithSDL();
    SDL_PauseAudioDevice(cmixer_Device(), 1);
    EXPECT_EQ(cmixer_GetMasterGain(), 0.5);
    cmixer_SetMasterGain(-2.0);
    EXPECT_EQ(cmixer_GetMasterGain(), 0.0);
    cmixer_SetMasterGain(0.25);
    EXPECT_EQ(cmixer_GetMasterGain(), 0.25);
}

TEST_F(MixerTest, ShutdownClosesTheDeviceAndTheMixerStartsAgain)
{
    EXPECT_NE(cmixer_Device(), 0u);
    cmixer_Shutdown();
    EXPECT_EQ(cmixer_Device(), 0u);
    StartMixerPaused();
    EXPECT_NE(cmixer_Device(), 0u);
}

using MixerDeathTest = MixerTest;

// The messages are regular expressions; [0-9]+ stands for the source line, so edits to the mixer
// do not break them. Each run happens in a child process, so the spoiled cookies and flags do not
// reach TearDown.
TEST_F(MixerDeathTest, EveryCheckEndsTheProgramWithItsMessage)
{
    struct Case {
        const char *message;
        std::function<void()> run;
    } cases[] = {
        {"cmixer_InitWithSDL:[0-9]+: SDL audio subsystem already inited", [] { cmixer_InitWithSDL(); }},
        {"Mixer_AddVoice:[0-9]+: fill buffer callback not set",
         [this] { CMVoice_Play(Make(Rate(), 10, nullptr)); }},
        {"Mixer_AddVoice:[0-9]+: voice added twice to mixer",
         [this] {
             CMVoice *v = Make(Rate(), 10);
             CMVoice_Play(v);
             v->active = false; // the table and the flag disagree
             CMVoice_Play(v);
         }},
        {"CMVoice_Check:[0-9]+: VOIX cookie not found",
         [this] {
             CMVoice *v = Make(Rate(), 10);
             v->cookie = CMCookieDead;
             CMVoice_Play(v);
         }},
        {"CMVoice_Check:[0-9]+: VOIX cookie not found",
         [this] {
             CMVoice *v = Make(Rate(), 10);
             v->cookie = 0;
             CMVoice_Free(v);
         }},
        {"CMVoice_Check:[0-9]+: VOIX cookie not found",
         [this] {
             CMVoice *v = Make(Rate(), 10);
             CMVoice_Play(v);
             // The check runs during mixing too, so a voice spoiled after Play is caught by the
             // next pass.
             v->cookie = CMCookieWav; // a stream record handed over as a voice
             MixFrames(8);
         }},
    };
    for (const Case &c : cases) EXPECT_DEATH(c.run(), c.message);
}
