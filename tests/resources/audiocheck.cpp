// audiocheck.cpp -- reading, rendering and measuring the generated sounds and tracks in tests.
#include "audiocheck.h"

#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>

// Turns sound files and modules into samples and measures them. File bytes go through ParseWav or
// RenderModule, whose ok flag tells whether the samples can be used, and Mono folds a stereo
// render for the measuring functions. Spectrum underlies Chroma, StrongestHz and Centroid, and
// Chroma's twelve sums are what ScaleShare and EstimateKey work on. A file that cannot be opened
// gives an empty vector, which ParseWav reports as not a WAVE file.
std::vector<uint8_t> ReadFileBytes(const std::string &path)
{
    std::vector<uint8_t> bytes;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(f);
    return bytes;
}

// Little-endian number, built from its last byte down: 44 AC gives 0xAC44, or 44100. The caller
// makes sure that the bytes exist.
static uint32_t LE(const std::vector<uint8_t> &b, size_t at, int size)
{
    uint32_t v = 0;
    for (int i = size - 1; i >= 0; i--) v = (v << 8) | b[at + i];
    return v;
}

WavFile ParseWav(const std::vector<uint8_t> &b)
{
    WavFile w;
    if (b.size() < 12 || memcmp(&b[0], "RIFF", 4) || memcmp(&b[8], "WAVE", 4)) {
        w.error = "not a WAVE file";
        return w;
    }
    size_t at = 12, dataAt = 0, dataSize = 0;
    bool fmt = false;
    while (at + 8 <= b.size()) {
        size_t size = LE(b, at + 4, 4);
        if (!memcmp(&b[at], "fmt ", 4) && size >= 16 && at + 24 <= b.size()) {
            w.format = (int)LE(b, at + 8, 2);
            w.channels = (int)LE(b, at + 10, 2);
            w.rate = (int)LE(b, at + 12, 4);
            w.bits = (int)LE(b, at + 22, 2);
            fmt = true;
        } else if (!memcmp(&b[at], "data", 4)) {
            dataAt = at + 8;
            // A data chunk that claims more than the file holds is cut to the bytes present.
            dataSize = std::min(size, b.size() - dataAt);
            break;
        }
        // Chunks are padded to an even length, so one of 5 bytes moves the position by 8 + 5 + 1 =
        // 14.
        at += 8 + size + (size & 1);
    }
    if (!fmt || !dataAt) {
        w.error = fmt ? "no data chunk" : "no fmt chunk";
        return w;
    }
    if (w.format != 1 || w.bits != 16 || w.channels < 1 || w.channels > 2) {
        w.error = "not 16-bit integer PCM";
        return w;
    }
    // The cast restores the sign before scaling, so -32768 becomes -1. An odd last byte is
    // ignored.
    for (size_t i = 0; i + 1 < dataSize; i += 2) w.samples.push_back((int16_t)LE(b, dataAt + i, 2) / 32768.0f);
    w.ok = true;
    return w;
}

Render RenderModule(const std::vector<uint8_t> &bytes, double seconds, int muteMask, double speed)
{
    Render r;
    xmp_context ctx = xmp_create_context();
    if (xmp_load_module_from_memory(ctx, bytes.data(), (long)bytes.size()) != 0) {
        xmp_free_context(ctx);
        return r;
    }
    xmp_module_info info;
    xmp_get_module_info(ctx, &info);
    r.channels = info.mod->chn;
    r.type = info.mod->type;
    xmp_start_player(ctx, 44100, 0);
    xmp_set_player(ctx, XMP_PLAYER_INTERP, XMP_INTERP_NEAREST);
    // libxmp's factor stretches time, hence the inverse: a speed of 1.25 is passed as 0.8.
    if (speed != 1.0) xmp_set_tempo_factor(ctx, 1.0 / speed);
    for (int ch = 0; ch < r.channels; ch++)
        if (muteMask & (1 << ch)) xmp_channel_mute(ctx, ch, 1);
    // Counts single values, two per stereo frame: half a second is 44100. Whole module frames are
    // appended, so the last one may overshoot and is trimmed after the loop.
    size_t wanted = (size_t)(seconds * 44100) * 2;
    r.stereo.reserve(wanted + 8192);
    bool failed = false;
    while (r.stereo.size() < wanted && !failed) {
        if (xmp_play_frame(ctx) != 0) {
            failed = true;
            break;
        }
        xmp_frame_info fi;
        xmp_get_frame_info(ctx, &fi);
        const int16_t *buf = (const int16_t *)fi.buffer;
        // buffer_size is in bytes, and each value takes two.
        r.stereo.insert(r.stereo.end(), buf, buf + fi.buffer_size / 2);
        r.loopCount = fi.loop_count;
        r.loopSeconds = fi.total_time / 1000.0;
    }
    r.stereo.resize(std::min(r.stereo.size(), wanted));
    xmp_end_player(ctx);
    xmp_release_module(ctx);
    xmp_free_context(ctx);
    r.ok = !failed;
    return r;
}

std::vector<float> Mono(const std::vector<int16_t> &stereo)
{
    std::vector<float> m(stereo.size() / 2);
    // Dividing by 65536 averages the two sides and scales to -1 .. 1 at once.
    for (size_t i = 0; i < m.size(); i++) m[i] = (stereo[2 * i] + stereo[2 * i + 1]) / 65536.0f;
    return m;
}

double Rms(const std::vector<float> &x)
{
    double s = 0;
    for (float v : x) s += (double)v * v;
    return x.empty() ? 0 : std::sqrt(s / x.size());
}

double Peak(const std::vector<float> &x)
{
    double p = 0;
    for (float v : x) p = std::max(p, (double)std::fabs(v));
    return p;
}

// The floor makes silence -180 dB instead of minus infinity.
double Db(double level) { return 20 * std::log10(std::max(level, 1e-9)); }

double LoudestWindow(const std::vector<float> &x, int window)
{
    double best = 0, sum = 0;
    for (size_t i = 0; i < x.size(); i++) {
        sum += (double)x[i] * x[i];
        // The sample leaving the window is subtracted, so each step costs the same for any window
        // length. A sound shorter than the window is still divided by the full window and reads
        // lower than its own RMS.
        if (i >= (size_t)window) sum -= (double)x[i - window] * x[i - window];
        best = std::max(best, sum);
    }
    return std::sqrt(std::max(best, 0.0) / window);
}

// In-place radix-2 transform; the length must be a power of two.
static void Fft(std::vector<std::complex<double>> &a)
{
    size_t n = a.size();
    // Puts the elements in bit-reversed order, as the passes below expect: with n = 8, index 1
    // trades places with 4. The test i < j keeps a pair from being swapped back.
    for (size_t i = 1, j = 0; i < n; i++) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        std::complex<double> w(std::cos(-2 * M_PI / len), std::sin(-2 * M_PI / len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> u(1, 0);
            for (size_t k = 0; k < len / 2; k++) {
                std::complex<double> x = a[i + k], y = a[i + k + len / 2] * u;
                a[i + k] = x + y;
                a[i + k + len / 2] = x - y;
                u *= w;
            }
        }
    }
}

// Magnitude spectra of Hann-windowed frames, summed.
static std::vector<double> Spectrum(const std::vector<float> &x, size_t size)
{
    std::vector<double> total(size / 2, 0);
    // Frames overlap by half. Input shorter than one frame gets a single frame padded with zeros;
    // in longer input an incomplete last frame is left out: 10000 samples at size 4096 give frames
    // at 0, 2048 and 4096.
    for (size_t start = 0; start + size <= std::max(x.size(), size); start += size / 2) {
        std::vector<std::complex<double>> frame(size);
        for (size_t i = 0; i < size; i++) {
            double v = start + i < x.size() ? x[start + i] : 0;
            frame[i] = v * (0.5 - 0.5 * std::cos(2 * M_PI * i / size));
        }
        Fft(frame);
        for (size_t k = 0; k < size / 2; k++) total[k] += std::abs(frame[k]);
        if (start + size >= x.size()) break;
    }
    return total;
}

double EstimateTempo(const std::vector<float> &mono, int rate)
{
    // Onset strength: rises of the energy in 10 ms hops; its autocorrelation peaks at the beat.
    int hop = rate / 100;
    std::vector<double> energy, onset;
    for (size_t i = 0; i + hop <= mono.size(); i += hop) {
        double e = 0;
        for (int k = 0; k < hop; k++) e += (double)mono[i + k] * mono[i + k];
        energy.push_back(std::log(1e-9 + e));
    }
    for (size_t i = 1; i < energy.size(); i++) onset.push_back(std::max(0.0, energy[i] - energy[i - 1]));
    double best = 0, bestBpm = 0;
    for (double bpm = 70; bpm <= 190; bpm += 0.25) {
        // A beat's length in 10 ms hops: 50 at 120 BPM. Summing over eight beats separates close
        // tempos: at 128 BPM one beat is 46.875 hops and rounds to 47, but eight are exactly 375.
        double lag = 6000.0 / bpm, score = 0;
        for (int m = 1; m <= 8; m++) {
            size_t l = (size_t)std::lround(lag * m);
            for (size_t i = 0; i + l < onset.size(); i++) score += onset[i] * onset[i + l];
        }
        // Silence never scores above 0, so it returns 0 BPM.
        if (score > best) best = score, bestBpm = bpm;
    }
    return bestBpm;
}

std::vector<double> Chroma(const std::vector<float> &mono, int rate, double lowHz, double highHz)
{
    // Long frames: below 200 Hz semitones are only a few hertz apart.
    const size_t size = 32768;
    std::vector<double> spectrum = Spectrum(mono, size), chroma(12, 0);
    for (size_t k = 1; k < spectrum.size(); k++) {
        double hz = (double)k * rate / size;
        if (hz < lowHz || hz > highHz) continue;
        // The nearest MIDI note modulo 12: 440 Hz is note 69, class 9 (A).
        int pc = (int)std::lround(12 * std::log2(hz / 440.0) + 69) % 12;
        chroma[pc] += spectrum[k] * spectrum[k];
    }
    return chroma;
}

double ScaleShare(const std::vector<double> &chroma)
{
    // the diatonic modes, and harmonic minor with its raised seventh
    static const int scales[2][7] = {{0, 2, 4, 5, 7, 9, 11}, {0, 2, 3, 5, 7, 8, 11}};
    // The tiny start value avoids 0/0 on silence, whose share is then 0.
    double total = 1e-30, best = 0;
    for (double v : chroma) total += v;
    for (const int *scale : scales)
        for (int t = 0; t < 12; t++) {
            double in = 0;
            for (int i = 0; i < 7; i++) in += chroma[(t + scale[i]) % 12];
            best = std::max(best, in / total);
        }
    return best;
}

Key EstimateKey(const std::vector<double> &chroma)
{
    // Krumhansl's probe-tone profiles.
    static const double major[12] = {6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88};
    static const double minor[12] = {6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17};
    // -2 lies below any correlation, so the first candidate replaces it. Silence correlates at 0
    // everywhere and stays at C major.
    Key best{0, false, -2};
    for (int m = 0; m < 2; m++)
        for (int t = 0; t < 12; t++) {
            double mx = 0, my = 0;
            // The chroma is rotated so that tonic t meets the profile's first entry: for t = 9,
            // A's energy is set against major[0].
            for (int i = 0; i < 12; i++) mx += chroma[(t + i) % 12] / 12, my += (m ? minor : major)[i] / 12;
            double sxy = 0, sxx = 0, syy = 0;
            for (int i = 0; i < 12; i++) {
                double dx = chroma[(t + i) % 12] - mx, dy = (m ? minor : major)[i] - my;
                sxy += dx * dy, sxx += dx * dx, syy += dy * dy;
            }
            double r = sxy / std::sqrt(sxx * syy + 1e-30);
            if (r > best.fit) best = {t, m == 1, r};
        }
    return best;
}

double StrongestHz(const std::vector<float> &mono, int rate)
{
    const size_t size = 16384;
    std::vector<double> s = Spectrum(mono, size);
    // Bin 0 is the constant offset, not a tone. Answers fall on whole bins, about 2.7 Hz apart at
    // 44100 Hz, so a 440 Hz tone reads as roughly 438.7.
    size_t best = 1;
    for (size_t k = 1; k < s.size(); k++)
        if (s[k] > s[best]) best = k;
    return (double)best * rate / size;
}

double Centroid(const std::vector<float> &mono, int rate)
{
    const size_t size = 4096;
    std::vector<double> s = Spectrum(mono, size);
    double num = 0, den = 0;
    for (size_t k = 1; k < s.size(); k++) num += s[k] * k, den += s[k];
    // Weighted by magnitude, where Chroma uses its square; silence gives 0.
    return den > 0 ? num / den * rate / size : 0;
}
