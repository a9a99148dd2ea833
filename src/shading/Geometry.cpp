#include "shading/Geometry.h"

#include "registers/CpRegisters.h"

#include <cstddef>

namespace {

constexpr uint32_t kPositionIndexMask = 0x3F;
constexpr uint32_t kNormalIndexMask = 0x1F;
static_assert(MatrixRowAddress(kPositionIndexMask) + kMatrix34Words <= kXfWordCount,
              "position matrices lie inside XF memory");
static_assert(NormalMatrixAddress(kNormalIndexMask) + kMatrix33Words <= kXfWordCount,
              "normal matrices lie inside XF memory");

LANES_INLINE Vec3x4 TransformPoints(const LaneMatrix& m, const Vec3x4& v)
{
    return {RowTimesPoint(m, 0, v.x, v.y, v.z), RowTimesPoint(m, 1, v.x, v.y, v.z),
            RowTimesPoint(m, 2, v.x, v.y, v.z)};
}

LANES_INLINE Vec3x4 TransformVectors(const LaneMatrix& m, const Vec3x4& v)
{
    return {RowTimesVector(m, 0, v.x, v.y, v.z), RowTimesVector(m, 1, v.x, v.y, v.z),
            RowTimesVector(m, 2, v.x, v.y, v.z)};
}

// v times 1 / sqrt((x·x + y·y) + z·z).
LANES_INLINE Vec3x4 Normalized(const Vec3x4& v)
{
    const Float4 scale = Splat(1.0f) / Sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x * scale, v.y * scale, v.z * scale};
}

// The matrices the indices of the group's vertices select; lanes without a
// vertex repeat lane 0.
LANES_INLINE LaneMatrix GatherPositionMatrices(const uint8_t* indices, int lanes)
{
    uint32_t addresses[4];
    for (int k = 0; k < 4; ++k)
        addresses[k] = PositionMatrixAddressOf(indices[k < lanes ? k : 0]);
    return GatherLaneMatrices34(addresses);
}

LANES_INLINE LaneMatrix GatherNormalMatrices(const uint8_t* indices, int lanes)
{
    uint32_t addresses[4];
    for (int k = 0; k < 4; ++k)
        addresses[k] = NormalMatrixAddressOf(indices[k < lanes ? k : 0]);
    return GatherLaneMatrices33(addresses);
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

// Requests the lines that the passes will write in four records. A
// prefetch never faults, so records beyond the draw's may be named.
LANES_INLINE void PrefetchRecordLanes(const VertexRecord* records, uint32_t bytesWritten)
{
    for (int k = 0; k < 4; ++k) {
        const char* const record = reinterpret_cast<const char*>(&records[k]);
        _mm_prefetch(record, _MM_HINT_T0);
        _mm_prefetch(record + bytesWritten - 1, _MM_HINT_T0);
    }
}

// The block's normals through the normal matrix and normalised, into the
// block; the raw ones too when the setup keeps them. Their square roots and
// divisions get a loop of their own, where those of consecutive groups
// overlap, rather than waiting behind the positions' work.
template <bool kIndexed>
void TransformNormals(const GeometrySetup& setup, VertexBlock& block)
{
    // Copies that the stores of the loop cannot touch, so that they are not
    // read again after every store.
    LaneMatrix matrix;
    const uint8_t* matrixIndices = nullptr;
    if constexpr (kIndexed)
        matrixIndices = setup.matrixIndices + block.first;
    else
        matrix = setup.normal;
    const Vec3* const normals = setup.normals + block.first;
    const bool keepRaw = setup.keepRaw;
    ForEachGroup(0, block.count, [&](int j, int lanes) LANES_INLINE_LAMBDA {
        if constexpr (kIndexed)
            matrix = GatherNormalMatrices(matrixIndices + j, lanes);
        const Vec3x4 rawNormal = LoadVec3Lanes(normals + j, lanes);
        block.normal.Store(j, Normalized(TransformVectors(matrix, rawNormal)));
        if (keepRaw)
            block.rawNormal.Store(j, rawNormal);
    });
}

// One loop for each kind of draw, so that the loop tests nothing per vertex.
template <bool kIndexed, bool kNormals>
void TransformGeometryLoop(const GeometrySetup& sharedSetup, VertexBlock& block, VertexRecord* records)
{
    if constexpr (kNormals)
        TransformNormals<kIndexed>(sharedSetup, block);
    // Copies that the stores of the loop cannot touch, so that they are not
    // read again after every store.
    const GeometrySetup setup = sharedSetup;
    const uint32_t first = block.first;
    const int count = block.count;
    const Vec3x4 zero = {Zero4(), Zero4(), Zero4()};
    ForEachGroup(0, count, [&](int j, int lanes) LANES_INLINE_LAMBDA {
        const uint32_t v = first + uint32_t(j);
        const Vec3x4 rawPosition = LoadVec3Lanes(setup.positions + v, lanes);
        Vec3x4 position;
        if constexpr (kIndexed)
            position = TransformPoints(GatherPositionMatrices(setup.matrixIndices + v, lanes), rawPosition);
        else
            position = TransformPoints(setup.position, rawPosition);
        Vec3x4 normal = zero;
        if constexpr (kNormals)
            normal = block.normal.LoadGroup(j / 4);
        if (setup.keepRaw) {
            block.rawPosition.Store(j, rawPosition);
            if constexpr (!kNormals)
                block.rawNormal.Store(j, zero);
        }
        if (setup.keepTransformed) {
            block.position.Store(j, position);
            if constexpr (!kNormals)
                block.normal.Store(j, zero);
        }
        StoreGeometryLanes(records + j, position, normal, lanes);
        PrefetchRecordLanes(records + j + kBlockSize, setup.recordBytesWritten);
    });
}

}  // namespace

uint32_t PositionMatrixAddressOf(uint8_t index)
{
    return MatrixRowAddress(index & kPositionIndexMask);
}

uint32_t NormalMatrixAddressOf(uint8_t index)
{
    return NormalMatrixAddress(index & kNormalIndexMask);
}

GeometrySetup SetUpGeometry(const DecodedVertexList& vertices, bool keepRaw, bool keepTransformed,
                            int outputTexCoords)
{
    GeometrySetup setup;
    setup.recordBytesWritten =
        uint32_t(offsetof(VertexRecord, texCoord) + sizeof(VertexRecord::texCoord[0]) * size_t(outputTexCoords));
    setup.keepRaw = keepRaw;
    setup.keepTransformed = keepTransformed;
    setup.positions = vertices.positions;
    setup.normals = vertices.normalCount != 0 ? vertices.normals[0] : nullptr;
    setup.matrixIndices = vertices.hasPosMatrixIndex ? vertices.posMatrixIndex : nullptr;
    if (!setup.matrixIndices) {
        setup.position = LoadLaneMatrix34(cpRegisters.matrixSelection.position);
        setup.normal = LoadLaneMatrix33(cpRegisters.matrixSelection.normal);
    }
    return setup;
}

void TransformGeometry(const GeometrySetup& setup, VertexBlock& block, VertexRecord* records)
{
    using Loop = void (*)(const GeometrySetup&, VertexBlock&, VertexRecord*);
    static const Loop loops[2][2] = {
        {TransformGeometryLoop<false, false>, TransformGeometryLoop<false, true>},
        {TransformGeometryLoop<true, false>, TransformGeometryLoop<true, true>},
    };
    loops[setup.matrixIndices != nullptr][setup.normals != nullptr](setup, block, records);
}
