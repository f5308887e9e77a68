// music.cpp -- the fifteen tracks, mod_128.mod .. mod_142.mod: their plans, and levelling them.
#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "resgen/compose.h"
#include "resgen/resgen.h"
#include "resgen/synth.h"

// ---- instruments -------------------------------------------------------------------------

static ToneRecipe Lead(const char *name)
{
    // The other recipes in this section start from this one, either directly or through Bass, and
    // then overwrite what differs. Base note 60 is therefore the default, and a recipe that needs
    // a lower one sets baseNote again after this call: Pad and Stab use 48, an octave down, and
    // Bass uses 36, two octaves down.
    ToneRecipe t;
    t.name = name;
    t.baseNote = 60;
    return t;
}

static ToneRecipe Marimba()
{
    ToneRecipe t = Lead("marimba");
    t.bright = {1, 0, 0, 0.08};
    t.partialRatios = {3.93, 9.2};
    t.attack = 0.002, t.decay = 0.45, t.length = 1.3, t.brightFade = 0.05;
    return t;
}

static ToneRecipe Flute()
{
    ToneRecipe t = Lead("flute");
    t.bright = {1, 0.3, 0.12, 0.05, 0.02};
    t.dull = {1, 0.2, 0.05};
    t.attack = 0.06, t.decay = 0.15, t.sustain = 0.8, t.noise = 0.3, t.brightFade = 0.2;
    return t;
}

static ToneRecipe SquareLead()
{
    ToneRecipe t = Lead("square");
    t.bright = SquareHarmonics(40);
    t.dull = SquareHarmonics(40, 0.5);
    t.attack = 0.004, t.decay = 0.15, t.sustain = 0.65, t.brightFade = 0.12;
    return t;
}

static ToneRecipe Clarinet()
{
    ToneRecipe t = Lead("clarinet");
    t.bright = {1, 0, 0.6, 0, 0.4, 0, 0.25, 0, 0.12, 0, 0.06};
    t.attack = 0.03, t.decay = 0.1, t.sustain = 0.85, t.noise = 0.1;
    return t;
}

static ToneRecipe Vibes()
{
    ToneRecipe t = Lead("vibraphone");
    t.bright = {1, 0, 0, 0.2};
    t.dull = {1};
    t.attack = 0.003, t.decay = 0.9, t.length = 2.0, t.brightFade = 0.1;
    return t;
}

static ToneRecipe SawLead(const char *name, double tilt, double detune, double attack)
{
    ToneRecipe t = Lead(name);
    t.bright = SawHarmonics(60, tilt);
    // The dull spectrum is derived from the bright one by adding 0.6 to its tilt, so the two move
    // together. The "soft saw" with tilt 0.4 gets 0.4 for bright and 1.0 for dull.
    t.dull = SawHarmonics(60, tilt + 0.6);
    t.attack = attack, t.decay = 0.25, t.sustain = 0.75, t.detuneCents = detune;
    return t;
}

static ToneRecipe Organ(int base)
{
    ToneRecipe t = Lead("organ");
    t.baseNote = base;
    t.bright = {1, 1, 0.5, 0.7, 0, 0.4, 0, 0.35};
    t.attack = 0.008, t.decay = 0.05, t.sustain = 0.95;
    return t;
}

static ToneRecipe Brass()
{
    ToneRecipe t = Lead("brass");
    t.bright = SawHarmonics(50);
    t.dull = SawHarmonics(50, 0.9);
    t.attack = 0.04, t.decay = 0.25, t.sustain = 0.7, t.brightFade = 0.15;
    return t;
}

static ToneRecipe ElectricPiano(int base)
{
    ToneRecipe t = Lead("electric piano");
    t.baseNote = base;
    t.bright = {1, 0.45, 0.15, 0.1, 0.05};
    t.dull = {1, 0.1};
    t.attack = 0.003, t.decay = 0.8, t.length = 1.8, t.brightFade = 0.15;
    return t;
}

static ToneRecipe MusicBox()
{
    ToneRecipe t = Lead("music box");
    t.bright = {1, 0, 0, 0.25};
    t.partialRatios = {5.4, 8.9};
    t.attack = 0.002, t.decay = 0.7, t.length = 1.6, t.brightFade = 0.05;
    return t;
}

static ToneRecipe Pluck()
{
    ToneRecipe t = Lead("pluck");
    t.bright = SawHarmonics(40, 0.3);
    t.dull = {1, 0.2};
    t.attack = 0.002, t.decay = 0.35, t.length = 0.9, t.brightFade = 0.06;
    return t;
}

static ToneRecipe ChipChord()
{
    ToneRecipe t = Lead("chip");
    t.bright = SquareHarmonics(30, 0.2);
    t.attack = 0.003, t.decay = 0.05, t.sustain = 0.8;
    return t;
}

static ToneRecipe Pad(const char *name, std::vector<double> harmonics, double detune, double attack)
{
    ToneRecipe t = Lead(name);
    t.baseNote = 48;
    t.bright = harmonics;
    t.attack = attack, t.decay = 0.2, t.sustain = 0.85, t.detuneCents = detune;
    return t;
}

static ToneRecipe Stab(const char *name, std::vector<double> bright, std::vector<double> dull, double decay)
{
    ToneRecipe t = Lead(name);
    t.baseNote = 48;
    t.bright = bright;
    t.dull = dull;
    // The length follows the decay, so one argument sets both. A decay of 0.2 gives a sample
    // length of 0.6, and the piano chord's 0.5 gives 1.5.
    t.attack = 0.003, t.decay = decay, t.length = decay * 3, t.brightFade = 0.08;
    return t;
}

static ToneRecipe Bass(const char *name, std::vector<double> bright, std::vector<double> dull,
                     double sustain)
{
    ToneRecipe t = Lead(name);
    t.baseNote = 36;
    t.bright = bright;
    t.dull = dull;
    t.attack = 0.004, t.decay = 0.3, t.sustain = sustain, t.brightFade = 0.08;
    t.length = 1.5;
    return t;
}

static ToneRecipe SynthBass() { return Bass("synth bass", SawHarmonics(60), SawHarmonics(60, 1.8), 0.55); }
static ToneRecipe RoundBass() { return Bass("round bass", {1, 0.45, 0.2, 0.1, 0.05}, {1, 0.25, 0.05}, 0.5); }
static ToneRecipe SquareBass() { return Bass("square bass", SquareHarmonics(40, 0.6), {}, 0.7); }
static ToneRecipe SubBass() { return Bass("sub bass", {1, 0.2, 0.05}, {}, 0.85); }
static ToneRecipe PluckBass()
{
    ToneRecipe t = Bass("plucked bass", SawHarmonics(40, 0.5), {1, 0.3}, 0);
    // Bass has just set decay to 0.3, so this must come after the call or it would be overwritten.
    // The 0 passed above is the sustain, and the length stays at the 1.5 Bass chose.
    t.decay = 0.5;
    return t;
}

static DrumKit Kit(double kickHz, double snareHz, double snareNoise, double hatHz, unsigned seed)
{
    DrumKit k;
    k.kickHz = kickHz, k.snareHz = snareHz, k.snareNoise = snareNoise, k.hatHz = hatHz, k.seed = seed;
    return k;
}

// ---- the tracks ----------------------------------------------------------------------------

// Tracks 0..11 climb the ladder: brighter and calmer at the bottom, faster and darker
// at the top. 12 is the credits, 13 the title and menu, 14 the ending.
static std::vector<TrackPlan> Plans()
{
    // A row's position is its file number: GenerateMusic writes row n to mod_(128 + n).mod, so
    // inserting or moving a row renumbers the tracks after it. The values are matched to
    // TrackPlan's fields purely by position, and two neighbouring numbers swapped by mistake still
    // compile. In the first row 112 is the tempo, 4 the beats in a bar and 60 the tonic, which the
    // report prints as C because 60 % 12 is 0.
    return {
        {"Candy Meadow", 112, 4, false, 60, Mode::Major, "1 4 1 5", "1 5 6 4", "4 5 3 6 4 5 1 1",
         "6 3 4 1 6 3 2 5", "IABaCB", Marimba(), Pad("string pad", SawHarmonics(30, 0.9), 10, 0.25),
         RoundBass(), Kit(55, 200, 0.7, 8000, 1), BassStyle::Pop, ChordStyle::Pad, DrumStyle::Pop,
         1, 62, 81, 0, 101},
        {"Bubble Lane", 116, 4, false, 67, Mode::Major, "1 1 4 4", "1 6 2 5", "4 1 5 6 4 1 5 5",
         "2 3 4 4 2 3 5 5", "IABaCB", Flute(), Pluck(), RoundBass(), Kit(58, 210, 0.6, 8500, 2),
         BassStyle::Walking, ChordStyle::Arpeggio, DrumStyle::HalfTime, 1, 62, 81, 0x43, 202},
        {"Sugar Rush", 120, 4, false, 62, Mode::Mixolydian, "1 7 1 7", "1 7 4 1", "4 4 1 1 7 7 4 5",
         "2 5 6 7", "IABaCB", SquareLead(), ChipChord(), SquareBass(), Kit(50, 190, 0.8, 9000, 3),
         BassStyle::Octaves, ChordStyle::Chip, DrumStyle::FourFloor, 2, 62, 83, 0x42, 303},
        {"Lemon Fizz", 122, 4, false, 65, Mode::Major, "1 6 2 5", "1 6 2 5", "4 5 3 6 2 5 1 1",
         "6 3 4 1 2 2 5 5", "IABaCB", Clarinet(), Stab("organ stab", {1, 1, 0.5, 0.7, 0, 0.4}, {}, 0.2),
         PluckBass(), Kit(52, 220, 0.75, 7500, 4), BassStyle::Funk, ChordStyle::Stabs, DrumStyle::Rock,
         1, 60, 79, 0x44, 404},
        {"Cloud Ribbon", 124, 4, false, 69, Mode::Lydian, "1 2 1 2", "1 2 1 2", "3 2 1 5 6 2 5 5",
         "6 7 1 2", "IABaCB", Vibes(), Pluck(), SubBass(), Kit(48, 180, 0.5, 9500, 5),
         BassStyle::Ballad, ChordStyle::Arpeggio, DrumStyle::Breakbeat, 2, 64, 83, 0, 505},
        {"Mint Drift", 128, 4, false, 64, Mode::Dorian, "1 1 4 4", "1 4 1 4", "3 4 7 1 3 4 5 5",
         "7 4 1 1 7 4 5 5", "IABaCB", SawLead("soft saw", 0.4, 7, 0.02),
         Pad("warm pad", SawHarmonics(30, 1.3), 12, 0.3), SynthBass(), Kit(54, 200, 0.65, 8000, 6),
         BassStyle::Funk, ChordStyle::Pad, DrumStyle::Breakbeat, 2, 62, 81, 0x33, 606},
        {"Night Syrup", 130, 4, false, 62, Mode::Minor, "1 1 6 7", "1 6 3 7", "6 7 1 1 6 7 5^ 5^",
         "4 1 6 3 4 1 5^ 5^", "IABaCB", SawLead("strings", 0.6, 12, 0.12),
         Stab("brass stab", SawHarmonics(40), SawHarmonics(40, 1.0), 0.18), RoundBass(),
         Kit(52, 190, 0.8, 7800, 7), BassStyle::Driving, ChordStyle::Pulse, DrumStyle::Rock, 1, 62, 81,
         0x44, 707},
        {"Licorice Storm", 134, 4, false, 67, Mode::Minor, "1 1 6 7", "1 4 7 3", "6 3 7 1 6 3 5^ 5^",
         "4 4 1 1 6 6 5^ 5^", "IABaCB", SawLead("saw lead", 0, 9, 0.005), Pluck(), SynthBass(),
         Kit(50, 200, 0.85, 8500, 8), BassStyle::Octaves, ChordStyle::Arpeggio, DrumStyle::FourFloor, 1,
         62, 81, 0x43, 808},
        {"Cinder Toffee", 138, 4, false, 60, Mode::HarmonicMinor, "1 1 5 5", "1 6 4 5", "6 4 1 5",
         "4 5 1 6 4 5 1 5", "IABaCB", SquareLead(), ChipChord(), SquareBass(), Kit(56, 230, 0.8, 9000, 9),
         BassStyle::Gallop, ChordStyle::Chip, DrumStyle::Breakbeat, 2, 60, 81, 0x52, 909},
        {"Bitter Cocoa", 142, 4, false, 66, Mode::Minor, "1 7 6 5^", "1 7 6 5^", "6 7 1 1 6 7 5^ 5^",
         "4 1 4 5^", "IABaCB", Organ(60), Stab("organ stab", {1, 1, 0.5, 0.7, 0, 0.4}, {}, 0.2),
         SynthBass(), Kit(50, 210, 0.85, 7600, 10), BassStyle::Driving, ChordStyle::Stabs,
         DrumStyle::Rock, 1, 61, 81, 0x44, 1010},
        {"Black Peppermint", 146, 4, false, 71, Mode::Phrygian, "1 1 2 1", "1 2 1 2", "6 3 2 1 6 3 2 2",
         "4 4 1 1 6 6 2 2", "IABaCBB", Brass(),
         Stab("brass stab", SawHarmonics(40), SawHarmonics(40, 1.0), 0.18), SquareBass(),
         Kit(48, 180, 0.9, 7000, 11), BassStyle::Gallop, ChordStyle::Pulse, DrumStyle::Gallop, 1, 59,
         79, 0x54, 1111},
        {"Fizzbane King", 150, 4, false, 61, Mode::HarmonicMinor, "1 1 1 5", "1 6 4 5",
         "1 4 5 1 6 4 5 5", "6 6 5 5 4 4 5 5", "IABaCBB", SawLead("detuned saw", 0.1, 14, 0.005),
         Pluck(), SynthBass(), Kit(50, 200, 0.9, 8200, 12), BassStyle::Octaves, ChordStyle::Arpeggio,
         DrumStyle::Gallop, 2, 61, 82, 0x53, 1212},
        {"Thanks For Playing", 96, 4, true, 63, Mode::Major, "1+ 6+ 2+ 5+", "2+ 5+ 1+ 6+",
         "4+ 3+ 2+ 5+ 1+ 6+ 2+ 5+", "1+ 4+ 3+ 6+", "IABCB", ElectricPiano(60),
         Pad("mellow pad", {1, 0.3, 0.1, 0.05}, 8, 0.2), RoundBass(), Kit(58, 180, 0.5, 9000, 13),
         BassStyle::Walking, ChordStyle::Pad, DrumStyle::Swing, 1, 62, 82, 0x32, 1313},
        {"Fizzbane", 120, 4, false, 69, Mode::Major, "1 4 6 5", "1 5 6 3 4 1 4 5", "6 4 1 5",
         "2 5 1 4 2 5 3^ 3^", "IABaCB", SawLead("bright saw", 0.3, 6, 0.01),
         Stab("brass stab", SawHarmonics(40), SawHarmonics(40, 1.0), 0.18), SynthBass(),
         Kit(54, 200, 0.7, 8500, 14), BassStyle::Pop, ChordStyle::Pulse, DrumStyle::Pop, 1, 64, 83,
         0x43, 1414},
        {"Sweet Victory Waltz", 96, 3, false, 65, Mode::Major, "1 1 4 5", "1 4 1 5 1 4 5 1",
         "4 1 2 5 4 1 5 1", "6 3 4 1 2 5 1 5", "IABaCB", MusicBox(),
         Stab("piano chord", {1, 0.4, 0.15, 0.08}, {1, 0.1}, 0.5), RoundBass(),
         Kit(58, 190, 0.4, 9500, 15), BassStyle::Waltz, ChordStyle::Waltz, DrumStyle::Waltz, 1, 64, 84,
         0, 1515},
    };
}

// ---- levelling ----------------------------------------------------------------------------

static const double kTargetRms = 0.1;   // -20 dBFS over the first 30 seconds
// Level uses the smaller of the RMS gain and the peak gain, so a track with sharp peaks may settle
// below kTargetRms rather than pass this limit.
static const double kPeakCeiling = 0.9; // headroom for the mixer

// Both values are fractions of full scale, where 1.0 stands for a 16-bit sample of 32768. The
// function Level further down has the same name and hides this type, which is why code after it
// has to write "struct Level".
struct Level {
    double rms, peak;
};

// Renders the start of a module with libxmp, as the game's music stream will; the
// channels in muteMask stay silent.
static bool Measure(const std::vector<uint8_t> &bytes, double seconds, Level &level, int muteMask = 0)
{
    xmp_context ctx = xmp_create_context();
    // When loading fails no module is held and no player has been started, so the context is the
    // one thing to free.
    if (xmp_load_module_from_memory(ctx, bytes.data(), (long)bytes.size()) != 0) {
        xmp_free_context(ctx);
        return false;
    }
    // The player has to be running before the interpolation and the mutes are set, because libxmp
    // accepts those calls only in the playing state. Format 0 means signed 16-bit stereo, which is
    // what the buffer below is laid out for.
    xmp_start_player(ctx, 44100, 0);
    xmp_set_player(ctx, XMP_PLAYER_INTERP, XMP_INTERP_NEAREST);
    for (int ch = 0; ch < kModChannels; ch++)
        if (muteMask & (1 << ch)) xmp_channel_mute(ctx, ch, 1);
    // Room for 4096 stereo frames, two values each: 8192 values or 16384 bytes. libxmp wants the
    // size in bytes, hence the times 2 in the call.
    std::vector<int16_t> buffer(4096 * 2);
    long frames = (long)(seconds * 44100), done = 0;
    double sum = 0, peak = 0;
    while (done < frames) {
        // The final 0 turns off libxmp's loop check, so a module shorter than the measured time
        // starts again instead of ending the playback.
        xmp_play_buffer(ctx, buffer.data(), (int)buffer.size() * 2, 0);
        for (int16_t v : buffer) {
            sum += (double)v * v;
            peak = std::max(peak, std::fabs((double)v));
        }
        // Playback advances in whole blocks and so runs slightly past the requested time. For 30
        // seconds, 1323000 frames are wanted and 323 blocks give 1323008.
        done += 4096;
    }
    xmp_end_player(ctx);
    xmp_release_module(ctx);
    xmp_free_context(ctx);
    // The divisor is built from done, not frames, because the last block was summed in full. It is
    // doubled because the left and right values were both added to the sum.
    level.rms = std::sqrt(sum / (done * 2)) / 32768;
    level.peak = peak / 32768;
    return true;
}

// The channel each sample plays on (each instrument belongs to one part).
static std::vector<int> SampleChannels(const Module &m)
{
    // Cells number samples from 1 and use 0 for none, so the table has one extra entry and index 0
    // stays unused. A cell's sample number must not exceed samples.size(). A sample that no cell
    // plays keeps channel 0, and one played on several channels gets the channel of the last cell
    // scanned.
    std::vector<int> channel(m.samples.size() + 1, 0);
    for (const ModPattern &p : m.patterns)
        for (const auto &row : p.cells)
            for (int ch = 0; ch < kModChannels; ch++)
                if (row[ch].sample > 0) channel[row[ch].sample] = ch;
    return channel;
}

// Every volume in the module (each sample's own, and each volume command) times the
// gain of the channel it plays on.
static void ScaleVolumes(Module &m, const double gain[kModChannels])
{
    std::vector<int> channel = SampleChannels(m);
    for (size_t i = 0; i < m.samples.size(); i++) {
        ModSample &s = m.samples[i];
        // Rounding could turn a quiet sample into silence, so the result is held to at least 1,
        // and 64 is the format's maximum. With a gain of 1.3, a volume of 40 becomes 52, while 64
        // would become 83 and is cut to 64. The i + 1 converts the vector index to the sample
        // number used in cells.
        s.volume = std::clamp((int)std::lround(s.volume * gain[channel[i + 1]]), 1, 64);
    }
    for (ModPattern &p : m.patterns)
        for (auto &row : p.cells)
            for (int ch = 0; ch < kModChannels; ch++) {
                ModCell &c = row[ch];
                // Effect 0xC sets the volume and replaces the sample's own, so it needs the same
                // gain or the balance would shift at each such command. A parameter of 0 is left
                // alone because it silences the note, and the lower limit of 1 would make it
                // audible again.
                if (c.effect == 0xC && c.param > 0) c.param = std::clamp((int)std::lround(c.param * gain[ch]), 1, 64);
            }
}

// Sets the parts against each other: the tune on top, bass and drums close under it,
// the chords further back. A decaying marimba and a sustained bass at the same volume
// are far apart in loudness, so this listens rather than trusting the volumes.
static bool Balance(Module &m)
{
    static const double targetDb[kModChannels] = {-3, -2, -7, 0}; // bass, drums, chords, lead
    // The module is written once and measured four times from the same bytes. The gains are
    // applied after the loop, so no measurement is affected by another channel's result.
    std::vector<uint8_t> bytes = WriteModule(m);
    double gain[kModChannels], scale = 1e9;
    std::vector<int> channel = SampleChannels(m);
    for (int ch = 0; ch < kModChannels; ch++) {
        struct Level level;
        // Mutes the channels other than ch. For the chords, ch is 2 and the mask is 15 & ~4 = 11,
        // which silences channels 0, 1 and 3.
        if (!Measure(bytes, 20, level, 15 & ~(1 << ch))) return false;
        // The target in decibels becomes a ratio, and dividing by the measured RMS tells how far
        // this part is from it: -7 dB is 0.447, so chords measured at 0.05 get 8.94. Just the
        // ratios between the four gains matter here, as a common scale follows. The floor of 1e-6
        // prevents a division by zero on a silent channel.
        gain[ch] = std::pow(10.0, targetDb[ch] / 20) / std::max(level.rms, 1e-6);
        // Starting at 1 keeps the division below defined for a channel that has no samples of its
        // own.
        int loudest = 1;
        for (size_t i = 0; i < m.samples.size(); i++)
            if (channel[i + 1] == ch) loudest = std::max(loudest, m.samples[i].volume);
        // Finds the largest common factor that keeps each channel's loudest sample within 64. A
        // loudest volume of 50 with a gain of 8 allows 64 / 400 = 0.16, which makes the final gain
        // 1.28 and the volume exactly 64. The smallest such factor over the four channels wins.
        scale = std::min(scale, 64.0 / (loudest * gain[ch]));
    }
    for (double &g : gain) g *= scale; // the part that needs most volume gets the most there is
    ScaleVolumes(m, gain);
    return true;
}

// Brings a track to the common loudness, so no track is louder than the next.
static bool Level(Module &m, std::vector<uint8_t> &bytes, struct Level &level)
{
    // One pass may miss the target, because ScaleVolumes rounds to whole steps and clamps at 1 and
    // 64. The module is therefore written and measured again after a correction, up to three
    // times.
    for (int pass = 0; pass < 3; pass++) {
        bytes = WriteModule(m);
        if (!Measure(bytes, 30, level)) return false;
        // The smaller gain satisfies both limits. With an RMS of 0.05 and a peak of 0.6 the
        // choices are 2 and 1.5, so 1.5 is used: the peak arrives at 0.9 and the RMS stays at
        // 0.075.
        double gain = std::min(kTargetRms / level.rms, kPeakCeiling / level.peak);
        // A difference under 3 percent, about a quarter of a decibel, counts as level. On this
        // exit bytes and level both describe the module as it stands.
        if (std::fabs(gain - 1) < 0.03) break;
        // The same gain on the four channels preserves the proportions Balance set, apart from
        // rounding and clamping. Balance has already pushed the most demanding part up to 64, so a
        // gain above 1 can't raise that part any further.
        const double all[kModChannels] = {gain, gain, gain, gain};
        ScaleVolumes(m, all);
    }
    return true;
}

static const char *ModeName(Mode m)
{
    // Indexed by the enum's numeric value, so the order here must follow the declaration of Mode,
    // and a new mode needs a name in the same place.
    static const char *names[] = {"major", "minor", "dorian", "mixolydian", "harmonic minor", "phrygian", "lydian"};
    return names[(int)m];
}

static bool WriteBytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered data may not reach the disk until the file is closed, so a failed close counts as a
    // failed write. fclose stands first because && would skip it after a short write and leave the
    // file open.
    return fclose(f) == 0 && ok;
}

static bool GenerateMusic(const std::string &resources, const std::string &review)
{
    static const char *keys[] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
    std::vector<TrackPlan> plans = Plans();
    // The report is optional: if it can't be opened, notes is null and the modules are still made.
    FILE *notes = fopen((review + "/music.txt").c_str(), "w");
    for (size_t n = 0; n < plans.size(); n++) {
        const TrackPlan &p = plans[n];
        Module m = ComposeTrack(p);
        std::vector<uint8_t> bytes;
        struct Level level;
        std::string path = resources + "/mod_" + std::to_string(128 + n) + ".mod";
        // The order of these tests matters. The pattern count is checked before anything is
        // rendered, Balance sets the parts against each other before Level moves them together,
        // and Level fills the bytes that WriteBytes stores. The first failure skips the remaining
        // steps and ends the run, leaving earlier tracks on disk.
        if (m.patterns.size() > 64 || !Balance(m) || !Level(m, bytes, level) || !WriteBytes(path, bytes)) {
            fprintf(stderr, "GenerateMusic: can't make %s\n", path.c_str());
            if (notes) fclose(notes);
            return false;
        }
        if (notes)
            fprintf(notes, "mod_%zu.mod  %-20s %-3s %-14s %3d BPM %d/4  loop %5.1f s  rms %5.1f dBFS  peak %5.1f dBFS  %zu bytes\n",
                    128 + n, p.title, keys[p.tonic % 12], ModeName(p.mode), p.bpm, p.beatsPerBar,
                    LoopSeconds(p), 20 * std::log10(level.rms), 20 * std::log10(level.peak), bytes.size());
    }
    if (notes) fclose(notes);
    return true;
}

// A static object, constructed at start-up with the generator's name and function. Nothing in this
// file calls GenerateMusic directly.
static GeneratorEntry entry("music", GenerateMusic);
