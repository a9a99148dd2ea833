// CMPR: 8 x 8 blocks of four 4 x 4 sub-blocks (top left, top right, bottom
// left, bottom right), each two RGB565 colours and 2 bits per texel.
#include "textures/BlockDecoding.h"
#include "textures/TexelConversion.h"

namespace {

struct Rgb {
    uint32_t red, green, blue;
};

Rgb ExpandRgb565(uint16_t value)
{
    return {Convert5To8[value >> 11], Convert6To8[(value >> 5) & 0x3F], Convert5To8[value & 0x1F]};
}

// (weight0 * c0 + weight1 * c1) / (weight0 + weight1) per component, rounded down.
uint32_t Blend(const Rgb& c0, const Rgb& c1, uint32_t weight0, uint32_t weight1, uint32_t alpha)
{
    const uint32_t sum = weight0 + weight1;
    return ArgbPixel(alpha, (weight0 * c0.red + weight1 * c1.red) / sum,
                     (weight0 * c0.green + weight1 * c1.green) / sum, (weight0 * c0.blue + weight1 * c1.blue) / sum);
}

// The four colours of a sub-block. Colour 0 greater than colour 1 selects
// two blends at thirds; otherwise colour 2 is the middle and colour 3 a
// transparent blend at two thirds. Both readings are computed and one picked
// without a branch: the choice changes from sub-block to sub-block.
void SubBlockColors(const uint8_t* source, uint32_t colors[4])
{
    const uint16_t value0 = ReadBigEndian16(source), value1 = ReadBigEndian16(source + 2);
    const Rgb c0 = ExpandRgb565(value0), c1 = ExpandRgb565(value1);
    const bool fourColors = value0 > value1;
    colors[0] = ArgbPixel(255, c0.red, c0.green, c0.blue);
    colors[1] = ArgbPixel(255, c1.red, c1.green, c1.blue);
    const uint32_t third = Blend(c0, c1, 2, 1, 255), half = Blend(c0, c1, 1, 1, 255);
    colors[2] = fourColors ? third : half;
    colors[3] = Blend(c0, c1, 1, 2, fourColors ? 255 : 0);
}

// Bytes 4 to 7 are the rows; the left texel's colour number is bits 7 and 6.
void DecodeSubBlock(uint32_t* pixels, uint32_t pitch, const uint8_t* source)
{
    uint32_t colors[4];
    SubBlockColors(source, colors);
    for (uint32_t row = 0; row < 4; ++row, pixels += pitch) {
        const uint32_t numbers = source[4 + row];
        pixels[0] = colors[numbers >> 6];
        pixels[1] = colors[(numbers >> 4) & 3];
        pixels[2] = colors[(numbers >> 2) & 3];
        pixels[3] = colors[numbers & 3];
    }
}

}  // namespace

void DecodeCmpr(const DecodeJob& job)
{
    ForEachBlock(kBlock8x8, job, [](uint32_t* pixels, uint32_t pitch, const uint8_t* source) {
        DecodeSubBlock(pixels, pitch, source);
        DecodeSubBlock(pixels + 4, pitch, source + 8);
        DecodeSubBlock(pixels + 4 * pitch, pitch, source + 16);
        DecodeSubBlock(pixels + 4 * pitch + 4, pitch, source + 24);
    });
}
