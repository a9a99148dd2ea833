// Vertex sizes, reader lists and attribute counts of the vertex decoders.
#include "VertexTestSupport.h"

#include "registers/CpRegisters.h"
#include "vertex/VertexDecoder.h"

#include <gtest/gtest.h>

namespace gxtest {
namespace {

// One row holds the five register words that go in and the five decoder results expected out; the
// string passed as name also becomes the test's suffix.
struct DecoderCase {
    const char* name;
    uint32_t low, high, vatA, vatB, vatC;
    int32_t readers, vertexSize, colorCount, texCoordCount, normalCount;
};

class VertexDecoderTest : public ::testing::TestWithParam<DecoderCase> {
protected:
    // Resets the global registers so that no descriptor or format bits carry over between cases.
    // The decoder objects are not reset here, so BuildReaderList has to replace what an earlier
    // case left in decoder 2.
    void SetUp() override { cpRegisters = CpRegisters{}; }
};

TEST_P(VertexDecoderTest, SizesAndCountsFollowTheDescriptorAndFormats)
{
    const DecoderCase& c = GetParam();
    CpRegisterWrite(0x50, c.low);
    CpRegisterWrite(0x60, c.high);
    // The last digit of 0x72, 0x82 and 0x92 is the format group, which must match the index into
    // vertexDecoders below. The registers have to be written before BuildReaderList derives
    // anything from them.
    CpRegisterWrite(0x72, c.vatA);
    CpRegisterWrite(0x82, c.vatB);
    CpRegisterWrite(0x92, c.vatC);
    CVertexDecoder& decoder = vertexDecoders[2];
    decoder.BuildReaderList();
    EXPECT_EQ(decoder.readerCount, c.readers);
    EXPECT_EQ(decoder.vertexSize, c.vertexSize);
    EXPECT_EQ(decoder.colorCount, c.colorCount);
    EXPECT_EQ(decoder.texCoordCount, c.texCoordCount);
    EXPECT_EQ(decoder.normalCount, c.normalCount);
}

// Every texture coordinate direct, float s and t, in VAT B and C.
constexpr uint32_t kAllTexHigh = 0x5555;
// Each coordinate takes nine bits: element flag, three format bits, then five fraction bits left
// at zero. Coordinates 1 to 4 start at bits 0, 9, 18 and 27 of B, and 5 to 7 at bits 5, 14 and 23
// of C.
constexpr uint32_t kFloatStVatB = 1u | 4u << 1 | 1u << 9 | 4u << 10 | 1u << 18 | 4u << 19 | 1u << 27 | 4u << 28;
constexpr uint32_t kFloatStVatC = 1u << 5 | 4u << 6 | 1u << 14 | 4u << 15 | 1u << 23 | 4u << 24;

// EverythingDirect adds up to 9 matrix index bytes + 12 position + 36 for three float normals + 8
// colour + 64 texture coordinate = 129 bytes, read by 9 + 1 + 1 + 2 + 8 = 21 readers. Colour and
// texture coordinate counts are the highest one present plus one, so colour 1 alone gives 2 and
// coordinate 7 alone gives 8.
INSTANTIATE_TEST_SUITE_P(
    Formats, VertexDecoderTest,
    ::testing::Values(
        DecoderCase{"S16Position", DescriptorLow(1), 0, VatA({1, 3, 0}), 0, 0, 1, 6, 0, 0, 0},
        DecoderCase{"U8PositionXY", DescriptorLow(1), 0, VatA({0, 0, 0}), 0, 0, 1, 2, 0, 0, 0},
        DecoderCase{"EverythingDirect", DescriptorLow(1, 1, 1, 1, true, 0xFF), kAllTexHigh,
                    VatA({1, 4, 0, 1, 4, 1, 5, 1, 5, 1, 4, 0}), kFloatStVatB, kFloatStVatC, 21, 129, 2, 8, 1},
        DecoderCase{"S8NormalsWithBinormalAndTangent", DescriptorLow(0, 1), 0, VatA({1, 3, 0, 1, 1}), 0, 0, 1, 9,
                    0, 0, 1},
        DecoderCase{"S8NormalOnly", DescriptorLow(0, 1), 0, VatA({1, 3, 0, 0, 1}), 0, 0, 1, 3, 0, 0, 1},
        DecoderCase{"IndexedNormalTakesOneIndex", DescriptorLow(0, 3), 0, VatA({1, 3, 0, 1, 4}), 0, 0, 1, 2, 0, 0,
                    1},
        DecoderCase{"Color1WithoutColor0", DescriptorLow(0, 0, 0, 1), 0, VatA({}), 0, 0, 1, 4, 2, 0, 0},
        DecoderCase{"Color0Alone", DescriptorLow(0, 0, 1), 0, VatA({}), 0, 0, 1, 4, 1, 0, 0},
        DecoderCase{"Rgbx8With16BitIndex", DescriptorLow(0, 0, 3), 0,
                    VatA({1, 3, 0, 0, 1, 1, 2}), 0, 0, 1, 2, 1, 0, 0},
        DecoderCase{"TexCoord7FromBits14And15", DescriptorLow(0), DescriptorHigh(7, 1), 0, 0,
                    1u << 23 | 3u << 24, 1, 4, 0, 8, 0},
        // Formats without a reader: no reader; an index still counts.
        DecoderCase{"IndexedPositionWithoutReader", DescriptorLow(2), 0, VatA({1, 6, 0}), 0, 0, 0, 1, 0, 0, 0},
        DecoderCase{"DirectPositionWithoutReader", DescriptorLow(1), 0, VatA({1, 5, 0}), 0, 0, 0, 0, 0, 0, 0},
        DecoderCase{"DirectColorWithoutReader", DescriptorLow(0, 0, 1), 0,
                    VatA({1, 3, 0, 0, 1, 1, 6}), 0, 0, 0, 0, 1, 0, 0}),
    [](const ::testing::TestParamInfo<DecoderCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gxtest
