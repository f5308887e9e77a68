// instruments.cpp -- synthesises the 8-bit samples that the tracks play: tones, chords and drums.
#include "resgen/instruments.h"

#include <algorithm>
#include <cmath>

#include "resgen/synth.h"

// Builds each tone or drum as a floating-point signal and turns it into signed 8-bit data last of
// all. MakeTone picks Sustained or Decaying; both take their waves from Oscillators, and Sustained
// first asks ChooseLoop for a loop length. MakeDrum sizes one buffer, and the Add functions mix
// their layers into it. Both paths end in Quantise, which scales to the loudest point. ModNoteRate
// ties it together: a sound is computed at the rate of one reference note, and oscillators and
// filters take frequencies as hertz divided by that rate.
static const double kPaulaClock = 3546895; // PAL: the rate is this over the period

double ModNoteRate(int note) { return kPaulaClock / ModPeriod(note); }

// Scales to the full 8-bit range and rounds; the first two bytes stay silent, as
// trackers expect of a sample that does not loop.
static std::vector<int8_t> Quantise(const std::vector<double> &signal)
{
    // Starting just above zero lets a silent signal through without a division by zero.
    double peak = 1e-9;
    for (double v : signal) peak = std::max(peak, std::fabs(v));
    // An odd signal gets one more silent byte, because modules count sample data in 16-bit words.
    // The signal must not be empty, since the first two bytes are written unconditionally.
    std::vector<int8_t> out(signal.size() + (signal.size() & 1), 0);
    for (size_t i = 0; i < signal.size(); i++)
        out[i] = (int8_t)std::clamp(std::lround(signal[i] / peak * 126), -127L, 127L);
    out[0] = out[1] = 0;
    return out;
}

// A loop length in which every tone of the chord (and its detuned copy) completes a
// whole number of cycles, chosen so that the tuning error stays smallest.
static int ChooseLoop(const std::vector<double> &cyclesPerSample)
{
    int best = 4096;
    double bestError = 1e9;
    for (int length = 3000; length <= 6000; length += 2) {
        double worst = 0;
        for (double c : cyclesPerSample) {
            // The error is in cents, and the chord's worst tone decides. A tone of 0.01 cycles per
            // sample makes 30.5 cycles in 3050 samples, and rounding to 31 is about 28 cents
            // sharp; 3000 samples hold 30 cycles and need no correction.
            double cycles = c * length;
            worst = std::max(worst, std::fabs(1200 * std::log2(std::round(cycles) / cycles)));
        }
        if (worst < bestError) bestError = worst, best = length;
    }
    return best;
}

struct Oscillator {
    Wavetable bright, dull;
    double step;  // cycles per sample
    double level;
};

static std::vector<Oscillator> Oscillators(const ToneRecipe &recipe, double fundamental, int loop)
{
    std::vector<Oscillator> oscs;
    double detune = std::pow(2.0, recipe.detuneCents / 1200);
    for (int interval : recipe.chord) {
        for (int copy = 0; copy < (recipe.detuneCents != 0 ? 2 : 1); copy++) {
            double step = fundamental * std::pow(2.0, interval / 12.0);
            // Looped tones keep a whole number of cycles in the loop, so the seam is silent;
            // the detuned copy runs at least one cycle ahead.
            if (loop > 0) {
                double cycles = std::round(step * loop);
                // Rounding alone could leave the copy in unison. At 6 cents, 100 cycles call for
                // 0.35 more, which rounds to 0, so one cycle is forced and the copy runs 101.
                if (copy) cycles += std::max(1.0, std::round(cycles * (detune - 1)));
                step = cycles / loop;
            } else if (copy) {
                step *= detune;
            }
            const std::vector<double> &dull = recipe.dull.empty() ? recipe.bright : recipe.dull;
            oscs.push_back({MakeWavetable(BandLimit(recipe.bright, step)),
                            MakeWavetable(BandLimit(dull, step)), step, copy ? 0.7 : 1.0});
        }
    }
    return oscs;
}

// Envelope and brightness of a looped tone reach their sustain values exactly at the loop.
static double LoopedEnvelope(double t, const ToneRecipe &recipe, double toLoop)
{
    if (t < recipe.attack) return SmoothStep(t / recipe.attack);
    double x = std::min((t - recipe.attack) / std::max(toLoop - recipe.attack, 1e-6), 1.0);
    return recipe.sustain + (1 - recipe.sustain) * (1 - SmoothStep(x));
}

static double AttackNoise(Rng &rng, Biquad &filter, double t, const ToneRecipe &recipe)
{
    if (recipe.noise <= 0) return 0;
    return filter.Run((float)rng.Signed()) * recipe.noise * std::exp(-t / 0.02);
}

static ModSample Sustained(const ToneRecipe &recipe, double fundamental, double rate)
{
    // Only the undetuned tones choose the loop; Oscillators then fits the copies to whole cycles
    // itself.
    std::vector<double> steps;
    for (int interval : recipe.chord) steps.push_back(fundamental * std::pow(2.0, interval / 12.0));
    int loop = ChooseLoop(steps);
    double toLoop = recipe.attack + recipe.decay;
    // Rounded up to an even sample, so that the loop starts on a word and not before the decay has
    // ended: 0.305 seconds at 8287 Hz is 2527.6 samples and becomes 2528.
    int loopStart = ((int)std::ceil(toLoop * rate) + 1) & ~1;
    std::vector<Oscillator> oscs = Oscillators(recipe, fundamental, loop);
    std::vector<double> signal(loopStart + loop, 0);
    Rng rng(7);
    Biquad noiseFilter;
    SetBandPass(noiseFilter, std::min(fundamental * 6, 0.4), 1.0);
    for (size_t i = 0; i < signal.size(); i++) {
        // The cap at toLoop ends the brightness fade before the loop begins; a fade still running
        // would make the loop's end differ from its start.
        double t = i / rate, b = 1 - SmoothStep(t / std::min(recipe.brightFade, toLoop));
        double v = 0;
        for (const Oscillator &o : oscs) {
            double phase = o.step * (double)i;
            v += o.level * (o.dull.At(phase) + (o.bright.At(phase) - o.dull.At(phase)) * b);
        }
        v *= LoopedEnvelope(t, recipe, toLoop);
        // Noise does not repeat with the loop, so it is faded to zero by the loop start and left
        // out from there on.
        if ((int)i < loopStart) v += AttackNoise(rng, noiseFilter, t, recipe) * (1 - (double)i / loopStart);
        signal[i] = v;
    }
    ModSample s;
    s.name = recipe.name;
    s.data = Quantise(signal);
    s.loopStart = loopStart;
    s.loopLength = loop;
    return s;
}

static ModSample Decaying(const ToneRecipe &recipe, double fundamental, double rate)
{
    int n = ((int)(recipe.length * rate) + 1) & ~1;
    std::vector<double> signal(n, 0);
    std::vector<Oscillator> oscs = Oscillators(recipe, fundamental, 0);
    Rng rng(7);
    Biquad noiseFilter;
    SetBandPass(noiseFilter, std::min(fundamental * 6, 0.4), 1.0);
    for (int i = 0; i < n; i++) {
        double t = i / rate, v = 0;
        double b = std::exp(-t / recipe.brightFade);
        for (const Oscillator &o : oscs) {
            double phase = o.step * i;
            v += o.level * (o.dull.At(phase) + (o.bright.At(phase) - o.dull.At(phase)) * b);
        }
        // Struck bars add inharmonic partials that fade faster than the fundamental.
        for (size_t p = 0; p < recipe.partialRatios.size(); p++) {
            // Partials build on the fundamental alone, not on the chord's other tones. The main
            // envelope below damps them as well: with a decay of 0.3, the first partial's own
            // constant of 0.15 becomes 0.1 seconds in all. Partials near or above 0.5 cycles per
            // sample would alias, so they are skipped from 0.45 on.
            double step = fundamental * recipe.partialRatios[p];
            if (step < 0.45)
                v += std::sin(2 * M_PI * step * i) * std::exp(-t / (recipe.decay / (2.0 + 2 * p))) /
                     (2.0 + p);
        }
        double tail = std::min(1.0, (n - i) / (0.05 * rate)); // ends at silence, no click
        v = v * SmoothStep(t / recipe.attack) * std::exp(-t / recipe.decay) * tail;
        signal[i] = v + AttackNoise(rng, noiseFilter, t, recipe);
    }
    ModSample s;
    s.name = recipe.name;
    s.data = Quantise(signal);
    return s;
}

ModSample MakeTone(const ToneRecipe &recipe)
{
    // Tones are made at the rate of note 12, about 8287 Hz, so a base note of 69, which is 440 Hz,
    // becomes about 0.053 cycles per sample.
    double rate = ModNoteRate(12);
    double fundamental = MidiHz(recipe.baseNote) / rate;
    return recipe.sustain > 0 ? Sustained(recipe, fundamental, rate) : Decaying(recipe, fundamental, rate);
}

// ---- drums ---------------------------------------------------------------------------

int DrumPlayNote(Drum drum)
{
    // The kick with a crash goes with the cymbals because its crash needs the higher rate, about
    // 31388 Hz against 16574 Hz. MakeDrum takes its rate from here too, so the two stay in step.
    switch (drum) {
    case Drum::ClosedHat:
    case Drum::OpenHat:
    case Drum::Shaker:
    case Drum::KickCrash: return kCymbalNote;
    default: return kDrumNote;
    }
}

static double Env(double t, double attack, double decay)
{
    return t < attack ? t / attack : std::exp(-(t - attack) / decay);
}

// A pitched body sweeping down, as kicks and toms do.
static void AddSweep(std::vector<double> &s, double rate, double from, double to, double sweep,
                     double decay, double gain)
{
    double phase = 0;
    for (size_t i = 0; i < s.size(); i++) {
        double t = i / rate;
        s[i] += gain * std::sin(2 * M_PI * phase) * Env(t, 0.001, decay);
        // The phase is summed because the frequency keeps changing; multiplying the current
        // frequency by the time would give a wrong pitch. A 52 Hz kick starts at 166 Hz and is
        // down to about 94 Hz after 0.03 seconds.
        phase += (to + (from - to) * std::exp(-t / sweep)) / rate;
    }
}

static void AddNoise(std::vector<double> &s, double rate, Rng &rng, double lowCut, double highCut,
                     double decay, double gain, double attack = 0.0005)
{
    Biquad hp, lp;
    SetHighPass(hp, lowCut / rate, 0.7);
    // The cutoff must stay below half the rate: the snare's 9000 Hz at 16574 Hz would be 0.54, so
    // it is held at 0.45.
    SetLowPass(lp, std::min(highCut / rate, 0.45), 0.7);
    for (size_t i = 0; i < s.size(); i++)
        s[i] += gain * lp.Run(hp.Run((float)rng.Signed())) * Env(i / rate, attack, decay);
}

// A crash: high-passed noise with a metallic ring of detuned square waves.
static void AddCymbal(std::vector<double> &s, double rate, Rng &rng, double decay, double gain)
{
    AddNoise(s, rate, rng, 5000, 15000, decay, gain);
    const double metal[] = {205.3, 304.4, 369.6, 522.7, 540, 800};
    Biquad hp;
    SetHighPass(hp, 6000 / rate, 0.7);
    for (size_t i = 0; i < s.size(); i++) {
        double t = i / rate, v = 0;
        for (double f : metal) v += std::sin(2 * M_PI * f * 9.3 * t) > 0 ? 1 : -1;
        s[i] += gain * 0.15 * hp.Run((float)v) * Env(t, 0.001, decay * 0.6);
    }
}

static void AddClap(std::vector<double> &s, double rate, Rng &rng, double gain)
{
    for (int burst = 0; burst < 4; burst++) {
        int start = (int)(burst * 0.011 * rate);
        // Each burst has its own buffer so that its envelope starts afresh. The whole sound must
        // be longer than the last start, at 33 ms, because this subtraction is unsigned.
        std::vector<double> part(s.size() - start, 0);
        AddNoise(part, rate, rng, 900, 5000, burst == 3 ? 0.12 : 0.008, gain * (burst == 3 ? 1 : 0.7));
        for (size_t i = 0; i < part.size(); i++) s[start + i] += part[i];
    }
}

ModSample MakeDrum(Drum drum, const DrumKit &kit)
{
    double rate = ModNoteRate(DrumPlayNote(drum));
    Rng rng(kit.seed * 31 + (unsigned)drum);
    double seconds = 0.3;
    const char *name = "drum";
    std::vector<double> s;
    // Clears the buffer to an even number of samples. Each case calls it before adding layers,
    // which fill only the length they find.
    auto length = [&](double sec) { s.assign(((int)(sec * rate) + 1) & ~1, 0); };
    switch (drum) {
    case Drum::Kick:
    case Drum::KickCrash:
    case Drum::KickClap:
        seconds = drum == Drum::KickCrash ? 1.4 : drum == Drum::KickClap ? 0.35 : kit.kickDecay * 2.2;
        length(seconds);
        AddSweep(s, rate, kit.kickHz * 3.2, kit.kickHz, 0.03, kit.kickDecay, 1.0);
        AddNoise(s, rate, rng, 1000, 6000, 0.004, 0.25);
        if (drum == Drum::KickCrash) AddCymbal(s, rate, rng, 0.55, 0.45);
        if (drum == Drum::KickClap) AddClap(s, rate, rng, 0.7);
        name = drum == Drum::Kick ? "kick" : drum == Drum::KickCrash ? "kick+crash" : "kick+clap";
        break;
    case Drum::Snare:
        length(0.3);
        AddSweep(s, rate, kit.snareHz * 1.5, kit.snareHz, 0.02, 0.06, 1 - kit.snareNoise * 0.5);
        AddNoise(s, rate, rng, 1200, 9000, 0.09, kit.snareNoise);
        name = "snare";
        break;
    case Drum::ClosedHat:
        length(0.09);
        AddNoise(s, rate, rng, kit.hatHz, 15000, 0.025, 1);
        name = "closed hat";
        break;
    case Drum::OpenHat:
        length(0.45);
        AddNoise(s, rate, rng, kit.hatHz, 15000, 0.14, 1);
        name = "open hat";
        break;
    case Drum::Clap:
        length(0.3);
        AddClap(s, rate, rng, 1);
        name = "clap";
        break;
    case Drum::TomHigh:
    case Drum::TomLow: {
        double hz = drum == Drum::TomHigh ? 190 : 120;
        length(0.4);
        AddSweep(s, rate, hz * 1.6, hz, 0.05, 0.14, 1);
        name = drum == Drum::TomHigh ? "high tom" : "low tom";
        break;
    }
    case Drum::Shaker:
        length(0.12);
        AddNoise(s, rate, rng, 5000, 12000, 0.03, 1, 0.02);
        name = "shaker";
        break;
    }
    // The tail fades to nothing so that the next hit never follows a click.
    for (int i = 0, fade = (int)(0.02 * rate); i < fade && i < (int)s.size(); i++)
        s[s.size() - 1 - i] *= (double)i / fade;
    ModSample sample;
    sample.name = name;
    // Scaling to the peak means that the gains above only balance the layers against each other;
    // they do not set the drum's final loudness.
    sample.data = Quantise(s);
    return sample;
}
