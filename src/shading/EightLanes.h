// Eight single-precision lanes in one AVX register, for the passes compiled
// for processors with AVX2. Only the translation unit built for AVX2
// includes this; it instantiates the passes for Float8, which the transform
// chooses only where the processor runs them. As with Float4, each lane is
// rounded exactly as the scalar operation would round it (no fused
// multiply-add, no approximations), so both give the same bits.
//
// Steps bound to the four-lane layout (the transposes of the decoded
// arrays, the stores into the records, the gathers of matrices) run on the
// two halves, lanes 0 to 3 and 4 to 7.
#pragma once

#ifndef __AVX2__
#error "EightLanes.h belongs to the translation units built for AVX2"
#endif

#include "shading/Float4.h"
#include "shading/XfMatrices.h"

#include <immintrin.h>

struct LaneMatrix8;
struct Words8;

struct Float8 {
    __m256 v;

    static constexpr int kLanes = 8;
    using Half = Float4;
    using Words = Words8;
    using Matrix = LaneMatrix8;

    LANES_INLINE static Float8 Splat(float value) { return {_mm256_set1_ps(value)}; }
    LANES_INLINE static Float8 Zero() { return {_mm256_setzero_ps()}; }
    LANES_INLINE static Float8 Load(const float* source) { return {_mm256_loadu_ps(source)}; }
    // The blocks are not assured 32-byte alignment on every target (32-bit
    // Windows aligns the stack to 16 bytes), and an unaligned load of
    // aligned data costs nothing more.
    LANES_INLINE static Float8 LoadAligned(const float* source) { return {_mm256_loadu_ps(source)}; }
    LANES_INLINE static Float8 Widen(Float4 uniform) { return {_mm256_broadcastss_ps(uniform.v)}; }
};

struct Words8 {
    __m256i v;

    LANES_INLINE static Words8 Splat(uint32_t value) { return {_mm256_set1_epi32(int32_t(value))}; }
    LANES_INLINE static Words8 Zero() { return {_mm256_setzero_si256()}; }
    LANES_INLINE static Words8 Load(const uint32_t* source)
    {
        return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(source))};
    }
};

LANES_INLINE Float8 operator+(Float8 a, Float8 b)
{
    return {_mm256_add_ps(a.v, b.v)};
}

LANES_INLINE Float8 operator-(Float8 a, Float8 b)
{
    return {_mm256_sub_ps(a.v, b.v)};
}

LANES_INLINE Float8 operator*(Float8 a, Float8 b)
{
    return {_mm256_mul_ps(a.v, b.v)};
}

LANES_INLINE Float8 operator/(Float8 a, Float8 b)
{
    return {_mm256_div_ps(a.v, b.v)};
}

LANES_INLINE void Store(float* destination, Float8 a)
{
    _mm256_storeu_ps(destination, a.v);
}

LANES_INLINE Float8 Sqrt(Float8 a)
{
    return {_mm256_sqrt_ps(a.v)};
}

// VMAXPS and VMINPS, like MAXPS and MINPS, return the second operand when
// either is NaN.
LANES_INLINE Float8 AtLeast(Float8 floor, Float8 a)
{
    return {_mm256_max_ps(floor.v, a.v)};
}

LANES_INLINE Float8 AtMost(Float8 ceiling, Float8 a)
{
    return {_mm256_min_ps(ceiling.v, a.v)};
}

// The predicate of CMPGTPS: greater than, false where either is NaN.
LANES_INLINE Float8 KeepWhereGreater(Float8 value, Float8 a, Float8 b)
{
    return {_mm256_and_ps(_mm256_cmp_ps(a.v, b.v, _CMP_GT_OS), value.v)};
}

LANES_INLINE Float4 HalfOf(Float8 a, int h)
{
    return {h == 0 ? _mm256_castps256_ps128(a.v) : _mm256_extractf128_ps(a.v, 1)};
}

LANES_INLINE Float8 JoinHalves(Float4 low, Float4 high)
{
    return {_mm256_set_m128(high.v, low.v)};
}

// ---- Integer lanes ----------------------------------------------------------

LANES_INLINE Words8 operator&(Words8 a, Words8 b)
{
    return {_mm256_and_si256(a.v, b.v)};
}

LANES_INLINE Words8 operator|(Words8 a, Words8 b)
{
    return {_mm256_or_si256(a.v, b.v)};
}

LANES_INLINE Words8 ShiftRight(Words8 a, int bits)
{
    return {_mm256_srli_epi32(a.v, bits)};
}

LANES_INLINE Float8 ToFloats(Words8 a)
{
    return {_mm256_cvtepi32_ps(a.v)};
}

LANES_INLINE Words8 TruncateToWords(Float8 a)
{
    return {_mm256_cvttps_epi32(a.v)};
}

// The AVX2 packs, interleaves and byte shifts work within each 16 bytes,
// as their four-lane counterparts do on the whole register.
LANES_INLINE Words8 PackToShorts(Words8 a, Words8 b)
{
    return {_mm256_packs_epi32(a.v, b.v)};
}

LANES_INLINE Words8 PackToBytes(Words8 a, Words8 b)
{
    return {_mm256_packus_epi16(a.v, b.v)};
}

LANES_INLINE Words8 InterleaveLowBytes(Words8 a, Words8 b)
{
    return {_mm256_unpacklo_epi8(a.v, b.v)};
}

LANES_INLINE Words8 HighEightBytes(Words8 a)
{
    return {_mm256_srli_si256(a.v, 8)};
}

LANES_INLINE Words4 HalfOf(Words8 a, int h)
{
    return {h == 0 ? _mm256_castsi256_si128(a.v) : _mm256_extracti128_si256(a.v, 1)};
}

// ---- Matrices ---------------------------------------------------------------

// Element (r, c) of the matrix of each of eight lanes.
struct LaneMatrix8 {
    Float8 m[3][4];
};

LANES_INLINE LaneMatrix8 JoinHalves(const LaneMatrix& low, const LaneMatrix& high)
{
    LaneMatrix8 matrix;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c)
            matrix.m[r][c] = JoinHalves(low.m[r][c], high.m[r][c]);
    }
    return matrix;
}

// The formulas of XfMatrices.h over eight lanes.
LANES_INLINE Float8 RowTimesPoint(const LaneMatrix8& m, int r, Float8 x, Float8 y, Float8 z)
{
    return m.m[r][0] * x + m.m[r][1] * y + m.m[r][2] * z + m.m[r][3];
}

LANES_INLINE Float8 RowTimesVector(const LaneMatrix8& m, int r, Float8 x, Float8 y, Float8 z)
{
    return m.m[r][0] * x + m.m[r][1] * y + m.m[r][2] * z;
}
