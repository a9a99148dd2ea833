// PNG files through stb_image_write.
#include "platform/ImageFile.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <string>
#include <vector>

namespace platform {

namespace {

bool IsWritable(const gfx::Image& image)
{
    // Width is widened before the multiplication, so a large image cannot wrap at 32 bits and
    // match a short pixel array by chance.
    return image.width != 0 && image.height != 0 && image.pixels.size() == size_t(image.width) * image.height;
}

// Red, green, blue and, with four channels, alpha bytes per pixel.
bool WriteChannels(const char* path, const gfx::Image& image, int channels)
{
    if (!IsWritable(image))
        return false;
    std::vector<unsigned char> bytes;
    bytes.reserve(image.pixels.size() * size_t(channels));
    for (uint32_t pixel : image.pixels) {
        // Pixels hold alpha in the top byte and blue in the lowest: 0x80FF4020 gives FF, 40, 20
        // and then, with four channels, 80.
        bytes.push_back(static_cast<unsigned char>(pixel >> 16));
        bytes.push_back(static_cast<unsigned char>(pixel >> 8));
        bytes.push_back(static_cast<unsigned char>(pixel));
        if (channels == 4)
            bytes.push_back(static_cast<unsigned char>(pixel >> 24));
    }
    std::string nativePath = path;
    // Callers may pass Windows-style paths; here a backslash would otherwise become part of the
    // file name.
    std::replace(nativePath.begin(), nativePath.end(), '\\', '/');
    // The last argument is the row length in bytes, without padding: 640 pixels of 3 channels make
    // 1920.
    return stbi_write_png(nativePath.c_str(), int(image.width), int(image.height), channels, bytes.data(),
                          int(image.width) * channels) != 0;
}

}  // namespace

bool WritePngFile(const char* path, const gfx::Image& image)
{
    return WriteChannels(path, image, 3);
}

bool WritePngFileWithAlpha(const char* path, const gfx::Image& image)
{
    return WriteChannels(path, image, 4);
}

}  // namespace platform
