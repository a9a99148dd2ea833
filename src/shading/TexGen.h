// Texture coordinate generation: the generators the TEV stages name, set up
// once per call, then run block by block.
#pragma once

#include "shading/VertexBlock.h"
#include "shading/XfMatrices.h"
#include "vertex/DecodedVertexList.h"

#include <cstdint>

constexpr int kMaxTexGens = 8;

enum class TexSource : uint8_t { kPosition, kNormal, kZero, kTexCoord, kKeep };
enum class TexGenKind : uint8_t { kMatrixTwoRows, kMatrixThreeRows, kColor0, kColor1, kKeep };

struct TexGenerator {
    LaneMatrix matrix;  // the slot's current matrix, for vertices without indices
    LaneMatrix post;
    const Vec2* texCoords;         // the source array of kTexCoord
    const uint8_t* matrixIndices;  // per-vertex texture matrix indices of the slot, or null
    TexSource source;
    TexGenKind kind;
    bool normalize;
    bool storesState;  // a later generator, or the next vertex, reads its S and G
};

// Generator i produces texture coordinate slot i.
struct TexGenSetup {
    TexGenerator generators[kMaxTexGens];
    int count;
    bool readsChannels;  // a generator takes a channel colour
    bool readsRawVectors;  // a generator takes the raw position or normal
    // Generator 0 reads the source or generated vector that another
    // generator of the previous vertex left: vertices run one at a time.
    bool vertexByVertex;
};

TexGenSetup SetUpTexGen(const DecodedVertexList& vertices, int count);

// The source vector S and the generated vector G run on from one coordinate
// to the next and from one vertex to the next; a source or type that leaves
// them unchanged reads what came before. Both start at (0, 0, 0) in a draw.
struct TexGenState {
    float source[3] = {0.0f, 0.0f, 0.0f};
    float generated[3] = {0.0f, 0.0f, 0.0f};
};

// Writes slots 0 to outputCount - 1 of those generated into the block's
// records; state comes from the previous block and goes on to the next.
// Lanes of type L: Float4, or Float8 where the processor runs AVX2
// (TexGenPass.h).
template <typename L>
void GenerateTexCoords(const TexGenSetup& setup, const VertexBlock& block, int outputCount, TexGenState& state,
                       VertexRecord* records);
