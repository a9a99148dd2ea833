// CMPR: 8 x 8 blocks of four 4 x 4 sub-blocks (top left, top right, bottom
// left, bottom right), each two RGB565 colours and 2 bits per texel.
#include "textures/Avx2Pixels.h"
#include "textures/BlockDecoding.h"
#include "textures/SimdPixels.h"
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

// SSE2: the four colours of a sub-block as the pixels of one vector. They
// are worked out in 16-bit lanes of blue, green, red and alpha: colour 0 in
// lanes 0 to 3, colour 1 in lanes 4 to 7. Each lane takes its own field and
// moves it where one high multiplication expands it exactly (blue and red to
// bit 9, green stays at bit 5).
inline __attribute__((always_inline)) __m128i SubBlockColorsSimd(const uint8_t* source)
{
    const uint16_t value0 = ReadBigEndian16(source), value1 = ReadBigEndian16(source + 2);
    const __m128i values = _mm_unpacklo_epi64(_mm_set1_epi16(short(value0)), _mm_set1_epi16(short(value1)));
    const __m128i fields =
        _mm_and_si128(values, _mm_setr_epi16(0x1F, 0x7E0, short(0xF800), 0, 0x1F, 0x7E0, short(0xF800), 0));
    const __m128i placed = _mm_or_si128(_mm_mullo_epi16(fields, _mm_setr_epi16(512, 1, 0, 0, 512, 1, 0, 0)),
                                        _mm_mulhi_epu16(fields, _mm_setr_epi16(0, 0, 16384, 0, 0, 0, 16384, 0)));
    const __m128i expand = _mm_setr_epi16(kExpand5At9, kExpand6At5, kExpand5At9, 0, kExpand5At9, kExpand6At5,
                                          kExpand5At9, 0);
    const __m128i alpha = _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255);
    const __m128i colors = _mm_or_si128(_mm_mulhi_epu16(placed, expand), alpha);
    // With the halves swapped, one sum gives (2 c0 + c1) / 3 in the low half
    // and (c0 + 2 c1) / 3 in the high half; x / 3 is exact as
    // (x * 21846) >> 16 for every sum of 8-bit values here.
    const __m128i swapped = _mm_shuffle_epi32(colors, _MM_SHUFFLE(1, 0, 3, 2));
    const __m128i thirds =
        _mm_mulhi_epu16(_mm_add_epi16(_mm_add_epi16(colors, colors), swapped), _mm_set1_epi16(21846));
    const __m128i halves = _mm_srli_epi16(_mm_add_epi16(colors, swapped), 1);
    // Three colours: the middle, then the far third without alpha.
    const __m128i threeColors = _mm_unpackhi_epi64(halves, _mm_andnot_si128(alpha, thirds));
    const __m128i fourColors = _mm_set1_epi16(short(value0 > value1 ? -1 : 0));
    const __m128i colors23 = _mm_or_si128(_mm_and_si128(fourColors, thirds), _mm_andnot_si128(fourColors, threeColors));
    return _mm_packus_epi16(colors, colors23);
}

// For each row byte, the lanes of the four texels whose colour number has
// bit 0 set, and those with bit 1 set; the left texel's number is bits 7, 6.
struct RowMasks {
    __m128i bit0[256];
    __m128i bit1[256];
};

const RowMasks& GetRowMasks()
{
    static const RowMasks masks = [] {
        RowMasks built;
        for (int row = 0; row < 256; ++row) {
            int bit0[4], bit1[4];
            for (int texel = 0; texel < 4; ++texel) {
                const int number = (row >> (6 - 2 * texel)) & 3;
                bit0[texel] = number & 1 ? -1 : 0;
                bit1[texel] = number & 2 ? -1 : 0;
            }
            built.bit0[row] = _mm_setr_epi32(bit0[0], bit0[1], bit0[2], bit0[3]);
            built.bit1[row] = _mm_setr_epi32(bit1[0], bit1[1], bit1[2], bit1[3]);
        }
        return built;
    }();
    return masks;
}

// One row: colour number bit 0 picks between colours 0 and 1 and between 2
// and 3, bit 1 between those two.
void StoreRowSimd(uint32_t* pixels, uint8_t numbers, const RowMasks& masks, __m128i color0, __m128i flip01,
                  __m128i color2, __m128i flip23)
{
    const __m128i bit0 = masks.bit0[numbers];
    const __m128i low = _mm_xor_si128(color0, _mm_and_si128(flip01, bit0));
    const __m128i high = _mm_xor_si128(color2, _mm_and_si128(flip23, bit0));
    StorePixels(pixels, _mm_xor_si128(low, _mm_and_si128(_mm_xor_si128(low, high), masks.bit1[numbers])));
}

inline __attribute__((always_inline)) void DecodeSubBlockSimd(uint32_t* pixels, uint32_t pitch,
                                                              const uint8_t* source, const RowMasks& masks)
{
    const __m128i colors = SubBlockColorsSimd(source);
    const __m128i color0 = _mm_shuffle_epi32(colors, 0x00), color2 = _mm_shuffle_epi32(colors, 0xAA);
    const __m128i flip01 = _mm_xor_si128(color0, _mm_shuffle_epi32(colors, 0x55));
    const __m128i flip23 = _mm_xor_si128(color2, _mm_shuffle_epi32(colors, 0xFF));
    StoreRowSimd(pixels, source[4], masks, color0, flip01, color2, flip23);
    StoreRowSimd(pixels + pitch, source[5], masks, color0, flip01, color2, flip23);
    StoreRowSimd(pixels + 2 * pitch, source[6], masks, color0, flip01, color2, flip23);
    StoreRowSimd(pixels + 3 * pitch, source[7], masks, color0, flip01, color2, flip23);
}

// AVX2: the colours of two sub-blocks side by side, one in each 128-bit
// half, so that a block row of eight texels picks from both in one in-lane
// permute of 32-bit elements. That permute reads only the low two bits of
// each index, so each texel's colour number is just shifted down to them
// from the sub-block's four row bytes.
VOSTREL_AVX2_INLINE void StoreRowsAvx2(uint32_t* pixels, uint32_t pitch, __m256i colors, __m256i rowBytes)
{
    const __m256i leftTexelFirst = _mm256_setr_epi32(6, 4, 2, 0, 6, 4, 2, 0);
    for (int row = 0; row < 4; ++row, pixels += pitch) {
        const __m256i shifts = _mm256_add_epi32(leftTexelFirst, _mm256_set1_epi32(8 * row));
        const __m256i numbers = _mm256_srlv_epi32(rowBytes, shifts);
        const __m256 texels = _mm256_permutevar_ps(_mm256_castsi256_ps(colors), numbers);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels), _mm256_castps_si256(texels));
    }
}

VOSTREL_AVX2_INLINE __m256i ColorsSideBySide(const uint8_t* left, const uint8_t* right)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(SubBlockColorsSimd(left)), SubBlockColorsSimd(right), 1);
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

void DecodeCmprSimd(const DecodeJob& job)
{
    const RowMasks& masks = GetRowMasks();
    ForEachBlock(kBlock8x8, job, [&masks](uint32_t* pixels, uint32_t pitch, const uint8_t* source) {
        DecodeSubBlockSimd(pixels, pitch, source, masks);
        DecodeSubBlockSimd(pixels + 4, pitch, source + 8, masks);
        DecodeSubBlockSimd(pixels + 4 * pitch, pitch, source + 16, masks);
        DecodeSubBlockSimd(pixels + 4 * pitch + 4, pitch, source + 24, masks);
    });
}

VOSTREL_AVX2_DECODER void DecodeCmprAvx2(const DecodeJob& job)
{
    ForEachBlock(kBlock8x8, job, [](uint32_t* pixels, uint32_t pitch, const uint8_t* source) VOSTREL_AVX2 {
        // The row bytes of the left sub-block in the low half, of the right
        // one in the high half.
        const __m256i block = LoadBytes256(source);
        const __m256i topRows = _mm256_permutevar8x32_epi32(block, _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3));
        const __m256i bottomRows = _mm256_permutevar8x32_epi32(block, _mm256_setr_epi32(5, 5, 5, 5, 7, 7, 7, 7));
        StoreRowsAvx2(pixels, pitch, ColorsSideBySide(source, source + 8), topRows);
        StoreRowsAvx2(pixels + 4 * pitch, pitch, ColorsSideBySide(source + 16, source + 24), bottomRows);
    });
}
