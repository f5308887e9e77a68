// stb_write.cpp -- stb_image_write for the tests' fixture pictures, compiled once.
// Its JPEG encoder shifts negative numbers left on purpose, so the build leaves this
// one file out of the shift checks.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
