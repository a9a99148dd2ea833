// RGB565, RGB5A3 and RGBA8: texels that carry their colour themselves.
#include "plugin/ExpansionTables.h"
#include "textures/Avx2Pixels.h"
#include "textures/BlockDecoding.h"
#include "textures/SimdPixels.h"
#include "textures/TexelConversion.h"

#include <cstring>

namespace {

// The converters are inlined into the block loops: as calls, their vectors
// would go through memory.
#define VOSTREL_INLINE inline __attribute__((always_inline))

__m128i HighBytes()
{
    return _mm_set1_epi16(short(0xFF00));
}

// A 4 x 4 block of big-endian 16-bit texels, two rows per 16 bytes; convert
// gives the blue | green << 8 and red | alpha << 8 lanes of eight texels.
template <typename Convert>
void DecodeBlock16(uint32_t* pixels, uint32_t pitch, const uint8_t* source, Convert convert)
{
    __m128i blueGreen, redAlpha;
    convert(LoadBytes(source), &blueGreen, &redAlpha);
    StorePixelHalves(pixels, pixels + pitch, blueGreen, redAlpha);
    convert(LoadBytes(source + 16), &blueGreen, &redAlpha);
    StorePixelHalves(pixels + 2 * pitch, pixels + 3 * pitch, blueGreen, redAlpha);
}

// Red bits 15 to 11, green 10 to 5, blue 4 to 0. Blue is the low bits of
// the second byte, which lies at bits 8 to 15 of the unswapped lane.
VOSTREL_INLINE void ConvertRgb565(__m128i bytes, __m128i* blueGreen, __m128i* redAlpha)
{
    const __m128i texels = SwapBytesInWords(bytes);
    const __m128i red = ExpandPlacedField(PlaceField(texels, -2, 0x1F << 9), kExpand5At9);
    const __m128i green = ExpandPlacedField(PlaceField(texels, 0, 0x3F << 5), kExpand6At5);
    const __m128i blue = ExpandPlacedField(PlaceField(bytes, 0, 0x1F << 8), kExpand5At8);
    *blueGreen = _mm_or_si128(blue, _mm_slli_epi16(green, 8));
    *redAlpha = _mm_or_si128(red, HighBytes());
}

// Bit 15 set: red bits 14 to 10, green 9 to 5, blue 4 to 0; opaque.
VOSTREL_INLINE void ConvertRgb555(__m128i bytes, __m128i* blueGreen, __m128i* redAlpha)
{
    const __m128i texels = SwapBytesInWords(bytes);
    const __m128i red = ExpandPlacedField(PlaceField(texels, -1, 0x1F << 9), kExpand5At9);
    const __m128i green = ExpandPlacedField(PlaceField(texels, 0, 0x1F << 5), kExpand5At5);
    const __m128i blue = ExpandPlacedField(PlaceField(bytes, 0, 0x1F << 8), kExpand5At8);
    *blueGreen = _mm_or_si128(blue, _mm_slli_epi16(green, 8));
    *redAlpha = _mm_or_si128(red, HighBytes());
}

// Works on the bytes as they lie, first | second << 8: the low nibbles are
// red and blue, the high ones alpha and green, each in its own byte.
VOSTREL_INLINE void ConvertRgb4443(__m128i bytes, __m128i* blueGreen, __m128i* redAlpha)
{
    const __m128i nibbles = _mm_set1_epi8(0x0F);
    const __m128i low = _mm_and_si128(bytes, nibbles), high = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibbles);
    const __m128i redBlue = Expand4To8Bytes(low);
    const __m128i green = _mm_and_si128(Expand4To8Bytes(high), HighBytes());
    const __m128i alpha = _mm_slli_epi16(ExpandPlacedField(PlaceField(high, 12, 0x7 << 12), kExpand3At12), 8);
    *blueGreen = _mm_or_si128(_mm_srli_epi16(redBlue, 8), green);
    *redAlpha = _mm_or_si128(_mm_andnot_si128(HighBytes(), redBlue), alpha);
}

// Eight texels, both readings without a branch, as textures with alpha mix
// them from texel to texel; SSE2 only. Each reading is worked out from the
// texels of its own kind with the others zeroed, so that it gives 0 for the
// others, and the readings are simply ORed together. The pixel bytes are
// made in 16-bit pairs, blue with red and green with alpha.
VOSTREL_INLINE void ConvertRgb5a3Mixed(__m128i bytes, __m128i* blueRed, __m128i* greenAlpha)
{
    const __m128i texels = SwapBytesInWords(bytes);
    // Signed, opaque texels are the negative ones.
    const __m128i translucent = _mm_max_epi16(texels, _mm_setzero_si128());
    const __m128i opaque = _mm_xor_si128(texels, translucent);
    // 1rrrrrgggggbbbbb. Red, moved to bit 1, comes out in the high byte over
    // rubbish in the low byte, which is cleared.
    const __m128i blue5 = ExpandPlacedField(PlaceField(opaque, 8, 0x1F << 8), kExpand5At8);
    const __m128i red5 = _mm_and_si128(
        _mm_mullo_epi16(PlaceField(opaque, -9, 0x1F << 1), _mm_set1_epi16(kExpand5At1ToHighByte)), HighBytes());
    const __m128i green5 = ExpandPlacedField(PlaceField(opaque, 0, 0x1F << 5), kExpand5At5);
    // 0aaarrrrggggbbbb: blue and red are the low nibbles of the bytes,
    // expanded together by 17.
    const __m128i blueRed4 = _mm_mullo_epi16(_mm_and_si128(translucent, _mm_set1_epi16(0x0F0F)), _mm_set1_epi16(17));
    const __m128i green4 = ExpandPlacedField(PlaceField(translucent, 8, 0xF << 12), kExpand4At12);
    // The top nibble is 8 or more in opaque texels: limited to 7, the alpha
    // field of full alpha, it expands to 255 for them too.
    const __m128i alphaField = _mm_min_epi16(_mm_srli_epi16(texels, 12), _mm_set1_epi16(7));
    const __m128i alpha =
        _mm_and_si128(_mm_mullo_epi16(alphaField, _mm_set1_epi16(kExpand3At0ToHighByte)), HighBytes());
    *blueRed = _mm_or_si128(_mm_or_si128(blue5, red5), blueRed4);
    *greenAlpha = _mm_or_si128(_mm_or_si128(green5, green4), alpha);
}

// Eight texels of one reading, as textures mostly have, take that reading
// alone; the sign bits of the first bytes tell.
VOSTREL_INLINE void DecodeRgb5a3Texels(uint32_t* firstFour, uint32_t* nextFour, __m128i bytes)
{
    const int opaqueLanes = _mm_movemask_epi8(bytes) & 0x5555;
    __m128i low, high;
    if (opaqueLanes == 0x5555) {
        ConvertRgb555(bytes, &low, &high);
    } else if (opaqueLanes == 0) {
        ConvertRgb4443(bytes, &low, &high);
    } else {
        ConvertRgb5a3Mixed(bytes, &low, &high);
        StorePixelsOfBytePairs(firstFour, nextFour, low, high);
        return;
    }
    StorePixelHalves(firstFour, nextFour, low, high);
}

#undef VOSTREL_INLINE

// AVX2: a whole block at once. Both readings are worked out for every texel
// and each texel's own is picked without a branch, as textures with alpha
// mix them from texel to texel. The pixel bytes are made in 16-bit pairs,
// blue with red and green with alpha, which interleave into pixels.
VOSTREL_AVX2_INLINE void ConvertRgb5a3Avx2(__m256i bytes, __m256i alphaTable, __m256i* rows02, __m256i* rows13)
{
    const __m256i texels = SwapBytesInWords256(bytes);
    const __m256i opaque = _mm256_srai_epi16(texels, 15);
    // 1rrrrrgggggbbbbb. Blue lies at bit 8 of the unswapped lane and comes
    // out in the low byte; red, moved to bit 1, comes out in the high byte,
    // over rubbish in the low byte that the blend drops.
    const __m256i blue = _mm256_mulhi_epu16(_mm256_and_si256(bytes, Words256(0x1F << 8)), Words256(kExpand5At8));
    const __m256i red = _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi16(bytes, 1), Words256(0x1F << 1)),
                                           Words256(kExpand5At1ToHighByte));
    const __m256i blueRedOpaque = _mm256_blendv_epi8(blue, red, Words256(0xFF00));
    const __m256i greenOpaque =
        _mm256_mulhi_epu16(_mm256_and_si256(texels, Words256(0x1F << 5)), Words256(kExpand5At5));
    // 0aaarrrrggggbbbb. Blue and red are the low nibbles of the swapped
    // bytes, expanded together by 17; green is the top nibble of the
    // unswapped lane.
    const __m256i blueRedTranslucent = _mm256_mullo_epi16(_mm256_and_si256(texels, Words256(0x0F0F)), Words256(17));
    const __m256i greenTranslucent =
        _mm256_mulhi_epu16(_mm256_and_si256(bytes, Words256(0xF << 12)), Words256(kExpand4At12));
    // The top nibble, bit 15 and the alpha field, indexes the table from the
    // high byte; the low byte indexes its entry 0, which is 0.
    const __m256i alpha =
        _mm256_shuffle_epi8(alphaTable, _mm256_and_si256(_mm256_srli_epi16(texels, 4), Words256(0xF << 8)));
    const __m256i blueRed = _mm256_blendv_epi8(blueRedTranslucent, blueRedOpaque, opaque);
    const __m256i greenAlpha = _mm256_or_si256(_mm256_blendv_epi8(greenTranslucent, greenOpaque, opaque), alpha);
    *rows02 = _mm256_unpacklo_epi8(blueRed, greenAlpha);
    *rows13 = _mm256_unpackhi_epi8(blueRed, greenAlpha);
}

// Alpha by the top nibble of an RGB5A3 texel, in both 128-bit halves for
// the byte shuffle: the 3-bit expansion for 0 to 7, opaque for 8 to 15.
VOSTREL_AVX2 __m256i Rgb5a3AlphaTable()
{
    alignas(32) uint8_t table[32];
    for (uint32_t nibble = 0; nibble < 16; ++nibble)
        table[nibble] = table[16 + nibble] = uint8_t(nibble < 8 ? Convert3To8[nibble] : 255);
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(table));
}

}  // namespace

void DecodeRgb565(const DecodeJob& job)
{
    DecodeBlocksOf16BitTexels<Rgb565Halves>(job);
}

void DecodeRgb565Simd(const DecodeJob& job)
{
    ForEachBlock(kBlock4x4, job, [](uint32_t* pixels, uint32_t pitch, const uint8_t* source) {
        DecodeBlock16(pixels, pitch, source, ConvertRgb565);
    });
}

// A block of one reading, as textures mostly have, takes that reading
// alone. The top bits of the texels' first bytes tell, looked at eight
// bytes at a time: read as little-endian words, they are these bits.
void DecodeRgb5a3(const DecodeJob& job)
{
    constexpr uint64_t kOpaqueBits = 0x0080008000800080;
    ForEachBlock(kBlock4x4, job, [](uint32_t* pixels, uint32_t pitch, const uint8_t* source) {
        uint64_t allOpaque = kOpaqueBits, anyOpaque = 0;
        for (uint32_t offset = 0; offset < 32; offset += 8) {
            uint64_t word;
            std::memcpy(&word, source + offset, sizeof(word));
            allOpaque &= word;
            anyOpaque |= word & kOpaqueBits;
        }
        if (allOpaque == kOpaqueBits)
            DecodeBlockOf16BitTexels<Rgb555Halves>(pixels, pitch, source);
        else if (anyOpaque)
            DecodeBlockOf16BitTexels<Rgb5a3Halves>(pixels, pitch, source);
        else
            DecodeBlockOf16BitTexels<Rgb4443Halves>(pixels, pitch, source);
    });
}

void DecodeRgb5a3Simd(const DecodeJob& job)
{
    ForEachBlock(kBlock4x4, job, [](uint32_t* pixels, uint32_t pitch, const uint8_t* source) {
        DecodeRgb5a3Texels(pixels, pixels + pitch, LoadBytes(source));
        DecodeRgb5a3Texels(pixels + 2 * pitch, pixels + 3 * pitch, LoadBytes(source + 16));
    });
}

VOSTREL_AVX2_DECODER void DecodeRgb5a3Avx2(const DecodeJob& job)
{
    const __m256i alphaTable = Rgb5a3AlphaTable();
    ForEachBlock(kBlock4x4, job, [&alphaTable](uint32_t* pixels, uint32_t pitch, const uint8_t* source) VOSTREL_AVX2 {
        __m256i rows02, rows13;
        ConvertRgb5a3Avx2(LoadBytes256(source), alphaTable, &rows02, &rows13);
        StoreBlock4x4(pixels, pitch, rows02, rows13);
    });
}

// 64 bytes a block: 16 alpha-red pairs, then 16 green-blue pairs, which
// read big-endian are a pixel's halves. The sixteen texels are converted in
// one loop, which the compiler vectorises.
void DecodeRgba8(const DecodeJob& job)
{
    ForEachBlock(kBlockRgba8, job, [](uint32_t* pixels, uint32_t pitch, const uint8_t* source) {
        uint16_t halves[32];
        for (uint32_t texel = 0; texel < 16; ++texel) {
            halves[2 * texel] = ReadBigEndian16(source + 32 + 2 * texel);
            halves[2 * texel + 1] = ReadBigEndian16(source + 2 * texel);
        }
        StoreBlockHalves(pixels, pitch, halves);
    });
}

void DecodeRgba8Simd(const DecodeJob& job)
{
    ForEachBlock(kBlockRgba8, job, [](uint32_t* pixels, uint32_t pitch, const uint8_t* source) {
        for (uint32_t half = 0; half < 2; ++half, source += 16, pixels += 2 * pitch) {
            // Swapped, the pairs are red | alpha << 8 and blue | green << 8.
            const __m128i redAlpha = SwapBytesInWords(LoadBytes(source));
            const __m128i blueGreen = SwapBytesInWords(LoadBytes(source + 32));
            StorePixelHalves(pixels, pixels + pitch, blueGreen, redAlpha);
        }
    });
}
