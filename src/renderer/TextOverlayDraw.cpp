// Text and rectangles in screen space. Text goes through the dynamic vertex
// buffer, refilled with discard: one draw call per 50 characters and one for
// the rest.
#include "renderer/TextOverlay.h"

#include "renderer/RendererState.h"

#include <algorithm>

namespace {

constexpr float kAtlasSize = float(kFontTextureSize);
constexpr uint32_t kGlyphVertices = 6;
constexpr uint32_t kGlyphTriangles = 2;
constexpr uint8_t kNewline = 10;

struct StateValue {
    uint32_t state;
    uint32_t value;
};

constexpr StateValue kOverlayRenderStates[] = {
    {gfx::RS_ALPHABLENDENABLE, gfx::kTrue}, {gfx::RS_SRCBLEND, gfx::BLEND_SRCALPHA},
    {gfx::RS_DESTBLEND, gfx::BLEND_INVSRCALPHA}, {gfx::RS_CULLMODE, gfx::CULL_NONE},
    {gfx::RS_ZENABLE, gfx::kFalse}, {gfx::RS_FOGENABLE, gfx::kFalse},
};

// Colour and alpha are both texture times vertex colour: the white texels take on the text's
// colour, and their coverage scales its alpha.
constexpr StateValue kOverlayStageStates[] = {
    {gfx::TSS_COLOROP, gfx::TOP_MODULATE}, {gfx::TSS_COLORARG1, gfx::TA_TEXTURE},
    {gfx::TSS_COLORARG2, gfx::TA_DIFFUSE}, {gfx::TSS_ALPHAOP, gfx::TOP_MODULATE},
    {gfx::TSS_ALPHAARG1, gfx::TA_TEXTURE}, {gfx::TSS_ALPHAARG2, gfx::TA_DIFFUSE},
};

// The byte is unsigned, so codes from 128 up fail the upper bound instead of turning negative.
bool IsPrintable(uint8_t byte)
{
    return byte >= kFirstGlyph && byte <= kLastGlyph;
}

// The index is not checked: callers pass only printable codes. Code 32 is entry 0 and code 126
// entry 94.
const GlyphRect& GlyphOf(uint8_t byte)
{
    return textOverlay.glyphs[byte - kFirstGlyph];
}

// A glyph's width on screen, scale pixels to an atlas texel.
float ScreenWidth(const GlyphRect& glyph, float scale)
{
    // A glyph 10 texels wide spans 10/512 in u; times 512 and a scale of 0.8 that is 8 pixels.
    return (glyph.uMax - glyph.uMin) * kAtlasSize * scale;
}

// Fixed-function processing of pre-transformed vertices.
void SelectScreenVertices(gfx::Device* device)
{
    // A bound shader would take precedence over fixed-function processing. The FVF is set last
    // because it shares its device state with the vertex declaration.
    device->SetPixelShader(nullptr);
    device->SetVertexShader(nullptr);
    device->SetVertexDeclaration(nullptr);
    device->SetFVF(kScreenVertexFvf);
}

// The widest line of the text, in screen pixels.
float WidestLine(const uint8_t* text, float scaleX, float advance)
{
    float widest = 0.0f, line = 0.0f;
    for (; *text; ++text) {
        if (*text == kNewline) {
            line = 0.0f;
        } else if (IsPrintable(*text)) {
            // Counts exactly what the pen moves in DrawOverlayText, including the spacing after
            // the last character. Widths 8 and 6 with an advance of 1 give 16.
            line += ScreenWidth(GlyphOf(*text), scaleX) + advance;
            widest = std::max(widest, line);
        }
    }
    return widest;
}

// Glyph quads written into the locked text buffer, drawn whenever it is full
// and once more at the end.
class TextBatch {
public:
    // The buffer is locked from here on, so each batch must end with one Finish, which unlocks it
    // and draws the rest.
    TextBatch(gfx::Device* device, gfx::VertexBuffer* buffer) : device_(device), buffer_(buffer) { Lock(); }

    void Add(const ScreenVertex (&glyph)[kGlyphVertices])
    {
        // A buffer that could not be locked takes nothing.
        if (!vertices_)
            return;
        std::copy(std::begin(glyph), std::end(glyph), vertices_ + kGlyphVertices * glyphs_);
        ++glyphs_;
        // Tests whether one more glyph would fit: after 49 glyphs 6 x 50 = 300 still does, after
        // 50 glyphs 306 does not, so the batch is drawn and a new one begun.
        if (kGlyphVertices * (glyphs_ + 1) > kTextBufferVertices) {
            Draw();
            Lock();
        }
    }

    void Finish() { Draw(); }

private:
    void Lock()
    {
        // Discard hands out fresh memory, so the device can go on reading the previous batch. Size
        // 0 locks the whole buffer.
        vertices_ = static_cast<ScreenVertex*>(device_->LockVertexBuffer(buffer_, 0, 0, gfx::LOCK_DISCARD));
        glyphs_ = 0;
    }

    void Draw()
    {
        // The buffer must be unlocked before it is drawn from.
        if (vertices_)
            device_->UnlockVertexBuffer(buffer_);
        vertices_ = nullptr;
        // Zero after a failed lock, or when the text filled the last batch exactly: 120 characters
        // draw 50, 50 and 20, while 100 leave nothing for Finish.
        if (glyphs_ > 0)
            device_->DrawPrimitive(gfx::PT_TRIANGLELIST, 0, kGlyphTriangles * glyphs_);
    }

    gfx::Device* device_;
    gfx::VertexBuffer* buffer_;
    ScreenVertex* vertices_ = nullptr;
    uint32_t glyphs_ = 0;
};

}  // namespace

void SetOverlayStates()
{
    gfx::Device* device = renderer.device;
    for (const StateValue& pair : kOverlayRenderStates)
        device->SetRenderState(pair.state, pair.value);
    for (const StateValue& pair : kOverlayStageStates)
        device->SetTextureStageState(0, pair.state, pair.value);
}

int32_t DrawOverlayText(float x, float y, float sizeX, float sizeY, float spacing, uint32_t color, const char* text,
                        bool centre)
{
    gfx::Device* device = renderer.device;
    // The space's glyph is as high as the font's cells; without an atlas or
    // a buffer there is nothing to draw with.
    const GlyphRect& space = GlyphOf(' ');
    const float cellHeight = (space.vMax - space.vMin) * kAtlasSize;
    // An atlas that was never drawn has all-zero rectangles; this also keeps the division by
    // cellHeight below from dividing by zero.
    if (!device || !textOverlay.textVertexBuffer || !(cellHeight > 0.0f))
        return 0;

    SetOverlayStates();
    device->SetTexture(0, textOverlay.fontTexture);
    SelectScreenVertices(device);
    device->SetStreamSource(0, textOverlay.textVertexBuffer, 0, sizeof(ScreenVertex));

    // Half a pixel up and left puts texel centres on pixel centres.
    float penX = x - 0.5f, penY = y - 0.5f;
    // With cells 25 texels high and a sizeX of 20, scaleX is 0.8; a spacing of 0.1 then adds 2
    // pixels after each character.
    const float norm = 1.0f / cellHeight;
    const float scaleX = sizeX * norm, scaleY = sizeY * norm;
    const float advance = sizeX * spacing;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    TextBatch batch(device, textOverlay.textVertexBuffer);
    if (centre)
        penX -= 0.5f * WidestLine(bytes, scaleX, advance);
    // Taken after centring, so every line starts at the same left edge: the block is centred, not
    // each line.
    const float lineStart = penX;

    for (; *bytes; ++bytes) {
        if (*bytes == kNewline) {
            penY += sizeY;
            penX = lineStart;
            continue;
        }
        // Other codes are skipped without moving the pen, as in WidestLine.
        if (!IsPrintable(*bytes))
            continue;
        const GlyphRect& glyph = GlyphOf(*bytes);
        const float w = ScreenWidth(glyph, scaleX);
        const float h = (glyph.vMax - glyph.vMin) * kAtlasSize * scaleY;
        const ScreenVertex bottomLeft = {penX, penY + h, 0.0f, 1.0f, color, glyph.uMin, glyph.vMax};
        const ScreenVertex topLeft = {penX, penY, 0.0f, 1.0f, color, glyph.uMin, glyph.vMin};
        const ScreenVertex bottomRight = {penX + w, penY + h, 0.0f, 1.0f, color, glyph.uMax, glyph.vMax};
        const ScreenVertex topRight = {penX + w, penY, 0.0f, 1.0f, color, glyph.uMax, glyph.vMin};
        // Two triangles share the diagonal from top left to bottom right, both wound clockwise.
        batch.Add({bottomLeft, topLeft, bottomRight, topRight, bottomRight, topLeft});
        penX += w + advance;
    }
    batch.Finish();
    // Only the depth test is turned back on. Blending, culling, fog, the texture, the stream and
    // the vertex format stay as the text left them, so later drawing must set its own.
    device->SetRenderState(gfx::RS_ZENABLE, gfx::kTrue);
    return 0;
}

void DrawScreenQuad(float x0, float y0, float x1, float y1, uint32_t color, float uMin, float vMin, float uMax,
                    float vMax)
{
    // Not checked for null, unlike in DrawOverlayText: the caller needs an open device.
    gfx::Device* device = renderer.device;
    SelectScreenVertices(device);
    // The same half-pixel shift as for text: edges at 0 and 640 become -0.5 and 639.5.
    x0 -= 0.5f, y0 -= 0.5f, x1 -= 0.5f, y1 -= 0.5f;
    const ScreenVertex corners[4] = {
        {x0, y0, 0.0f, 1.0f, color, uMin, vMin},
        {x1, y0, 0.0f, 1.0f, color, uMax, vMin},
        {x1, y1, 0.0f, 1.0f, color, uMax, vMax},
        {x0, y1, 0.0f, 1.0f, color, uMin, vMax},
    };
    // The corners run clockwise from the top left, so the fan gives triangles 0-1-2 and 0-2-3.
    // Direct3D 9 unbinds stream 0 after this call; drawing from a buffer must bind it again.
    device->DrawPrimitiveUP(gfx::PT_TRIANGLEFAN, 2, corners, sizeof(ScreenVertex));
}
