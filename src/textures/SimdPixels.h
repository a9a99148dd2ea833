// SSE2 pieces of the SIMD decoders. Channel expansions compute exactly what
// the expansion tables hold, floor(v * 255 / (2^n - 1)).
#pragma once

#include <emmintrin.h>

#include <cstdint>

// 4-bit values in 8-bit lanes: v * 17.
inline __m128i Expand4To8Bytes(__m128i nibbles)
{
    return _mm_or_si128(nibbles, _mm_slli_epi16(nibbles, 4));
}

// An n-bit field placed at bit k of a 16-bit lane, all other bits clear,
// expanded by one unsigned high multiplication: floor(v * m / 2^(16 - k))
// equals the table for every v with these multipliers.
inline __m128i ExpandPlacedField(__m128i placed, int multiplier)
{
    return _mm_mulhi_epu16(placed, _mm_set1_epi16(short(multiplier)));
}
constexpr int kExpand5At9 = 1053;
constexpr int kExpand5At8 = 2106;
constexpr int kExpand5At5 = 16847;
constexpr int kExpand6At5 = 8290;
constexpr int kExpand3At12 = 583;
constexpr int kExpand4At12 = 272;
// A 5-bit field at bit 1, times this by the low multiplication (which does
// not overflow), leaves the expanded value in the high byte.
constexpr int kExpand5At1ToHighByte = 1053;
// The same for a 3-bit field at bit 0.
constexpr int kExpand3At0ToHighByte = 9326;

inline __m128i PlaceField(__m128i texels, int shiftLeft, int mask)
{
    const __m128i placed = shiftLeft >= 0 ? _mm_slli_epi16(texels, shiftLeft) : _mm_srli_epi16(texels, -shiftLeft);
    return _mm_and_si128(placed, _mm_set1_epi16(short(mask)));
}

// Swaps the two bytes of every 16-bit lane: big-endian texels to numbers.
inline __m128i SwapBytesInWords(__m128i value)
{
    return _mm_or_si128(_mm_slli_epi16(value, 8), _mm_srli_epi16(value, 8));
}

inline __m128i LoadBytes(const uint8_t* source)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
}

inline void StorePixels(uint32_t* destination, __m128i pixels)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(destination), pixels);
}

// Four palette entries, one vector of pixels.
inline __m128i GatherPixels(const uint32_t* palette, uint32_t first, uint32_t second, uint32_t third,
                            uint32_t fourth)
{
    const __m128i firstTwo =
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(palette[first])), _mm_cvtsi32_si128(int(palette[second])));
    const __m128i lastTwo =
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(palette[third])), _mm_cvtsi32_si128(int(palette[fourth])));
    return _mm_unpacklo_epi64(firstTwo, lastTwo);
}

// Eight pixels from 16-bit lanes of blue | green << 8 and red | alpha << 8:
// lanes 0 to 3 to firstFour, lanes 4 to 7 to nextFour.
inline void StorePixelHalves(uint32_t* firstFour, uint32_t* nextFour, __m128i blueGreen, __m128i redAlpha)
{
    StorePixels(firstFour, _mm_unpacklo_epi16(blueGreen, redAlpha));
    StorePixels(nextFour, _mm_unpackhi_epi16(blueGreen, redAlpha));
}

// Eight pixels from 16-bit lanes of blue | red << 8 and green | alpha << 8:
// lanes 0 to 3 to firstFour, lanes 4 to 7 to nextFour.
inline void StorePixelsOfBytePairs(uint32_t* firstFour, uint32_t* nextFour, __m128i blueRed, __m128i greenAlpha)
{
    StorePixels(firstFour, _mm_unpacklo_epi8(blueRed, greenAlpha));
    StorePixels(nextFour, _mm_unpackhi_epi8(blueRed, greenAlpha));
}

// Sixteen grey pixels A = R = G = B from 8-bit lanes, eight to each row.
inline void StoreGreyRows(uint32_t* row, uint32_t* nextRow, __m128i intensities)
{
    const __m128i low = _mm_unpacklo_epi8(intensities, intensities);
    const __m128i high = _mm_unpackhi_epi8(intensities, intensities);
    StorePixelHalves(row, row + 4, low, low);
    StorePixelHalves(nextRow, nextRow + 4, high, high);
}
