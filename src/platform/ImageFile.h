// Image files: PNG with the platform's own encoder (WIC on Windows).
#pragma once

#include "platform/GfxDevice.h"

namespace platform {

// Writes the image's colour channels as an opaque 24-bit PNG file: what a
// screen shows of the pixels, whose alpha it ignores. False when the file
// cannot be written.
bool WritePngFile(const char* path, const gfx::Image& image);

}  // namespace platform
