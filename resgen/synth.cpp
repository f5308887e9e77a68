// synth.cpp -- sound synthesis shared by the effects and the instruments: noise, waves, filters.
#include "resgen/synth.h"

#include <algorithm>
#include <cmath>

#define STB_HEXWAVE_IMPLEMENTATION
#define STB_HEXWAVE_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#endif
#include <stb_hexwave.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// Provides the building blocks of synthesis: seeded noise, wavetables, two-pole filters, a
// band-limited oscillator and easing curves. Lists of harmonic amplitudes can be thinned by
// BandLimit, then summed by MakeWavetable into one cycle that At reads by phase. A filter needs
// one of the Set functions before Run, and may be retuned between samples. Filters and BandLimit
// take frequencies as fractions of the sample rate; BandLimitedWave takes hertz plus the rate.
static bool hexwaveReady; // the BLEP tables are built once per run

static const int kTableSize = 2048;

// The added constant gives seed 0 a non-zero state; a xorshift state of zero would never leave
// zero.
Rng::Rng(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}

uint32_t Rng::Next()
{
    // xorshift64*: tiny, fast, and good enough for noise and musical choices
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    // The multiplication shapes only the output, of which the upper half is returned; the stored
    // state stays unmultiplied.
    return (uint32_t)((state * 0x2545F4914F6CDD1Dull) >> 32);
}

// Dividing by 2^32 gives 0 up to, but not including, 1.
double Rng::Uniform() { return Next() / 4294967296.0; }
double Rng::Signed() { return Uniform() * 2 - 1; }
// Results run from 0 to n - 1. For n of 1 or less nothing is drawn, so the sequence does not
// advance.
int Rng::Below(int n) { return n <= 1 ? 0 : (int)(Uniform() * n); }

// Note 69 is 440 Hz and 12 notes double it, so 81 is 880 Hz. Fractions bend the pitch.
double MidiHz(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

Wavetable MakeWavetable(const std::vector<double> &harmonics)
{
    Wavetable w;
    w.cycle.assign(kTableSize + 1, 0);
    // The tiny start value avoids dividing by zero when there are no harmonics, and the table
    // stays silent.
    double peak = 1e-9;
    std::vector<double> sum(kTableSize, 0);
    static std::vector<double> sine;
    if (sine.empty())
        for (int i = 0; i < kTableSize; i++) sine.push_back(std::sin(2 * M_PI * i / kTableSize));
    for (size_t h = 0; h < harmonics.size(); h++) {
        if (harmonics[h] == 0) continue;
        // harmonic h+1 at table position i is the sine at (h+1)*i, wrapped
        for (int i = 0; i < kTableSize; i++)
            sum[i] += harmonics[h] * sine[((h + 1) * i) % kTableSize];
    }
    for (double v : sum) peak = std::max(peak, std::fabs(v));
    for (int i = 0; i < kTableSize; i++) w.cycle[i] = (float)(sum[i] / peak);
    w.cycle[kTableSize] = w.cycle[0]; // guard entry for interpolation
    return w;
}

float Wavetable::At(double phase) const
{
    // Taking off the floor wraps negative phases too: -0.25 becomes 0.75, position 1536.
    double p = (phase - std::floor(phase)) * kTableSize;
    // A phase a hair below a whole number can round up to the table's end; the cap keeps i + 1 on
    // the guard entry.
    int i = std::min((int)p, kTableSize - 1);
    float f = (float)(p - i);
    return cycle[i] + (cycle[i + 1] - cycle[i]) * f;
}

// Tilt 0 gives 1, 1/2, 1/3 and so on; a larger tilt weakens the upper harmonics.
std::vector<double> SawHarmonics(int count, double tilt)
{
    std::vector<double> h(count);
    for (int n = 1; n <= count; n++) h[n - 1] = 1.0 / std::pow(n, 1 + tilt);
    return h;
}

std::vector<double> SquareHarmonics(int count, double tilt)
{
    std::vector<double> h(count, 0);
    for (int n = 1; n <= count; n += 2) h[n - 1] = 1.0 / std::pow(n, 1 + tilt);
    return h;
}

std::vector<double> TriangleHarmonics(int count)
{
    std::vector<double> h(count, 0);
    // Odd harmonics alternate in sign: 1, -1/9, 1/25.
    for (int n = 1; n <= count; n += 2) h[n - 1] = ((n / 2) % 2 ? -1.0 : 1.0) / (n * n);
    return h;
}

// Works on a copy and keeps its length. At 0.1 cycles per sample and a limit of 0.45, harmonics 1
// to 4 stay and the fifth, at 0.5, becomes zero.
std::vector<double> BandLimit(std::vector<double> harmonics, double cyclesPerSample, double limit)
{
    for (size_t h = 0; h < harmonics.size(); h++)
        if ((h + 1) * cyclesPerSample >= limit) harmonics[h] = 0;
    return harmonics;
}

float Biquad::Run(float x)
{
    double y = b0 * x + z1;
    // z1 needs the previous z2, so it must be updated first.
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return (float)y;
}

// Shared tail of the cookbook formulas: normalise by a0 and keep the filter's memory.
static void SetCoefficients(Biquad &f, double b0, double b1, double b2, double a0, double a1,
                            double a2)
{
    f.b0 = b0 / a0;
    f.b1 = b1 / a0;
    f.b2 = b2 / a0;
    f.a1 = a1 / a0;
    f.a2 = a2 / a0;
}

void SetLowPass(Biquad &f, double cutoff, double q)
{
    // The clamp keeps the cutoff above zero and below half the sample rate. q is a divisor and
    // must not be zero.
    double w = 2 * M_PI * std::clamp(cutoff, 1e-5, 0.49), c = std::cos(w),
           alpha = std::sin(w) / (2 * q);
    SetCoefficients(f, (1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void SetHighPass(Biquad &f, double cutoff, double q)
{
    double w = 2 * M_PI * std::clamp(cutoff, 1e-5, 0.49), c = std::cos(w),
           alpha = std::sin(w) / (2 * q);
    SetCoefficients(f, (1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void SetBandPass(Biquad &f, double centre, double q)
{
    double w = 2 * M_PI * std::clamp(centre, 1e-5, 0.49), c = std::cos(w),
           alpha = std::sin(w) / (2 * q);
    // With alpha on top the gain at the centre is 1 whatever q is; q sets only the width.
    SetCoefficients(f, alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

void BandLimitedWave(WaveShape shape, const std::vector<float> &hz, double rate,
                     std::vector<float> &out)
{
    if (!hexwaveReady) {
        // A null buffer makes the library allocate its own tables.
        hexwave_init(32, 16, nullptr);
        hexwaveReady = true;
    }
    HexWave osc;
    switch (shape) {
    case WaveShape::Saw: hexwave_create(&osc, 1, 0, 0, 0); break;
    case WaveShape::Square: hexwave_create(&osc, 1, 0, 1, 0); break;
    case WaveShape::Triangle: hexwave_create(&osc, 1, 0.5f, 0, 0); break;
    }
    out.assign(hz.size(), 0);
    // The oscillator takes one frequency per call; 16-sample blocks follow sweeps closely.
    for (size_t i = 0; i < hz.size(); i += 16) {
        int n = (int)std::min<size_t>(16, hz.size() - i);
        // A block holds the frequency of its first sample. For 100 samples the seventh block has
        // only 4.
        hexwave_generate_samples(&out[i], n, &osc, (float)(hz[i] / rate));
    }
}

double SmoothStep(double t)
{
    // Clamping lets callers pass times before the start or after the end.
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Not clamped: from 10 to 20 at t = 1.5 gives 25.
double Lerp(double a, double b, double t) { return a + (b - a) * t; }
