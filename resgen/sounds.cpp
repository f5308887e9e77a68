// sounds.cpp -- synthesises the seventeen sound effects, snd_128.wav .. snd_144.wav.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "resgen/resgen.h"
#include "resgen/synth.h"

typedef std::vector<float> Sound;

static const double kRate = 44100;
static const double kTargetLoudness = 0.20; // loudest 50 ms RMS, about -14 dBFS
static const double kPeakCeiling = 0.89;    // -1 dBFS: the game's gain of 0.7 never clips

static int Frames(double seconds) { return (int)std::lround(seconds * kRate); }

// Attack then exponential decay; the usual shape of anything struck.
static double Perc(double t, double attack, double decay)
{
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

static void Mix(Sound &into, const Sound &part, double at, double gain = 1)
{
    int start = Frames(at);
    if ((int)into.size() < start + (int)part.size()) into.resize(start + part.size(), 0);
    for (size_t i = 0; i < part.size(); i++) into[start + i] += (float)(part[i] * gain);
}

// An oscillator reading a wavetable with a frequency and an amplitude that follow time.
static Sound Voice(double seconds, const Wavetable &wave, const std::function<double(double)> &hz,
                   const std::function<double(double)> &amp)
{
    Sound s(Frames(seconds));
    double phase = 0;
    for (size_t i = 0; i < s.size(); i++) {
        double t = i / kRate;
        s[i] = (float)(wave.At(phase) * amp(t));
        phase += hz(t) / kRate;
    }
    return s;
}

static const Wavetable &Sine()
{
    static Wavetable sine = MakeWavetable({1});
    return sine;
}

// A sine whose pitch glides exponentially from f0 to f1 over the glide time.
static Sound Glide(double seconds, double f0, double f1, double glide, double attack, double decay)
{
    return Voice(
        seconds, Sine(),
        [=](double t) { return f0 * std::pow(f1 / f0, std::min(t / glide, 1.0)); },
        [=](double t) { return Perc(t, attack, decay); });
}

struct Partial {
    double ratio, amp, decay;
};

// A struck bar or bell: sine partials, each with its own decay.
static Sound Struck(double seconds, double hz, const std::vector<Partial> &partials,
                    double attack = 0.002)
{
    Sound s(Frames(seconds), 0);
    for (const Partial &p : partials) {
        if (hz * p.ratio >= kRate * 0.45) continue;
        double step = hz * p.ratio / kRate;
        for (size_t i = 0; i < s.size(); i++)
            s[i] += (float)(p.amp * std::sin(2 * M_PI * step * i) * Perc(i / kRate, attack, p.decay));
    }
    return s;
}

static const std::vector<Partial> kGlockenspiel = {
    {1, 1, 0.6}, {2.76, 0.35, 0.25}, {5.40, 0.18, 0.12}, {8.93, 0.08, 0.06}};
static const std::vector<Partial> kMarimba = {{1, 1, 0.25}, {3.93, 0.25, 0.06}, {9.2, 0.06, 0.02}};
static const std::vector<Partial> kVibes = {{1, 1, 0.7}, {4.0, 0.22, 0.2}, {10.0, 0.05, 0.05}};

// White noise through a filter whose setting is recomputed every 32 samples.
static Sound FilteredNoise(double seconds, uint64_t seed,
                           const std::function<void(Biquad &, double)> &tune,
                           const std::function<double(double)> &amp)
{
    Rng rng(seed);
    Biquad f;
    Sound s(Frames(seconds));
    for (size_t i = 0; i < s.size(); i++) {
        double t = i / kRate;
        if (i % 32 == 0) tune(f, t);
        s[i] = (float)(f.Run((float)rng.Signed()) * amp(t));
    }
    return s;
}

// A brassy note: band-limited saw through a low-pass that opens with the attack, with
// delayed vibrato, for the fanfare and the losing phrase.
static Sound Brass(double seconds, double midi, double bend, double vibrato)
{
    int n = Frames(seconds);
    std::vector<float> hz(n), saw;
    for (int i = 0; i < n; i++) {
        double t = i / kRate;
        double vib = vibrato * SmoothStep((t - 0.15) / 0.3) * std::sin(2 * M_PI * 5.5 * t);
        double fall = bend * SmoothStep((t - seconds * 0.5) / (seconds * 0.5));
        hz[i] = (float)MidiHz(midi + vib + fall);
    }
    BandLimitedWave(WaveShape::Saw, hz, kRate, saw);
    Biquad f;
    Sound s(n);
    for (int i = 0; i < n; i++) {
        double t = i / kRate;
        if (i % 32 == 0) SetLowPass(f, (hz[i] * (2.0 + 5.0 * Perc(t, 0.03, 0.18))) / kRate, 0.9);
        double env = std::min(t / 0.015, 1.0) * std::min((seconds - t) / 0.06, 1.0) *
                     (0.75 + 0.25 * Perc(t, 0.02, 0.15));
        s[i] = f.Run(saw[i]) * (float)env;
    }
    return s;
}

// ---- the effects, one function each -------------------------------------------------

static Sound PairMove()
{
    // A soft wooden tick: two short partials, nothing bright enough to tire the ear.
    Sound s = Struck(0.05, 1250, {{1, 1, 0.010}, {2.1, 0.3, 0.004}}, 0.0005);
    Mix(s, FilteredNoise(0.01, 11, [](Biquad &f, double) { SetLowPass(f, 2500 / kRate, 0.7); },
                         [](double t) { return Perc(t, 0.0003, 0.002); }),
        0, 0.3);
    return s;
}

static Sound PairRotate()
{
    // A quick upward blip with a touch of second harmonic.
    Wavetable w = MakeWavetable({1, 0.25});
    return Voice(
        0.10, w, [](double t) { return 620 * std::pow(1.7, std::min(t / 0.05, 1.0)); },
        [](double t) { return Perc(t, 0.003, 0.03); });
}

static Sound PairLand()
{
    Sound s = Glide(0.22, 150, 55, 0.08, 0.001, 0.06);
    Mix(s, FilteredNoise(0.05, 21, [](Biquad &f, double) { SetLowPass(f, 1400 / kRate, 0.8); },
                         [](double t) { return Perc(t, 0.0005, 0.008); }),
        0, 0.8);
    return s;
}

static Sound GroupPop()
{
    // Bubbles: each rises in pitch as it closes; three of them make a fizz.
    Sound s;
    const double at[] = {0, 0.035, 0.075}, base[] = {620, 880, 740}, gain[] = {1, 0.7, 0.55};
    for (int i = 0; i < 3; i++)
        Mix(s, Glide(0.12, base[i], base[i] * 2.0, 0.045, 0.001, 0.028), at[i], gain[i]);
    Mix(s, FilteredNoise(0.02, 31, [](Biquad &f, double) { SetBandPass(f, 3000 / kRate, 1.5); },
                         [](double t) { return Perc(t, 0.0005, 0.004); }),
        0, 0.5);
    return s;
}

static Sound GarbageLand()
{
    // Several candies thumping down one after another, with a little rattle.
    Sound s;
    const double at[] = {0, 0.05, 0.1, 0.16}, pitch[] = {120, 100, 130, 90};
    for (int i = 0; i < 4; i++) {
        Mix(s, Glide(0.16, pitch[i], pitch[i] * 0.5, 0.07, 0.001, 0.045), at[i], 1 - 0.12 * i);
        Mix(s, FilteredNoise(0.04, 40 + i,
                             [](Biquad &f, double) { SetBandPass(f, 900 / kRate, 1.2); },
                             [](double t) { return Perc(t, 0.0005, 0.01); }),
            at[i], 0.35);
    }
    return s;
}

static Sound Blast()
{
    // Noise whose low-pass closes from bright to dull, over a falling sub-bass boom.
    Sound s = FilteredNoise(
        1.4, 51,
        [](Biquad &f, double t) { SetLowPass(f, (250 + 5500 * std::exp(-t / 0.18)) / kRate, 0.9); },
        [](double t) { return Perc(t, 0.004, 0.32); });
    Mix(s, Glide(1.2, 75, 32, 0.6, 0.003, 0.3), 0, 1.2);
    Rng crackle(52);
    for (int i = 0; i < 40; i++) {
        double at = 0.02 + crackle.Uniform() * 0.5;
        Mix(s, FilteredNoise(0.01, 60 + i, [](Biquad &f, double) { SetHighPass(f, 2000 / kRate, 0.7); },
                             [](double t) { return Perc(t, 0.0003, 0.002); }),
            at, 0.4 * std::exp(-at / 0.3));
    }
    return s;
}

static Sound GarbageFall()
{
    // A whoosh: a band of noise sweeping down as the candies drop.
    return FilteredNoise(
        0.65, 61,
        [](Biquad &f, double t) { SetBandPass(f, 3200 * std::pow(0.15, t / 0.6) / kRate, 2.2); },
        [](double t) { return SmoothStep(t / 0.18) * (1 - SmoothStep((t - 0.25) / 0.38)); });
}

static Sound RoundReady()
{
    // A chime: two glockenspiel strikes a fifth apart.
    Sound s = Struck(1.2, MidiHz(84), kGlockenspiel);
    Mix(s, Struck(1.1, MidiHz(91), kGlockenspiel), 0.09, 0.8);
    return s;
}

static Sound Lose()
{
    // Four notes falling by semitones, the last one long and sagging further.
    Sound s;
    const double notes[] = {67, 66, 65, 64}, len[] = {0.34, 0.34, 0.34, 1.3};
    double at = 0;
    for (int i = 0; i < 4; i++) {
        Mix(s, Brass(len[i], notes[i], i == 3 ? -2.5 : 0, i == 3 ? 0.35 : 0), at);
        Mix(s, Brass(len[i], notes[i] - 12, i == 3 ? -2.5 : 0, 0), at, 0.5);
        at += len[i] + 0.04;
    }
    return s;
}

static Sound Win()
{
    // Ta-ta-ta-taa, ta-taaa: a C major fanfare ending on a full chord.
    Sound s;
    struct Note { double at, len, midi; };
    const Note lead[] = {{0, 0.11, 67}, {0.13, 0.11, 72}, {0.26, 0.11, 76}, {0.39, 0.45, 79},
                         {0.9, 0.16, 76}, {1.08, 1.1, 79}};
    for (const Note &n : lead) Mix(s, Brass(n.len, n.midi, 0, n.len > 0.5 ? 0.2 : 0), n.at);
    for (double m : {60.0, 64.0, 72.0}) Mix(s, Brass(1.1, m, 0, 0.15), 1.08, 0.45);
    Mix(s, Brass(1.1, 48, 0, 0), 1.08, 0.5);
    Mix(s, Struck(1.2, MidiHz(96), kGlockenspiel), 1.08, 0.25);
    return s;
}

static Sound SpecialPair()
{
    // A sparkle: quick glockenspiel pings climbing a pentatonic scale, over a shimmer.
    Sound s;
    const double scale[] = {0, 2, 4, 7, 9};
    Rng rng(101);
    for (int i = 0; i < 10; i++) {
        double midi = 86 + scale[i % 5] + 12 * (i / 5);
        Mix(s, Struck(0.35, MidiHz(midi), {{1, 1, 0.09}, {2.76, 0.2, 0.03}}),
            i * 0.045 + rng.Uniform() * 0.01, 0.8 - 0.04 * i);
    }
    Mix(s, FilteredNoise(0.8, 102, [](Biquad &f, double) { SetHighPass(f, 7000 / kRate, 0.7); },
                         [](double t) { return SmoothStep(t / 0.1) * std::exp(-t / 0.2); }),
        0, 0.15);
    return s;
}

static Sound DialogOpen()
{
    // A soft upward "bloop" with an airy swish under it.
    Wavetable w = MakeWavetable({1, 0.15, 0.05});
    Sound s = Voice(
        0.25, w, [](double t) { return 330 * std::pow(2.6, SmoothStep(t / 0.14)); },
        [](double t) { return SmoothStep(t / 0.02) * std::exp(-t / 0.07); });
    Mix(s, FilteredNoise(0.2, 111,
                         [](Biquad &f, double t) { SetBandPass(f, (1500 + 12000 * t) / kRate, 1.5); },
                         [](double t) { return SmoothStep(t / 0.05) * std::exp(-t / 0.05); }),
        0, 0.3);
    return s;
}

static Sound GameStart()
{
    // A power-up: a saw sweep rising through an opening filter, capped by a bright chord.
    int n = Frames(0.45);
    std::vector<float> hz(n), saw;
    for (int i = 0; i < n; i++) hz[i] = (float)(160 * std::pow(5.0, SmoothStep(i / (double)n)));
    BandLimitedWave(WaveShape::Saw, hz, kRate, saw);
    Biquad f;
    Sound s(n);
    for (int i = 0; i < n; i++) {
        double t = i / kRate;
        if (i % 32 == 0) SetLowPass(f, hz[i] * 3 / kRate, 2.5);
        s[i] = f.Run(saw[i]) * (float)(SmoothStep(t / 0.02) * (0.6 + 0.4 * std::sin(2 * M_PI * 18 * t)));
    }
    for (double m : {72.0, 76.0, 79.0, 84.0}) Mix(s, Struck(0.7, MidiHz(m), kVibes), 0.42, 0.45);
    return s;
}

static Sound Click()
{
    // A crisp, tiny click: higher and shorter than the move tick.
    Sound s = FilteredNoise(0.03, 131, [](Biquad &f, double) { SetBandPass(f, 4200 / kRate, 1.2); },
                            [](double t) { return Perc(t, 0.0003, 0.003); });
    Mix(s, Struck(0.03, 2600, {{1, 1, 0.004}}, 0.0003), 0, 0.6);
    return s;
}

static Sound Advance()
{
    // A level-up jingle: marimba notes climbing a major arpeggio.
    Sound s;
    const double notes[] = {72, 76, 79, 84, 88};
    for (int i = 0; i < 5; i++)
        Mix(s, Struck(0.5, MidiHz(notes[i]), kMarimba), i * 0.08, i == 4 ? 1.0 : 0.8);
    Mix(s, Struck(0.6, MidiHz(84), kMarimba), 0.32, 0.5);
    return s;
}

static Sound Notice()
{
    // Ding-dong upwards on a vibraphone with a slow tremolo.
    Sound s = Struck(0.7, MidiHz(81), kVibes);
    Mix(s, Struck(0.6, MidiHz(88), kVibes), 0.16);
    for (size_t i = 0; i < s.size(); i++)
        s[i] *= (float)(0.85 + 0.15 * std::cos(2 * M_PI * 6 * i / kRate));
    return s;
}

static Sound Spare()
{
    // Never played by the game; a gentle low bell keeps the set complete.
    return Struck(0.8, MidiHz(57), {{1, 1, 0.3}, {2.0, 0.3, 0.15}, {3.0, 0.1, 0.08}}, 0.004);
}

// ---- finishing and writing ----------------------------------------------------------

// Loudness as the ear judges short sounds: the RMS of the loudest 50 ms window.
static double Loudness(const Sound &s)
{
    int window = Frames(0.05), step = Frames(0.005);
    double best = 0;
    for (int start = 0; start == 0 || start + window <= (int)s.size(); start += step) {
        double sum = 0;
        int end = std::min<int>(start + window, (int)s.size());
        for (int i = start; i < end; i++) sum += (double)s[i] * s[i];
        best = std::max(best, std::sqrt(sum / window));
        if (end == (int)s.size()) break;
    }
    return best;
}

// Fades both ends so that nothing clicks, brings the loudness to the common target
// (plus a per-effect trim in dB) and converts to 16 bits.
static std::vector<int16_t> Finish(Sound s, double trimDb)
{
    int fadeIn = Frames(0.001), fadeOut = Frames(0.01);
    for (int i = 0; i < fadeIn && i < (int)s.size(); i++) s[i] *= (float)i / fadeIn;
    for (int i = 0; i < fadeOut && i < (int)s.size(); i++) s[s.size() - 1 - i] *= (float)i / fadeOut;
    double peak = 1e-9;
    for (float v : s) peak = std::max(peak, (double)std::fabs(v));
    double gain = kTargetLoudness * std::pow(10.0, trimDb / 20) / std::max(Loudness(s), 1e-9);
    gain = std::min(gain, kPeakCeiling / peak);
    std::vector<int16_t> out(s.size());
    for (size_t i = 0; i < s.size(); i++) out[i] = (int16_t)std::lround(s[i] * gain * 32767);
    return out;
}

static void PutLE(std::vector<uint8_t> &out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; i++) out.push_back((uint8_t)(value >> (8 * i)));
}

static bool WriteWav(const std::string &path, const std::vector<int16_t> &samples)
{
    std::vector<uint8_t> out;
    uint32_t dataBytes = (uint32_t)samples.size() * 2;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    PutLE(out, 36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLE(out, 16, 4);
    PutLE(out, 1, 2); // integer PCM
    PutLE(out, 1, 2); // mono
    PutLE(out, (uint32_t)kRate, 4);
    PutLE(out, (uint32_t)kRate * 2, 4);
    PutLE(out, 2, 2);
    PutLE(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLE(out, dataBytes, 4);
    for (int16_t v : samples) PutLE(out, (uint16_t)v, 2);
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(out.data(), 1, out.size(), f) == out.size();
    return fclose(f) == 0 && ok;
}

struct Effect {
    Sound (*make)();
    double trimDb; // the move tick and the click stay a little softer: they come often
};

// In the game's numbering: effect n is snd_(128 + n).wav.
static const Effect effects[17] = {
    {PairMove, -5}, {PairRotate, -3}, {PairLand, 0},  {GroupPop, 0},    {GarbageLand, 0},
    {Blast, 0},     {GarbageFall, -1}, {RoundReady, 0}, {Lose, 0},       {Win, 0},
    {SpecialPair, 0}, {DialogOpen, -2}, {GameStart, 0}, {Click, -5},     {Advance, 0},
    {Notice, 0},    {Spare, -3},
};

static bool GenerateSounds(const std::string &resources, const std::string &)
{
    for (int n = 0; n < 17; n++) {
        std::string path = resources + "/snd_" + std::to_string(128 + n) + ".wav";
        if (!WriteWav(path, Finish(effects[n].make(), effects[n].trimDb))) {
            fprintf(stderr, "GenerateSounds: can't write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

static GeneratorEntry entry("sounds", GenerateSounds);
