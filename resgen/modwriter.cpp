// modwriter.cpp -- writes four-channel ProTracker modules: header, order list, patterns, samples.
#include "resgen/modwriter.h"

#include <algorithm>

// The classic Amiga period table, C-1 .. B-3 at finetune 0.
static const int periodTable[kModNotes] = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113,
};

int ModPeriod(int note)
{
    // Notes outside the table take the nearest end, so 40 plays as 35 with period 113.
    return periodTable[std::clamp(note, 0, kModNotes - 1)];
}

static void PutText(std::vector<uint8_t> &out, const std::string &text, size_t width)
{
    for (size_t i = 0; i < width; i++)
        out.push_back(i < text.size() ? (uint8_t)text[i] : 0);
}

static void PutWord(std::vector<uint8_t> &out, int value)
{
    // Module words are big-endian, so the high byte goes first.
    out.push_back((uint8_t)(value >> 8));
    out.push_back((uint8_t)value);
}

// Lengths and loop points are stored in 16-bit words; a one-word loop means "no loop".
static void PutSampleHeader(std::vector<uint8_t> &out, const ModSample *s)
{
    PutText(out, s ? s->name : "", 22);
    if (!s) {
        PutWord(out, 0);
        out.push_back(0);
        out.push_back(0);
        PutWord(out, 0);
        PutWord(out, 1);
        return;
    }
    // The length is in words and drops an odd last byte; WriteModule cuts the data the same way,
    // or the following samples would be read from the wrong place.
    PutWord(out, (int)(s->data.size() / 2));
    out.push_back((uint8_t)(s->finetune & 15));
    out.push_back((uint8_t)std::clamp(s->volume, 0, 64));
    if (s->loopLength >= 2) {
        PutWord(out, s->loopStart / 2);
        PutWord(out, s->loopLength / 2);
    } else {
        PutWord(out, 0);
        PutWord(out, 1);
    }
}

static void PutCell(std::vector<uint8_t> &out, const ModCell &c)
{
    // A negative note means no new note and is stored as period 0. The test must come before
    // ModPeriod, which would clamp it to note 0.
    int period = c.note >= 0 ? ModPeriod(c.note) : 0;
    // The sample number is split around the 12-bit period. Sample 17 on note 12, period 428 or
    // 0x1AC, gives 0x11, 0xAC and then 0x1 in the upper half of the third byte.
    out.push_back((uint8_t)((c.sample & 0xF0) | (period >> 8)));
    out.push_back((uint8_t)period);
    out.push_back((uint8_t)(((c.sample & 15) << 4) | (c.effect & 15)));
    out.push_back((uint8_t)c.param);
}

std::vector<uint8_t> WriteModule(const Module &module)
{
    std::vector<uint8_t> out;
    PutText(out, module.title, 20);
    // The format has exactly 31 headers, so unused slots are written as empty ones.
    for (int i = 0; i < 31; i++)
        PutSampleHeader(out, i < (int)module.samples.size() ? &module.samples[i] : nullptr);
    out.push_back((uint8_t)module.order.size());
    out.push_back(127); // the old restart byte; the tracks loop with a position jump
    for (int i = 0; i < 128; i++)
        out.push_back(i < (int)module.order.size() ? (uint8_t)module.order[i] : 0);
    PutText(out, "M.K.", 4);
    for (const ModPattern &p : module.patterns)
        for (int row = 0; row < kModRows; row++)
            for (int ch = 0; ch < kModChannels; ch++)
                PutCell(out, p.cells[row][ch]);
    // Sample data carries no markers and must follow in the order of the headers.
    for (const ModSample &s : module.samples) {
        out.insert(out.end(), (const uint8_t *)s.data.data(),
                   (const uint8_t *)s.data.data() + s.data.size() / 2 * 2);
    }
    return out;
}
