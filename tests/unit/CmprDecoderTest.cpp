// CMPR against a per-texel reference built from the expansion tables, in
// every decoder set this processor runs: one sub-block for each 16-bit value
// of colour 0, paired with a colour 1 that also takes every value once, so
// that every 5- and 6-bit field value meets both colour modes in both
// places, and every texel number in every row position.
#include "plugin/ExpansionTables.h"
#include "textures/TextureDecoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kSize = 1024;  // 128 x 128 blocks, 65536 sub-blocks

struct Channels {
    uint32_t red, green, blue;
};

Channels Expand(uint16_t value)
{
    return {Convert5To8[value >> 11], Convert6To8[(value >> 5) & 0x3F], Convert5To8[value & 0x1F]};
}

uint32_t Pixel(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue)
{
    return alpha << 24 | red << 16 | green << 8 | blue;
}

// Colours 0 and 1; then with colour 0 greater, (2 c0 + c1) / 3 and
// (c0 + 2 c1) / 3, otherwise (c0 + c1) / 2 and a transparent (c0 + 2 c1) / 3.
uint32_t ReferenceTexel(uint16_t value0, uint16_t value1, uint32_t number)
{
    const Channels c0 = Expand(value0), c1 = Expand(value1);
    const bool fourColors = value0 > value1;
    switch (number) {
    case 0:
        return Pixel(255, c0.red, c0.green, c0.blue);
    case 1:
        return Pixel(255, c1.red, c1.green, c1.blue);
    case 2:
        if (fourColors)
            return Pixel(255, (2 * c0.red + c1.red) / 3, (2 * c0.green + c1.green) / 3, (2 * c0.blue + c1.blue) / 3);
        return Pixel(255, (c0.red + c1.red) / 2, (c0.green + c1.green) / 2, (c0.blue + c1.blue) / 2);
    default:
        return Pixel(fourColors ? 255 : 0, (c0.red + 2 * c1.red) / 3, (c0.green + 2 * c1.green) / 3,
                     (c0.blue + 2 * c1.blue) / 3);
    }
}

struct SubBlock {
    uint16_t value0, value1;
    uint8_t rows[4];  // colour numbers, the left texel in bits 7 and 6
};

// Sub-block i: colour 0 is i, colour 1 an odd multiple of it plus a
// constant, which takes every value once and equals colour 0 twice. Rows 0
// and 1 hold the numbers 0 to 3 forwards and backwards, rows 2 and 3 vary
// with i.
SubBlock SubBlockNumber(uint32_t i)
{
    const uint16_t value1 = uint16_t(i * 40503u + 12346u);
    return {uint16_t(i), value1, {0x1B, 0xE4, uint8_t(i), uint8_t(i >> 8 ^ value1)}};
}

std::vector<uint8_t> CmprTexture()
{
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < kSize * kSize / 16; ++i) {
        const SubBlock subBlock = SubBlockNumber(i);
        bytes.insert(bytes.end(), {uint8_t(subBlock.value0 >> 8), uint8_t(subBlock.value0),
                                   uint8_t(subBlock.value1 >> 8), uint8_t(subBlock.value1), subBlock.rows[0],
                                   subBlock.rows[1], subBlock.rows[2], subBlock.rows[3]});
    }
    return bytes;
}

class CmprDecoderTest : public ::testing::TestWithParam<DecoderSet> {};

TEST_P(CmprDecoderTest, EveryTexelEqualsTheReferenceOfItsSubBlock)
{
    if (!ProcessorRunsDecoderSet(GetParam()))
        GTEST_SKIP() << "this processor does not run the set";
    FillExpansionTables();
    const std::vector<uint8_t> texels = CmprTexture();
    std::vector<uint32_t> pixels(kSize * kSize);
    DecodeTextureWith(GetParam(), pixels.data(), texels.data(), kSize, kSize, TexFormat::CMPR, 0, 0);
    // Blocks of 2 x 2 sub-blocks in rows of blocks; rows of 4 texels in a
    // sub-block.
    for (uint32_t i = 0; i < kSize * kSize / 16; ++i) {
        const SubBlock subBlock = SubBlockNumber(i);
        const uint32_t block = i / 4, blocksPerRow = kSize / 8;
        const uint32_t left = block % blocksPerRow * 8 + i % 2 * 4;
        const uint32_t top = block / blocksPerRow * 8 + i % 4 / 2 * 4;
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x) {
                const uint32_t number = (subBlock.rows[y] >> (6 - 2 * x)) & 3;
                ASSERT_EQ(pixels[(top + y) * kSize + left + x],
                          ReferenceTexel(subBlock.value0, subBlock.value1, number))
                    << std::hex << "colours " << subBlock.value0 << ", " << subBlock.value1 << std::dec
                    << ", texel " << x << ", " << y << " of sub-block " << i;
            }
    }
}

std::string SetName(const ::testing::TestParamInfo<DecoderSet>& info)
{
    switch (info.param) {
    case DecoderSet::Plain:
        return "Plain";
    case DecoderSet::Sse2:
        return "Sse2";
    case DecoderSet::Avx2:
        break;
    }
    return "Avx2";
}

INSTANTIATE_TEST_SUITE_P(AllSets, CmprDecoderTest,
                         ::testing::Values(DecoderSet::Plain, DecoderSet::Sse2, DecoderSet::Avx2), SetName);

}  // namespace
