// The small amount of matrix arithmetic the demo and test scenes need, in
// the emulated GX's conventions: 3 x 4 row-major model-view matrices, a right-
// handed eye space looking down -z.
#pragma once

#include <array>

namespace gxdemo {

constexpr float kPi = 3.14159265f;

// Sine by its Taylor series after reduction to -pi..pi, in single precision:
// the same bits from every C library, so that a stream written on one system
// is the one written on another.
inline float Sine(float x)
{
    while (x > kPi)
        x -= 2 * kPi;
    while (x < -kPi)
        x += 2 * kPi;
    const float x2 = x * x;
    return x * (1 - x2 / 6 * (1 - x2 / 20 * (1 - x2 / 42 * (1 - x2 / 72 * (1 - x2 / 110 * (1 - x2 / 156))))));
}

inline float Cosine(float x)
{
    return Sine(x + kPi / 2);
}

using Mtx34 = std::array<float, 12>;
using Mtx33 = std::array<float, 9>;

constexpr Mtx34 kIdentity34 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

inline Mtx34 Multiply(const Mtx34& a, const Mtx34& b)
{
    Mtx34 out{};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column) {
            float sum = column == 3 ? a[row * 4 + 3] : 0.0f;
            for (int k = 0; k < 3; ++k)
                sum += a[row * 4 + k] * b[k * 4 + column];
            out[row * 4 + column] = sum;
        }
    return out;
}

inline Mtx34 Translation(float x, float y, float z)
{
    return {1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z};
}

inline Mtx34 Scale(float x, float y, float z)
{
    return {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0};
}

inline Mtx34 RotationX(float radians)
{
    const float c = Cosine(radians), s = Sine(radians);
    return {1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0};
}

inline Mtx34 RotationY(float radians)
{
    const float c = Cosine(radians), s = Sine(radians);
    return {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0};
}

// The rotation part, which is the normal matrix of a rotation and translation.
inline Mtx33 RotationPart(const Mtx34& m)
{
    return {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
}

}  // namespace gxdemo
