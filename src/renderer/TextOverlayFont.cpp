// The font atlas: every glyph rasterised once into a 512 x 512 texture of
// white texels whose alpha is the glyph's coverage, and the dynamic vertex
// buffer that the text goes through.
#include "renderer/TextOverlay.h"

#include "platform/OverlayFontBitmap.h"
#include "renderer/RendererState.h"

#include <algorithm>
#include <iterator>

TextOverlay textOverlay;

namespace {

static_assert(kFontTextureSize == uint32_t(platform::kOverlayFontBitmapSize), "the atlas is the bitmap");

constexpr float kAtlasSize = float(kFontTextureSize);

// Glyphs go left to right in rows, 3 pixels apart horizontally and 1 pixel
// vertically; each is drawn one pixel right of its rectangle's left edge.
void LayOutGlyphs(platform::OverlayFontBitmap* bitmap)
{
    int x = 0, y = 0;
    for (int code = kFirstGlyph; code <= kLastGlyph; ++code) {
        const char character = char(code);
        const platform::CharacterSize size = platform::MeasureOverlayCharacter(bitmap, character);
        if (x + size.width + 1 > platform::kOverlayFontBitmapSize) {
            x = 0;
            y += size.height + 1;
        }
        platform::DrawOverlayCharacter(bitmap, character, x + 1, y);
        textOverlay.glyphs[code - kFirstGlyph] = {float(x) / kAtlasSize, float(y) / kAtlasSize,
                                                   float(x + size.width) / kAtlasSize,
                                                   float(y + size.height) / kAtlasSize};
        x += size.width + 3;
    }
}

// A4R4G4B4 texels: white, with the upper nibble of the blue byte (the
// coverage of white text on black) as alpha.
void FillFontTexture(const uint32_t* pixels)
{
    gfx::LockedRect locked;
    if (!renderer.device->LockRect(textOverlay.fontTexture, 0, &locked, 0))
        return;
    for (uint32_t y = 0; y < kFontTextureSize; ++y) {
        const uint32_t* row = pixels + size_t(y) * kFontTextureSize;
        auto* texels = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(locked.bits) + size_t(y) * locked.pitch);
        for (uint32_t x = 0; x < kFontTextureSize; ++x)
            texels[x] = uint16_t(0x0FFF | (row[x] & 0xF0) << 8);
    }
    renderer.device->UnlockRect(textOverlay.fontTexture, 0);
}

}  // namespace

int32_t CreateOverlayFont()
{
    gfx::Device* device = renderer.device;
    textOverlay.fontScale = 1.0f;
    std::fill(std::begin(textOverlay.glyphs), std::end(textOverlay.glyphs), GlyphRect{});
    textOverlay.fontTexture =
        device->CreateTexture(kFontTextureSize, kFontTextureSize, 1, 0, gfx::FMT_A4R4G4B4, gfx::POOL_MANAGED);
    if (!textOverlay.fontTexture)
        return gfx::RESULT_FAIL;

    platform::OverlayFontBitmap* bitmap = platform::CreateOverlayFontBitmap(textOverlay.fontScale);
    if (!bitmap)
        return gfx::RESULT_FAIL;
    LayOutGlyphs(bitmap);
    FillFontTexture(platform::OverlayFontPixels(bitmap));
    platform::ReleaseOverlayFontBitmap(bitmap);

    textOverlay.textVertexBuffer =
        device->CreateVertexBuffer(kTextBufferVertices * sizeof(ScreenVertex), gfx::USAGE_DYNAMIC | gfx::USAGE_WRITEONLY,
                                   0, gfx::POOL_DEFAULT);
    return textOverlay.textVertexBuffer ? gfx::RESULT_OK : gfx::RESULT_FAIL;
}

int32_t ReleaseOverlayFont()
{
    gfx::Device* device = renderer.device;
    if (textOverlay.textVertexBuffer)
        device->ReleaseVertexBuffer(textOverlay.textVertexBuffer);
    textOverlay.textVertexBuffer = nullptr;
    if (textOverlay.fontTexture)
        device->ReleaseTexture(textOverlay.fontTexture);
    textOverlay.fontTexture = nullptr;
    return gfx::RESULT_OK;
}
