// compose.h -- turns a track's plan into a module: harmony, bass, chords, melody and drums.
#pragma once
#include "resgen/instruments.h"
#include "resgen/modwriter.h"

enum class Mode { Major, Minor, Dorian, Mixolydian, HarmonicMinor, Phrygian, Lydian };
enum class BassStyle { Driving, Octaves, Pop, Ballad, Walking, Funk, Offbeat, Gallop, Waltz };
enum class ChordStyle { Pad, Stabs, Arpeggio, Chip, Pulse, Waltz };
enum class DrumStyle { Pop, FourFloor, Rock, HalfTime, Breakbeat, Swing, Waltz, Gallop };

// Everything that makes one track itself. Progressions are written one bar per word,
// as scale degrees 1..7; "1-5" splits a bar between two chords, "^" makes a chord major
// (the dominant of a minor key), "+" adds its seventh. The form lists sections:
// I intro (4 bars, played once), A verse, a verse with a new answer, B chorus, C bridge
// (8 bars each); the track loops back to the section after the intro.
struct TrackPlan {
    const char *title;
    int bpm;
    int beatsPerBar; // 4, or 3 for a waltz
    bool swing;
    int tonic;       // MIDI note of the key note
    Mode mode;
    const char *intro, *verse, *chorus, *bridge;
    const char *form;
    ToneRecipe lead, chords, bass;
    DrumKit kit;
    BassStyle bassStyle;
    ChordStyle chordStyle;
    DrumStyle drumStyle;
    int melodyDensity;             // 0 sparse .. 2 busy
    int melodyLow, melodyHigh;     // MIDI range of the tune
    int vibrato;                   // 4xy parameter for long notes; 0 for none
    unsigned seed;
};

// Channels, left and right in the Amiga manner: bass left, drums right, chords right,
// melody left.
enum { kBassChannel, kDrumChannel, kChordChannel, kLeadChannel };

// Called by the music generator for each track.
Module ComposeTrack(const TrackPlan &plan);

// Seconds from the loop point to the end: how long the track plays before it repeats.
double LoopSeconds(const TrackPlan &plan);
