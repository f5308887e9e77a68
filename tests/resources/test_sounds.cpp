// test_sounds.cpp -- checks the generated sound effects: format, length, ends, levels, character.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audiocheck.h"

namespace {

const char *const kEffectNames[17] = {
    "pair move", "pair rotate", "pair land", "group pop", "garbage land", "blast",
    "garbage fall", "round ready", "lose", "win", "special pair", "dialog open",
    "game start", "click", "advance", "notice", "spare"};

std::string EffectPath(int n) { return "FizzbaneResources/snd_" + std::to_string(128 + n) + ".wav"; }

const WavFile &Effect(int n)
{
    static WavFile cache[17];
    static bool loaded[17];
    if (!loaded[n]) cache[n] = ParseWav(ReadFileBytes(EffectPath(n))), loaded[n] = true;
    return cache[n];
}

std::vector<float> Channel0(const WavFile &w)
{
    std::vector<float> mono;
    for (size_t i = 0; i < w.samples.size(); i += w.channels) mono.push_back(w.samples[i]);
    return mono;
}

class EffectFile : public testing::TestWithParam<int> {};

TEST_P(EffectFile, IsSixteenBitPcmOfSaneLength)
{
    int n = GetParam();
    const WavFile &w = Effect(n);
    ASSERT_TRUE(w.ok) << EffectPath(n) << ": " << w.error;
    EXPECT_EQ(w.format, 1);
    EXPECT_EQ(w.bits, 16);
    EXPECT_GE(w.rate, 11025);
    EXPECT_LE(w.rate, 48000);
    bool phrase = n == 8 || n == 9; // the losing and winning phrases may run longer
    EXPECT_GT(w.Seconds(), 0.01) << kEffectNames[n];
    EXPECT_LT(w.Seconds(), phrase ? 4.0 : 2.0) << kEffectNames[n];
}

TEST_P(EffectFile, StartsAndEndsAtSilence)
{
    const WavFile &w = Effect(GetParam());
    ASSERT_TRUE(w.ok);
    std::vector<float> x = Channel0(w);
    EXPECT_LT(std::fabs(x.front()), 0.01);
    EXPECT_LT(std::fabs(x.back()), 0.01);
    // the last 2 ms fade out rather than stop on a loud wave
    std::vector<float> tail(x.end() - std::min<size_t>(x.size(), w.rate / 500), x.end());
    EXPECT_LT(Peak(tail), 0.05) << kEffectNames[GetParam()];
}

TEST_P(EffectFile, PeaksBelowFullScaleAndIsAudible)
{
    const WavFile &w = Effect(GetParam());
    ASSERT_TRUE(w.ok);
    EXPECT_LT(Peak(w.samples), 0.95) << kEffectNames[GetParam()];
    // loudness as heard: the loudest 50 ms
    double loud = Db(LoudestWindow(w.samples, w.rate / 20 * w.channels));
    EXPECT_GT(loud, -24) << kEffectNames[GetParam()];
    EXPECT_LT(loud, -10) << kEffectNames[GetParam()];
}

INSTANTIATE_TEST_SUITE_P(AllEffects, EffectFile, testing::Range(0, 17));

TEST(EffectSet, LoudnessIsSimilarAcrossEffects)
{
    double low = 0, high = -200;
    for (int n = 0; n < 17; n++) {
        const WavFile &w = Effect(n);
        ASSERT_TRUE(w.ok) << EffectPath(n);
        double loud = Db(LoudestWindow(w.samples, w.rate / 20 * w.channels));
        low = std::min(low, loud), high = std::max(high, loud);
    }
    EXPECT_LT(high - low, 8.0);
}

// Effects that differ in length, brightness and pitch are told apart by ear; two that
// agree on all three would be copies.
TEST(EffectSet, EveryEffectIsDistinct)
{
    struct Features {
        double seconds, centroid, strongest;
    } f[17];
    for (int n = 0; n < 17; n++) {
        const WavFile &w = Effect(n);
        ASSERT_TRUE(w.ok);
        std::vector<float> x = Channel0(w);
        f[n] = {w.Seconds(), Centroid(x, w.rate), StrongestHz(x, w.rate)};
    }
    auto near = [](double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance * std::max(a, b); };
    for (int a = 0; a < 17; a++)
        for (int b = a + 1; b < 17; b++)
            EXPECT_FALSE(near(f[a].seconds, f[b].seconds, 0.1) && near(f[a].centroid, f[b].centroid, 0.15) &&
                         near(f[a].strongest, f[b].strongest, 0.05))
                << kEffectNames[a] << " and " << kEffectNames[b] << " sound alike";
}

// The pop is replayed a sixteenth higher for each link of a chain; ten links raise it
// by 1.625, and nothing may then fold back above the output's 22 kHz limit.
TEST(EffectSet, PopStaysCleanWhenPitchedUpForChains)
{
    const WavFile &w = Effect(3);
    ASSERT_TRUE(w.ok);
    std::vector<float> x = Channel0(w);
    std::vector<float> high(x.size(), 0);
    // energy above 13.5 kHz, by a crude first difference high-pass repeated
    high = x;
    for (int pass = 0; pass < 4; pass++)
        for (size_t i = high.size() - 1; i > 0; i--) high[i] = (high[i] - high[i - 1]) / 2;
    EXPECT_LT(Rms(high), Rms(x) * 0.01);
    double hz = StrongestHz(x, w.rate);
    EXPECT_GT(hz, 300);
    EXPECT_LT(hz * 1.625, 4000); // still a bubble, not a whistle, at the top of a chain
}

// Short, percussive, and where they belong: the move tick is short and soft, the
// landing low, the blast long and low, the sparkle bright.
TEST(EffectSet, EffectsFitTheirMoments)
{
    EXPECT_LT(Effect(0).Seconds(), 0.1);
    EXPECT_LT(Effect(13).Seconds(), 0.1);
    EXPECT_LT(StrongestHz(Channel0(Effect(2)), Effect(2).rate), 200);
    EXPECT_GT(Effect(5).Seconds(), 0.8);
    EXPECT_LT(StrongestHz(Channel0(Effect(5)), Effect(5).rate), 200);
    EXPECT_GT(Centroid(Channel0(Effect(10)), Effect(10).rate), 3000);
    EXPECT_GT(Effect(8).Seconds(), 1.5);
    EXPECT_GT(Effect(9).Seconds(), 1.5);
}

} // namespace
