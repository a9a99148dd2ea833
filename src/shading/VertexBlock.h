// A block of consecutive vertices, transformed pass by pass (geometry,
// colour channels, texture coordinates). The block keeps one array per
// coordinate, so four vertices fill an SSE register, one vertex per lane.
#pragma once

#include "shading/Float4.h"
#include "vertex/DecodedVertexList.h"
#include "vertex/VertexRecord.h"

#include <cstdint>

constexpr int kBlockSize = 64;
// Room for a four-lane load or store starting at any vertex of the block.
constexpr int kBlockArraySize = kBlockSize + 3;
constexpr int kMaxColorChannels = 2;

// x, y and z of four vertices.
struct Vec3x4 {
    Float4 x, y, z;
};

struct BlockVectors {
    alignas(16) float x[kBlockArraySize];
    alignas(16) float y[kBlockArraySize];
    alignas(16) float z[kBlockArraySize];

    // Vertices j to j + 3 of the block.
    LANES_INLINE Vec3x4 Load(int j) const { return {Load4(x + j), Load4(y + j), Load4(z + j)}; }
    LANES_INLINE void Store(int j, const Vec3x4& v)
    {
        Store4(x + j, v.x);
        Store4(y + j, v.y);
        Store4(z + j, v.z);
    }
};

struct VertexBlock {
    uint32_t first;  // list index of the block's vertex 0
    int count;
    BlockVectors rawPosition;
    BlockVectors rawNormal;  // zero without normals
    BlockVectors position;
    BlockVectors normal;
    // Clamped red and green of each channel, for colour texture generation.
    alignas(16) float channelRed[kMaxColorChannels][kBlockArraySize];
    alignas(16) float channelGreen[kMaxColorChannels][kBlockArraySize];
};

// Vertices of a block in groups of four: the lanes of the group at j that
// hold vertices.
LANES_INLINE int LanesAt(int j, int count)
{
    return count - j < 4 ? count - j : 4;
}

// Four consecutive Vec3s, (x0 y0 z0 x1) (y1 z1 x2 y2) (z2 x3 y3 z3), to
// x, y and z lanes.
LANES_INLINE Vec3x4 TransposeVec3s(const float* floats)
{
    const __m128 a = _mm_loadu_ps(floats);
    const __m128 b = _mm_loadu_ps(floats + 4);
    const __m128 c = _mm_loadu_ps(floats + 8);
    const __m128 x21 = _mm_shuffle_ps(b, c, _MM_SHUFFLE(1, 1, 2, 2));
    const __m128 y01 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 1, 1));
    const __m128 y23 = _mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 2, 3, 3));
    const __m128 z01 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 1, 2, 2));
    return {{_mm_shuffle_ps(a, x21, _MM_SHUFFLE(2, 0, 3, 0))},
            {_mm_shuffle_ps(y01, y23, _MM_SHUFFLE(2, 0, 2, 0))},
            {_mm_shuffle_ps(z01, c, _MM_SHUFFLE(3, 0, 2, 0))}};
}

// The loaders below fill lanes 0 to lanes - 1 from source[0] on and zero
// the others, reading nothing beyond source[lanes - 1]. A short group goes
// through a zeroed copy.
template <typename T>
LANES_INLINE const T* PaddedSource(const T* source, int lanes, T (&padded)[4])
{
    if (lanes == 4)
        return source;
    for (int k = 0; k < 4; ++k)
        padded[k] = k < lanes ? source[k] : T{};
    return padded;
}

LANES_INLINE Vec3x4 LoadVec3Lanes(const Vec3* source, int lanes)
{
    static_assert(sizeof(Vec3) == 12, "Vec3s are packed");
    Vec3 padded[4];
    return TransposeVec3s(&PaddedSource(source, lanes, padded)[0].x);
}

LANES_INLINE void LoadVec2Lanes(const Vec2* source, int lanes, Float4& s, Float4& t)
{
    static_assert(sizeof(Vec2) == 8, "Vec2s are packed");
    Vec2 padded[4];
    const float* const floats = &PaddedSource(source, lanes, padded)[0].s;
    const __m128 a = _mm_loadu_ps(floats);
    const __m128 b = _mm_loadu_ps(floats + 4);
    s = {_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))};
    t = {_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))};
}

LANES_INLINE __m128i LoadWordLanes(const uint32_t* source, int lanes)
{
    uint32_t padded[4];
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(PaddedSource(source, lanes, padded)));
}

LANES_INLINE void StoreVec3(float* destination, __m128 v)
{
    _mm_storel_pi(reinterpret_cast<__m64*>(destination), v);
    _mm_store_ss(destination + 2, _mm_movehl_ps(v, v));
}

// Writes lane k of v to records[k].texCoord[slot], k below lanes.
LANES_INLINE void StoreTexCoordLanes(VertexRecord* records, int slot, const Vec3x4& v, int lanes)
{
    __m128 lane0 = v.x.v, lane1 = v.y.v, lane2 = v.z.v, lane3 = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(lane0, lane1, lane2, lane3);
    StoreVec3(records[0].texCoord[slot], lane0);
    if (lanes > 1)
        StoreVec3(records[1].texCoord[slot], lane1);
    if (lanes > 2)
        StoreVec3(records[2].texCoord[slot], lane2);
    if (lanes > 3)
        StoreVec3(records[3].texCoord[slot], lane3);
}
