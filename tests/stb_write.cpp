// stb_write.cpp -- stb_image_write for the tests' fixture pictures, compiled once.
// Not our code: the sanitized build compiles it optimised and unchecked (its JPEG encoder
// shifts negative numbers left on purpose).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
