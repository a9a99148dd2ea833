// Decoders against references built from the expansion tables, in every
// decoder set this processor runs: CMPR over every colour value in both
// colour modes, and palettes over every entry value of every palette format.
#include "DecoderSetNames.h"
#include "TexelReference.h"
#include "plugin/ExpansionTables.h"
#include "textures/TextureDecoder.h"
#include "textures/TlutMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

class DecoderReferenceTest : public ::testing::TestWithParam<DecoderSet> {
protected:
    void SetUp() override
    {
        if (!ProcessorRunsDecoderSet(GetParam()))
            GTEST_SKIP() << "this processor does not run the set";
        FillExpansionTables();
    }
};

// CMPR: one sub-block for each 16-bit value of colour 0, paired with a
// colour 1 that also takes every value once, so that every 5- and 6-bit
// field value meets both colour modes in both places, and every texel number
// in every row position.
constexpr uint32_t kCmprSize = 1024;  // 128 x 128 blocks, 65536 sub-blocks

struct Channels {
    uint32_t red, green, blue;
};

Channels ExpandRgb565(uint16_t value)
{
    return {Convert5To8[value >> 11], Convert6To8[(value >> 5) & 0x3F], Convert5To8[value & 0x1F]};
}

// Colours 0 and 1; then with colour 0 greater, (2 c0 + c1) / 3 and
// (c0 + 2 c1) / 3, otherwise (c0 + c1) / 2 and a transparent (c0 + 2 c1) / 3.
uint32_t ReferenceTexel(uint16_t value0, uint16_t value1, uint32_t number)
{
    const Channels c0 = ExpandRgb565(value0), c1 = ExpandRgb565(value1);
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
    for (uint32_t i = 0; i < kCmprSize * kCmprSize / 16; ++i) {
        const SubBlock subBlock = SubBlockNumber(i);
        bytes.insert(bytes.end(), {uint8_t(subBlock.value0 >> 8), uint8_t(subBlock.value0),
                                   uint8_t(subBlock.value1 >> 8), uint8_t(subBlock.value1), subBlock.rows[0],
                                   subBlock.rows[1], subBlock.rows[2], subBlock.rows[3]});
    }
    return bytes;
}

TEST_P(DecoderReferenceTest, EveryCmprTexelEqualsTheReferenceOfItsSubBlock)
{
    const std::vector<uint8_t> texels = CmprTexture();
    std::vector<uint32_t> pixels(kCmprSize * kCmprSize);
    DecodeTextureWith(GetParam(), pixels.data(), texels.data(), kCmprSize, kCmprSize, TexFormat::CMPR, 0, 0);
    // Blocks of 2 x 2 sub-blocks in rows of blocks; rows of 4 texels in a
    // sub-block.
    for (uint32_t i = 0; i < kCmprSize * kCmprSize / 16; ++i) {
        const SubBlock subBlock = SubBlockNumber(i);
        const uint32_t block = i / 4, blocksPerRow = kCmprSize / 8;
        const uint32_t left = block % blocksPerRow * 8 + i % 2 * 4;
        const uint32_t top = block / blocksPerRow * 8 + i % 4 / 2 * 4;
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x) {
                const uint32_t number = (subBlock.rows[y] >> (6 - 2 * x)) & 3;
                ASSERT_EQ(pixels[(top + y) * kCmprSize + left + x],
                          ReferenceTexel(subBlock.value0, subBlock.value1, number))
                    << std::hex << "colours " << subBlock.value0 << ", " << subBlock.value1 << std::dec
                    << ", texel " << x << ", " << y << " of sub-block " << i;
            }
    }
}

// Palettes: C14X2 textures whose texels index all 16384 entries, over
// palette memory that holds every 16-bit value, at offsets that start at an
// odd byte and run past the end of palette memory.
constexpr uint32_t kEntries = 1 << 14;
constexpr uint32_t kC14x2Size = 128;  // 32 x 32 blocks of 16 texels: one texel an entry

// The 16-bit value at a byte of palette memory, which wraps at its end.
uint16_t ValueAt(uint32_t byte)
{
    return uint16_t(tlutMemory[byte % kTlutMemorySize] << 8 | tlutMemory[(byte + 1) % kTlutMemorySize]);
}

// Texel t of the texture, in block order, indexes entry t; the top two bits
// of each texel vary, which the decoders ignore.
std::vector<uint8_t> EveryIndex()
{
    std::vector<uint8_t> texels;
    for (uint32_t entry = 0; entry < kEntries; ++entry)
        texels.insert(texels.end(), {uint8_t((entry >> 8) | (entry & 3) << 6), uint8_t(entry)});
    return texels;
}

TEST_P(DecoderReferenceTest, EveryPaletteEntryOfEveryFormatEqualsItsReference)
{
    // Palette memory holds every value in turn from its start, 16 times over.
    for (uint32_t value = 0; value < kTlutMemorySize / 2; ++value) {
        tlutMemory[2 * value] = uint8_t(value >> 8);
        tlutMemory[2 * value + 1] = uint8_t(value);
    }
    const std::vector<uint8_t> texels = EveryIndex();
    std::vector<uint32_t> pixels(kC14x2Size * kC14x2Size);
    // Four palettes at even offsets meet every value; one at an odd offset
    // runs past the end of palette memory.
    const uint32_t offsets[] = {0, 2 * kEntries, 4 * kEntries, 6 * kEntries, kTlutMemorySize - kEntries + 1};
    for (uint32_t paletteFormat = 0; paletteFormat < 4; ++paletteFormat) {
        for (uint32_t offset : offsets) {
            SCOPED_TRACE(testing::Message() << "palette format " << paletteFormat << ", offset " << offset);
            DecodeTextureWith(GetParam(), pixels.data(), texels.data(), kC14x2Size, kC14x2Size, TexFormat::C14X2,
                              offset, paletteFormat);
            for (uint32_t entry = 0; entry < kEntries; ++entry) {
                const uint32_t block = entry / 16, x = block % (kC14x2Size / 4) * 4 + entry % 4,
                               y = block / (kC14x2Size / 4) * 4 + entry % 16 / 4;
                const uint16_t value = ValueAt(offset + 2 * entry);
                ASSERT_EQ(pixels[y * kC14x2Size + x], ReferencePixel(paletteFormat, value))
                    << std::hex << "entry " << entry << ", value " << value;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllSets, DecoderReferenceTest,
                         ::testing::Values(DecoderSet::Plain, DecoderSet::PlainAvx2, DecoderSet::Sse2,
                                           DecoderSet::Avx2),
                         DecoderSetName);

}  // namespace
