// test_decode.cpp -- picture decoding through LoadPicture: PNG layouts and JPEG colour spaces to RGB, damaged files to the empty surface.
#include <gtest/gtest.h>

#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include "graphics/decode.h"
#include "graphics/picture.h"
#include "support.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// ---- Writing test files with the libraries themselves ----

struct PngLayout {
    const char *name;
    int colourType, bitDepth;
    bool interlaced;
    // Writes the sample row for pixel row y of a w-wide picture; expected() gives the
    // RGB the decoder should deliver for pixel (x, y).
    Bytes (*row)(int w, int y);
    uint32_t (*expected)(int x, int y);
};

// A 5 by 4 picture: each row a different level, each column a step brighter.
static uint8_t Level(int x, int y) { return (uint8_t)(40 * y + 30 * x + 7); }

static Bytes GreyRow8(int w, int y)
{
    Bytes r;
    for (int x = 0; x < w; x++) r.push_back(Level(x, y));
    return r;
}
static uint32_t GreyRgb(int x, int y) { return Level(x, y) * 0x010101u; }

static Bytes GreyRow16(int w, int y)
{
    Bytes r;
    for (int x = 0; x < w; x++) {
        r.push_back(Level(x, y)); // the high byte is what survives
        r.push_back(0xA5);
    }
    return r;
}

static Bytes GreyAlphaRow(int w, int y)
{
    Bytes r;
    for (int x = 0; x < w; x++) {
        r.push_back(Level(x, y));
        r.push_back((uint8_t)(x * 60)); // alpha is dropped, not blended
    }
    return r;
}

// One bit per pixel, most significant first: a checkerboard of black and white.
static Bytes GreyRow1(int w, int y)
{
    Bytes r((w + 7) / 8, 0);
    for (int x = 0; x < w; x++)
        if ((x + y) % 2) r[x / 8] |= (uint8_t)(0x80 >> (x % 8));
    return r;
}
static uint32_t Checker(int x, int y) { return (x + y) % 2 ? 0xFFFFFFu : 0; }

static uint32_t Colour(int x, int y) { return (uint32_t)Level(x, y) << 16 | (uint32_t)(255 - Level(x, y)) << 8 | (uint32_t)(x * 50); }

static Bytes RgbRow8(int w, int y)
{
    Bytes r;
    for (int x = 0; x < w; x++)
        for (int shift = 16; shift >= 0; shift -= 8) r.push_back((uint8_t)(Colour(x, y) >> shift));
    return r;
}

static Bytes RgbRow16(int w, int y)
{
    Bytes r;
    for (int x = 0; x < w; x++)
        for (int shift = 16; shift >= 0; shift -= 8) {
            r.push_back((uint8_t)(Colour(x, y) >> shift));
            r.push_back(0x5A);
        }
    return r;
}

static Bytes RgbaRow(int w, int y)
{
    Bytes r;
    for (int x = 0; x < w; x++) {
        for (int shift = 16; shift >= 0; shift -= 8) r.push_back((uint8_t)(Colour(x, y) >> shift));
        r.push_back((uint8_t)(255 - x));
    }
    return r;
}

// Four bits per pixel, two pixels a byte, indexing the palette below.
static const uint32_t paletteColours[4] = {0x102030, 0xF0E0D0, 0x00FF00, 0x808080};
static Bytes PaletteRow4(int w, int y)
{
    Bytes r((w + 1) / 2, 0);
    for (int x = 0; x < w; x++) r[x / 2] |= (uint8_t)(((x + y) % 4) << (x % 2 ? 0 : 4));
    return r;
}
static uint32_t PaletteRgb(int x, int y) { return paletteColours[(x + y) % 4]; }

static const PngLayout pngLayouts[] = {
    {"grey 1-bit", PNG_COLOR_TYPE_GRAY, 1, false, GreyRow1, Checker},
    {"grey 8-bit", PNG_COLOR_TYPE_GRAY, 8, false, GreyRow8, GreyRgb},
    {"grey 16-bit", PNG_COLOR_TYPE_GRAY, 16, false, GreyRow16, GreyRgb},
    {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, GreyAlphaRow, GreyRgb},
    {"palette 4-bit", PNG_COLOR_TYPE_PALETTE, 4, false, PaletteRow4, PaletteRgb},
    {"rgb 8-bit", PNG_COLOR_TYPE_RGB, 8, false, RgbRow8, Colour},
    {"rgb 16-bit", PNG_COLOR_TYPE_RGB, 16, false, RgbRow16, Colour},
    {"rgba", PNG_COLOR_TYPE_RGBA, 8, false, RgbaRow, Colour},
    {"rgb interlaced", PNG_COLOR_TYPE_RGB, 8, true, RgbRow8, Colour},
    {"palette interlaced", PNG_COLOR_TYPE_PALETTE, 4, true, PaletteRow4, PaletteRgb},
};

static void WritePng(const std::string &path, int w, int h, const PngLayout &layout)
{
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, layout.bitDepth, layout.colourType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (layout.colourType == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[4];
        for (int i = 0; i < 4; i++)
            palette[i] = {(png_byte)(paletteColours[i] >> 16), (png_byte)(paletteColours[i] >> 8),
                          (png_byte)paletteColours[i]};
        png_set_PLTE(png, info, palette, 4);
        png_byte alpha[1] = {0}; // a see-through entry must still come out as its colour
        png_set_tRNS(png, info, alpha, 1, nullptr);
    }
    png_write_info(png, info);
    std::vector<Bytes> rows;
    for (int y = 0; y < h; y++) rows.push_back(layout.row(w, y));
    std::vector<png_bytep> pointers;
    for (Bytes &r : rows) pointers.push_back(r.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    fclose(f);
}

// A JPEG of w by h in the given colour space: grey, the normal YCbCr from RGB, or
// Adobe-style CMYK (inks stored inverted). value(x, y, channel) gives each sample.
static void WriteJpeg(const std::string &path, int w, int h, J_COLOR_SPACE space, int channels,
                      uint8_t (*value)(int x, int y, int channel))
{
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = w;
    cinfo.image_height = h;
    cinfo.input_components = channels;
    cinfo.in_color_space = space;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    Bytes row((size_t)w * channels);
    while (cinfo.next_scanline < cinfo.image_height) {
        for (int x = 0; x < w; x++)
            for (int c = 0; c < channels; c++) row[x * channels + c] = value(x, cinfo.next_scanline, c);
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    fclose(f);
}

static uint8_t FlatGrey(int, int, int) { return 90; }
// Inverted inks: cyan ink 0 (stored 255), magenta full (stored 0), yellow half, black 20%.
static uint8_t AdobeInks(int, int, int channel)
{
    static const uint8_t stored[4] = {255, 0, 128, 204};
    return stored[channel];
}

static bool Near(uint32_t got, uint32_t want, int tolerance)
{
    for (int shift = 0; shift <= 16; shift += 8) {
        int a = (int)((got >> shift) & 0xFF), b = (int)((want >> shift) & 0xFF);
        if (a - b > tolerance || b - a > tolerance) return false;
    }
    return true;
}

// ---- The largest single allocation, where the sanitizer lets us see it ----

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void *, size_t),
                                                         void (*)(const volatile void *));
static std::atomic<bool> watching;
static std::atomic<size_t> largest;
static void OnMalloc(const volatile void *, size_t size)
{
    if (watching && size > largest) largest = size;
}
static void OnFree(const volatile void *) {}
static const bool allocationsSeen = true;
#else
static const bool allocationsSeen = false;
#endif

// LoadPicture under watch: the surface, and the largest block asked for meanwhile
// (0 in a build without the sanitizer, which cannot see it).
static SDL_Surface *WatchedLoad(int number, size_t *largestBlock)
{
#if defined(__SANITIZE_ADDRESS__)
    static bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    EXPECT_TRUE(installed);
    largest = 0;
    watching = true;
#endif
    SDL_Surface *s = LoadPicture(number, 0);
#if defined(__SANITIZE_ADDRESS__)
    watching = false;
    *largestBlock = largest;
#else
    *largestBlock = 0;
#endif
    return s;
}

static void ExpectEmpty(SDL_Surface *s)
{
    ASSERT_NE(s, nullptr) << "a damaged file that exists gives an empty surface, not none";
    EXPECT_EQ(s->w, 0);
    EXPECT_EQ(s->h, 0);
    SDL_FreeSurface(s);
}

// ---- Tests ----

TEST(PictureDecoding, EveryPngLayoutComesOutAsRgb)
{
    TempResourceFolder folder;
    for (const PngLayout &layout : pngLayouts) {
        SCOPED_TRACE(layout.name);
        WritePng(folder.path() + "/PICT_400.png", 5, 4, layout);
        SDL_Surface *s = LoadPicture(400, 0);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->w, 5);
        ASSERT_EQ(s->h, 4);
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 5; x++)
                EXPECT_EQ(Pixel32At(s, x, y) & 0xFFFFFF, layout.expected(x, y)) << x << "," << y;
        SDL_FreeSurface(s);
    }
}

TEST(PictureDecoding, GreyAndCmykJpegsComeOutAsRgb)
{
    TempResourceFolder folder;
    WriteJpeg(folder.path() + "/PICT_401.jpg", 16, 8, JCS_GRAYSCALE, 1, FlatGrey);
    WriteJpeg(folder.path() + "/PICT_402.jpg", 16, 8, JCS_CMYK, 4, AdobeInks);
    SDL_Surface *grey = LoadPicture(401, 0), *inks = LoadPicture(402, 0);
    ASSERT_NE(grey, nullptr);
    ASSERT_NE(inks, nullptr);
    EXPECT_EQ(grey->w, 16);
    EXPECT_EQ(inks->h, 8);
    EXPECT_TRUE(Near(Pixel32At(grey, 7, 3), 0x5A5A5A, 1));
    // Red = 255 * 204 / 255, green = 0, blue = 128 * 204 / 255.
    EXPECT_TRUE(Near(Pixel32At(inks, 7, 3), 0xCC0066, 2)) << std::hex << Pixel32At(inks, 7, 3);
    SDL_FreeSurface(grey);
    SDL_FreeSurface(inks);
}

TEST(PictureDecoding, TheContentDecidesTheFormatNotTheName)
{
    TempResourceFolder folder;
    WriteJpeg(folder.path() + "/PICT_403.png", 8, 8, JCS_GRAYSCALE, 1, FlatGrey);
    WritePng(folder.path() + "/PICT_404.jpg", 5, 4, pngLayouts[1]);
    SDL_Surface *jpeg = LoadPicture(403, 0), *png = LoadPicture(404, 0);
    ASSERT_NE(jpeg, nullptr);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(jpeg->w, 8);
    EXPECT_EQ(png->w, 5);
    SDL_FreeSurface(jpeg);
    SDL_FreeSurface(png);
}

TEST(PictureDecoding, SidesUpToTheLimitLoadAndLongerOnesAreDamaged)
{
    TempResourceFolder folder;
    PngLayout wide = pngLayouts[1];
    WritePng(folder.path() + "/PICT_405.png", MaxPictureSide, 1, wide);
    WritePng(folder.path() + "/PICT_406.png", MaxPictureSide + 1, 1, wide);
    WriteJpeg(folder.path() + "/PICT_407.jpg", 8, MaxPictureSide, JCS_GRAYSCALE, 1, FlatGrey);
    WriteJpeg(folder.path() + "/PICT_408.jpg", 8, MaxPictureSide + 1, JCS_GRAYSCALE, 1, FlatGrey);
    SDL_Surface *png = LoadPicture(405, 0), *jpeg = LoadPicture(407, 0);
    ASSERT_NE(png, nullptr);
    ASSERT_NE(jpeg, nullptr);
    EXPECT_EQ(png->w, MaxPictureSide);
    EXPECT_EQ(jpeg->h, MaxPictureSide);
    SDL_FreeSurface(png);
    SDL_FreeSurface(jpeg);
    ExpectEmpty(LoadPicture(406, 0));
    ExpectEmpty(LoadPicture(408, 0));
}

// ---- Damaged files ----

static uint32_t Crc(const Bytes &typeAndData)
{
    return (uint32_t)crc32(0, typeAndData.data(), (unsigned)typeAndData.size());
}

static void PutBig32(Bytes *out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back((uint8_t)(v >> shift));
}

// A PNG chunk with its CRC; declared overrides the length field.
static void PutChunk(Bytes *out, const char *type, const Bytes &data, int64_t declared = -1)
{
    PutBig32(out, declared < 0 ? (uint32_t)data.size() : (uint32_t)declared);
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out->insert(out->end(), body.begin(), body.end());
    PutBig32(out, Crc(body));
}

// Signature and the header of a 4 by 4 8-bit RGB picture.
static Bytes PngStart(void)
{
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutBig32(&header, 4);
    PutBig32(&header, 4);
    header.insert(header.end(), {8, 2, 0, 0, 0});
    PutChunk(&out, "IHDR", header);
    return out;
}

// The compressed rows of that picture: filter byte 0 and four grey-blue pixels each.
static Bytes PngPixels(void)
{
    Bytes raw;
    for (int y = 0; y < 4; y++) {
        raw.push_back(0);
        for (int x = 0; x < 4; x++) raw.insert(raw.end(), {0x10, 0x20, 0x30});
    }
    uLongf size = compressBound(raw.size());
    Bytes packed(size);
    compress(packed.data(), &size, raw.data(), raw.size());
    packed.resize(size);
    return packed;
}

static Bytes EmptyFirstDataChunk(void)
{
    Bytes out = PngStart();
    PutChunk(&out, "IDAT", {});
    PutChunk(&out, "IDAT", PngPixels());
    PutChunk(&out, "IEND", {});
    return out;
}

// A data chunk that claims 2 GiB less one byte and ends after eight.
static Bytes HugeDataChunk(void)
{
    Bytes out = PngStart();
    PutBig32(&out, 0x7FFFFFFF);
    out.insert(out.end(), {'I', 'D', 'A', 'T'});
    Bytes pixels = PngPixels();
    out.insert(out.end(), pixels.begin(), pixels.begin() + 8);
    return out;
}

// Start of image, then a Huffman table whose sixteen code counts begin 255, 255, 255
// (more codes than a table holds), and the file ends there.
static Bytes OverfullHuffmanTable(void) { return {0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x13, 0x00, 0xFF, 0xFF, 0xFF}; }

struct DamagedFile {
    const char *name;
    const char *fileName;
    Bytes (*bytes)(void);
};

static Bytes Truncated(void)
{
    Bytes whole = EmptyFirstDataChunk();
    return Bytes(whole.begin(), whole.begin() + 60);
}
static Bytes SignatureOnly(void)
{
    Bytes start = PngStart();
    return Bytes(start.begin(), start.begin() + 8);
}
// An empty data chunk and then the end: no pixels at all.
static Bytes NoPixelData(void)
{
    Bytes out = PngStart();
    PutChunk(&out, "IDAT", {});
    PutChunk(&out, "IEND", {});
    return out;
}
static Bytes StartOfImageOnly(void) { return {0xFF, 0xD8}; }
static Bytes EmptyFile(void) { return {}; }
// An IHDR that declares 100000 by 100000 pixels, then nothing.
static Bytes VastHeader(void)
{
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, header;
    PutBig32(&header, 100000);
    PutBig32(&header, 100000);
    header.insert(header.end(), {8, 2, 0, 0, 0});
    PutChunk(&out, "IHDR", header);
    return out;
}

// A 96 by 64 picture of changing colours as a JPEG, in one scan or in several.
static Bytes WholeJpeg(bool progressive)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = 96;
    cinfo.image_height = 64;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    Bytes row(96 * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        int y = (int)cinfo.next_scanline;
        for (int x = 0; x < 96; x++)
            row[x * 3] = (uint8_t)(x * 5 + y), row[x * 3 + 1] = (uint8_t)(y * 7 ^ x), row[x * 3 + 2] = (uint8_t)(x * y);
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes whole(out, out + size);
    free(out);
    return whole;
}

static Bytes Halved(Bytes whole)
{
    whole.resize(whole.size() / 2);
    return whole;
}
static Bytes HalfJpeg(void) { return Halved(WholeJpeg(false)); }
static Bytes HalfProgressiveJpeg(void) { return Halved(WholeJpeg(true)); }
// The middle third of the file overwritten with noise (a fixed sequence).
static Bytes NoisyJpeg(void)
{
    Bytes file = WholeJpeg(false);
    uint32_t seed = 12345;
    for (size_t i = file.size() / 3; i < file.size() * 2 / 3; i++) {
        seed = seed * 1103515245u + 12345u;
        file[i] = (uint8_t)(seed >> 16);
    }
    return file;
}

static const DamagedFile damagedFiles[] = {
    {"JPEG cut to half its length", "PICT_500.jpg", HalfJpeg},
    {"progressive JPEG cut to half its length", "PICT_500.jpg", HalfProgressiveJpeg},
    {"JPEG with noise over its middle", "PICT_500.jpg", NoisyJpeg},
    {"overfull Huffman table", "PICT_500.jpg", OverfullHuffmanTable},
    {"empty data chunk and no other", "PICT_500.png", NoPixelData},
    {"data chunk claiming 2 GiB", "PICT_500.png", HugeDataChunk},
    {"PNG cut short", "PICT_500.png", Truncated},
    {"PNG signature alone", "PICT_500.png", SignatureOnly},
    {"JPEG start alone", "PICT_500.jpg", StartOfImageOnly},
    {"empty file", "PICT_500.png", EmptyFile},
    {"header of 100000 by 100000", "PICT_500.png", VastHeader},
};

// An empty first data chunk is legal PNG (the pixels are the data chunks joined), so
// with the pixels in the next chunk the picture loads whole.
TEST(PictureDecoding, AnEmptyFirstDataChunkStillGivesThePicture)
{
    TempResourceFolder folder;
    Bytes file = EmptyFirstDataChunk();
    folder.WriteFile("PICT_501.png", file.data(), file.size());
    size_t largestBlock;
    SDL_Surface *s = WatchedLoad(501, &largestBlock);
    EXPECT_LT(largestBlock, (size_t)1 << 20);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->w, 4);
    EXPECT_EQ(Pixel32At(s, 3, 3) & 0xFFFFFF, 0x102030u);
    SDL_FreeSurface(s);
}

// The JPEGs the damaged ones are cut from load whole, so what damages them is the cut.
TEST(PictureDecoding, TheWholeJpegsOfTheDamagedOnesLoad)
{
    for (bool progressive : {false, true}) {
        TempResourceFolder folder;
        Bytes file = WholeJpeg(progressive);
        folder.WriteFile("PICT_503.jpg", file.data(), file.size());
        SDL_Surface *s = LoadPicture(503, 0);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->w, 96) << progressive;
        EXPECT_EQ(s->h, 64) << progressive;
        SDL_FreeSurface(s);
    }
}

// Each damaging file ends on the ordinary damaged-picture path, and the sanitizer
// build sees no block anywhere near the sizes such files claim.
TEST(PictureDecoding, DamagedFilesGiveTheEmptySurfaceWithoutLargeAllocations)
{
    for (const DamagedFile &d : damagedFiles) {
        SCOPED_TRACE(d.name);
        TempResourceFolder folder;
        Bytes file = d.bytes();
        folder.WriteFile(d.fileName, file.data(), file.size());
        size_t largestBlock;
        ExpectEmpty(WatchedLoad(500, &largestBlock));
        EXPECT_LT(largestBlock, (size_t)1 << 20);
    }
}

// The watch itself sees blocks: a picture of 300 by 200 needs its RGB rows at once.
TEST(PictureDecoding, TheAllocationWatchSeesAPictureBuffer)
{
    if (!allocationsSeen) GTEST_SKIP() << "only a sanitizer build can watch allocations";
    TempResourceFolder folder;
    WriteSolidPicture(folder, 502, 300, 200, 0x336699);
    size_t largestBlock;
    SDL_Surface *s = WatchedLoad(502, &largestBlock);
    ASSERT_NE(s, nullptr);
    EXPECT_GE(largestBlock, (size_t)300 * 200 * 3);
    SDL_FreeSurface(s);
}

} // namespace
