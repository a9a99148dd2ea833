// Matrices of XF memory: where each kind lies, and copies of them laid out
// to multiply the vectors of four vertices at once.
#pragma once

#include "registers/XfMemory.h"
#include "shading/Float4.h"

#include <type_traits>

constexpr uint32_t kXfWordCount = std::extent<decltype(XfMemory::words)>::value;
constexpr uint32_t kNormalMatrixBase = 0x400;
constexpr uint32_t kPostMatrixBase = 0x500;

// Position and texture matrices: 3 rows of 4 floats from XF word 4·index.
constexpr uint32_t MatrixRowAddress(uint32_t index)
{
    return 4 * index;
}

// Normal matrices: 3 rows of 3 floats from XF word 0x400 + 3·index.
constexpr uint32_t NormalMatrixAddress(uint32_t index)
{
    return kNormalMatrixBase + 3 * index;
}

// Post-transform matrices: 3 rows of 4 floats from XF word 0x500 + 4·index.
constexpr uint32_t PostMatrixAddress(uint32_t index)
{
    return kPostMatrixBase + 4 * index;
}

// Words read for a matrix: a 3 × 4 matrix its 12 words; a 3 × 3 matrix is
// read as rows of 4 words, one past its last row.
constexpr uint32_t kMatrix34Words = 12;
constexpr uint32_t kMatrix33Words = 10;

// Element (r, c) of the matrix of each lane, one vertex per lane. When the
// four vertices share a matrix every lane holds the same value. A 3 × 3
// matrix has a zero fourth column.
struct LaneMatrix {
    Float4 m[3][4];
};

LaneMatrix LoadLaneMatrix34(uint32_t address);
LaneMatrix LoadLaneMatrix33(uint32_t address);

// Lane k takes its matrix from addresses[k]: the matrices of four vertices
// with matrix indices of their own.
LANES_INLINE LaneMatrix GatherLaneMatrices(const uint32_t addresses[4], uint32_t rowStride)
{
    static_assert(sizeof(float) == sizeof(uint32_t), "XF words hold single-precision floats");
    const float* const words = reinterpret_cast<const float*>(xfMemory.words);
    LaneMatrix matrix;
    for (uint32_t r = 0; r < 3; ++r) {
        __m128 lane0 = _mm_loadu_ps(words + addresses[0] + r * rowStride);
        __m128 lane1 = _mm_loadu_ps(words + addresses[1] + r * rowStride);
        __m128 lane2 = _mm_loadu_ps(words + addresses[2] + r * rowStride);
        __m128 lane3 = _mm_loadu_ps(words + addresses[3] + r * rowStride);
        _MM_TRANSPOSE4_PS(lane0, lane1, lane2, lane3);
        matrix.m[r][0] = {lane0};
        matrix.m[r][1] = {lane1};
        matrix.m[r][2] = {lane2};
        matrix.m[r][3] = {lane3};
    }
    return matrix;
}

LANES_INLINE LaneMatrix GatherLaneMatrices34(const uint32_t addresses[4])
{
    return GatherLaneMatrices(addresses, 4);
}

LANES_INLINE LaneMatrix GatherLaneMatrices33(const uint32_t addresses[4])
{
    LaneMatrix matrix = GatherLaneMatrices(addresses, 3);
    for (auto& row : matrix.m)
        row[3] = Float4::Zero();
    return matrix;
}

// Row r of m times (x, y, z, 1): ((m0·x + m1·y) + m2·z) + m3.
LANES_INLINE Float4 RowTimesPoint(const LaneMatrix& m, int r, Float4 x, Float4 y, Float4 z)
{
    return m.m[r][0] * x + m.m[r][1] * y + m.m[r][2] * z + m.m[r][3];
}

// Row r of m times (x, y, z): (m0·x + m1·y) + m2·z.
LANES_INLINE Float4 RowTimesVector(const LaneMatrix& m, int r, Float4 x, Float4 y, Float4 z)
{
    return m.m[r][0] * x + m.m[r][1] * y + m.m[r][2] * z;
}
