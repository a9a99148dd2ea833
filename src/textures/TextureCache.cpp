/*
 * Turns textures in emulated memory into device textures and reuses them until the program
 * overwrites their data. SetupTextures passes the changed texture maps to LoadTexture, which binds
 * the cached texture if its marker word still stands in memory; otherwise it decodes the texels
 * into the shared decode buffer, plants a new marker and creates a texture from the buffer.
 * AgeTextures removes entries left unused, putting back the word the marker displaced.
 * InitTextureCache has to run first, since nothing is decoded without the buffer.
 */
#include "textures/TextureCache.h"

#include "config/Settings.h"
#include "platform/ScratchMemory.h"
#include "plugin/EmulatedMemory.h"
#include "plugin/PluginState.h"
#include "registers/BpRegisters.h"
#include "renderer/RendererState.h"
#include "renderer/Statistics.h"
#include "textures/TextureDecoder.h"
#include "textures/TextureDump.h"
#include "textures/TextureRegisters.h"

#include <cstdlib>
#include <cstring>
#include <vector>

std::map<uint32_t, TextureEntry> textureCache;

namespace {

uint32_t* decodeBuffer = nullptr;

// A single set bit vanishes when ANDed with value - 1: 64 & 63 is 0, but 96 & 95 is 64. Zero would
// pass that test too, so it is excluded first.
bool IsPowerOfTwo(uint32_t value)
{
    return value != 0 && (value & (value - 1)) == 0;
}

// The four bytes at an address in host byte order, each byte's address
// wrapped on its own, so a word at the end of emulated memory continues at
// its start.
uint32_t ReadHostWord(uint32_t address)
{
    uint8_t bytes[4];
    for (uint32_t i = 0; i < 4; ++i)
        bytes[i] = RamRead8(address + i);
    uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Keeps the byte order of ReadHostWord, so a word read and later written back restores the same
// bytes.
void WriteHostWord(uint32_t address, uint32_t word)
{
    uint8_t bytes[4];
    std::memcpy(bytes, &word, sizeof word);
    for (uint32_t i = 0; i < 4; ++i)
        *RamPointer(address + i) = bytes[i];
}

uint32_t MarkerAddress(const TextureEntry& entry)
{
    return entry.address + 4 * uint32_t(entry.markerWordIndex);
}

// One of 32768 values spread over the 32-bit range. The standard generator
// gives 15 bits on Windows; elsewhere its results are cut to the same 15.
uint32_t NextMarker()
{
    const int value = std::rand() & 0x7FFF;
    // 0 gives 0, 1 gives 131076 and 32767 gives 0xFFFFFFFF.
    return uint32_t(double(value) / 32767.0 * 4294967295.0);
}

// CountCreatedTexture does not count null textures, so they return here before the count drops and
// texturesAlive stays balanced.
void ReleaseTexture(gfx::Texture* texture)
{
    if (!texture)
        return;
    if (renderer.device)
        renderer.device->ReleaseTexture(texture);
    --statistics.texturesAlive;
}

// Decodes into the decode buffer. Texel data that runs past the end of
// emulated memory is read on from its start. Sizes beyond the largest GX
// texture, and a missing buffer, decode nothing.
uint32_t DecodeFromMemory(uint32_t address, uint32_t paddedWidth, uint32_t height, uint32_t format,
                          uint32_t paletteOffset, uint32_t paletteFormat)
{
    if (!decodeBuffer || paddedWidth > kMaxTextureSize || height > kMaxTextureSize)
        return gfx::FMT_UNKNOWN;
    const uint32_t size = TextureDataSize(format, paddedWidth, height);
    const uint8_t* source = RamPointer(address);
    std::vector<uint8_t> wrapped;
    // Texels that stop exactly at the end of memory are still read in place; one byte more makes
    // the copy necessary.
    if (size > kRamSize - (address & kRamMask)) {
        wrapped.resize(size);
        RamCopyOut(address, wrapped.data(), size);
        source = wrapped.data();
    }
    return DecodeTexture(decodeBuffer, source, paddedWidth, height, format, paletteOffset, paletteFormat);
}

}  // namespace

void InitTextureCache()
{
    decodeBuffer = static_cast<uint32_t*>(platform::AllocateScratch(kDecodeBufferSize));
}

void ShutdownTextureCache()
{
    for (auto& [address, entry] : textureCache)
        ReleaseTexture(entry.texture);
    textureCache.clear();
    platform::FreeScratch(decodeBuffer);
    decodeBuffer = nullptr;
}

void SetupTextures()
{
    const uint32_t* regs = bpRegisters.regs;
    for (uint32_t map = 0; map < kTextureMapCount; ++map) {
        if (!bpRegisters.textureDirty[map])
            continue;
        const uint32_t image0 = regs[TexImage0Register(map)];
        const uint32_t tlut = regs[TexTlutRegister(map)];
        // Sizes are stored minus one, so a field of 1023 means 1024 texels.
        LoadTexture(map, TexImage3::AddressOver32(regs[TexImage3Register(map)]) * 32,
                    TexImage0::WidthMinusOne(image0) + 1, TexImage0::HeightMinusOne(image0) + 1,
                    TexImage0::Format(image0), TexTlut::OffsetOver512(tlut) * 512, TexTlut::PaletteFormat(tlut));
        bpRegisters.textureDirty[map] = false;
    }
}

void LoadTexture(uint32_t unit, uint32_t address, uint32_t width, uint32_t height, uint32_t format,
                 uint32_t paletteOffset, uint32_t paletteFormat)
{
    gfx::Device* device = renderer.device;
    if (address == 0 || !device)
        return;
    auto found = textureCache.find(address);
    if (found != textureCache.end()) {
        TextureEntry& entry = found->second;
        if (entry.keep || ReadHostWord(MarkerAddress(entry)) == entry.marker) {
            entry.lastUsedFrame = frameCount;
            // May be null: a failed decode or creation is cached too, so it is not tried again
            // while its marker stands.
            device->SetTexture(unit, entry.texture);
            return;
        }
        // The program wrote over the texture: its data is new.
        ReleaseTexture(entry.texture);
        // The saved word is not put back, as it would overwrite the program's new data.
        textureCache.erase(found);
    }

    const uint32_t blockWidth = TextureBlockWidth(format);
    // Rounds up to whole blocks: width 30 with blocks of 8 gives (30 + 7) / 8 * 8 = 32. An
    // oversized width stays as it is, and DecodeFromMemory rejects it.
    const uint32_t paddedWidth = width <= kMaxTextureSize ? (width + blockWidth - 1) / blockWidth * blockWidth : width;
    const uint32_t d3dFormat = DecodeFromMemory(address, paddedWidth, height, format, paletteOffset, paletteFormat);
    const uint32_t marker = NextMarker();
    // Decoding has to come before this, because the marker replaces the first four bytes of texel
    // data. The word is saved first so that DropTextureEntry can restore it.
    const uint32_t savedWord = ReadHostWord(address);
    WriteHostWord(address, marker);
    gfx::Texture* texture = d3dFormat != gfx::FMT_UNKNOWN
                                ? CreateCacheTexture(decodeBuffer, width, height, paddedWidth, d3dFormat)
                                : nullptr;
    textureCache[address] = {texture, address, marker, 0, savedWord, false, frameCount};
    if (settings.DumpTextures)
        DumpTexture(texture ? decodeBuffer : nullptr, width, height, paddedWidth, format);
    device->SetTexture(unit, texture);
}

gfx::Texture* CreateCacheTexture(const uint32_t* pixels, uint32_t width, uint32_t height, uint32_t pitch,
                                 uint32_t d3dFormat)
{
    gfx::Device* device = renderer.device;
    const bool mipmapped = IsPowerOfTwo(width) && IsPowerOfTwo(height);
    gfx::Texture* texture =
        mipmapped ? device->CreateTexture(width, height, 0, gfx::USAGE_AUTOGENMIPMAP, d3dFormat, gfx::POOL_MANAGED)
                  : device->CreateTexture(width, height, 1, 0, d3dFormat, gfx::POOL_MANAGED);
    if (!texture)
        return nullptr;
    CountCreatedTexture(texture);
    gfx::LockedRect locked{};
    if (device->LockRect(texture, 0, &locked, 0)) {
        auto* rows = static_cast<uint8_t*>(locked.bits);
        // The source pitch counts pixels, the locked pitch bytes. Copying just width pixels per
        // row leaves out the block padding.
        for (uint32_t row = 0; row < height; ++row)
            std::memcpy(rows + size_t(row) * uint32_t(locked.pitch), pixels + size_t(row) * pitch, size_t(width) * 4);
        device->UnlockRect(texture, 0);
    }
    return texture;
}

void AgeTextures()
{
    for (auto entry = textureCache.begin(); entry != textureCache.end();) {
        // A texture last bound in frame 100 survives frame 120 and is dropped in frame 121.
        if (!entry->second.keep && frameCount > entry->second.lastUsedFrame + kTextureMaxAge)
            entry = DropTextureEntry(entry);
        else
            ++entry;
    }
}

std::map<uint32_t, TextureEntry>::iterator DropTextureEntry(std::map<uint32_t, TextureEntry>::iterator entry)
{
    const TextureEntry& dropped = entry->second;
    // EFB copies carry marker 0, which zeroed memory would match, so the keep test is what leaves
    // their memory untouched.
    if (!dropped.keep && ReadHostWord(MarkerAddress(dropped)) == dropped.marker)
        WriteHostWord(MarkerAddress(dropped), dropped.savedWord);
    ReleaseTexture(dropped.texture);
    return textureCache.erase(entry);
}

void CountCreatedTexture(const gfx::Texture* texture)
{
    if (!texture)
        return;
    ++statistics.texturesCreated;
    ++statistics.texturesAlive;
}
