// The text overlay against the recording device: the font atlas and its
// layout, the text quads and their batching through the dynamic buffer,
// skipped bytes, centring, the overlay states and the screen quads.
#include "OverlayTestSupport.h"

#include "renderer/TextOverlay.h"

#include <cmath>
#include <string>

namespace gxtest {
namespace {

// Drives the text overlay on a recording device and reads back the calls, vertices and texture
// bytes it left there. The font texture and vertex buffer exist before a test body starts; tests
// of creation or failure release them first and create them again. Expected positions come from
// the glyph rectangles in textOverlay, so the drawing tests depend on the atlas layout that
// earlier tests check. DrawText clears the recordings before it draws, which means that what a
// test inspects belongs to its latest call.
constexpr float kAtlas = 512.0f;
const std::string kTextLock = "LockVertexBuffer(0, 0, 0x2000)";

class TextOverlayTest : public GxTest {
protected:
    // There is no range check: the character must lie between kFirstGlyph and kLastGlyph.
    const GlyphRect& Glyph(char c) const { return textOverlay.glyphs[c - kFirstGlyph]; }
    float CellHeight() const { return (Glyph(' ').vMax - Glyph(' ').vMin) * kAtlas; }
    // A glyph's width on screen at a horizontal size.
    float ScreenWidth(char c, float sizeX) const { return (Glyph(c).uMax - Glyph(c).uMin) * kAtlas * sizeX / CellHeight(); }

    // The alpha nibble of an atlas texel, read at the padded pitch.
    uint32_t AtlasTexel(uint32_t x, uint32_t y) const
    {
        // A texel takes two bytes, low byte first, and rows are a pitch apart that may exceed 2 *
        // 512 bytes. The whole 16-bit value is returned; alpha is its top four bits, which callers
        // get with a shift by 12.
        const auto& bytes = device->TextureBytes(textOverlay.fontTexture, 0);
        const size_t at = size_t(y) * gfx::RecordingDevice::TexturePitch(kFontTextureSize) + 2 * x;
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8;
    }

    std::vector<gfx::RecordingDevice::Draw> DrawText(const std::string& text, float x = 10, float y = 20,
                                                     float sizeX = 16, float sizeY = 24, float spacing = 0,
                                                     bool centre = false)
    {
        device->ClearCalls();
        device->ClearDraws();
        // The result is 0 even when there is no font and nothing is drawn, so tests must look at
        // the returned draws. The text ends at its first zero byte.
        EXPECT_EQ(DrawOverlayText(x, y, sizeX, sizeY, spacing, 0xFF112233, text.c_str(), centre), 0);
        return device->Draws();
    }
};

TEST_F(TextOverlayTest, TheAtlasIsAManagedTextureWithFourBitAlphaAndTheBufferHoldsFiftyCharacters)
{
    ASSERT_NE(textOverlay.fontTexture, nullptr) << "made at open";
    ASSERT_NE(textOverlay.textVertexBuffer, nullptr);
    EXPECT_EQ(device->TextureLevelCount(textOverlay.fontTexture), 1u);
    const gfx::SurfaceDesc desc = device->TextureLevelDesc(textOverlay.fontTexture, 0);
    EXPECT_EQ(desc.format, uint32_t(gfx::FMT_A4R4G4B4));
    EXPECT_EQ(desc.pool, uint32_t(gfx::POOL_MANAGED));
    EXPECT_EQ(desc.usage, 0u);
    EXPECT_EQ(desc.width, 512u);
    EXPECT_EQ(desc.height, 512u);
    EXPECT_EQ(textOverlay.fontScale, 1.0f);
    EXPECT_EQ(CellHeight(), 48.0f) << "the native face's cells";

    // The objects made at open are released first, so that creating them again shows the bare
    // sequence of calls.
    ReleaseOverlayFont();
    device->ClearCalls();
    EXPECT_EQ(CreateOverlayFont(), 0);
    // The buffer size is 50 characters * 6 vertices * 28 bytes = 8400. A vertex is four position
    // floats, a 32-bit colour and two texture coordinates.
    EXPECT_EQ(device->Calls(), (std::vector<std::string>{"CreateTexture(512, 512, 1, 0x0, 26, 1)", "LockRect(0, 0x0)",
                                                         "UnlockRect(0)", "CreateVertexBuffer(8400, 0x208, 0, 0)"}));
}

TEST_F(TextOverlayTest, GlyphsAreLaidOutInRowsThatWrapBeforeTheAtlasEdge)
{
    int rows = 1;
    for (int code = kFirstGlyph; code <= kLastGlyph; ++code) {
        const GlyphRect& glyph = textOverlay.glyphs[code - kFirstGlyph];
        // The texture size is a power of two, so whole pixel positions divided by 512 come back
        // exactly and can be compared with EXPECT_EQ.
        const float x = glyph.uMin * kAtlas, y = glyph.vMin * kAtlas;
        const float width = (glyph.uMax - glyph.uMin) * kAtlas;
        EXPECT_EQ((glyph.vMax - glyph.vMin) * kAtlas, 48.0f) << char(code);
        EXPECT_LE(x + width + 1, kAtlas) << char(code);
        if (code == kFirstGlyph) {
            EXPECT_EQ(x, 0.0f);
            EXPECT_EQ(y, 0.0f);
            continue;
        }
        // Each glyph is checked against the one before it: either it continues the row, or it
        // starts a new one at x 0, one pixel below the previous cells.
        const GlyphRect& previous = textOverlay.glyphs[code - 1 - kFirstGlyph];
        const float nextX = previous.uMax * kAtlas + 3;
        if (y == previous.vMin * kAtlas) {
            EXPECT_EQ(x, nextX) << char(code) << " follows three pixels after " << char(code - 1);
        } else {
            ++rows;
            EXPECT_EQ(y, previous.vMin * kAtlas + 48 + 1) << char(code) << " starts the next row";
            EXPECT_EQ(x, 0.0f);
            // A wrap is right only if the glyph did not fit. With a width of 24, a next position
            // of 487 still fits (487 + 24 + 1 = 512), while 488 has to wrap.
            EXPECT_GT(nextX + width + 1, kAtlas) << char(code) << " would not have fitted on its row";
        }
    }
    EXPECT_GE(rows, 3) << "the atlas layout wraps";
}

TEST_F(TextOverlayTest, AtlasTexelsAreWhiteWithTheCoverageAsAlpha)
{
    // Where each glyph may have drawn: its rectangle, shifted one pixel right.
    std::vector<bool> inGlyph(size_t(kFontTextureSize) * kFontTextureSize, false);
    // The column bound is inclusive and the row bound is not, which takes in the extra column on
    // the right.
    for (const GlyphRect& glyph : textOverlay.glyphs)
        for (uint32_t y = uint32_t(glyph.vMin * kAtlas); y < uint32_t(glyph.vMax * kAtlas); ++y)
            for (uint32_t x = uint32_t(glyph.uMin * kAtlas); x <= uint32_t(glyph.uMax * kAtlas); ++x)
                inGlyph[size_t(y) * kFontTextureSize + x] = true;

    int covered = 0;
    for (uint32_t y = 0; y < kFontTextureSize; ++y) {
        for (uint32_t x = 0; x < kFontTextureSize; ++x) {
            const uint32_t texel = AtlasTexel(x, y);
            // Colour must be white even where nothing is drawn, so that the vertex colour alone
            // tints the text. ASSERT stops at the first bad texel instead of reporting up to
            // 262144 of them.
            ASSERT_EQ(texel & 0x0FFF, 0x0FFFu) << "texel " << x << ", " << y << " is white";
            if (texel >> 12) {
                ASSERT_TRUE(inGlyph[size_t(y) * kFontTextureSize + x]) << "coverage outside a glyph at " << x << ", " << y;
                EXPECT_EQ(texel >> 12, 0xFu) << "the stroke font covers whole pixels";
                ++covered;
            }
        }
    }
    // Without this an empty atlas would pass the loop above, since its checks on coverage run for
    // covered texels only.
    EXPECT_GT(covered, 2000);
    // Every visible character has coverage in its rectangle; the space has none.
    for (int code = kFirstGlyph; code <= kLastGlyph; ++code) {
        const GlyphRect& glyph = textOverlay.glyphs[code - kFirstGlyph];
        bool any = false;
        // The inclusive last column cannot pick up a neighbour's strokes, because the next glyph
        // on the row starts three pixels after this one's right edge.
        for (uint32_t y = uint32_t(glyph.vMin * kAtlas); y < uint32_t(glyph.vMax * kAtlas); ++y)
            for (uint32_t x = uint32_t(glyph.uMin * kAtlas); x <= uint32_t(glyph.uMax * kAtlas); ++x)
                any = any || (AtlasTexel(x, y) >> 12) != 0;
        EXPECT_EQ(any, code != ' ') << char(code);
    }
}

// In Direct3D 9 numbering, the first six calls turn blending on with source alpha and its inverse,
// then culling, depth and fog off. The stage states multiply texture and vertex colour, for colour
// and alpha alike, so coverage becomes transparency. The states must come before the draw, and the
// last call turns depth testing back on for whatever is drawn next.
TEST_F(TextOverlayTest, TextSetsTheOverlayStatesAndItsVertexStream)
{
    DrawText("Hi");
    const std::vector<std::string> expected = {
        "SetRenderState(27, 1)",
        "SetRenderState(19, 5)",
        "SetRenderState(20, 6)",
        "SetRenderState(22, 1)",
        "SetRenderState(7, 0)",
        "SetRenderState(28, 0)",
        "SetTextureStageState(0, 1, 4)",
        "SetTextureStageState(0, 2, 2)",
        "SetTextureStageState(0, 3, 0)",
        "SetTextureStageState(0, 4, 4)",
        "SetTextureStageState(0, 5, 2)",
        "SetTextureStageState(0, 6, 0)",
        "SetTexture(0, texture)",
        "SetPixelShader(null)",
        "SetVertexShader(null)",
        "SetVertexDeclaration(null)",
        "SetFVF(0x144)",
        "SetStreamSource(0, buffer, 0, 28)",
        kTextLock,
        "UnlockVertexBuffer()",
        "DrawPrimitive(4, 0, 4)",
        "SetRenderState(7, 1)",
    };
    EXPECT_EQ(device->Calls(), expected);
    EXPECT_EQ(device->BoundTexture(0), textOverlay.fontTexture);
}

TEST_F(TextOverlayTest, EachCharacterIsTwoTrianglesOfItsGlyph)
{
    const auto draws = DrawText("A\nB", 10, 20, 16, 24);
    ASSERT_EQ(draws.size(), 1u);
    const auto vertices = VerticesOf(draws[0]);
    ASSERT_EQ(vertices.size(), 12u);
    const GlyphRect& a = Glyph('A');
    const float w = ScreenWidth('A', 16), h = 24;
    // The six corners are bottom left, top left, bottom right, top right, bottom right, top left.
    // Index 1 of each group of six is thus the top left corner, which the other tests use to
    // locate a character. The half pixel taken off the position lines texels up with pixels in
    // Direct3D 9.
    const ScreenVertex expected[6] = {
        {9.5f, 19.5f + h, 0, 1, 0xFF112233, a.uMin, a.vMax}, {9.5f, 19.5f, 0, 1, 0xFF112233, a.uMin, a.vMin},
        {9.5f + w, 19.5f + h, 0, 1, 0xFF112233, a.uMax, a.vMax}, {9.5f + w, 19.5f, 0, 1, 0xFF112233, a.uMax, a.vMin},
        {9.5f + w, 19.5f + h, 0, 1, 0xFF112233, a.uMax, a.vMax}, {9.5f, 19.5f, 0, 1, 0xFF112233, a.uMin, a.vMin},
    };
    for (int i = 0; i < 6; ++i)
        ExpectVertex(vertices[size_t(i)], expected[i], "A vertex " + std::to_string(i));
    // B starts a line lower, at the same x as A.
    EXPECT_FLOAT_EQ(vertices[7].x, 9.5f);
    EXPECT_FLOAT_EQ(vertices[7].y, 19.5f + 24);
    EXPECT_FLOAT_EQ(vertices[7].u, Glyph('B').uMin);
    EXPECT_FLOAT_EQ(vertices[8].x, 9.5f + ScreenWidth('B', 16));
}

// 50 characters are 300 vertices, or 100 triangles. The full buffer is drawn at once and locked
// again before it is known whether more text follows, so 50 characters need two locks but one
// draw.
TEST_F(TextOverlayTest, FiftyCharactersFillTheBufferAndTheFiftyFirstGoesIntoAFreshOne)
{
    const std::string fifty(50, 'x');
    auto draws = DrawText(fifty);
    EXPECT_EQ(CallsStartingWith("DrawPrimitive("), std::vector<std::string>{"DrawPrimitive(4, 0, 100)"});
    EXPECT_EQ(CallsStartingWith("LockVertexBuffer").size(), 2u) << "locked again after the full buffer was drawn";

    draws = DrawText(fifty + "y");
    EXPECT_EQ(CallsStartingWith("DrawPrimitive("),
              (std::vector<std::string>{"DrawPrimitive(4, 0, 100)", "DrawPrimitive(4, 0, 2)"}));
    const std::vector<std::string> locks = CallsStartingWith("LockVertexBuffer");
    EXPECT_EQ(locks, (std::vector<std::string>{kTextLock, kTextLock}));
    ASSERT_EQ(draws.size(), 2u);
    // The 51st character continues where the 50th ended.
    const auto second = VerticesOf(draws[1]);
    ASSERT_EQ(second.size(), 6u);
    // The pen has added 50 rounded widths by now, while the expected value multiplies once, hence
    // the tolerance.
    EXPECT_NEAR(second[1].x, 9.5f + 50 * ScreenWidth('x', 16), 1e-3f);
    EXPECT_FLOAT_EQ(second[1].u, Glyph('y').uMin);
    // Vertex 6 * 49 + 1 = 295 is the top left corner of the 50th character.
    EXPECT_FLOAT_EQ(VerticesOf(draws[0])[6 * 49 + 1].u, Glyph('x').uMin);
}

TEST_F(TextOverlayTest, OtherBytesNeitherDrawNorMoveThePen)
{
    // The literal is split before B because B is a hex digit and would otherwise become part of
    // the \xFF escape. Where char is signed, the last two bytes are negative, so they test the
    // lower end of the range check as well.
    const auto draws = DrawText("A\x01\t\x7F\x80\xFF" "B", 0, 0, 20, 20);
    ASSERT_EQ(draws.size(), 1u);
    const auto vertices = VerticesOf(draws[0]);
    ASSERT_EQ(vertices.size(), 12u);
    EXPECT_FLOAT_EQ(vertices[1].u, Glyph('A').uMin);
    EXPECT_FLOAT_EQ(vertices[7].u, Glyph('B').uMin);
    EXPECT_FLOAT_EQ(vertices[7].x, -0.5f + ScreenWidth('A', 20)) << "B follows A directly";
    EXPECT_FLOAT_EQ(vertices[7].y, -0.5f);
}

TEST_F(TextOverlayTest, SpacingAddsToEveryAdvance)
{
    const auto draws = DrawText("AB", 0, 0, 10, 10, 0.5f);
    const auto vertices = VerticesOf(draws.at(0));
    // Spacing is a fraction of the horizontal size: 0.5 * 10 = 5 pixels on top of the glyph's
    // width.
    EXPECT_FLOAT_EQ(vertices[7].x, -0.5f + ScreenWidth('A', 10) + 5);
}

TEST_F(TextOverlayTest, CentredTextCentresTheWidestLineAndStartsEveryLineThere)
{
    const float spacing = 0.25f, size = 20;
    const auto draws = DrawText("AB\nC", 100, 0, size, size, spacing, true);
    const auto vertices = VerticesOf(draws.at(0));
    ASSERT_EQ(vertices.size(), 18u);
    // The spacing after the last character counts towards the width too, so a line of two
    // characters has two of them: 2 * 20 * 0.25 = 10 pixels.
    const float widest = ScreenWidth('A', size) + ScreenWidth('B', size) + 2 * size * spacing;
    EXPECT_FLOAT_EQ(vertices[1].x, 99.5f - widest / 2);
    // Vertex 13 is the top left corner of the third character. C is not centred by its own width;
    // it shares the left edge worked out from the widest line.
    EXPECT_FLOAT_EQ(vertices[13].x, 99.5f - widest / 2) << "C starts where A did";
    EXPECT_FLOAT_EQ(vertices[13].y, -0.5f + size);
}

TEST_F(TextOverlayTest, WithoutAFontNothingIsDrawn)
{
    ReleaseOverlayFont();
    device->FailTextureCreation(true);
    // The vertex buffer must not be left behind when the texture fails, and drawing must then
    // return before it locks or draws anything.
    EXPECT_EQ(CreateOverlayFont(), gfx::RESULT_FAIL);
    device->FailTextureCreation(false);
    EXPECT_EQ(textOverlay.textVertexBuffer, nullptr);
    EXPECT_TRUE(DrawText("no font").empty());
    EXPECT_TRUE(CallsStartingWith("Lock").empty());
}

TEST_F(TextOverlayTest, ScreenQuadIsAFanOfFourCornersHalfAPixelUpAndLeft)
{
    device->ClearCalls();
    device->ClearDraws();
    DrawScreenQuad(0, 0, 256, 128, 0x80402010, 0.25f, 0.5f, 1.25f, 1.5f);
    // The corners go clockwise from the top left, and a fan of 2 triangles needs just these four.
    // The vertices travel with the call, so no stream or buffer is set. The caller's texture is
    // left alone as well.
    EXPECT_EQ(device->Calls(), (std::vector<std::string>{"SetPixelShader(null)", "SetVertexShader(null)",
                                                         "SetVertexDeclaration(null)", "SetFVF(0x144)",
                                                         "DrawPrimitiveUP(6, 2, 28)"}));
    const auto vertices = VerticesOf(device->Draws().at(0));
    ASSERT_EQ(vertices.size(), 4u);
    ExpectVertex(vertices[0], {-0.5f, -0.5f, 0, 1, 0x80402010, 0.25f, 0.5f}, "top left");
    ExpectVertex(vertices[1], {255.5f, -0.5f, 0, 1, 0x80402010, 1.25f, 0.5f}, "top right");
    ExpectVertex(vertices[2], {255.5f, 127.5f, 0, 1, 0x80402010, 1.25f, 1.5f}, "bottom right");
    ExpectVertex(vertices[3], {-0.5f, 127.5f, 0, 1, 0x80402010, 0.25f, 1.5f}, "bottom left");
}

TEST_F(TextOverlayTest, ReleaseGivesBothObjectsBack)
{
    const int objects = device->LiveObjects();
    device->ClearCalls();
    // Release also clears both pointers, so a second call finds nothing to do and still returns 0.
    EXPECT_EQ(ReleaseOverlayFont(), 0);
    EXPECT_EQ(device->Calls(), (std::vector<std::string>{"ReleaseVertexBuffer()", "ReleaseTexture()"}));
    EXPECT_EQ(device->LiveObjects(), objects - 2);
    EXPECT_EQ(textOverlay.fontTexture, nullptr);
    EXPECT_EQ(textOverlay.textVertexBuffer, nullptr);
    device->ClearCalls();
    EXPECT_EQ(ReleaseOverlayFont(), 0);
    EXPECT_TRUE(device->Calls().empty()) << "nothing is released twice";
}

}  // namespace
}  // namespace gxtest
