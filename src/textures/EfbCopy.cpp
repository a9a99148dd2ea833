#include "textures/EfbCopy.h"

#include "plugin/PluginState.h"
#include "renderer/RendererState.h"
#include "textures/TextureCache.h"

#include <algorithm>

namespace {

// EFB copies are stretched over a render target of this size.
constexpr uint32_t kEfbCopySize = 512;

// The rectangle limited to the back buffer; empty when nothing of it is left.
gfx::Rect ClipToBackBuffer(const gfx::Rect& rect)
{
    return {std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, int32_t(GetBackBufferWidth())),
            std::min(rect.bottom, int32_t(GetBackBufferHeight()))};
}

// The copy target for an address: the EFB copy made there before, or a new
// render target. A decoded texture at that address gives way to it.
TextureEntry* CopyTargetFor(uint32_t address)
{
    auto found = textureCache.find(address);
    if (found != textureCache.end()) {
        if (found->second.keep) {
            found->second.lastUsedFrame = frameCount;
            return &found->second;
        }
        DropTextureEntry(found);
    }
    gfx::Texture* texture = renderer.device->CreateTexture(kEfbCopySize, kEfbCopySize, 1, gfx::USAGE_RENDERTARGET,
                                                           gfx::FMT_A8R8G8B8, gfx::POOL_DEFAULT);
    // Without a target the copy is lost, and a later load of the address
    // decodes what emulated memory holds there.
    if (!texture)
        return nullptr;
    CountCreatedTexture(texture);
    TextureEntry& entry = textureCache[address];
    entry = {texture, address, 0, 0, 0, true, frameCount};
    return &entry;
}

}  // namespace

void CopyEfbToTexture(uint32_t destinationAddress, const gfx::Rect& rect)
{
    if (!renderer.device)
        return;
    TextureEntry* target = CopyTargetFor(destinationAddress);
    if (!target)
        return;
    const gfx::Rect source = ClipToBackBuffer(rect);
    if (source.right <= source.left || source.bottom <= source.top)
        return;
    gfx::Surface* level = renderer.device->GetSurfaceLevel(target->texture, 0);
    renderer.device->StretchRect(GetBackBufferSurface(), &source, level, nullptr, gfx::TEXF_NONE);
    renderer.device->ReleaseSurface(level);
}
