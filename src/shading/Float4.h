// Four single-precision lanes in one SSE register, and the operations the
// transform needs on them. Each lane is rounded exactly as the scalar
// operation would round it, so a formula gives the same bits whichever
// lane, or however many lanes, it is computed in.
#pragma once

#include <emmintrin.h>

#include <cstdint>

// Helpers of the vertex loops, inlined into them so that their vectors stay
// in registers rather than going through memory at each call.
#define LANES_INLINE inline __attribute__((always_inline))
#define LANES_INLINE_LAMBDA __attribute__((always_inline))

struct Float4 {
    __m128 v;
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

LANES_INLINE Float4 Splat(float value)
{
    return {_mm_set1_ps(value)};
}

LANES_INLINE Float4 Zero4()
{
    return {_mm_setzero_ps()};
}

LANES_INLINE Float4 Load4(const float* source)
{
    return {_mm_loadu_ps(source)};
}

// source on a 16-byte boundary.
LANES_INLINE Float4 LoadAligned4(const float* source)
{
    return {_mm_load_ps(source)};
}

LANES_INLINE void Store4(float* destination, Float4 a)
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

// Negative lanes become 0; a NaN stays NaN.
LANES_INLINE Float4 ClampNegative(Float4 a)
{
    return AtLeast(Zero4(), a);
}

// Each lane clamped to 0..1; a NaN stays NaN.
LANES_INLINE Float4 Clamp01(Float4 a)
{
    return {_mm_min_ps(_mm_set1_ps(1.0f), _mm_max_ps(_mm_setzero_ps(), a.v))};
}

// value in the lanes where a > b, 0 elsewhere (also where either is NaN).
LANES_INLINE Float4 KeepWhereGreater(Float4 value, Float4 a, Float4 b)
{
    return {_mm_and_ps(_mm_cmpgt_ps(a.v, b.v), value.v)};
}
