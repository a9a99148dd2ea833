// Vertex attributes decoded through whole draw commands: formats, index
// modes, scale factors and the slots they land in.
#include "PluginFixture.h"
#include "VertexTestSupport.h"

#include "vertex/DecodedVertexList.h"

#include <cmath>

namespace gxtest {
namespace {

// The tests here share one pattern: load array registers and emulated memory if needed, call
// Decode, then check the global decodedVertexList. Some tests write a marker into that list before
// the draw, so they rely on decoding to leave unused slots as they were.
class AttributeReadersTest : public GxTest {
protected:
    // Sets slot 0's formats and draws `count` triangle-list vertices of the
    // given bytes.
    void Decode(uint32_t low, uint32_t high, uint32_t vatA, const Bytes& vertices, uint16_t count = 1,
                uint32_t vatB = 0)
    {
        // The descriptor and format loads go ahead of the draw header because the vertex bytes can
        // only be split up with them in force. The vertices must hold exactly count times the
        // vertex size described. Counts of 1 and 2 do not complete a triangle, yet the tests still
        // expect those vertices in the list.
        Run(Join({Cp(0x50, low), Cp(0x60, high), Cp(0x70, vatA), Cp(0x80, vatB), DrawHeader(0x90, count),
                  vertices}));
    }

    // Bound to the global list itself, so it shows each new draw without being refreshed. Tests
    // that plant marker values write through decodedVertexList, as this view is const.
    const DecodedVertexList& list = decodedVertexList;
};

// One raw position and its result. An elements value of 1 means x, y and z, 0 means x and y; frac
// is the number of fraction bits, so an integer component is divided by 2^frac.
struct PositionCase {
    uint32_t format, elements, frac;
    Bytes bytes;
    Vec3 expected;
};

TEST_F(AttributeReadersTest, DirectPositionsByFormat)
{
    // Multi-byte components are big-endian. With format 3 and frac 8, FF 00 is -256 and gives -256
    // / 256 = -1, while 00 80 is 128 and gives 0.5. With format 0 and frac 4, 200 / 16 = 12.5.
    const PositionCase cases[] = {
        {0, 1, 0, {200, 1, 2}, {200.0f, 1.0f, 2.0f}},
        {0, 1, 4, {200, 16, 32}, {12.5f, 1.0f, 2.0f}},
        {1, 1, 0, {0xFF, 0x80, 0x7F}, {-1.0f, -128.0f, 127.0f}},
        {1, 1, 1, {0xFF, 0x02, 0x00}, {-0.5f, 1.0f, 0.0f}},
        {2, 1, 0, {0xFF, 0xFF, 0x00, 0x01, 0x80, 0x00}, {65535.0f, 1.0f, 32768.0f}},
        {3, 1, 8, {0xFF, 0x00, 0x01, 0x00, 0x00, 0x80}, {-1.0f, 1.0f, 0.5f}},
        // Two elements: z is 1.
        {3, 0, 0, {0x00, 0x05, 0xFF, 0xFE}, {5.0f, -2.0f, 1.0f}},
        // Fraction bits 31 scale by 2^-31.
        {2, 0, 31, {0x80, 0x00, 0x00, 0x00}, {std::ldexp(1.0f, -16), 0.0f, 1.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "format " << c.format << " frac " << c.frac);
        Decode(DescriptorLow(1), 0, VatA({c.elements, c.format, c.frac}), c.bytes);
        // Asserted first, since without a decoded vertex positions[0] would hold values left by an
        // earlier draw.
        ASSERT_EQ(list.count, 1);
        EXPECT_FLOAT_EQ(list.positions[0].x, c.expected.x);
        EXPECT_FLOAT_EQ(list.positions[0].y, c.expected.y);
        EXPECT_FLOAT_EQ(list.positions[0].z, c.expected.z);
    }
}

TEST_F(AttributeReadersTest, FloatPositionIgnoresFractionBits)
{
    Bytes bytes;
    for (float v : {1.5f, -2.0f, 3.25f})
        Put32(bytes, FloatBits(v));
    // The 5 asks for five fraction bits. If it were applied, 1.5 would come out as 1.5 / 32 =
    // 0.046875. Exact comparison works because these floats should pass through unscaled.
    Decode(DescriptorLow(1), 0, VatA({1, 4, 5}), bytes);
    EXPECT_EQ(list.positions[0].x, 1.5f);
    EXPECT_EQ(list.positions[0].y, -2.0f);
    EXPECT_EQ(list.positions[0].z, 3.25f);
}

// The length of rows sets how many rows are checked: one vector when elements is 0, three when it
// is 1.
struct NormalCase {
    uint32_t format, elements;
    Bytes bytes;
    std::vector<Vec3> rows;
};

TEST_F(AttributeReadersTest, DirectNormalsByFormat)
{
    // Integer normals map as (v + 0.5) / 127.5, or / 32767.5 for 16 bits. Both ends of the range
    // are then exact: 127 gives 1 and -128 gives -1. The price is that a raw 0 becomes this small
    // positive value instead of 0.
    const float half8 = 0.0039215689f;  // (0 + 0.5) / 127.5
    const float half16 = 1.5259022e-05f;  // (0 + 0.5) / 32767.5
    Bytes floats;
    for (float v : {0.25f, -0.5f, 1.0f})
        Put32(floats, FloatBits(v));
    const NormalCase cases[] = {
        {1, 0, {0x7F, 0x80, 0x00}, {{1.0f, -1.0f, half8}}},
        // Unsigned formats read as signed.
        {0, 0, {0x7F, 0x80, 0x00}, {{1.0f, -1.0f, half8}}},
        {3, 0, {0x7F, 0xFF, 0x80, 0x00, 0x00, 0x00}, {{1.0f, -1.0f, half16}}},
        {2, 0, {0x7F, 0xFF, 0x80, 0x00, 0x00, 0x00}, {{1.0f, -1.0f, half16}}},
        {4, 0, floats, {{0.25f, -0.5f, 1.0f}}},
        {1, 1, {0x7F, 0x7F, 0x7F, 0x80, 0x80, 0x80, 0x00, 0x00, 0x00},
         {{1.0f, 1.0f, 1.0f}, {-1.0f, -1.0f, -1.0f}, {half8, half8, half8}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "format " << c.format << " elements " << c.elements);
        VatAFields vat;
        vat.normalFormat = c.format;
        vat.normalElements = c.elements;
        Decode(DescriptorLow(0, 1), 0, VatA(vat), c.bytes);
        // The nine-component case also expects 1 here, so normalCount does not count rows.
        ASSERT_EQ(list.normalCount, 1);
        for (size_t row = 0; row < c.rows.size(); ++row) {
            // Normals are indexed by row first and by vertex second.
            EXPECT_FLOAT_EQ(list.normals[row][0].x, c.rows[row].x);
            EXPECT_FLOAT_EQ(list.normals[row][0].y, c.rows[row].y);
            EXPECT_FLOAT_EQ(list.normals[row][0].z, c.rows[row].z);
        }
    }
}

// The expected colour is 0xAARRGGBB. With elements at 0 the alpha is forced to FF, even when the
// format carries one.
struct ColorCase {
    uint32_t format, elements;
    Bytes bytes;
    uint32_t expected;
};

TEST_F(AttributeReadersTest, DirectColorsByFormat)
{
    // Narrow channels are scaled to 255 and truncated, not widened by repeating bits: 5-bit 16
    // gives 16 * 255 / 31 = 131 (0x83), where bit repetition would give 0x84. Likewise 6-bit 32
    // gives 129 (0x81). In format 2 the fourth byte, 0x99, is consumed but ignored.
    const ColorCase cases[] = {
        {0, 0, {0xF8, 0x00}, 0xFFFF0000},
        {0, 0, {0x07, 0xE0}, 0xFF00FF00},
        {0, 0, {0x84, 0x10}, 0xFF838183},  // red 16, green 32, blue 16
        {1, 0, {0x01, 0x02, 0x03}, 0xFF010203},
        {2, 0, {0x01, 0x02, 0x03, 0x99}, 0xFF010203},
        {3, 1, {0x12, 0x34}, 0x44112233},
        {4, 1, {0x82, 0x08, 0x20}, 0x81818181},
        {5, 1, {0x01, 0x02, 0x03, 0x04}, 0x04010203},
        {5, 0, {0x01, 0x02, 0x03, 0x04}, 0xFF010203},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "format " << c.format << " elements " << c.elements);
        VatAFields vat;
        vat.color0Format = c.format;
        vat.color0Elements = c.elements;
        // A second vertex shows that each colour consumed exactly its bytes.
        Decode(DescriptorLow(0, 0, 1), 0, VatA(vat), Join({c.bytes, c.bytes}), 2);
        ASSERT_EQ(list.count, 2);
        EXPECT_EQ(list.colors[0][0], c.expected);
        EXPECT_EQ(list.colors[0][1], c.expected);
    }
}

// An elements value of 1 means s and t, 0 means s alone. The scale is 2^-frac, as for positions,
// but here it applies to floats as well.
struct TexCoordCase {
    uint32_t format, elements, frac;
    Bytes bytes;
    Vec2 expected;
};

TEST_F(AttributeReadersTest, DirectTextureCoordinatesByFormat)
{
    Bytes floats;
    for (float v : {2.0f, 4.0f})
        Put32(floats, FloatBits(v));
    // For example, format 2 with frac 4 reads 00 10 as 16 / 16 = 1 and 01 00 as 256 / 16 = 16. The
    // float case divides 2 and 4 by 2^2.
    const TexCoordCase cases[] = {
        {3, 1, 0, {0x00, 0x01, 0xFF, 0xFF}, {1.0f, -1.0f}},
        {0, 1, 1, {3, 5}, {1.5f, 2.5f}},
        {1, 1, 0, {0x80, 0x7F}, {-128.0f, 127.0f}},
        {2, 1, 4, {0x00, 0x10, 0x01, 0x00}, {1.0f, 16.0f}},
        // Float coordinates are scaled too.
        {4, 1, 2, floats, {0.5f, 1.0f}},
        // s only: t is 0.
        {0, 0, 0, {10}, {10.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "format " << c.format << " frac " << c.frac);
        VatAFields vat;
        vat.tex0Format = c.format;
        vat.tex0Elements = c.elements;
        vat.tex0Frac = c.frac;
        // The same bytes are sent twice, so the second vertex is right only if the first consumed
        // its exact size, such as a single byte in the case with s alone.
        Decode(DescriptorLow(0), DescriptorHigh(0, 1), VatA(vat), Join({c.bytes, c.bytes}), 2);
        ASSERT_EQ(list.texCoordCount, 1);
        for (int v = 0; v < 2; ++v) {
            EXPECT_FLOAT_EQ(list.texCoords[0][v].s, c.expected.s);
            EXPECT_FLOAT_EQ(list.texCoords[0][v].t, c.expected.t);
        }
    }
}

TEST_F(AttributeReadersTest, MatrixIndicesAndAttributeOrder)
{
    // Position matrix index, texture matrix indices 0 and 2, s16 position,
    // RGB8 colour 0, u8 s and t.
    VatAFields vat;
    vat.color0Format = 1;
    vat.tex0Format = 0;
    // The 14 bytes split as three matrix indices of one byte, six bytes of position, three of
    // colour and two of texture coordinate. A wrong order or size would shift everything after it.
    const Bytes vertex = {0x45, 0x07, 0x09, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0xAA, 0xBB, 0xCC, 7, 8};
    // The mask 0b101 enables texture matrix indices 0 and 2. Index 1 takes no byte from the
    // stream, so 0x09 must land in slot 2, not in the next free slot.
    Decode(DescriptorLow(1, 0, 1, 0, true, 0b101), DescriptorHigh(0, 1), VatA(vat), vertex);
    EXPECT_TRUE(list.hasPosMatrixIndex);
    EXPECT_TRUE(list.hasTexMatrixIndex[0]);
    EXPECT_FALSE(list.hasTexMatrixIndex[1]);
    EXPECT_TRUE(list.hasTexMatrixIndex[2]);
    EXPECT_EQ(list.posMatrixIndex[0], 0x45);
    EXPECT_EQ(list.texMatrixIndex[0][0], 0x07);
    EXPECT_EQ(list.texMatrixIndex[2][0], 0x09);
    EXPECT_EQ(list.positions[0].x, 1.0f);
    EXPECT_EQ(list.positions[0].z, 3.0f);
    EXPECT_EQ(list.colors[0][0], 0xFFAABBCCu);
    EXPECT_EQ(list.texCoords[0][0].s, 7.0f);
    EXPECT_EQ(list.texCoords[0][0].t, 8.0f);
}

TEST_F(AttributeReadersTest, IndexedPositionsReadTheirArrayElement)
{
    const uint32_t base = 0x10000;
    // CP 0xA0 holds the base of the position array and 0xB0 its stride; an element's address is
    // base + index * stride.
    Run(Join({Cp(0xA0, base), Cp(0xB0, 12)}));
    // 8-bit index 255 with stride 12: the element at base + 3060.
    PokeBytes(base + 3060, {0x00, 0x07, 0xFF, 0xF9, 0x00, 0x02});
    Decode(DescriptorLow(2), 0, VatA({1, 3, 0}), {0xFF});
    EXPECT_EQ(list.positions[0].x, 7.0f);
    EXPECT_EQ(list.positions[0].y, -7.0f);
    EXPECT_EQ(list.positions[0].z, 2.0f);

    // 16-bit index 0x0101 with the same array.
    PokeBytes(base + 0x101 * 12, {0x00, 0x01, 0x00, 0x02, 0x00, 0x03});
    // Descriptor value 3 selects a 16-bit index, where 2 selected an 8-bit one. Index 0x0101 is
    // 257, beyond what one byte can reach, and lies at base + 3084.
    Decode(DescriptorLow(3), 0, VatA({1, 3, 0}), {0x01, 0x01});
    EXPECT_EQ(list.positions[0].x, 1.0f);
    EXPECT_EQ(list.positions[0].z, 3.0f);
}

TEST_F(AttributeReadersTest, IndexedElementAtTheEndOfMemoryWraps)
{
    // The base is four bytes before the end of memory, so x and y fit and z has to be read from
    // addresses 0 and 1. The zero stride makes the index irrelevant.
    Run(Join({Cp(0xA0, kRamMask - 3), Cp(0xB0, 0)}));
    PokeBytes(kRamMask - 3, {0x00, 0x01, 0x00, 0x02, 0x00, 0x03});  // the last two bytes land at 0 and 1
    Decode(DescriptorLow(2), 0, VatA({1, 3, 0}), {0x00});
    EXPECT_EQ(list.positions[0].x, 1.0f);
    EXPECT_EQ(list.positions[0].y, 2.0f);
    EXPECT_EQ(list.positions[0].z, 3.0f);
}

TEST_F(AttributeReadersTest, IndexAddressesStayInsideMemoryWhateverBaseAndStride)
{
    // The largest base, stride and index: the address wraps inside memory.
    Run(Join({Cp(0xA0, 0x3FFFFFF), Cp(0xB0, 0xFF), Cp(0xA4, 0x3FFFFFF), Cp(0xB4, 0xFF)}));
    VatAFields vat;
    vat.posFormat = 4;
    vat.tex0Format = 4;
    // Before wrapping, the address is 0x3FFFFFF + 0xFFFF * 0xFF = 0x4FEFF00. Float formats are
    // used for both attributes, so several bytes are read from there. The contents are not set up,
    // so the check is just that the draw completes with one vertex.
    Decode(DescriptorLow(3), DescriptorHigh(0, 3), VatA(vat), {0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(list.count, 1);
}

TEST_F(AttributeReadersTest, IndexedNormalTakesOneIndexAndOneRow)
{
    const uint32_t base = 0x2000;
    Run(Join({Cp(0xA1, base), Cp(0xB1, 3)}));
    PokeBytes(base + 3 * 2, {0x7F, 0x80, 0x7F});
    // A marker in the second row: the nine-component format is selected below, but an indexed
    // normal must fill the first row and leave this one alone.
    decodedVertexList.normals[1][0] = {9.0f, 9.0f, 9.0f};
    VatAFields vat;
    vat.normalElements = 1;
    // Index 2, then an RGB8 colour that must come right after the index.
    vat.color0Format = 1;
    // Index 2 with stride 3 reads at base + 6. If three indices were taken, the colour's first
    // bytes would be swallowed and the colour check would fail.
    Decode(DescriptorLow(0, 2, 1), 0, VatA(vat), {0x02, 0x10, 0x20, 0x30});
    EXPECT_FLOAT_EQ(list.normals[0][0].x, 1.0f);
    EXPECT_FLOAT_EQ(list.normals[0][0].y, -1.0f);
    EXPECT_EQ(list.normals[1][0].x, 9.0f);
    EXPECT_EQ(list.colors[0][0], 0xFF102030u);
}

TEST_F(AttributeReadersTest, IndexedColorsTakeAlphaFromMemory)
{
    const uint32_t base = 0x3000;
    Run(Join({Cp(0xA2, base), Cp(0xB2, 4), Cp(0xA3, base + 0x100), Cp(0xB3, 2)}));
    PokeBytes(base + 4, {0x11, 0x22, 0x33, 0x44});
    PokeBytes(base + 0x100 + 2 * 3, {0x12, 0x34});
    VatAFields vat;
    vat.color0Format = 5;
    vat.color0Elements = 0;  // direct RGBA8 would drop the alpha
    vat.color1Format = 3;
    // Colour 0 takes the 8-bit index 1, at base + 4; colour 1 takes the 16-bit index 3, at its own
    // base + 6. The two formats are fed so that both give 0x44112233, with alpha 0x44 kept despite
    // elements being 0 for colour 0.
    Decode(DescriptorLow(0, 0, 2, 3), 0, VatA(vat), {0x01, 0x00, 0x03});
    EXPECT_EQ(list.colors[0][0], 0x44112233u);
    EXPECT_EQ(list.colors[1][0], 0x44112233u);
}

TEST_F(AttributeReadersTest, IndexedTextureCoordinateUsesItsOwnArrayAndScale)
{
    const uint32_t base = 0x4000;
    Run(Join({Cp(0xA5, base), Cp(0xB5, 4)}));
    PokeBytes(base + 4 * 3, {0x00, 0x08, 0xFF, 0xF8});
    // Texture coordinate 1 alone, s16 with 2 fraction bits, 8-bit index 3.
    Decode(DescriptorLow(0), DescriptorHigh(1, 2), VatA({}), {0x03}, 1, VatBTex1(1, 3, 2));
    // The count is 2 although coordinate 0 is absent: it reaches up to the highest slot in use.
    // The values are 8 / 4 = 2 and -8 / 4 = -2.
    EXPECT_EQ(list.texCoordCount, 2);
    EXPECT_EQ(list.texCoords[1][0].s, 2.0f);
    EXPECT_EQ(list.texCoords[1][0].t, -2.0f);
}

TEST_F(AttributeReadersTest, AttributesAfterAGapKeepTheirOwnSlot)
{
    // A marker in the slot of the absent colour 0. Colour 1 must neither move down into it nor
    // cause it to be overwritten, though colorCount still covers both slots.
    decodedVertexList.colors[0][0] = 0x12345678;
    VatAFields vat;
    vat.color1Format = 1;
    Decode(DescriptorLow(0, 0, 0, 1), 0, VatA(vat), {0x0A, 0x0B, 0x0C});
    EXPECT_EQ(list.colorCount, 2);
    EXPECT_EQ(list.colors[1][0], 0xFF0A0B0Cu);
    EXPECT_EQ(list.colors[0][0], 0x12345678u);
}

TEST_F(AttributeReadersTest, VerticesLandAtConsecutiveIndices)
{
    // Two u8 components make two bytes per vertex, so the third vertex is the bytes 5 and 6.
    Decode(DescriptorLow(1), 0, VatA({0, 0, 0}), {1, 2, 3, 4, 5, 6}, 3);
    ASSERT_EQ(list.count, 3);
    EXPECT_EQ(list.positions[0].x, 1.0f);
    EXPECT_EQ(list.positions[1].x, 3.0f);
    EXPECT_EQ(list.positions[2].y, 6.0f);
}

}  // namespace
}  // namespace gxtest
