// synth.h -- sound synthesis shared by the effects and the instruments: noise, waves, filters.
// Used by the effects (sounds.cpp) and by the instruments of the tracks (instruments.cpp).
#pragma once
#include <cstdint>
#include <vector>

// Deterministic random numbers: the same seed gives the same sounds and tunes on every run.
struct Rng {
    uint64_t state;
    explicit Rng(uint64_t seed);
    uint32_t Next();
    double Uniform(); // 0 .. 1
    double Signed();  // -1 .. 1
    int Below(int n); // 0 .. n-1
};

double MidiHz(double note);

// One cycle of a wave made of harmonics (index 0 is the fundamental, all in sine phase).
struct Wavetable {
    std::vector<float> cycle;
    float At(double phase) const; // phase in cycles; any value
};
Wavetable MakeWavetable(const std::vector<double> &harmonics);

// Harmonic amplitudes of the classic shapes, with an extra roll-off of 1/n^tilt.
std::vector<double> SawHarmonics(int count, double tilt = 0);
std::vector<double> SquareHarmonics(int count, double tilt = 0);
std::vector<double> TriangleHarmonics(int count);
// Drops harmonics at or above the given fraction of the sample rate for a fundamental
// of cyclesPerSample, so that the wave never aliases.
std::vector<double> BandLimit(std::vector<double> harmonics, double cyclesPerSample,
                              double limit = 0.45);

// Second-order filter (the usual cookbook biquad); frequencies are fractions of the rate.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
    float Run(float x);
};
void SetLowPass(Biquad &f, double cutoff, double q);
void SetHighPass(Biquad &f, double cutoff, double q);
void SetBandPass(Biquad &f, double centre, double q);

enum class WaveShape { Saw, Square, Triangle };
// Fills out with a band-limited wave whose frequency in Hz follows hz, sample by sample.
void BandLimitedWave(WaveShape shape, const std::vector<float> &hz, double rate,
                     std::vector<float> &out);

// Shapes for envelopes and sweeps, t in 0..1.
double SmoothStep(double t);
double Lerp(double a, double b, double t);
