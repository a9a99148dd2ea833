// CMPR: 8 x 8 blocks of four 4 x 4 sub-blocks (top left, top right, bottom
// left, bottom right), each two RGB565 colours and 2 bits per texel.
#include "textures/Avx2Pixels.h"
#include "textures/BlockDecoding.h"
#include "textures/SimdPixels.h"
#include "textures/TexelConversion.h"
#include "textures/TextureDecoder.h"

namespace {

// The channels of an RGB565 colour, expanded as the tables do, in 16-bit
// arithmetic (TexelConversion.h).
struct Channels {
    uint16_t red, green, blue;
};

inline Channels Rgb565Channels(uint16_t value)
{
    return {FieldExpansion<5, 11, 9>::Expand(value), FieldExpansion<6, 5, 5>::Expand(value),
            FieldExpansion<5, 0, 8>::Expand(value)};
}

// floor(x / 3) for x <= 765, every sum of three 8-bit values.
inline uint16_t DivideBy3(uint16_t x)
{
    return uint16_t((uint32_t(x) * 21846) >> 16);
}

// The colours of the sub-blocks of a block row, in the form that the texel
// picks take: colour 0, and the differences (by xor) that the bits of a
// colour number apply to it.
struct RowColors {
    uint32_t color0[kMaxTextureSize / 2];
    uint32_t flip01[kMaxTextureSize / 2];     // colour 0 ^ colour 1
    uint32_t flip02[kMaxTextureSize / 2];     // colour 0 ^ colour 2
    uint32_t flipFlips[kMaxTextureSize / 2];  // (colour 0 ^ colour 1) ^ (colour 2 ^ colour 3)
};

// Sub-block i of the row has its two RGB565 colours at bytes 8 i to 8 i + 3.
// Colour 0 greater than colour 1 selects two blends at thirds; otherwise
// colour 2 is the middle and colour 3 a transparent blend at two thirds.
// Both readings are computed and one picked without a branch, so that the
// loop runs in vector lanes, one sub-block a lane. Each colour is kept as
// its two 16-bit halves, blue | green << 8 and red | alpha << 8, so that the
// lanes stay 16 bits wide until the pixels are stored.
void ColorsOfSubBlocks(const uint8_t* source, uint32_t count, RowColors& colors)
{
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t bytes;  // the colours' four bytes, in memory order from the low byte
        std::memcpy(&bytes, source + 8 * i, 4);
        const uint16_t value0 = uint16_t((bytes & 0xFF) << 8 | ((bytes >> 8) & 0xFF));
        const uint16_t value1 = uint16_t(((bytes >> 16) & 0xFF) << 8 | bytes >> 24);
        const Channels c0 = Rgb565Channels(value0), c1 = Rgb565Channels(value1);
        const uint16_t fourColors = value0 > value1 ? 0xFFFF : 0;

        const uint16_t blueGreen0 = uint16_t(c0.blue | c0.green << 8), redAlpha0 = uint16_t(c0.red | 0xFF00);
        const uint16_t blueGreen1 = uint16_t(c1.blue | c1.green << 8), redAlpha1 = uint16_t(c1.red | 0xFF00);
        const uint16_t blueGreenThird =
            uint16_t(DivideBy3(2 * c0.blue + c1.blue) | DivideBy3(2 * c0.green + c1.green) << 8);
        const uint16_t blueGreenHalf = uint16_t((c0.blue + c1.blue) >> 1 | ((c0.green + c1.green) >> 1) << 8);
        const uint16_t redThird = DivideBy3(2 * c0.red + c1.red), redHalf = uint16_t((c0.red + c1.red) >> 1);
        const uint16_t blueGreen2 = uint16_t(blueGreenHalf ^ ((blueGreenHalf ^ blueGreenThird) & fourColors));
        const uint16_t redAlpha2 = uint16_t((redHalf ^ ((redHalf ^ redThird) & fourColors)) | 0xFF00);
        const uint16_t blueGreen3 =
            uint16_t(DivideBy3(c0.blue + 2 * c1.blue) | DivideBy3(c0.green + 2 * c1.green) << 8);
        const uint16_t redAlpha3 = uint16_t(DivideBy3(c0.red + 2 * c1.red) | (fourColors & 0xFF00));

        const uint16_t flip01Low = blueGreen0 ^ blueGreen1, flip01High = redAlpha0 ^ redAlpha1;
        colors.color0[i] = uint32_t(redAlpha0) << 16 | blueGreen0;
        colors.flip01[i] = uint32_t(flip01High) << 16 | flip01Low;
        colors.flip02[i] = uint32_t(redAlpha0 ^ redAlpha2) << 16 | uint16_t(blueGreen0 ^ blueGreen2);
        colors.flipFlips[i] =
            uint32_t(flip01High ^ redAlpha2 ^ redAlpha3) << 16 | uint16_t(flip01Low ^ blueGreen2 ^ blueGreen3);
    }
}

// For each row byte, the texels whose colour number has bit 0 set, and those
// with bit 1 set, as all-ones lanes; the left texel's number is bits 7, 6.
struct RowMasks {
    uint32_t bit0[256][4];
    uint32_t bit1[256][4];
};

const RowMasks& GetRowMasks()
{
    static const RowMasks masks = [] {
        RowMasks built;
        for (uint32_t row = 0; row < 256; ++row) {
            for (uint32_t texel = 0; texel < 4; ++texel) {
                const uint32_t number = (row >> (6 - 2 * texel)) & 3;
                built.bit0[row][texel] = number & 1 ? ~0u : 0u;
                built.bit1[row][texel] = number & 2 ? ~0u : 0u;
            }
        }
        return built;
    }();
    return masks;
}

// Sub-block i of the row, its row bytes at bytes 4 to 7: bit 0 of a texel's
// colour number flips colour 0 to 1 (or 2 to 3), bit 1 flips the result to
// the other pair. Each row is four lanes and one store.
void DecodeSubBlock(uint32_t* pixels, uint32_t pitch, const uint8_t* source, const RowColors& colors, uint32_t i,
                    const RowMasks& masks)
{
    const uint32_t color0 = colors.color0[i], flip01 = colors.flip01[i], flip02 = colors.flip02[i],
                   flipFlips = colors.flipFlips[i];
    for (uint32_t row = 0; row < 4; ++row, pixels += pitch) {
        const uint32_t* bit0 = masks.bit0[source[4 + row]];
        const uint32_t* bit1 = masks.bit1[source[4 + row]];
        uint32_t texels[4];
        for (uint32_t x = 0; x < 4; ++x)
            texels[x] = color0 ^ (flip01 & bit0[x]) ^ ((flip02 ^ (flipFlips & bit0[x])) & bit1[x]);
        std::memcpy(pixels, texels, sizeof(texels));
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
    const __m128i pair = _mm_cvtsi32_si128(int(value0 | uint32_t(value1) << 16));
    const __m128i values = _mm_shuffle_epi32(_mm_unpacklo_epi16(pair, pair), _MM_SHUFFLE(1, 1, 0, 0));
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

// The colours of a whole block row first, then its texels: the top halves
// of all its blocks, then the bottom halves. The rows of a block lie a
// power-of-two pitch apart in textures of such widths, all in one cache set;
// going down each block in turn would keep eight partly written lines of
// that set open at a time, half as many this way.
void DecodeCmpr(const DecodeJob& job)
{
    const RowMasks& masks = GetRowMasks();
    RowColors colors;
    const uint32_t pitch = job.paddedWidth, blocks = pitch / kBlock8x8.width;
    const uint32_t blockRows = (job.height + kBlock8x8.height - 1) / kBlock8x8.height;
    for (uint32_t blockRow = 0; blockRow < blockRows; ++blockRow) {
        uint32_t* pixels = job.destination + blockRow * kBlock8x8.height * pitch;
        const uint8_t* source = job.source + blockRow * blocks * kBlock8x8.bytes;
        ColorsOfSubBlocks(source, 4 * blocks, colors);
        for (uint32_t half = 0; half < 2; ++half) {
            uint32_t* halfPixels = pixels + 4 * half * pitch;
            for (uint32_t block = 0; block < blocks; ++block, halfPixels += 8) {
                const uint32_t left = 4 * block + 2 * half;
                DecodeSubBlock(halfPixels, pitch, source + 8 * left, colors, left, masks);
                DecodeSubBlock(halfPixels + 4, pitch, source + 8 * left + 8, colors, left + 1, masks);
            }
        }
    }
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
