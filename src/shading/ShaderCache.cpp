/*
 * Keeps the generated pixel and vertex shaders in two maps keyed by a hash of the state, and sets
 * the matching one on the device. A selection computes the key, and LookUp returns the stored
 * shader or generates one. Each use stamps the entry with frameCount, which AgePixelShaders
 * compares to drop pixel shaders that have gone unused.
 */
#include "shading/ShaderCache.h"

#include "config/Settings.h"
#include "plugin/PluginState.h"
#include "renderer/RendererState.h"
#include "renderer/Statistics.h"
#include "shading/PixelShaderGenerator.h"
#include "shading/VertexShaderGenerator.h"

// The map holds plain pointers, so a shader must be released on the device before its entry is
// erased.
std::map<uint32_t, ShaderCacheEntry<gfx::PixelShader>> pixelShaderCache;
std::map<uint32_t, ShaderCacheEntry<gfx::VertexShader>> vertexShaderCache;

namespace {

// Looks the key up, generating the shader on a miss; a shader that could not
// be made is not stored, so the next draw tries again.
template <typename Shader, typename Generate>
Shader* LookUp(std::map<uint32_t, ShaderCacheEntry<Shader>>& cache, uint32_t key, Generate generate,
               int32_t& created, int32_t& alive)
{
    const auto found = cache.find(key);
    if (found != cache.end()) {
        found->second.lastUsedFrame = frameCount;
        return found->second.shader;
    }
    Shader* shader = generate();
    if (shader)
        cache.emplace(key, ShaderCacheEntry<Shader>{shader, frameCount});
    ++created;
    alive = int32_t(cache.size());
    return shader;
}

}  // namespace

void SelectPixelShader()
{
    if (settings.PShaderVersion == 0 || !renderer.device)
        return;
    gfx::PixelShader* shader = LookUp(pixelShaderCache, PixelShaderKey(), GeneratePixelShader,
                                      statistics.pixelShadersCreated, statistics.pixelShadersAlive);
    // A null from a failed generation is passed on too, instead of keeping the previous selection.
    renderer.device->SetPixelShader(shader);
}

void SelectVertexShader()
{
    if (!renderer.device)
        return;
    gfx::VertexShader* shader = LookUp(vertexShaderCache, VertexShaderKey(), GenerateVertexShader,
                                       statistics.vertexShadersCreated, statistics.vertexShadersAlive);
    renderer.device->SetVertexShader(shader);
}

void AgePixelShaders()
{
    for (auto entry = pixelShaderCache.begin(); entry != pixelShaderCache.end();) {
        // If the maximum age were 100, frame 500 would drop entries last used before frame 400.
        if (entry->second.lastUsedFrame < frameCount - kPixelShaderMaxAge) {
            if (renderer.device)
                renderer.device->ReleasePixelShader(entry->second.shader);
            // erase invalidates the iterator and returns the next one, so only the other branch
            // advances.
            entry = pixelShaderCache.erase(entry);
        } else {
            ++entry;
        }
    }
    statistics.pixelShadersAlive = int32_t(pixelShaderCache.size());
}

void ReleaseShaderCaches()
{
    gfx::Device* device = renderer.device;
    if (device) {
        // Deselects both shaders first, so that none is released while still set on the device.
        device->SetPixelShader(nullptr);
        device->SetVertexShader(nullptr);
        for (auto& entry : pixelShaderCache)
            device->ReleasePixelShader(entry.second.shader);
        for (auto& entry : vertexShaderCache)
            device->ReleaseVertexShader(entry.second.shader);
    }
    pixelShaderCache.clear();
    vertexShaderCache.clear();
    statistics.pixelShadersAlive = 0;
    statistics.vertexShadersAlive = 0;
}
