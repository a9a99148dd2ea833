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
    // The group of four vertices from 4·g: an aligned load, which the
    // arithmetic can take straight from memory.
    LANES_INLINE Vec3x4 LoadGroup(int g) const
    {
        return {LoadAligned4(x + 4 * g), LoadAligned4(y + 4 * g), LoadAligned4(z + 4 * g)};
    }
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

// Calls body(j, lanes) for the groups of four vertices from first on up to
// end, lanes being the number of vertices in the group. The full groups
// pass lanes as the constant 4, so that once body is inlined their loads and
// stores test nothing; only a last, shorter group tests its lanes.
template <typename Body>
LANES_INLINE void ForEachGroup(int first, int end, Body&& body)
{
    int j = first;
    for (; j + 4 <= end; j += 4)
        body(j, 4);
    if (j < end)
        body(j, end - j);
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

// Writes lane k of v to records[k].texCoord[slot], k below lanes: s and t
// with one 8-byte store, q with one 4-byte store.
LANES_INLINE void StoreTexCoordLanes(VertexRecord* records, int slot, const Vec3x4& v, int lanes)
{
    const __m128 st01 = _mm_unpacklo_ps(v.x.v, v.y.v);
    const __m128 st23 = _mm_unpackhi_ps(v.x.v, v.y.v);
    const __m128 q = v.z.v;
    _mm_storel_pi(reinterpret_cast<__m64*>(records[0].texCoord[slot]), st01);
    _mm_store_ss(&records[0].texCoord[slot][2], q);
    if (lanes > 1) {
        _mm_storeh_pi(reinterpret_cast<__m64*>(records[1].texCoord[slot]), st01);
        _mm_store_ss(&records[1].texCoord[slot][2], _mm_shuffle_ps(q, q, _MM_SHUFFLE(1, 1, 1, 1)));
    }
    if (lanes > 2) {
        _mm_storel_pi(reinterpret_cast<__m64*>(records[2].texCoord[slot]), st23);
        _mm_store_ss(&records[2].texCoord[slot][2], _mm_movehl_ps(q, q));
    }
    if (lanes > 3) {
        _mm_storeh_pi(reinterpret_cast<__m64*>(records[3].texCoord[slot]), st23);
        _mm_store_ss(&records[3].texCoord[slot][2], _mm_shuffle_ps(q, q, _MM_SHUFFLE(3, 3, 3, 3)));
    }
}
