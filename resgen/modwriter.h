// modwriter.h -- four-channel ProTracker ("M.K.") modules built in memory and written as bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

const int kModChannels = 4;
const int kModRows = 64;
const int kModNotes = 36; // C-1 .. B-3, the three octaves every player knows

// One 8-bit signed sample; a loop length of 0 means the sample plays once.
struct ModSample {
    std::string name;
    std::vector<int8_t> data;
    int volume = 64;   // 0..64
    int finetune = 0;  // -8..7, eighths of a semitone
    int loopStart = 0; // bytes; even
    int loopLength = 0;
};

// note: -1 empty, else 0..35 (C-1 .. B-3); sample: 0 none, else 1..31.
struct ModCell {
    int note = -1;
    int sample = 0;
    int effect = 0;
    int param = 0;
};

struct ModPattern {
    ModCell cells[kModRows][kModChannels];
};

struct Module {
    std::string title;
    std::vector<ModSample> samples; // at most 31
    std::vector<ModPattern> patterns; // at most 64
    std::vector<int> order;           // 1..128 pattern numbers
};

// ProTracker period of a note 0..35 at finetune 0.
int ModPeriod(int note);

// The file's bytes. Called by the music generator once a track is composed.
std::vector<uint8_t> WriteModule(const Module &module);
