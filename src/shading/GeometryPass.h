// The geometry pass over a block, written once for a lane type L: Float4,
// instantiated in Geometry.cpp, and Float8, instantiated for processors
// with AVX2 in EightLanePasses.cpp.
#pragma once

#include "shading/Geometry.h"
#include "shading/LaneMatrices.h"

#include <cstddef>

namespace geometry_pass {

template <typename L>
LANES_INLINE Vec3Lanes<L> TransformPoints(const typename L::Matrix& m, const Vec3Lanes<L>& v)
{
    return {RowTimesPoint(m, 0, v.x, v.y, v.z), RowTimesPoint(m, 1, v.x, v.y, v.z),
            RowTimesPoint(m, 2, v.x, v.y, v.z)};
}

template <typename L>
LANES_INLINE Vec3Lanes<L> TransformVectors(const typename L::Matrix& m, const Vec3Lanes<L>& v)
{
    return {RowTimesVector(m, 0, v.x, v.y, v.z), RowTimesVector(m, 1, v.x, v.y, v.z),
            RowTimesVector(m, 2, v.x, v.y, v.z)};
}

// Bytes 0 to 23 of a record: (x, y, z) of the position, then of the normal.
LANES_INLINE void StoreGeometry(VertexRecord& record, __m128 positionAndNormalX, __m128 normalYZ)
{
    static_assert(offsetof(VertexRecord, normal) == 12, "the normal follows the position");
    float* const destination = reinterpret_cast<float*>(&record);
    _mm_storeu_ps(destination, positionAndNormalX);
    _mm_storel_pi(reinterpret_cast<__m64*>(destination + 4), normalYZ);
}

LANES_INLINE void StoreGeometryLanes(VertexRecord* records, const Vec3x4& p, const Vec3x4& n, int lanes)
{
    __m128 lane0 = p.x.v, lane1 = p.y.v, lane2 = p.z.v, lane3 = n.x.v;
    _MM_TRANSPOSE4_PS(lane0, lane1, lane2, lane3);
    const __m128 normalYZ01 = _mm_unpacklo_ps(n.y.v, n.z.v);
    const __m128 normalYZ23 = _mm_unpackhi_ps(n.y.v, n.z.v);
    StoreGeometry(records[0], lane0, normalYZ01);
    if (lanes > 1)
        StoreGeometry(records[1], lane1, _mm_movehl_ps(normalYZ01, normalYZ01));
    if (lanes > 2)
        StoreGeometry(records[2], lane2, normalYZ23);
    if (lanes > 3)
        StoreGeometry(records[3], lane3, _mm_movehl_ps(normalYZ23, normalYZ23));
}

constexpr uintptr_t kCacheLineBytes = 64;
static_assert(sizeof(VertexRecord) % kCacheLineBytes == 0, "every record starts at the same place in a line");

// Whether the bytes the passes write in each record, from byte 0 to
// bytesWritten - 1, reach into a second cache line: the same for all the
// records of a draw.
LANES_INLINE bool WritesTwoLines(const VertexRecord* records, uint32_t bytesWritten)
{
    return reinterpret_cast<uintptr_t>(records) % kCacheLineBytes + bytesWritten > kCacheLineBytes;
}

// Requests the lines that the passes will write in a group's records; a
// second request for the same line would only take a slot that the
// requests of other lines wait for. A prefetch never faults, so records
// beyond the draw's may be named.
template <typename L>
LANES_INLINE void PrefetchRecordLanes(const VertexRecord* records, uint32_t bytesWritten, bool twoLines)
{
    for (int k = 0; k < L::kLanes; ++k) {
        const char* const record = reinterpret_cast<const char*>(&records[k]);
        _mm_prefetch(record, _MM_HINT_T0);
        if (twoLines)
            _mm_prefetch(record + bytesWritten - 1, _MM_HINT_T0);
    }
}

// The block's normals through the normal matrix and normalised, into the
// block; the raw ones too when the setup keeps them. Their square roots and
// divisions get a loop of their own, where those of consecutive groups
// overlap, rather than waiting behind the positions' work.
template <typename L, bool kIndexed>
void TransformNormals(const GeometrySetup& setup, VertexBlock& block)
{
    // Copies that the stores of the loop cannot touch, so that they are not
    // read again after every store.
    typename L::Matrix matrix;
    const uint8_t* matrixIndices = nullptr;
    if constexpr (kIndexed)
        matrixIndices = setup.matrixIndices + block.first;
    else
        matrix = WidenMatrix<L>(setup.normal);
    const Vec3* const normals = setup.normals + block.first;
    const bool keepRaw = setup.keepRaw;
    ForEachGroup<L>(0, block.count, [&](int j, int lanes) LANES_INLINE_LAMBDA {
        if constexpr (kIndexed)
            matrix = GatherMatrices33<L>(matrixIndices + j, lanes, NormalMatrixAddressOf);
        const Vec3Lanes<L> rawNormal = LoadVec3Lanes<L>(normals + j, lanes);
        block.normal.Store(j, Normalized(TransformVectors<L>(matrix, rawNormal)));
        if (keepRaw)
            block.rawNormal.Store(j, rawNormal);
    });
}

// One loop for each kind of draw, so that the loop tests nothing per vertex.
template <typename L, bool kIndexed, bool kNormals>
void TransformGeometryLoop(const GeometrySetup& setup, VertexBlock& block, VertexRecord* records)
{
    if constexpr (kNormals)
        TransformNormals<L, kIndexed>(setup, block);
    // Copies that the stores of the loop cannot touch, so that they are not
    // read again after every store; the set-up's fields one by one, as a
    // copy of the whole set-up would copy matrices the loop does not read.
    const Vec3* const positions = setup.positions;
    const uint8_t* const matrixIndices = setup.matrixIndices;
    const bool keepRaw = setup.keepRaw;
    const bool keepTransformed = setup.keepTransformed;
    const uint32_t recordBytesWritten = setup.recordBytesWritten;
    const bool twoLines = WritesTwoLines(records, recordBytesWritten);
    typename L::Matrix matrix;
    if constexpr (!kIndexed)
        matrix = WidenMatrix<L>(setup.position);
    const uint32_t first = block.first;
    const int count = block.count;
    const Vec3Lanes<L> zero = {L::Zero(), L::Zero(), L::Zero()};
    ForEachGroup<L>(0, count, [&](int j, int lanes) LANES_INLINE_LAMBDA {
        const uint32_t v = first + uint32_t(j);
        if constexpr (kIndexed)
            matrix = GatherMatrices34<L>(matrixIndices + v, lanes, PositionMatrixAddressOf);
        const Vec3Lanes<L> rawPosition = LoadVec3Lanes<L>(positions + v, lanes);
        const Vec3Lanes<L> position = TransformPoints<L>(matrix, rawPosition);
        Vec3Lanes<L> normal = zero;
        if constexpr (kNormals)
            normal = block.normal.LoadGroup<L>(j);
        if (keepRaw) {
            block.rawPosition.Store(j, rawPosition);
            if constexpr (!kNormals)
                block.rawNormal.Store(j, zero);
        }
        if (keepTransformed) {
            block.position.Store(j, position);
            if constexpr (!kNormals)
                block.normal.Store(j, zero);
        }
        ForEachHalf<L>(lanes, [&](int h, int halfLanes) LANES_INLINE_LAMBDA {
            StoreGeometryLanes(records + j + 4 * h, HalfOf(position, h), HalfOf(normal, h), halfLanes);
        });
        PrefetchRecordLanes<L>(records + j + kBlockSize, recordBytesWritten, twoLines);
    });
}

}  // namespace geometry_pass

template <typename L>
void TransformGeometry(const GeometrySetup& setup, VertexBlock& block, VertexRecord* records)
{
    using geometry_pass::TransformGeometryLoop;
    using Loop = void (*)(const GeometrySetup&, VertexBlock&, VertexRecord*);
    static const Loop loops[2][2] = {
        {TransformGeometryLoop<L, false, false>, TransformGeometryLoop<L, false, true>},
        {TransformGeometryLoop<L, true, false>, TransformGeometryLoop<L, true, true>},
    };
    loops[setup.matrixIndices != nullptr][setup.normals != nullptr](setup, block, records);
}
