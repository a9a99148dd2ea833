// Four single-precision lanes in one SSE register, and the operations the
// transform needs on them. Each lane is rounded exactly as the scalar
// operation would round it, so a formula gives the same bits whichever
// lane, or however many lanes, it is computed in.
//
// The passes are written once for a lane type L: Float4 here, or Float8
// (EightLanes.h) on processors with AVX2. Each type names its half (the
// four-lane type that the steps bound to the SSE layout take), the 32-bit
// integer lanes of the same width and its matrix of lanes.
#pragma once

#include <emmintrin.h>

#include <cstdint>

// Helpers of the vertex loops, inlined into them so that their vectors stay
// in registers rather than going through memory at each call. Never emitted
// out of line, so a helper that the AVX2 passes inline as well is compiled
// into each caller for that caller's instruction set.
#define LANES_INLINE inline __attribute__((always_inline))
#define LANES_INLINE_LAMBDA __attribute__((always_inline))

struct LaneMatrix;
struct Words4;
struct Float8;  // EightLanes.h

struct Float4 {
    __m128 v;

    static constexpr int kLanes = 4;
    using Half = Float4;
    using Words = Words4;
    using Matrix = LaneMatrix;

    LANES_INLINE static Float4 Splat(float value) { return {_mm_set1_ps(value)}; }
    LANES_INLINE static Float4 Zero() { return {_mm_setzero_ps()}; }
    LANES_INLINE static Float4 Load(const float* source) { return {_mm_loadu_ps(source)}; }
    // source on a 16-byte boundary.
    LANES_INLINE static Float4 LoadAligned(const float* source) { return {_mm_load_ps(source)}; }
    // A value that is the same in all lanes, as the set-ups keep them.
    LANES_INLINE static Float4 Widen(Float4 uniform) { return uniform; }
};

// Four 32-bit integers, the packed colours of four vertices.
struct Words4 {
    __m128i v;

    LANES_INLINE static Words4 Splat(uint32_t value) { return {_mm_set1_epi32(int32_t(value))}; }
    LANES_INLINE static Words4 Zero() { return {_mm_setzero_si128()}; }
    LANES_INLINE static Words4 Load(const uint32_t* source)
    {
        return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(source))};
    }
};

LANES_INLINE Float4 operator+(Float4 a, Float4 b)
{
    return {_mm_add_ps(a.v, b.v)};
}

LANES_INLINE Float4 operator-(Float4 a, Float4 b)
{
    return {_mm_sub_ps(a.v, b.v)};
}

LANES_INLINE Float4 operator*(Float4 a, Float4 b)
{
    return {_mm_mul_ps(a.v, b.v)};
}

LANES_INLINE Float4 operator/(Float4 a, Float4 b)
{
    return {_mm_div_ps(a.v, b.v)};
}

LANES_INLINE void Store(float* destination, Float4 a)
{
    _mm_storeu_ps(destination, a.v);
}

LANES_INLINE Float4 Sqrt(Float4 a)
{
    return {_mm_sqrt_ps(a.v)};
}

// Lanes of a below floor become floor; a NaN stays NaN (MAXPS returns its
// second operand when either is NaN).
LANES_INLINE Float4 AtLeast(Float4 floor, Float4 a)
{
    return {_mm_max_ps(floor.v, a.v)};
}

// Lanes of a above ceiling become ceiling; a NaN stays NaN.
LANES_INLINE Float4 AtMost(Float4 ceiling, Float4 a)
{
    return {_mm_min_ps(ceiling.v, a.v)};
}

// value in the lanes where a > b, 0 elsewhere (also where either is NaN).
LANES_INLINE Float4 KeepWhereGreater(Float4 value, Float4 a, Float4 b)
{
    return {_mm_and_ps(_mm_cmpgt_ps(a.v, b.v), value.v)};
}

// The lanes of a four-lane value are its only half.
LANES_INLINE Float4 HalfOf(Float4 a, int)
{
    return a;
}

LANES_INLINE Words4 HalfOf(Words4 a, int)
{
    return a;
}

// Negative lanes become 0; a NaN stays NaN.
template <typename L>
LANES_INLINE L ClampNegative(L a)
{
    return AtLeast(L::Zero(), a);
}

// Each lane clamped to 0..1; a NaN stays NaN.
template <typename L>
LANES_INLINE L Clamp01(L a)
{
    return AtMost(L::Splat(1.0f), ClampNegative(a));
}

// ---- Integer lanes ----------------------------------------------------------

LANES_INLINE Words4 operator&(Words4 a, Words4 b)
{
    return {_mm_and_si128(a.v, b.v)};
}

LANES_INLINE Words4 operator|(Words4 a, Words4 b)
{
    return {_mm_or_si128(a.v, b.v)};
}

LANES_INLINE Words4 ShiftRight(Words4 a, int bits)
{
    return {_mm_srli_epi32(a.v, bits)};
}

LANES_INLINE Float4 ToFloats(Words4 a)
{
    return {_mm_cvtepi32_ps(a.v)};
}

// Truncated toward zero; a NaN or a value out of range gives 0x80000000.
LANES_INLINE Words4 TruncateToWords(Float4 a)
{
    return {_mm_cvttps_epi32(a.v)};
}

// The steps below work within each 16 bytes, so that eight lanes, as two
// halves of 16 bytes, give each half what four lanes would.

// Words of a, then of b, to signed-saturated 16-bit halves.
LANES_INLINE Words4 PackToShorts(Words4 a, Words4 b)
{
    return {_mm_packs_epi32(a.v, b.v)};
}

// Signed 16-bit halves of a, then of b, to unsigned-saturated bytes.
LANES_INLINE Words4 PackToBytes(Words4 a, Words4 b)
{
    return {_mm_packus_epi16(a.v, b.v)};
}

// Bytes 0 to 7 of a and b interleaved.
LANES_INLINE Words4 InterleaveLowBytes(Words4 a, Words4 b)
{
    return {_mm_unpacklo_epi8(a.v, b.v)};
}

// Bytes 8 to 15 moved to 0 to 7.
LANES_INLINE Words4 HighEightBytes(Words4 a)
{
    return {_mm_srli_si128(a.v, 8)};
}
