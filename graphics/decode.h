// decode.h -- JPEG and PNG files decoded to 8-bit RGB through libjpeg-turbo and libpng.
#pragma once

// The longest side a picture file may declare; the game's own pictures are at most
// 640 by 730, so anything longer is treated as damaged before memory is asked for it.
enum { MaxPictureSide = 4096 };

// LoadPicture calls this for the file it chose. The format is told by the file's first
// bytes, not by its name. Gives a malloc'd buffer of width * height red, green, blue
// bytes, row after row (freed by the caller), or null for a file that can't be opened,
// is neither JPEG nor PNG, is damaged, or is larger than MaxPictureSide on a side.
unsigned char *DecodePictureFile(const char *path, int *width, int *height);
