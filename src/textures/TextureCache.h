// Decoded textures kept under their address in emulated memory. A kept
// texture stays valid while the marker word that the cache wrote over its
// first four bytes is still there; one not bound for more than 20 frames is
// dropped. EFB copies are kept here too, under their destination address.
#pragma once

#include "platform/GfxDevice.h"

#include <cstdint>
#include <map>

struct TextureEntry {
    gfx::Texture* texture;  // owned; null when it could not be created
    uint32_t address;
    uint32_t marker;  // 0 for EFB copies
    int32_t markerWordIndex;
    uint32_t savedWord;  // what the marker replaced
    bool keep;           // EFB copies: never checked against memory, never aged
    int32_t lastUsedFrame;
};

extern std::map<uint32_t, TextureEntry> textureCache;

// Textures not bound for more than this many frames are dropped.
constexpr int32_t kTextureMaxAge = 20;
// Bytes of the decode buffer: the largest texture, 1024 x 1024 pixels.
constexpr uint32_t kDecodeBufferSize = 0x400000;

// The decode buffer, from GXOpen to GXClose.
void InitTextureCache();
// Releases every texture and the decode buffer; emulated memory keeps the
// markers.
void ShutdownTextureCache();

// Before each draw: loads the texture of every texture map whose registers
// changed since, and clears its flag.
void SetupTextures();
void LoadTexture(uint32_t unit, uint32_t address, uint32_t width, uint32_t height, uint32_t format,
                 uint32_t paletteOffset, uint32_t paletteFormat);
// A managed texture holding height rows of width pixels, pitch pixels apart
// in pixels; a full mipmap chain when both sizes are powers of two. Null when
// it cannot be created.
gfx::Texture* CreateCacheTexture(const uint32_t* pixels, uint32_t width, uint32_t height, uint32_t pitch,
                                 uint32_t d3dFormat);
// Once per frame, after the frame counter advanced.
void AgeTextures();

// Forgets an entry: restores the word its marker replaced if the marker is
// still there, releases its texture. Gives the entry that followed it.
std::map<uint32_t, TextureEntry>::iterator DropTextureEntry(std::map<uint32_t, TextureEntry>::iterator entry);
// Keeps count of the cache's textures in the statistics.
void CountCreatedTexture(const gfx::Texture* texture);
