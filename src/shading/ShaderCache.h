// Compiled shaders kept under the key of the state that produced them. The
// shaders belong to the device that created them: when it goes, the caches
// release and forget them.
#pragma once

#include "platform/GfxDevice.h"

#include <cstdint>
#include <map>

template <typename Shader>
struct ShaderCacheEntry {
    Shader* shader;
    int32_t lastUsedFrame;
};

extern std::map<uint32_t, ShaderCacheEntry<gfx::PixelShader>> pixelShaderCache;
extern std::map<uint32_t, ShaderCacheEntry<gfx::VertexShader>> vertexShaderCache;

// Pixel shaders not used for this many frames are released.
constexpr int32_t kPixelShaderMaxAge = 30;

// Make the device's shaders match the current register state; called before
// every draw, pixel shader first.
void SelectPixelShader();
void SelectVertexShader();
// Once per frame, after the frame counter advanced.
void AgePixelShaders();
// Releases every cached shader; called before the device is released.
void ReleaseShaderCaches();
