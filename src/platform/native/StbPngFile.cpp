// PNG files through stb_image_write.
#include "platform/ImageFile.h"

#include <stb/stb_image_write.h>

#include <vector>

namespace platform {

bool WritePngFile(const char* path, const gfx::Image& image)
{
    if (image.width == 0 || image.height == 0 || image.pixels.size() != size_t(image.width) * image.height)
        return false;
    std::vector<unsigned char> rgb;
    rgb.reserve(image.pixels.size() * 3);
    for (uint32_t pixel : image.pixels) {
        rgb.push_back(static_cast<unsigned char>(pixel >> 16));
        rgb.push_back(static_cast<unsigned char>(pixel >> 8));
        rgb.push_back(static_cast<unsigned char>(pixel));
    }
    return stbi_write_png(path, int(image.width), int(image.height), 3, rgb.data(), int(image.width * 3)) != 0;
}

}  // namespace platform
