// test_modstream.cpp -- the replay kit over libxmp and the music stream built on it.
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

#include "audio/modstream.h"
#include "audio/wavstream.h"
#include "audio/xmpkit.h"
#include "audiofixture.h"
#include "support.h"

// A kit replay of a module for the length of a test.
struct KitPlayer {
    // Loads from the member copy, so the module data outlives a temporary passed in. Neither
    // result is checked here; a test that needs to know looks at replay.
    explicit KitPlayer(const Bytes &module, int rate) : bytes(module)
    {
        char error[64];
        kitModule = XmpKit_LoadModule(bytes.data(), bytes.size(), error);
        replay = XmpKit_NewReplay(kitModule, rate, false);
    }
    ~KitPlayer()
    {
        // The replay was made from the module, so it goes first.
        XmpKit_FreeReplay(replay);
        XmpKit_FreeModule(kitModule);
    }
    // Renders ticks until at least frames frames; returns them interleaved.
    std::vector<int16_t> Render(int frames, int percent = 100, uint32_t mute = 0)
    {
        std::vector<int16_t> out;
        std::vector<int32_t> tick(1 << 17);
        // Whole ticks are appended, so more frames than asked for can come back: Render(1) at
        // 44100 Hz and 125 BPM gives 882. Without the break, a tick of 0 frames would keep the
        // loop running for good.
        while ((int)out.size() < 2 * frames) {
            int n = XmpKit_RenderTick(replay, tick.data(), (int)tick.size(), mute, percent);
            if (n == 0) break;
            out.insert(out.end(), tick.begin(), tick.begin() + 2 * n);
        }
        return out;
    }
    // Gives the row of the tick rendered last, so it is read after XmpKit_RenderTick.
    int Row()
    {
        xmp_frame_info info;
        xmp_get_frame_info(kitModule->context, &info);
        return info.row;
    }
    Bytes bytes;
    XmpKitModule *kitModule;
    XmpKitReplay *replay;
};

static bool AnyNonZero(const std::vector<int16_t> &v, int channel)
{
    for (size_t i = channel; i < v.size(); i += 2)
        if (v[i] != 0) return true;
    return false;
}

// If speed were done by resampling, the tone period would shrink by the same 1.3 as the row
// length. The test therefore measures both from one player: the row length over rows 0 to 3, then
// the period of what follows.
TEST(XmpKit, SpeedPercentageChangesTempoNotPitch)
{
    const double expectedPeriod = 44100 / SquareModuleFrequency();
    double framesPerRow[2], period[2];
    int percents[2] = {100, 130};
    for (int i = 0; i < 2; i++) {
        KitPlayer player(SquareModule("tempo"), 44100);
        std::vector<int32_t> tick(1 << 16);
        long frames = 0;
        // Rows 0 to 3 in full: frames rendered until row 4 starts.
        for (;;) {
            int n = XmpKit_RenderTick(player.replay, tick.data(), (int)tick.size(), 0, percents[i]);
            ASSERT_GT(n, 0);
            // The tick that first shows row 4 is already rendered here but belongs to the next
            // row, so it is left out of frames.
            if (player.Row() == 4) break;
            frames += n;
        }
        framesPerRow[i] = frames / 4.0;
        period[i] = TonePeriod(player.Render(20000, percents[i]), 0);
    }
    EXPECT_NEAR(framesPerRow[0], 6 * 44100 * 2.5 / 125, 6) << "6 ticks of 882 frames";
    EXPECT_NEAR(framesPerRow[0] / framesPerRow[1], 1.3, 0.01) << "30 % more rows a second";
    EXPECT_NEAR(period[0], expectedPeriod, expectedPeriod * 0.02);
    EXPECT_NEAR(period[1], period[0], period[0] * 0.01) << "same pitch at 130 %";
}

TEST(XmpKit, AnyOutputRateKeepsTempoAndPitch)
{
    for (int rate : {2000, 8000, 44100, 48000, 96000, 192000}) {
        KitPlayer player(SquareModule("rates"), rate);
        ASSERT_NE(player.replay, nullptr) << rate << " Hz";
        std::vector<int32_t> tick(1 << 18);
        int n = XmpKit_RenderTick(player.replay, tick.data(), (int)tick.size(), 0, 100);
        // 20 ms is 40 frames at 2000 Hz and 3840 at 192000 Hz. The integer division widens the
        // tolerance with the rate, from 2 frames to 6.
        EXPECT_NEAR(n, rate * 2.5 / 125, 2 + rate / 40000) << rate << " Hz: a tick is 20 ms";
        double period = TonePeriod(player.Render(rate / 2), 0);
        double expected = rate / SquareModuleFrequency();
        EXPECT_NEAR(period, expected, expected * 0.03) << rate << " Hz";
    }
}

TEST(XmpKit, NonModulesGiveTheErrorText)
{
    struct Case {
        const char *what;
        Bytes bytes;
    } cases[] = {
        {"text", Bytes({'h', 'e', 'l', 'l', 'o', ' ', 'm', 'u', 's', 'i', 'c'})},
        {"empty", Bytes()},
        {"zeros", Bytes(3000, 0)},
    };
    for (const Case &c : cases) {
        // Starting with text shows that a failed load overwrites the buffer; below, a successful
        // one must empty it.
        char error[64] = "left over";
        EXPECT_EQ(XmpKit_LoadModule(c.bytes.data(), c.bytes.size(), error), nullptr) << c.what;
        EXPECT_STREQ(error, "MOD Format not recognised!") << c.what;
    }
    char error[64] = "left over";
    Bytes module = SquareModule("fine");
    XmpKitModule *loaded = XmpKit_LoadModule(module.data(), module.size(), error);
    EXPECT_NE(loaded, nullptr);
    EXPECT_STREQ(error, "");
    XmpKit_FreeModule(loaded);
}

// Bit n of the mask mutes channel n: 0x3 mutes both, 0x2 only channel 1.
TEST(XmpKit, MuteMaskSilencesChannels)
{
    // Channel 0 plays on the left, channel 1 on the right (Amiga panning).
    KitPlayer player(SquareModule("mute"), 44100);
    std::vector<int16_t> both = player.Render(4000, 100, 0);
    EXPECT_TRUE(AnyNonZero(both, 0));
    EXPECT_TRUE(AnyNonZero(both, 1));
    player.Render(1, 100, 0x3); // one tick to fade out without a click
    std::vector<int16_t> muted = player.Render(4000, 100, 0x3);
    EXPECT_FALSE(AnyNonZero(muted, 0));
    EXPECT_FALSE(AnyNonZero(muted, 1));
    std::vector<int16_t> left = player.Render(4000, 100, 0x2);
    EXPECT_TRUE(AnyNonZero(left, 0)) << "unmuting brings channel 0 back";
    // Compares within the last frame only: size - 1 is its right value, size - 2 its left.
    EXPECT_LT(std::abs(left[left.size() - 1]), std::abs(left[left.size() - 2])) << "channel 1 stays quieter";
}

TEST(XmpKit, SongStartsAgainAfterItsLastPosition)
{
    KitPlayer player(SquareModule("loop"), 22050);
    std::vector<int32_t> tick(1 << 16);
    bool wrapped = false;
    int lastRow = 0;
    for (int i = 0; i < 64 * 6 + 20; i++) { // one pattern of 64 rows at 6 ticks, and more
        ASSERT_GT(XmpKit_RenderTick(player.replay, tick.data(), (int)tick.size(), 0, 100), 0) << i;
        // A row lower than the one before means a jump back, here from 63 to 0 after 384 ticks.
        // The 20 extra ticks leave room to see it.
        if (player.Row() < lastRow) wrapped = true;
        lastRow = player.Row();
    }
    EXPECT_TRUE(wrapped);
}

TEST(XmpKit, BufferRuleCoversTheLongestTickAndRenderKeepsToTheRoomGiven)
{
    // 32 BPM at half speed asks for a tick beyond libxmp's slowest tempo.
    for (int rate : {2000, 8000, 44100, 48000, 96000, 192000}) {
        KitPlayer player(SquareModule("slow", 428, 32, 32), rate);
        // Far more room than the longest tick needs, so longest is not cut off by the buffer. At
        // 32 BPM and half speed a tick would be 192000 * 2.5 / 16 = 30000 frames, or 60000 values.
        std::vector<int32_t> tick(1 << 19);
        int longest = 0;
        for (int i = 0; i < 12; i++)
            longest = std::max(longest, XmpKit_RenderTick(player.replay, tick.data(), (int)tick.size(), 0, 50));
        EXPECT_LE(2 * longest, XmpKit_TickBufferValues(rate, 50)) << rate << " Hz";
        // libxmp caps a tick at its slowest tempo even at half speed; the rule does not count on that.
        EXPECT_GE(2 * longest, XmpKit_TickBufferValues(rate, 50) / 4) << rate << " Hz: the rule is no wild guess";
    }
    KitPlayer player(SquareModule("room"), 44100);
    // A tick here is 882 frames, but only 100 values, 50 frames, are offered. The 16 values behind
    // them hold a pattern that shows a write past the room.
    std::vector<int32_t> out(100 + 16, 0x5A5A5A5A);
    EXPECT_EQ(XmpKit_RenderTick(player.replay, out.data(), 100, 0, 100), 50);
    for (size_t i = 100; i < out.size(); i++) EXPECT_EQ(out[i], 0x5A5A5A5A) << "written past the room at " << i;
}

class ModStreamTest : public testing::Test {
  protected:
    void SetUp() override { StartMixerPaused(1.0); }
    void TearDown() override
    {
        for (CMVoice *v : made) CMVoice_Free(v);
        cmixer_Shutdown();
    }
    // The loader takes a path, so the module goes through a file, which each load writes over. The
    // fixture frees the voice.
    CMVoice *Load(const Bytes &module)
    {
        folder.WriteFile("music.mod", module.data(), module.size());
        made.push_back(CMVoice_LoadMOD((folder.path() + "/music.mod").c_str()));
        return made.back();
    }
    // Calls the stream's fill directly, without the mixer, to move its state on; the samples are
    // dropped. fill counts in values, so two per frame.
    static void Fill(CMVoice *v, int frames)
    {
        std::vector<int16_t> out((size_t)frames * 2);
        v->fill(v, out.data(), frames * 2);
    }
    TempResourceFolder folder;
    std::vector<CMVoice *> made;
};

TEST_F(ModStreamTest, LoadsAStoppedVoiceAtTheMixersRate)
{
    CMVoice *v = Load(SquareModule("load"));
    CMModStream *s = CMModStream_Check(v);
    // The largest 32-bit length: at 44100 Hz more than 13 hours pass before the mixer would see an
    // end.
    EXPECT_EQ(v->length, 0x7FFFFFFF);
    EXPECT_EQ(v->samplerate, cmixer_GetSampleRate());
    EXPECT_EQ(v->rate, 4096) << "the module voice never resamples";
    EXPECT_EQ(CMVoice_GetState(v), CMStopped);
    EXPECT_EQ(s->speed, 1.0);
    EXPECT_GE(s->mixbufSize, 16384);
    // Speed is clamped at 0.5, which gives the longest ticks, so a buffer sized for 50 % has room
    // after any later CMModStream_SetSpeed.
    EXPECT_GE(s->mixbufSize, XmpKit_TickBufferValues(cmixer_GetSampleRate(), 50));
}

// Factors are clamped to 0.5 to 4 and handed on as a percentage. The tick of 882 frames is divided
// by the factor: 882 / 1.3 is about 678, 882 / 4 about 220.
TEST_F(ModStreamTest, AsksTheKitForTheSpeedPercentage)
{
    CMVoice *v = Load(SquareModule("speed"));
    CMModStream *s = &v->stream.mod;
    struct Case {
        double factor, stored;
        int percent, tickFrames;
    } cases[] = {
        {1.0, 1.0, 100, 882}, {1.3, 1.3, 130, 678}, {0.1, 0.5, 50, 1764}, {10.0, 4.0, 400, 220},
    };
    for (const Case &c : cases) {
        CMModStream_SetSpeed(v, c.factor);
        EXPECT_EQ(s->speed, c.stored) << c.factor;
        s->remaining = 0; // the next fill renders a new tick at this speed
        Fill(v, 1);
        EXPECT_EQ(s->replay->speedPercent, c.percent) << c.factor;
        // remaining is what the tick still holds after Fill took one frame, so adding 1 gives the
        // whole tick.
        EXPECT_NEAR(s->remaining + 1, c.tickFrames, 1) << c.factor;
    }
}

TEST_F(ModStreamTest, KitOutputBeyondSixteenBitsIsClamped)
{
    CMVoice *v = Load(SquareModule("clamp"));
    CMModStream *s = &v->stream.mod;
    int32_t loud[] = {40000, -40000, 70000, -70000, 32767, -32768};
    // Puts three frames in the buffer as if the kit had just rendered them. The fill asks for
    // exactly these, so no new tick mixes in. A plain cast to 16 bits would turn 70000 into 4464.
    std::copy(loud, loud + 6, s->mixbuf);
    s->pos = 0;
    s->remaining = 3;
    std::vector<int16_t> out(6);
    v->fill(v, out.data(), 6);
    EXPECT_EQ(out, std::vector<int16_t>({32767, -32768, 32767, -32768, 32767, -32768}));
}

TEST_F(ModStreamTest, PlaysItsTuneThroughTheMixer)
{
    CMVoice *v = Load(SquareModule("tune"));
    CMVoice_Play(v);
    std::vector<int16_t> out = MixFrames(44100 / 2);
    double expected = cmixer_GetSampleRate() / SquareModuleFrequency();
    EXPECT_NEAR(TonePeriod(out, 0), expected, expected * 0.02);
    EXPECT_TRUE(v->active);
}

using ModStreamDeathTest = ModStreamTest;

// An absent file and one that is no module end with the same message. The cookie cases cover two
// separate checks: a WAV voice passes as a voice but fails as a module stream, while a dead voice
// cookie is caught although the stream part is intact.
TEST_F(ModStreamDeathTest, FailuresAreFatalWithTheirMessages)
{
    folder.WriteFile("text.mod", "not music", 9);
    struct Case {
        const char *message;
        std::function<void()> run;
    } cases[] = {
        {"CMVoice_LoadMOD:[0-9]+: MOD Format not recognised!",
         [this] { CMVoice_LoadMOD((folder.path() + "/text.mod").c_str()); }},
        {"CMVoice_LoadMOD:[0-9]+: MOD Format not recognised!",
         [this] { CMVoice_LoadMOD((folder.path() + "/absent.mod").c_str()); }},
        {"CMModStream_Check:[0-9]+: MODS cookie not found",
         [this] {
             Bytes wav = Wave(1, 8, 8000, Bytes(8, 0x80));
             folder.WriteFile("click.wav", wav.data(), wav.size());
             CMModStream_SetSpeed(CMVoice_LoadWAV((folder.path() + "/click.wav").c_str()), 1.3);
         }},
        {"CMModStream_Check:[0-9]+: VOIX cookie not found",
         [this] {
             CMVoice *v = Load(SquareModule("broken"));
             v->cookie = CMCookieDead;
             CMModStream_SetSpeed(v, 1.3);
         }},
    };
    for (const Case &c : cases) EXPECT_DEATH(c.run(), c.message);
}
