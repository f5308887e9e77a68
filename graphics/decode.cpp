// decode.cpp -- JPEG and PNG files decoded to 8-bit RGB through libjpeg-turbo and libpng.
//
// Both libraries report a damaged file by calling an error routine that must not
// return; ours jump back to the decoder's setjmp, which frees what it had and gives
// null. Nothing with a destructor lives in these functions, so the jump skips none.
#include "graphics/decode.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

// ---- JPEG ----

struct JpegFailure {
    jpeg_error_mgr manager; // first, so the library's pointer to it is a pointer to this
    jmp_buf jump;
};

[[noreturn]] static void JpegFail(j_common_ptr cinfo) { longjmp(((JpegFailure *)cinfo->err)->jump, 1); }

// libjpeg only warns of a file cut short or of corrupt data and decodes on, padding
// what is missing with grey: the game would show half a picture. Those warnings fail
// the decoding, as a damaged PNG does; the few that change no pixel (an unknown JFIF
// revision or colour transform, odd scan numbers of a sequential file, a bad colour
// profile, which the game never reads) do not. Nothing is printed.
static void JpegMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0) return; // traces
    switch (cinfo->err->msg_code) {
    case JWRN_JFIF_MAJOR:
    case JWRN_ADOBE_XFORM:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_ICC: return;
    default: JpegFail(cinfo);
    }
}

// libjpeg gives CMYK (and YCCK, which it converts to CMYK) as stored by Adobe's
// programs, inks inverted, so each colour is the ink value scaled by black.
static void InksToRgb(const unsigned char *inks, unsigned char *rgb, int width)
{
    for (int x = 0; x < width; x++, inks += 4, rgb += 3)
        for (int ch = 0; ch < 3; ch++) {
            unsigned t = (unsigned)inks[ch] * inks[3] + 128;
            rgb[ch] = (unsigned char)((t + (t >> 8)) >> 8); // t / 255, rounded
        }
}

static unsigned char *DecodeJpeg(FILE *file, int *width, int *height)
{
    jpeg_decompress_struct cinfo;
    JpegFailure failure;
    unsigned char *volatile rgb = nullptr;
    unsigned char *volatile inks = nullptr; // one row of CMYK
    memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = JpegFail;
    failure.manager.emit_message = JpegMessage;
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&cinfo);
        free(inks);
        free(rgb);
        return nullptr;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.image_width > MaxPictureSide || cinfo.image_height > MaxPictureSide)
        JpegFail((j_common_ptr)&cinfo);
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const int w = (int)cinfo.output_width, h = (int)cinfo.output_height;
    rgb = (unsigned char *)malloc((size_t)w * h * 3);
    if (cmyk) inks = (unsigned char *)malloc((size_t)w * 4);
    if (!rgb || (cmyk && !inks)) JpegFail((j_common_ptr)&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
        unsigned char *out = rgb + (size_t)cinfo.output_scanline * w * 3;
        JSAMPROW row = cmyk ? inks : out;
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) JpegFail((j_common_ptr)&cinfo);
        if (cmyk) InksToRgb(inks, out, w);
    }
    // No jpeg_finish_decompress: whatever follows the last row cannot change the picture.
    jpeg_destroy_decompress(&cinfo);
    free(inks);
    *width = w;
    *height = h;
    return rgb;
}

// ---- PNG ----

[[noreturn]] static void PngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
static void PngQuiet(png_structp, png_const_charp) {}

// Every colour type and depth becomes 8-bit RGB: palettes and grey are expanded,
// 16-bit channels keep their high byte and alpha is dropped.
static void AskForRgb(png_structp png)
{
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
}

static unsigned char *DecodePng(FILE *file, int *width, int *height)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngQuiet);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    unsigned char *volatile rgb = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        free(rgb);
        return nullptr;
    }
    // The header's size is checked before anything of that size is asked for; libpng
    // also refuses a data chunk longer than such a picture could need.
    png_set_user_limits(png, MaxPictureSide, MaxPictureSide);
    png_init_io(png, file);
    png_read_info(png, info);
    AskForRgb(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const int w = (int)png_get_image_width(png, info), h = (int)png_get_image_height(png, info);
    if (png_get_rowbytes(png, info) != (size_t)w * 3) png_error(png, "not 8-bit RGB");
    rgb = (unsigned char *)malloc((size_t)w * h * 3);
    if (!rgb) png_error(png, "out of memory");
    // An interlaced picture comes in seven passes, each adding pixels to every row.
    for (int pass = 0; pass < passes; pass++)
        for (int y = 0; y < h; y++) png_read_row(png, rgb + (size_t)y * w * 3, nullptr);
    // No png_read_end: chunks after the pixels cannot change the picture.
    png_destroy_read_struct(&png, &info, nullptr);
    *width = w;
    *height = h;
    return rgb;
}

unsigned char *DecodePictureFile(const char *path, int *width, int *height)
{
    *width = *height = 0;
    FILE *file = fopen(path, "rb");
    if (!file) return nullptr;
    unsigned char head[8];
    const size_t got = fread(head, 1, sizeof head, file);
    rewind(file);
    unsigned char *rgb = nullptr;
    if (got >= 2 && head[0] == 0xFF && head[1] == 0xD8)
        rgb = DecodeJpeg(file, width, height);
    else if (got == sizeof head && png_sig_cmp(head, 0, sizeof head) == 0)
        rgb = DecodePng(file, width, height);
    fclose(file);
    return rgb;
}
