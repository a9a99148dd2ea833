/*
 * Gathers what the geometry pass reads for a draw into one setup, and instantiates that pass for
 * four lanes.
 */
#include "shading/Geometry.h"

#include "registers/CpRegisters.h"
#include "shading/GeometryPass.h"

#include <cstddef>

GeometrySetup SetUpGeometry(const DecodedVertexList& vertices, bool keepRaw, bool keepTransformed,
                            int outputTexCoords)
{
    GeometrySetup setup;
    setup.recordBytesWritten =
        uint32_t(offsetof(VertexRecord, texCoord) + sizeof(VertexRecord::texCoord[0]) * size_t(outputTexCoords));
    setup.keepRaw = keepRaw;
    setup.keepTransformed = keepTransformed;
    setup.positions = vertices.positions;
    // Only the first normal array is used.
    setup.normals = vertices.normalCount != 0 ? vertices.normals[0] : nullptr;
    setup.matrixIndices = vertices.hasPosMatrixIndex ? vertices.posMatrixIndex : nullptr;
    // With per-vertex indices both matrices stay unset, because the indexed loops gather a matrix
    // for each lane and never read these.
    if (!setup.matrixIndices) {
        setup.position = LoadLaneMatrix34(cpRegisters.matrixSelection.position);
        setup.normal = LoadLaneMatrix33(cpRegisters.matrixSelection.normal);
    }
    return setup;
}

template void TransformGeometry<Float4>(const GeometrySetup& setup, VertexBlock& block, VertexRecord* records);
