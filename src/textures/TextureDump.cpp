/*
 * Writes decoded pixels to numbered PNG files: DumpTexture builds the path, packs the rows without
 * their padding and hands the image to the PNG writer.
 */
#include "textures/TextureDump.h"

#include "config/Settings.h"
#include "platform/ImageFile.h"

#include <cstdio>

int32_t dumpCounter = 0;

namespace {

// The longest path Windows opens without special prefixes, terminator included.
constexpr size_t kMaxPath = 260;

}  // namespace

bool TextureDumpFileName(const char* folder, int32_t number, uint32_t format, char* name, size_t size)
{
    const int written = std::snprintf(name, size, "%s\\txt_%04i_%i.png", folder, int(number), int(format));
    // snprintf returns the length it needed without the terminator, so a result equal to size
    // already means a truncated name.
    return written > 0 && size_t(written) < size;
}

void DumpTexture(const uint32_t* pixels, uint32_t width, uint32_t height, uint32_t pitch, uint32_t format)
{
    char path[kMaxPath];
    const bool fits = TextureDumpFileName(settings.TexDumpPath, dumpCounter, format, path, sizeof path);
    // Advances before the early return, so a skipped dump still uses up its number.
    ++dumpCounter;
    if (!fits || !pixels)
        return;
    gfx::Image image{width, height, {}};
    image.pixels.reserve(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        image.pixels.insert(image.pixels.end(), pixels + size_t(y) * pitch, pixels + size_t(y) * pitch + width);
    platform::WritePngFileWithAlpha(path, image);
}
