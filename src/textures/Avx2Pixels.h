// AVX2 pieces of the decoders that have an AVX2 variant. Everything here
// carries the AVX2 target, so only AVX2 functions may call it; the decoder
// table chooses those only on processors that run them.
#pragma once

#include <immintrin.h>

#include <cstdint>

// An AVX2 decoder. Flattened, so that the block walk, which is compiled for
// every processor, and the block lambda, which must carry the target too,
// are inlined into it instead of being called for every block.
#define VOSTREL_AVX2_DECODER __attribute__((target("avx2"), flatten))
#define VOSTREL_AVX2 __attribute__((target("avx2")))
#define VOSTREL_AVX2_INLINE inline __attribute__((target("avx2"), always_inline))

VOSTREL_AVX2_INLINE __m256i Words256(int value)
{
    return _mm256_set1_epi16(short(value));
}

VOSTREL_AVX2_INLINE __m256i LoadBytes256(const uint8_t* source)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source));
}

// Swaps the two bytes of every 16-bit lane: big-endian texels to numbers.
VOSTREL_AVX2_INLINE __m256i SwapBytesInWords256(__m256i value)
{
    const __m256i swap = _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3, 2, 5, 4, 7, 6,
                                          9, 8, 11, 10, 13, 12, 15, 14);
    return _mm256_shuffle_epi8(value, swap);
}

// A 4 x 4 block of 16-bit texels, loaded as one vector, gives its pixels in
// two: the interleaves of its 128-bit halves hold rows 0 and 2, then rows 1
// and 3.
VOSTREL_AVX2_INLINE void StoreBlock4x4(uint32_t* pixels, uint32_t pitch, __m256i rows02, __m256i rows13)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), _mm256_castsi256_si128(rows02));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + pitch), _mm256_castsi256_si128(rows13));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + 2 * pitch), _mm256_extracti128_si256(rows02, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + 3 * pitch), _mm256_extracti128_si256(rows13, 1));
}
