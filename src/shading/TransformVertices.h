// Transform and lighting of decoded vertices on the CPU, as the GX transform
// unit does it: eye-space position and normal, two lit colour channels and
// up to eight generated texture coordinates per vertex.
#pragma once

#include "shading/Geometry.h"
#include "shading/Lighting.h"
#include "shading/TexGen.h"
#include "shading/VertexBlock.h"
#include "vertex/DecodedVertexList.h"
#include "vertex/VertexRecord.h"

#include <cstdint>

// The lanes the passes take: four vertices to an SSE register, or eight to
// an AVX register on processors with AVX2. Both give the same bits.
enum class TransformLanes : uint8_t { kFour, kEight };

// Eight where the processor runs AVX2, else four.
TransformLanes FastestTransformLanes();

// The transform of one draw whose vertices reach the list a chunk at a time:
// set up once from the registers current at the start of the draw, then run
// chunk after chunk. Each chunk is entries 0 to count - 1 of the list; its
// records follow those of the previous chunk, and the texture generation
// vectors, which run on from vertex to vertex, run on across chunks, so the
// chunks give the records of one call over all the draw's vertices.
class DrawTransform {
public:
    // The draw's records are written from out on; a null out is reported
    // here and nothing is written.
    DrawTransform(const DecodedVertexList& vertices, VertexRecord* out,
                  TransformLanes lanes = FastestTransformLanes());
    // Writes the records of the draw's next count vertices, list entries 0
    // to count - 1.
    void TransformChunk(uint32_t count);

private:
    // The passes over the block, whose records start at records, in lanes
    // of type L.
    template <typename L>
    void TransformBlock(VertexRecord* records);

    const DecodedVertexList& vertices;
    VertexRecord* next;
    TransformLanes lanes;
    int outputTexCoords;
    TexGenSetup texGen;
    LightingSetup lighting;
    GeometrySetup geometry;
    VertexBlock block;
    TexGenState texGenState;
};

// Writes count records for vertices 0 to count - 1 of the list, from out on.
void TransformVertices(uint32_t count, const DecodedVertexList& vertices, VertexRecord* out,
                       TransformLanes lanes = FastestTransformLanes());
