// Image files: PNG with the platform's own encoder (WIC on Windows).
#pragma once

#include "platform/GfxDevice.h"

namespace platform {

// Writes the image's colour channels as an opaque 24-bit PNG file: what a
// screen shows of the pixels, whose alpha it ignores. False when the file
// cannot be written.
bool WritePngFile(const char* path, const gfx::Image& image);
// Writes all four channels as a 32-bit PNG file with its alpha, as a
// texture holds them. False when the file cannot be written.
bool WritePngFileWithAlpha(const char* path, const gfx::Image& image);

// Paths are Windows paths, as the settings hold them: on other systems a
// backslash separates folders as a slash does.

}  // namespace platform
