/*
 * Builds a numbered file name, reads back the back buffer and writes it as a PNG. A name that does
 * not fit or a failed read skips that frame's dump without reporting it.
 */
#include "renderer/FrameDump.h"

#include "config/Settings.h"
#include "platform/ImageFile.h"
#include "plugin/PluginState.h"
#include "renderer/RendererState.h"

#include <cstdio>
#include <cstring>

namespace {

// The longest path Windows opens without special prefixes, terminator included.
constexpr size_t kMaxPath = 260;

}  // namespace

bool FrameDumpFileName(const char* folder, int32_t frame, char* name, size_t size)
{
    const size_t length = std::strlen(folder);
    // An empty folder names the current one.
    const bool needsSeparator = length > 0 && folder[length - 1] != '\\' && folder[length - 1] != '/';
    const int written =
        std::snprintf(name, size, "%s%sframe_%05d.png", folder, needsSeparator ? "\\" : "", int(frame));
    // snprintf returns the full length without the terminator, so a result equal to size is
    // already too long: frame_00012.png has 15 characters and needs 16 bytes.
    return written > 0 && size_t(written) < size;
}

void DumpFrame()
{
    if (!settings.DumpFrames || !renderer.device)
        return;
    char path[kMaxPath];
    if (!FrameDumpFileName(settings.FrameDumpPath, frameCount, path, sizeof path))
        return;
    gfx::Image image;
    if (renderer.device->ReadRenderTarget(renderer.backBufferSurface, &image))
        platform::WritePngFile(path, image);
}
