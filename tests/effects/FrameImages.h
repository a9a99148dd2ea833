// Frame images of the effect tests: dumped PNG files read back with the
// Windows Imaging Component, pixels and their channels, comparison with the
// golden images kept beside the tests, and the test's folders as Windows
// paths.
#pragma once

#include "platform/GfxDevice.h"

#include <cstdint>
#include <string>

namespace effects {

struct Channels {
    int r, g, b;
};

Channels ChannelsOf(uint32_t pixel);
Channels PixelAt(const gfx::Image& image, int x, int y);

// False when the file cannot be read; the pixels are 0xAARRGGBB.
bool ReadPngFile(const std::string& path, gfx::Image* image);

// Compares the image with golden/NAME.png, each channel within tolerance;
// with VOSTREL_UPDATE_GOLDENS set in the environment it writes the golden
// instead. Gives a failure text, or an empty one.
std::string CompareWithGolden(const gfx::Image& image, const std::string& name, int tolerance);

// A Windows path for a path of the build machine (Wine's drive Z:).
std::string WindowsPath(const std::string& unixPath);
// A fresh, empty folder under the test's work folder.
std::string FreshWorkFolder(const std::string& name);
// The dumped frame of that number in the folder.
std::string DumpedFrame(const std::string& folder, int frame);

}  // namespace effects
