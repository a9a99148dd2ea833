// Three-component vector arithmetic in single precision.
#pragma once

#include "vertex/DecodedVertexList.h"

#include <cmath>

inline Vec3 operator-(const Vec3& a, const Vec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

inline Vec3 operator*(const Vec3& v, float factor)
{
    return {v.x * factor, v.y * factor, v.z * factor};
}

inline Vec3 operator/(const Vec3& v, float divisor)
{
    return {v.x / divisor, v.y / divisor, v.z / divisor};
}

inline float Dot(const Vec3& a, const Vec3& b)
{
    // Summed left to right as (x·x + y·y) + z·z, the order the lane version in VertexBlock.h uses;
    // regrouping can change the last bits.
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline float Length(const Vec3& v)
{
    return std::sqrt(Dot(v, v));
}

// v times the reciprocal of its length.
inline Vec3 Normalized(const Vec3& v)
{
    // One division, then three multiplications: (3, 0, 4) has length 5 and is scaled by 0.2.
    return v * (1.0f / Length(v));
}
