// Reads PNG files through the Windows Imaging Component's decoder.
#pragma once

#include "platform/GfxDevice.h"

#include <string>

// The pixels as 0xAARRGGBB; false when the file cannot be read.
bool ReadPngFile(const std::string& path, gfx::Image* image);
