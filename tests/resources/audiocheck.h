// audiocheck.h -- reading, rendering and measuring the generated sounds and tracks in tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> ReadFileBytes(const std::string &path);

// A parsed RIFF/WAVE file; samples are interleaved and scaled to -1 .. 1.
struct WavFile {
    bool ok = false;
    std::string error;
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<float> samples;
    double Seconds() const { return channels && rate ? samples.size() / (double)channels / rate : 0; }
};
WavFile ParseWav(const std::vector<uint8_t> &bytes);

// A module rendered by libxmp as the game plays it: 44100 Hz stereo, no interpolation.
struct Render {
    bool ok = false;
    int channels = 0;      // of the module
    std::string type;      // libxmp's name for the format
    int loopCount = 0;     // times the song passed its end
    double loopSeconds = 0; // libxmp's estimate of one pass through the song
    std::vector<int16_t> stereo;
};
// muteMask: bit n silences channel n. speed: the game's speed-up factor.
Render RenderModule(const std::vector<uint8_t> &bytes, double seconds, int muteMask = 0,
                    double speed = 1.0);

std::vector<float> Mono(const std::vector<int16_t> &stereo);
double Rms(const std::vector<float> &x);
double Peak(const std::vector<float> &x);
double Db(double level);
// The RMS of the loudest window of the given length.
double LoudestWindow(const std::vector<float> &x, int window);

// Beats per minute of the strongest pulse between 70 and 190 BPM.
double EstimateTempo(const std::vector<float> &mono, int rate);

// Energy per pitch class (C = 0) from the spectrum between lowHz and highHz (where the
// notes' fundamentals lie rather than their harmonics), and the best-fitting key:
// tonic 0..11, minor or not, with the correlation against the key profile.
std::vector<double> Chroma(const std::vector<float> &mono, int rate, double lowHz = 50,
                           double highHz = 1100);
// The largest share of the energy that one seven-note scale holds.
double ScaleShare(const std::vector<double> &chroma);
struct Key {
    int tonic;
    bool minor;
    double fit;
};
Key EstimateKey(const std::vector<double> &chroma);
// Frequency in Hz of the strongest spectral peak, and the spectral centroid.
double StrongestHz(const std::vector<float> &mono, int rate);
double Centroid(const std::vector<float> &mono, int rate);
