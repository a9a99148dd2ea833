// A block of consecutive vertices, transformed pass by pass (geometry,
// colour channels, texture coordinates). The block keeps one array per
// coordinate, so consecutive vertices fill the lanes of a register, one
// vertex per lane.
#pragma once

#include "shading/Float4.h"
#include "vertex/DecodedVertexList.h"
#include "vertex/VertexRecord.h"

#include <cstdint>

constexpr int kBlockSize = 64;
// The widest lanes the passes take.
constexpr int kMaxLanes = 8;
// Room for a load or store of the widest lanes starting at any vertex of
// the block.
constexpr int kBlockArraySize = kBlockSize + kMaxLanes - 1;
constexpr int kMaxColorChannels = 2;

// x, y and z of the vertices of a group of lanes.
template <typename L>
struct Vec3Lanes {
    L x, y, z;
};
using Vec3x4 = Vec3Lanes<Float4>;

// Half h of each coordinate.
template <typename L>
LANES_INLINE Vec3Lanes<typename L::Half> HalfOf(const Vec3Lanes<L>& v, int h)
{
    return {HalfOf(v.x, h), HalfOf(v.y, h), HalfOf(v.z, h)};
}

template <typename H>
LANES_INLINE auto JoinHalves(const Vec3Lanes<H>& low, const Vec3Lanes<H>& high)
{
    using L = decltype(JoinHalves(low.x, high.x));
    return Vec3Lanes<L>{JoinHalves(low.x, high.x), JoinHalves(low.y, high.y), JoinHalves(low.z, high.z)};
}

// The value that make(0) gives for the lanes of four-lane types, or that
// make(0) and make(1) give for the two halves of wider ones.
template <typename L, typename Make>
LANES_INLINE auto FromHalves(Make&& make)
{
    if constexpr (L::kLanes == L::Half::kLanes)
        return make(0);
    else
        return JoinHalves(make(0), make(1));
}

// Calls step(h, halfLanes) for each half h of a group of lanes that holds
// vertices, halfLanes being the number of the group's vertices in it: a
// step bound to the four-lane layout, run once for four lanes and on each
// half of eight.
template <typename L, typename Step>
LANES_INLINE void ForEachHalf(int lanes, Step&& step)
{
    constexpr int kHalf = L::Half::kLanes;
    step(0, lanes < kHalf ? lanes : kHalf);
    if constexpr (L::kLanes > kHalf) {
        if (lanes > kHalf)
            step(1, lanes - kHalf);
    }
}

// v times 1 / sqrt((x·x + y·y) + z·z).
template <typename L>
LANES_INLINE Vec3Lanes<L> Normalized(const Vec3Lanes<L>& v)
{
    const L scale = L::Splat(1.0f) / Sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x * scale, v.y * scale, v.z * scale};
}

struct BlockVectors {
    alignas(16) float x[kBlockArraySize];
    alignas(16) float y[kBlockArraySize];
    alignas(16) float z[kBlockArraySize];

    // Vertices j to j + L::kLanes - 1 of the block.
    template <typename L>
    LANES_INLINE Vec3Lanes<L> Load(int j) const
    {
        return {L::Load(x + j), L::Load(y + j), L::Load(z + j)};
    }
    // The group of vertices from j, a multiple of the lanes: an aligned
    // load, which the arithmetic can take straight from memory.
    template <typename L>
    LANES_INLINE Vec3Lanes<L> LoadGroup(int j) const
    {
        return {L::LoadAligned(x + j), L::LoadAligned(y + j), L::LoadAligned(z + j)};
    }
    template <typename L>
    LANES_INLINE void Store(int j, const Vec3Lanes<L>& v)
    {
        ::Store(x + j, v.x);
        ::Store(y + j, v.y);
        ::Store(z + j, v.z);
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

// Calls body(j, lanes) for the groups of L::kLanes vertices from first on up
// to end, lanes being the number of vertices in the group. The full groups
// pass lanes as a constant, so that once body is inlined their loads and
// stores test nothing; only a last, shorter group tests its lanes.
template <typename L, typename Body>
LANES_INLINE void ForEachGroup(int first, int end, Body&& body)
{
    int j = first;
    for (; j + L::kLanes <= end; j += L::kLanes)
        body(j, L::kLanes);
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
template <typename T, int N>
LANES_INLINE const T* PaddedSource(const T* source, int lanes, T (&padded)[N])
{
    if (lanes == N)
        return source;
    for (int k = 0; k < N; ++k)
        padded[k] = k < lanes ? source[k] : T{};
    return padded;
}

template <typename L>
LANES_INLINE Vec3Lanes<L> LoadVec3Lanes(const Vec3* source, int lanes)
{
    static_assert(sizeof(Vec3) == 12, "Vec3s are packed");
    Vec3 padded[L::kLanes];
    const float* const floats = &PaddedSource(source, lanes, padded)[0].x;
    return FromHalves<L>([&](int h) LANES_INLINE_LAMBDA { return TransposeVec3s(floats + 12 * h); });
}

template <typename L>
LANES_INLINE void LoadVec2Lanes(const Vec2* source, int lanes, L& s, L& t)
{
    static_assert(sizeof(Vec2) == 8, "Vec2s are packed");
    Vec2 padded[L::kLanes];
    const float* const floats = &PaddedSource(source, lanes, padded)[0].s;
    const auto half = [&](int h, int select) LANES_INLINE_LAMBDA {
        const __m128 a = _mm_loadu_ps(floats + 8 * h);
        const __m128 b = _mm_loadu_ps(floats + 8 * h + 4);
        return select == 0 ? Float4{_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))}
                           : Float4{_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))};
    };
    s = FromHalves<L>([&](int h) LANES_INLINE_LAMBDA { return half(h, 0); });
    t = FromHalves<L>([&](int h) LANES_INLINE_LAMBDA { return half(h, 1); });
}

template <typename L>
LANES_INLINE typename L::Words LoadWordLanes(const uint32_t* source, int lanes)
{
    uint32_t padded[L::kLanes];
    return L::Words::Load(PaddedSource(source, lanes, padded));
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
