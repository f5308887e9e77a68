// test_music.cpp -- checks the generated tracks through libxmp, and that generation repeats exactly.
#include <gtest/gtest.h>
#include <xmp.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "audiocheck.h"

namespace {

const int kTracks = 15;
const double kRate = 44100;

std::string TrackPath(int n) { return "FizzbaneResources/mod_" + std::to_string(128 + n) + ".mod"; }

const std::vector<uint8_t> &TrackBytes(int n)
{
    static std::map<int, std::vector<uint8_t>> cache;
    if (!cache.count(n)) cache[n] = ReadFileBytes(TrackPath(n));
    return cache[n];
}

// The first 30 seconds, as the game's music stream renders them.
const Render &FirstHalfMinute(int n)
{
    static std::map<int, Render> cache;
    if (!cache.count(n)) cache[n] = RenderModule(TrackBytes(n), 30);
    return cache[n];
}

// The tempo written in the module: libxmp's beats per minute after the first row.
int DeclaredBpm(int n)
{
    const std::vector<uint8_t> &bytes = TrackBytes(n);
    xmp_context ctx = xmp_create_context();
    int bpm = -1;
    if (xmp_load_module_from_memory(ctx, bytes.data(), (long)bytes.size()) == 0) {
        xmp_start_player(ctx, 44100, 0);
        xmp_play_frame(ctx);
        xmp_frame_info fi;
        xmp_get_frame_info(ctx, &fi);
        bpm = fi.bpm;
        xmp_end_player(ctx);
        xmp_release_module(ctx);
    }
    xmp_free_context(ctx);
    return bpm;
}

std::vector<float> Slice(const std::vector<float> &x, double from, double to)
{
    size_t a = std::min(x.size(), (size_t)(from * kRate)), b = std::min(x.size(), (size_t)(to * kRate));
    return std::vector<float>(x.begin() + a, x.begin() + b);
}

std::vector<float> Interleaved(const std::vector<int16_t> &stereo)
{
    std::vector<float> x(stereo.size());
    for (size_t i = 0; i < x.size(); i++) x[i] = stereo[i] / 32768.0f;
    return x;
}

class Track : public testing::TestWithParam<int> {};

TEST_P(Track, IsAFourChannelProTrackerModule)
{
    const std::vector<uint8_t> &bytes = TrackBytes(GetParam());
    ASSERT_GT(bytes.size(), 1084u) << TrackPath(GetParam());
    EXPECT_EQ(std::string((const char *)&bytes[1080], 4), "M.K.");
    const Render &r = FirstHalfMinute(GetParam());
    ASSERT_TRUE(r.ok);
    EXPECT_NE(r.type.find("M.K."), std::string::npos) << r.type;
    EXPECT_EQ(r.channels, 4);
}

TEST_P(Track, RendersHalfAMinuteNeitherSilentNorClipped)
{
    const Render &r = FirstHalfMinute(GetParam());
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.stereo.size(), (size_t)(30 * kRate) * 2);
    int clipped = 0;
    for (int16_t v : r.stereo) clipped += v >= 32767 || v <= -32768;
    EXPECT_LE(clipped, 5);
    std::vector<float> x = Interleaved(r.stereo);
    // no gap of silence anywhere: every 3 seconds carry music
    for (double t = 0; t + 3 <= 30; t += 3)
        EXPECT_GT(Db(Rms(Slice(Mono(r.stereo), t, t + 3))), -40) << "at " << t << " s";
    double level = Db(Rms(x));
    EXPECT_GT(level, -26);
    EXPECT_LT(level, -15);
}

// One pass through the song, and how the end flows back into the loop point: the
// level on both sides of the jump stays close.
TEST_P(Track, PlaysAMinuteBeforeLoopingAndLoopsSmoothly)
{
    double loopAt = FirstHalfMinute(GetParam()).loopSeconds; // libxmp's time for one pass
    EXPECT_GE(loopAt, 60);
    Render r = RenderModule(TrackBytes(GetParam()), loopAt + 4);
    ASSERT_TRUE(r.ok);
    ASSERT_GE(r.loopCount, 1) << "the song ends instead of jumping back";
    std::vector<float> x = Mono(r.stereo);
    double before = Db(Rms(Slice(x, loopAt - 4, loopAt))), after = Db(Rms(Slice(x, loopAt, loopAt + 4)));
    EXPECT_NEAR(before, after, 4.0) << "level jumps at the loop";
}

// What the player hears: the beat found in the rendered sound matches the tempo
// written in the module (or half or double it, which is the same pulse).
TEST_P(Track, HeardTempoMatchesTheModule)
{
    const Render &r = FirstHalfMinute(GetParam());
    ASSERT_TRUE(r.ok);
    double heard = EstimateTempo(Mono(r.stereo), (int)kRate), written = DeclaredBpm(GetParam());
    double ratio = heard / written;
    bool same = std::fabs(ratio - 1) < 0.02 || std::fabs(ratio - 0.5) < 0.01 || std::fabs(ratio - 2) < 0.04;
    EXPECT_TRUE(same) << "heard " << heard << " BPM, written " << written;
}

// Harmony and melody keep to one seven-note scale, and so does the bass: nearly all the
// pitch energy heard falls on its notes. With the notes of the same tracks replaced by
// random ones, the share drops to 0.61-0.77 for the tune and 0.63-0.70 for the bass;
// detuned instruments smear it the same way.
TEST_P(Track, KeepsToOneScale)
{
    Render tune = RenderModule(TrackBytes(GetParam()), 30, (1 << 0) | (1 << 1)); // chords and melody
    ASSERT_TRUE(tune.ok);
    EXPECT_GT(ScaleShare(Chroma(Mono(tune.stereo), (int)kRate)), 0.83);
    Render bass = RenderModule(TrackBytes(GetParam()), 30, 15 & ~(1 << 0));
    ASSERT_TRUE(bass.ok);
    EXPECT_GT(ScaleShare(Chroma(Mono(bass.stereo), (int)kRate, 30, 140)), 0.72);
}

// The game speeds the music up by 1.3 in danger; it must stay clean and playable.
TEST_P(Track, StaysCleanWhenSpedUp)
{
    Render r = RenderModule(TrackBytes(GetParam()), 20, 0, 1.3);
    ASSERT_TRUE(r.ok);
    int clipped = 0;
    for (int16_t v : r.stereo) clipped += v >= 32767 || v <= -32768;
    EXPECT_LE(clipped, 5);
    double heard = EstimateTempo(Mono(r.stereo), (int)kRate), fast = DeclaredBpm(GetParam()) * 1.3;
    EXPECT_LE(fast, 200);
    double ratio = heard / fast;
    EXPECT_TRUE(std::fabs(ratio - 1) < 0.03 || std::fabs(ratio - 0.5) < 0.015) << heard << " vs " << fast;
}

INSTANTIATE_TEST_SUITE_P(AllTracks, Track, testing::Range(0, kTracks));

TEST(TrackSet, LoudnessLiesWithinAFewDecibels)
{
    double low = 0, high = -200;
    for (int n = 0; n < kTracks; n++) {
        ASSERT_TRUE(FirstHalfMinute(n).ok) << TrackPath(n);
        double level = Db(Rms(Interleaved(FirstHalfMinute(n).stereo)));
        low = std::min(low, level), high = std::max(high, level);
    }
    EXPECT_LT(high - low, 3.0);
}

// The ladder gets harder as it climbs: no level's track is slower than the one before,
// and the top is clearly faster than the bottom.
TEST(TrackSet, LadderTempoRises)
{
    for (int n = 1; n < 12; n++) EXPECT_GE(DeclaredBpm(n), DeclaredBpm(n - 1)) << "level " << n + 1;
    EXPECT_GE(DeclaredBpm(11), DeclaredBpm(0) + 25);
}

// Recognisably different: no two tracks share both tempo and key.
TEST(TrackSet, NoTwoTracksShareTempoAndKey)
{
    struct Identity {
        int bpm;
        Key key;
    } id[kTracks];
    for (int n = 0; n < kTracks; n++) {
        Render tonal = RenderModule(TrackBytes(n), 30, 1 << 1);
        ASSERT_TRUE(tonal.ok);
        id[n] = {DeclaredBpm(n), EstimateKey(Chroma(Mono(tonal.stereo), (int)kRate))};
    }
    for (int a = 0; a < kTracks; a++)
        for (int b = a + 1; b < kTracks; b++)
            EXPECT_FALSE(std::abs(id[a].bpm - id[b].bpm) <= 2 && id[a].key.tonic == id[b].key.tonic &&
                         id[a].key.minor == id[b].key.minor)
                << "tracks " << a << " and " << b;
}

// The generator writes the same bytes every time: run it again into a scratch folder.
TEST(Generator, WritesTheSameBytesEveryRun)
{
    std::filesystem::path scratch = std::filesystem::temp_directory_path() / ("fizzgen-determinism-" + std::to_string(getpid()));
    std::filesystem::remove_all(scratch);
    std::string command = "resgen/fizzgen " + (scratch / "res").string() + " " + (scratch / "review").string() +
                          " sounds music";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (int n = 0; n < 17 + kTracks; n++) {
        std::string name = n < 17 ? "snd_" + std::to_string(128 + n) + ".wav" : "mod_" + std::to_string(128 + n - 17) + ".mod";
        std::vector<uint8_t> again = ReadFileBytes((scratch / "res" / name).string());
        EXPECT_FALSE(again.empty()) << name;
        EXPECT_TRUE(again == ReadFileBytes("FizzbaneResources/" + name)) << name << " differs between runs";
    }
    std::filesystem::remove_all(scratch);
}

} // namespace
