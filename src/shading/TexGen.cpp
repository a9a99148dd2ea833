#include "shading/TexGen.h"

#include "registers/BpRegisters.h"
#include "registers/CpRegisters.h"
#include "registers/XfMemory.h"
#include "shading/TransformFields.h"

namespace {

constexpr uint32_t kTevOrderBase = 0x28;

// Source rows of the texture matrix info word.
constexpr uint32_t kRowPosition = 0;
constexpr uint32_t kRowNormal = 1;
constexpr uint32_t kRowZeroFirst = 3;
constexpr uint32_t kRowZeroLast = 4;
constexpr uint32_t kRowTexCoordFirst = 5;
constexpr uint32_t kRowTexCoordLast = 12;

// Generation types.
constexpr uint32_t kTypeMatrix = 0;
constexpr uint32_t kTypeColor0 = 2;
constexpr uint32_t kTypeColor1 = 3;

// A per-vertex texture matrix index is a whole byte, a post matrix index too.
static_assert(MatrixRowAddress(0xFF) + 12 <= kXfWordCount, "every texture matrix lies inside XF memory");
static_assert(PostMatrixAddress(0xFF) + 12 <= kXfWordCount, "every post matrix lies inside XF memory");

// The texture coordinate that TEV stage i samples.
uint32_t TevStageTexCoord(int stage)
{
    const uint32_t order = bpRegisters.regs[kTevOrderBase + stage / 2];
    return stage % 2 == 0 ? TevOrderTexCoord::EvenStage(order) : TevOrderTexCoord::OddStage(order);
}

void SetSource(TexGenerator& generator, uint32_t row, const DecodedVertexList& vertices)
{
    generator.source = TexSource::kKeep;
    if (row == kRowPosition) {
        generator.source = TexSource::kPosition;
    } else if (row == kRowNormal) {
        generator.source = TexSource::kNormal;
    } else if (row >= kRowZeroFirst && row <= kRowZeroLast) {
        generator.source = TexSource::kZero;
    } else if (row >= kRowTexCoordFirst && row <= kRowTexCoordLast) {
        const uint32_t array = row - kRowTexCoordFirst;
        if (int32_t(array) < vertices.texCoordCount) {
            generator.source = TexSource::kTexCoord;
            generator.texCoords = vertices.texCoords[array];
        }
    }
}

TexGenKind KindOf(uint32_t texMatrixInfo)
{
    switch (TexMatrixInfo::GenerationType(texMatrixInfo)) {
    case kTypeMatrix:
        return TexMatrixInfo::Projection(texMatrixInfo) ? TexGenKind::kMatrixThreeRows : TexGenKind::kMatrixTwoRows;
    case kTypeColor0:
        return TexGenKind::kColor0;
    case kTypeColor1:
        return TexGenKind::kColor1;
    default:
        return TexGenKind::kKeep;
    }
}

}  // namespace

TexGenSetup SetUpTexGen(const DecodedVertexList& vertices, int count)
{
    TexGenSetup setup = {};
    setup.count = count;
    for (int i = 0; i < count; ++i) {
        const uint32_t slot = TevStageTexCoord(i);
        const uint32_t texMatrixInfo = xfMemory.texMatrixInfo[slot];
        const uint32_t postMatrixInfo = xfMemory.postMatrixInfo[slot];
        TexGenerator& generator = setup.generators[i];
        SetSource(generator, TexMatrixInfo::SourceRow(texMatrixInfo), vertices);
        generator.kind = KindOf(texMatrixInfo);
        generator.normalize = PostMatrixInfo::Normalize(postMatrixInfo);
        if (vertices.hasTexMatrixIndex[slot])
            generator.matrixIndices = vertices.texMatrixIndex[slot];
        else
            generator.matrix = LoadXfMatrix<Matrix34>(cpRegisters.matrixSelection.texture[slot]);
        generator.post = LoadXfMatrix<Matrix34>(PostMatrixAddress(PostMatrixInfo::Index(postMatrixInfo)));
    }
    return setup;
}
