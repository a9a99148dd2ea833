// The renderer's own text: a bitmap font rasterised once per open into a
// texture atlas, drawn as textured quads in screen space; and single textured
// screen rectangles in the same vertex format, which post-processing uses.
#pragma once

#include "platform/GfxDevice.h"

#include <cstdint>

// Character codes with a glyph in the atlas.
constexpr int kFirstGlyph = 32;
constexpr int kLastGlyph = 126;
constexpr int kGlyphCount = kLastGlyph - kFirstGlyph + 1;

constexpr uint32_t kFontTextureSize = 512;
// The text vertex buffer holds 50 characters of two triangles each.
constexpr uint32_t kTextBufferVertices = 300;

// A pre-transformed vertex: screen pixels, z 0 and rhw 1.
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(ScreenVertex) == 28, "screen vertices are 28 bytes");

constexpr uint32_t kScreenVertexFvf = gfx::FVF_XYZRHW | gfx::FVF_DIFFUSE | gfx::FVF_TEX1;

// A glyph's rectangle in the atlas, in texture coordinates.
struct GlyphRect {
    float uMin, vMin, uMax, vMax;
};

struct TextOverlay {
    gfx::Texture* fontTexture = nullptr;
    gfx::VertexBuffer* textVertexBuffer = nullptr;
    float fontScale = 1.0f;
    // Codes kFirstGlyph to kLastGlyph; all zero until an atlas was drawn.
    GlyphRect glyphs[kGlyphCount] = {};
};

extern TextOverlay textOverlay;

// Both on the current device: 0, a negative result when the texture or the
// vertex buffer cannot be made, or E_FAIL when the font cannot be.
int32_t CreateOverlayFont();
int32_t ReleaseOverlayFont();

// Alpha-blended, unculled, without depth test or fog; texture times colour.
void SetOverlayStates();
// Draws the printable characters of text (codes 32 to 126) from (x, y) on.
// A glyph w by h texels large is drawn w x sizeX / cell by h x sizeY / cell
// pixels large, cell being the font's cell height in texels: lines are sizeY
// apart, and characters a further spacing x sizeX. Centred, the widest line
// is centred on x. Gives 0; without an atlas or a buffer nothing is drawn.
int32_t DrawOverlayText(float x, float y, float sizeX, float sizeY, float spacing, uint32_t color, const char* text,
                        bool centre);
// One textured rectangle from (x0, y0) to (x1, y1) with the bound texture,
// render target and blend states.
void DrawScreenQuad(float x0, float y0, float x1, float y1, uint32_t color, float uMin, float vMin, float uMax,
                    float vMax);
