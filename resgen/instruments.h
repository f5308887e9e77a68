// instruments.h -- synthesises the 8-bit samples that the tracks play: tones, chords and drums.
#pragma once
#include <vector>

#include "resgen/modwriter.h"

// Sample rate at which the player reads a sample for module note n (0..35).
double ModNoteRate(int note);

// A pitched instrument. The harmonic spectra are crossfaded from bright (at the strike)
// to dull; with a sustain level the sample ends in a seamless loop, without one it
// plays once and dies away.
struct ToneRecipe {
    const char *name;
    int baseNote;                  // MIDI note heard when the sample plays at C-2
    std::vector<double> bright;    // harmonic amplitudes at the attack
    std::vector<double> dull;      // ... in the sustain (empty: same as bright)
    double brightFade = 0.1;       // seconds from bright to dull
    double attack = 0.005;         // seconds
    double decay = 0.3;            // seconds to reach the sustain, or the decay time constant
    double sustain = 0;            // 0..1; 0 means no loop
    double length = 1.0;           // seconds, for unlooped sounds
    double detuneCents = 0;        // a second, detuned copy for a chorused sound
    double noise = 0;              // breath or pick noise at the attack, 0..1
    std::vector<int> chord = {0};  // semitones above the played note
    std::vector<double> partialRatios; // inharmonic ratios for struck bars (unlooped only)
};
// Called by the composer for each instrument of a track (once per chord voicing).
ModSample MakeTone(const ToneRecipe &recipe);

enum class Drum { Kick, Snare, ClosedHat, OpenHat, KickCrash, KickClap, Clap, TomHigh, TomLow, Shaker };

// The drum sounds of one track; each track tunes its own kit.
struct DrumKit {
    double kickHz = 52;   // where the kick's sweep ends
    double kickDecay = 0.22;
    double snareHz = 190;
    double snareNoise = 0.8; // noise against tone
    double hatHz = 8000;     // the hats' high-pass
    unsigned seed = 1;
};
// Drums are made at the rate of the note they are played on.
const int kDrumNote = 24;   // C-3
const int kCymbalNote = 35; // B-3, the highest rate, for hats and cymbals
// Called by the composer for each drum of a track's kit; DrumPlayNote is the note
// the drum must be played on to sound as made.
ModSample MakeDrum(Drum drum, const DrumKit &kit);
int DrumPlayNote(Drum drum);
