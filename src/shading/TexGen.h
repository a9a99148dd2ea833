// Texture coordinate generation: the generators the TEV stages name, set up
// once per call, and the generated coordinates of one vertex.
#pragma once

#include "shading/Lighting.h"
#include "shading/XfMatrices.h"
#include "vertex/DecodedVertexList.h"

#include <cstdint>

constexpr int kMaxTexGens = 8;

enum class TexSource : uint8_t { kPosition, kNormal, kZero, kTexCoord, kKeep };
enum class TexGenKind : uint8_t { kMatrixTwoRows, kMatrixThreeRows, kColor0, kColor1, kKeep };

struct TexGenerator {
    TexSource source;
    TexGenKind kind;
    bool normalize;
    const Vec2* texCoords;         // the source array of kTexCoord
    const uint8_t* matrixIndices;  // per-vertex texture matrix indices of the slot, or null
    Matrix34 matrix;               // the slot's matrix when there are no per-vertex indices
    Matrix34 post;
};

// Generator i produces texture coordinate slot i.
struct TexGenSetup {
    TexGenerator generators[kMaxTexGens];
    int count;
};

TexGenSetup SetUpTexGen(const DecodedVertexList& vertices, int count);

// The source vector S and the generated vector G run on from one coordinate
// to the next and from one vertex to the next; a source or type that leaves
// them unchanged reads what came before.
struct TexGenState {
    Vec3 source = {0.0f, 0.0f, 0.0f};
    Vec3 generated = {0.0f, 0.0f, 0.0f};
};

inline void SelectSource(const TexGenerator& generator, uint32_t v, const Vec3& rawPosition, const Vec3& rawNormal,
                         Vec3& source)
{
    switch (generator.source) {
    case TexSource::kPosition:
        source = rawPosition;
        break;
    case TexSource::kNormal:
        source = rawNormal;
        break;
    case TexSource::kZero:
        source = {0.0f, 0.0f, 0.0f};
        break;
    case TexSource::kTexCoord:
        source = {generator.texCoords[v].s, generator.texCoords[v].t, 1.0f};
        break;
    case TexSource::kKeep:
        break;
    }
}

inline void Generate(const TexGenerator& generator, uint32_t v, const Vec3& source,
                     const Rgba channels[kMaxColorChannels], Vec3& generated)
{
    switch (generator.kind) {
    case TexGenKind::kMatrixTwoRows:
    case TexGenKind::kMatrixThreeRows: {
        Matrix34 perVertex;
        const Matrix34* matrix = &generator.matrix;
        if (generator.matrixIndices) {
            perVertex = LoadXfMatrix<Matrix34>(MatrixRowAddress(generator.matrixIndices[v]));
            matrix = &perVertex;
        }
        generated.x = RowTimesPoint(*matrix, 0, source);
        generated.y = RowTimesPoint(*matrix, 1, source);
        if (generator.kind == TexGenKind::kMatrixThreeRows)
            generated.z = RowTimesPoint(*matrix, 2, source);
        break;
    }
    case TexGenKind::kColor0:
    case TexGenKind::kColor1: {
        const Rgba& channel = channels[generator.kind == TexGenKind::kColor0 ? 0 : 1];
        generated = {channel.c[0], channel.c[1], kByteToFloat};
        break;
    }
    case TexGenKind::kKeep:
        break;
    }
    if (generator.normalize)
        generated = Normalized(generated);
}

// Runs every generator for vertex v and writes slots 0 to outputCount - 1
// of those generated into texCoords.
inline void GenerateTexCoords(const TexGenSetup& setup, uint32_t v, const Vec3& rawPosition, const Vec3& rawNormal,
                              const Rgba channels[kMaxColorChannels], TexGenState& state, int outputCount,
                              float (*texCoords)[3])
{
    for (int i = 0; i < setup.count; ++i) {
        const TexGenerator& generator = setup.generators[i];
        SelectSource(generator, v, rawPosition, rawNormal, state.source);
        Generate(generator, v, state.source, channels, state.generated);
        if (i < outputCount) {
            const Vec3 slot = TransformPoint(generator.post, state.generated);
            texCoords[i][0] = slot.x;
            texCoords[i][1] = slot.y;
            texCoords[i][2] = slot.z;
        }
    }
}
