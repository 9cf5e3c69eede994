#pragma once

extern "C" {
#include <libavutil/frame.h>
}

/// Writes `picture` as a 24-bit BMP file in its true colours: a 14-byte file header, a 40-byte
/// information header, then the rows bottom-up, each blue, green, red per pixel and padded with
/// zeros to a multiple of 4 bytes. 1 written; -1 no path; -2 a path of 3 characters or fewer;
/// -3 the file cannot be created (it exists already, or it cannot be written, or the picture
/// cannot be converted).
int write_bitmap_file(const char* path, const AVFrame& picture);
