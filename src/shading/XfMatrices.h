// Matrices of XF memory: where each kind lies, local copies of them and the
// products the transform takes with them.
#pragma once

#include "registers/XfMemory.h"
#include "vertex/DecodedVertexList.h"

#include <cstring>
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

struct Matrix34 {
    float row[3][4];
};

struct Matrix33 {
    float row[3][3];
};

// Copies the matrix at an XF word address out of XF memory.
template <typename Matrix>
Matrix LoadXfMatrix(uint32_t address)
{
    static_assert(sizeof(float) == sizeof(uint32_t), "XF words hold single-precision floats");
    Matrix matrix;
    std::memcpy(&matrix, &xfMemory.words[address], sizeof matrix);
    return matrix;
}

// Row r of m times (v, 1).
inline float RowTimesPoint(const Matrix34& m, int r, const Vec3& v)
{
    return m.row[r][0] * v.x + m.row[r][1] * v.y + m.row[r][2] * v.z + m.row[r][3];
}

// m times (v, 1).
inline Vec3 TransformPoint(const Matrix34& m, const Vec3& v)
{
    return {RowTimesPoint(m, 0, v), RowTimesPoint(m, 1, v), RowTimesPoint(m, 2, v)};
}

inline Vec3 TransformVector(const Matrix33& m, const Vec3& v)
{
    return {m.row[0][0] * v.x + m.row[0][1] * v.y + m.row[0][2] * v.z,
            m.row[1][0] * v.x + m.row[1][1] * v.y + m.row[1][2] * v.z,
            m.row[2][0] * v.x + m.row[2][1] * v.y + m.row[2][2] * v.z};
}
