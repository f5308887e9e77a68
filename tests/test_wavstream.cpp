// test_wavstream.cpp -- the WAV stream: sample conversions, frame counts, chunk walking, every failure.
#include <functional>
#include <gtest/gtest.h>

#include "audio/wavstream.h"
#include "audiofixture.h"
#include "support.h"

// Builds WAV files in memory, puts them in a temporary folder and loads them through
// CMVoice_LoadWAV, then checks the voice's fields and the samples its fill produces. The
// chunk-size test also hands the bytes straight to WavParse, so that it sees the error text
// instead of a dead process. Files that must be refused are loaded inside EXPECT_DEATH, because
// the loader ends the process on failure. Voices from Load stay alive until the end of their test,
// so one test can hold several at once.
class WavTest : public testing::Test {
  protected:
    // Runs before the fixture's members are destroyed, so the voices go while the folder still
    // exists.
    void TearDown() override
    {
        for (CMVoice *v : made) CMVoice_Free(v);
    }
    // The running number gives each case its own file, so a later case can't overwrite one that an
    // earlier voice was loaded from. WriteFile takes the bare name, the loader the full path.
    std::string Write(const Bytes &bytes)
    {
        std::string name = "sound" + std::to_string(files++) + ".wav";
        folder.WriteFile(name, bytes.data(), bytes.size());
        return folder.path() + "/" + name;
    }
    // The fixture owns the voice returned: a test that freed it as well would free it twice.
    CMVoice *Load(const Bytes &bytes)
    {
        made.push_back(CMVoice_LoadWAV(Write(bytes).c_str()));
        return made.back();
    }
    // frames stereo frames from the voice's fill.
    static std::vector<int16_t> Fill(CMVoice *v, int frames)
    {
        // Prefilled with 12345, so a value that fill leaves unwritten shows up instead of passing
        // for silence.
        std::vector<int16_t> out((size_t)frames * 2, 12345);
        // fill counts single 16-bit values, not frames, hence the doubling.
        v->fill(v, out.data(), frames * 2);
        return out;
    }
    TempResourceFolder folder;
    std::vector<CMVoice *> made;
    int files = 0;
};

TEST_F(WavTest, SamplesBecomeSixteenBitStereo)
{
    // 8-bit samples are unsigned around 0x80 and scale by 256: 0xFF gives (255 - 128) * 256 =
    // 32512, so full positive scale is never reached. 16-bit samples are little-endian and signed:
    // 0x18, 0xFC is 0xFC18, or -1000. Mono goes to both sides.
    struct Case {
        int channels, bits;
        Bytes data;
        int16_t left, right;
    } cases[] = {
        {1, 8, {0x80}, 0, 0},
        {1, 8, {0x00}, -32768, -32768},
        {1, 8, {0xFF}, 32512, 32512},
        {1, 16, {0x34, 0x12}, 0x1234, 0x1234},
        {2, 8, {0x00, 0xFF}, -32768, 32512},
        {2, 16, {0x18, 0xFC, 0xE8, 0x03}, -1000, 1000},
    };
    for (const Case &c : cases) {
        CMVoice *v = Load(Wave(c.channels, c.bits, 22050, c.data));
        std::vector<int16_t> frame = Fill(v, 1);
        EXPECT_EQ(frame[0], c.left) << c.channels << " channels, " << c.bits << " bits";
        EXPECT_EQ(frame[1], c.right) << c.channels << " channels, " << c.bits << " bits";
    }
}

TEST_F(WavTest, FramesAreWholeFramesOfTheDataChunk)
{
    // A partial frame at the end is dropped: 1001 bytes of 4-byte frames give 250, and 3 bytes of
    // 2-byte frames give 1.
    struct Case {
        int channels, bits, bytes, frames;
    } cases[] = {{2, 16, 1000, 250}, {2, 16, 1001, 250}, {1, 8, 7, 7}, {2, 8, 5, 2}, {1, 16, 3, 1}};
    for (const Case &c : cases) {
        CMVoice *v = Load(Wave(c.channels, c.bits, 11025, Bytes(c.bytes, 0x80)));
        EXPECT_EQ(v->length, c.frames) << c.channels << "x" << c.bits << ", " << c.bytes << " bytes";
        EXPECT_EQ(v->samplerate, 11025);
        EXPECT_EQ(CMVoice_GetState(v), CMStopped);
    }
}

TEST_F(WavTest, OtherChunksAroundFmtAreSkipped)
{
    Bytes fmt = Chunk("fmt ", FmtBody(1, 1, 8000, 16));
    Bytes data = Chunk("data", Samples16({111, 222, 333}));
    struct Case {
        const char *layout;
        std::vector<Bytes> chunks;
    } cases[] = {
        {"list before fmt, fact between", {Chunk("LIST", Bytes(10, 'x')), fmt, Chunk("fact", Bytes(4, 0)), data}},
        // Odd sizes get no padding byte: the next chunk starts right after the body.
        {"odd-sized chunk between", {fmt, Chunk("junk", Bytes(3, 'j')), data}},
        {"data before fmt", {data, fmt}},
    };
    for (const Case &c : cases) {
        CMVoice *v = Load(Riff(c.chunks));
        EXPECT_EQ(v->length, 3) << c.layout;
        EXPECT_EQ(v->samplerate, 8000) << c.layout;
        EXPECT_EQ(Fill(v, 3), std::vector<int16_t>({111, 111, 222, 222, 333, 333})) << c.layout;
    }
}

TEST_F(WavTest, FillRepeatsTheDataWithoutAGapAndRewindStartsOver)
{
    std::vector<int16_t> values;
    for (int i = 0; i < 100; i++) values.push_back((int16_t)(i * 10));
    CMVoice *v = Load(Wave(1, 16, 44100, Samples16(values)));
    std::vector<int16_t> out = Fill(v, 128); // 256 values
    for (int i = 0; i < 128; i++) {
        // The data runs out inside this one fill: frame 99 is 990 and frame 100 is 0 again.
        int16_t expected = (int16_t)(i < 100 ? i * 10 : (i - 100) * 10);
        ASSERT_EQ(out[2 * i], expected) << "frame " << i;
        ASSERT_EQ(out[2 * i + 1], expected) << "frame " << i;
    }
    // The position is kept in frames and wraps with the data: 128 - 100 = 28. Without the rewind
    // the next frame would be 280.
    EXPECT_EQ(v->stream.wav.idx, 28);
    CMVoice_Rewind(v);
    EXPECT_EQ(Fill(v, 1), std::vector<int16_t>({0, 0}));
}

// Sizes that point past the end, or that would wrap a 32-bit offset back towards
// the start, never take the parser outside the file's bytes (ASan watches the reads).
TEST_F(WavTest, ChunkSizesNeverLeadOutsideTheFile)
{
    Bytes fmt = Chunk("fmt ", FmtBody(1, 2, 8000, 16));
    Bytes cutFmt = Riff({Chunk("fmt ", FmtBody(1, 2, 8000, 16))});
    // The cut falls inside the fmt body, while the chunk's header still claims all of it.
    cutFmt.resize(cutFmt.size() - 8);
    Bytes cutHeader = Riff({fmt});
    // Two bytes of an id, fewer than the 8 a chunk header needs.
    cutHeader.insert(cutHeader.end(), {'d', 'a'});
    // A null error means the parse must succeed; size is compared only then.
    struct Case {
        const char *what;
        Bytes file;
        const char *error;
        int64_t size;
    } cases[] = {
        {"data size past the end", Riff({fmt, Chunk("data", Bytes(10, 1), 1000)}), nullptr, 10},
        {"huge size before fmt", Riff({Chunk("LIST", Bytes(4, 0), 0xFFFFFFFF), fmt}), "no fmt chunk in WAVE", 0},
        // 12 + 8 + 0xFFFFFFF8 is 12 again in 32 bits: a walk that wraps would never end.
        {"size wrapping a 32-bit offset onto itself", Riff({Chunk("LIST", Bytes(4, 0), 0xFFFFFFF8), fmt}),
         "no fmt chunk in WAVE", 0},
        {"fmt cut before its fields end", cutFmt, "no fmt chunk in WAVE", 0},
        {"data header cut short", cutHeader, "no data chunk in WAVE", 0},
        {"huge size before data", Riff({fmt, Chunk("LIST", {}, 0xFFFFFFF0), Chunk("data", Bytes(4, 0))}),
         "no data chunk in WAVE", 0},
    };
    for (const Case &c : cases) {
        WavInfo info;
        const char *error = WavParse(c.file.data(), c.file.size(), &info);
        EXPECT_STREQ(error, c.error) << c.what;
        if (!error) {
            EXPECT_EQ(info.size, c.size) << c.what;
            // Stereo 16-bit frames take 4 bytes, so the 10 bytes present make 2 frames.
            EXPECT_EQ(info.frames, c.size / 4) << c.what;
        }
    }
    CMVoice *v = Load(cases[0].file);
    EXPECT_EQ(v->length, 2);
    // The stream keeps the clamped byte count, with the 2 bytes that fill no frame, not the 1000
    // claimed.
    EXPECT_EQ(v->stream.wav.size, 10);
}

using WavDeathTest = WavTest;

TEST_F(WavDeathTest, LoaderFailuresNameTheLoaderAndComeInOrder)
{
    Bytes data = Chunk("data", Bytes(8, 0));
    Bytes riffx = Wave(1, 8, 8000, Bytes(4, 0));
    riffx[3] = 'X';
    // Files with two faults pin the order of the checks: format, channels, bit depth, then rate.
    // Six channels of 24 bits must fail on the channels, and 24 bits at rate 0 on the depth.
    // 0x80000000 is one above the largest signed 32-bit value.
    struct Case {
        const char *what;
        Bytes file;
        const char *message;
    } cases[] = {
        {"RIFX", riffx, "not a WAVE file"},
        {"shorter than a RIFF header", Bytes({'R', 'I', 'F', 'F', 0, 0, 0, 0}), "not a WAVE file"},
        {"no fmt", Riff({data}), "no fmt chunk in WAVE"},
        {"float", Riff({Chunk("fmt ", FmtBody(3, 2, 8000, 16)), data}), "unsupported WAVE format"},
        {"float with 6 channels", Riff({Chunk("fmt ", FmtBody(3, 6, 8000, 24)), data}), "unsupported WAVE format"},
        {"6 channels", Riff({Chunk("fmt ", FmtBody(1, 6, 8000, 16)), data}), "unsupported channel count"},
        {"6 channels of 24 bits", Riff({Chunk("fmt ", FmtBody(1, 6, 8000, 24)), data}), "unsupported channel count"},
        {"24 bits", Riff({Chunk("fmt ", FmtBody(1, 2, 8000, 24)), data}), "unsupported bitdepth"},
        {"24 bits at rate 0", Riff({Chunk("fmt ", FmtBody(1, 2, 0, 24)), data}), "unsupported bitdepth"},
        {"rate 0", Riff({Chunk("fmt ", FmtBody(1, 2, 0, 16)), data}), "weird samplerate"},
        {"rate beyond 31 bits", Riff({Chunk("fmt ", FmtBody(1, 2, 0x80000000u, 16)), data}), "weird samplerate"},
        {"no data", Riff({Chunk("fmt ", FmtBody(1, 2, 8000, 16))}), "no data chunk in WAVE"},
    };
    for (const Case &c : cases) {
        std::string path = Write(c.file);
        // The pattern accepts any line number after the function's name, so edits to the loader
        // don't break the test.
        EXPECT_DEATH(CMVoice_LoadWAV(path.c_str()), std::string("CMVoice_LoadWAV:[0-9]+: ") + c.message)
            << c.what;
    }
    // A file that can't be opened ends with the same message as one with a bad header.
    EXPECT_DEATH(CMVoice_LoadWAV((folder.path() + "/absent.wav").c_str()),
                 "CMVoice_LoadWAV:[0-9]+: not a WAVE file");
}

TEST_F(WavDeathTest, StreamChecksAndUnknownLayoutsAreFatal)
{
    struct Case {
        const char *message;
        std::function<void(CMVoice *)> run;
    } cases[] = {
        {"StreamWav:[0-9]+: unknown pcmformat",
         [](CMVoice *v) {
             // Both cookies are still intact here, so the fill passes its check and fails only on
             // choosing a conversion.
             v->stream.wav.pcmformat = 0x33;
             Fill(v, 4);
         }},
        {"CMWavStream_Check:[0-9]+: VOIX cookie not found",
         [](CMVoice *v) {
             v->cookie = CMCookieDead;
             Fill(v, 4);
         }},
        {"CMWavStream_Check:[0-9]+: WAVS cookie not found",
         [](CMVoice *v) {
             // A cookie of another kind must be refused too, and rewinding checks it just as
             // filling does.
             v->stream.wav.cookie = CMCookieMod;
             CMVoice_Rewind(v);
         }},
        {"CMWavStream_Check:[0-9]+: WAVS cookie not found",
         [](CMVoice *) { CMWavStream_Check(CMVoice_New(8000, 10)); }},
    };
    for (const Case &c : cases) {
        CMVoice *v = Load(Wave(1, 8, 8000, Bytes(16, 0x80)));
        // The damage is done in the child process that EXPECT_DEATH starts. The parent's voice
        // keeps its cookies, so TearDown can still free it.
        EXPECT_DEATH(c.run(v), c.message);
    }
}
