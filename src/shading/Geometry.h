// Position and normal of each vertex, in eye space: through the current
// matrices, or through the matrices that the vertex's own index selects.
#pragma once

#include "shading/VertexBlock.h"
#include "shading/XfMatrices.h"
#include "vertex/DecodedVertexList.h"

struct GeometrySetup {
    LaneMatrix position;  // the current matrices, for vertices without indices
    LaneMatrix normal;
    const Vec3* positions;
    const Vec3* normals;           // null without normals
    const uint8_t* matrixIndices;  // per-vertex position matrix indices, or null
    bool keepRaw;                  // the block keeps the raw vectors
    bool keepTransformed;          // the block keeps the transformed vectors
    uint32_t recordBytesWritten;   // the passes write bytes 0 to this - 1 of each record
};

GeometrySetup SetUpGeometry(const DecodedVertexList& vertices, bool keepRaw, bool keepTransformed,
                            int outputTexCoords);

// Writes position and normal into the block's records, and keeps the raw or
// transformed vectors in the block as the setup says. The cache lines of the
// records a block further on are requested meanwhile, so that the stores of
// every pass find them in the cache. Lanes of type L: Float4, or Float8
// where the processor runs AVX2 (GeometryPass.h).
template <typename L>
void TransformGeometry(const GeometrySetup& setup, VertexBlock& block, VertexRecord* records);

// A per-vertex position matrix index selects position matrix index & 0x3F
// and normal matrix index & 0x1F.
constexpr uint32_t kPositionIndexMask = 0x3F;
constexpr uint32_t kNormalIndexMask = 0x1F;
static_assert(MatrixRowAddress(kPositionIndexMask) + kMatrix34Words <= kXfWordCount,
              "position matrices lie inside XF memory");
static_assert(NormalMatrixAddress(kNormalIndexMask) + kMatrix33Words <= kXfWordCount,
              "normal matrices lie inside XF memory");

constexpr uint32_t PositionMatrixAddressOf(uint8_t index)
{
    return MatrixRowAddress(index & kPositionIndexMask);
}

constexpr uint32_t NormalMatrixAddressOf(uint8_t index)
{
    return NormalMatrixAddress(index & kNormalIndexMask);
}
