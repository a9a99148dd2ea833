/*
 * Reads the registers once into a setup that the block passes follow: a source, a kind, matrices
 * and flags for each generator. The source and generated vectors persist between generators and
 * between vertices, so the set-up also works out which parts of them are read before being
 * written. That decides whether a block can run one generator at a time over all its vertices or
 * has to go vertex by vertex, and which generators must store their vectors.
 */
#include "shading/TexGen.h"

#include "registers/BpRegisters.h"
#include "registers/CpRegisters.h"
#include "registers/XfMemory.h"
#include "shading/Lighting.h"
#include "shading/TevFields.h"
#include "shading/TexGenPass.h"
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
static_assert(MatrixRowAddress(0xFF) + kMatrix34Words <= kXfWordCount, "every texture matrix lies inside XF memory");
static_assert(PostMatrixAddress(0xFF) + kMatrix34Words <= kXfWordCount, "every post matrix lies inside XF memory");

// ---- Set-up ----------------------------------------------------------------

// The texture coordinate that TEV stage i samples.
uint32_t TevStageTexCoord(int stage)
{
    // Two stages share a register: stage 5 reads 0x28 + 2 and finds its field 12 bits higher, in
    // bits 15 to 17.
    const uint32_t order = bpRegisters.regs[kTevOrderBase + stage / 2];
    return TevOrder::TexCoord(stage % 2 == 0 ? order : order >> TevOrder::kOddStageShift);
}

void SetSource(TexGenerator& generator, uint32_t row, const DecodedVertexList& vertices)
{
    // Rows that match no case below keep the previous source vector, and so does a texture
    // coordinate the list lacks: with texCoordCount 2, row 7 means array 2 and stays kKeep.
    generator.source = TexSource::kKeep;
    generator.texCoords = nullptr;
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

// Parts of the state a generator reads before writing them, or writes.
constexpr uint32_t kSourcePart = 1;
constexpr uint32_t kGeneratedSTPart = 2;
constexpr uint32_t kGeneratedQPart = 4;

uint32_t PartsRead(const TexGenerator& generator)
{
    // Parts that come from earlier state. The two-row kind computes only the first two components
    // and passes q through, so it counts as a reader of q.
    uint32_t parts = generator.source == TexSource::kKeep ? kSourcePart : 0;
    if (generator.kind == TexGenKind::kKeep)
        parts |= kGeneratedSTPart | kGeneratedQPart;
    else if (generator.kind == TexGenKind::kMatrixTwoRows)
        parts |= kGeneratedQPart;
    return parts;
}

uint32_t PartsWritten(const TexGenerator& generator)
{
    uint32_t parts = generator.source != TexSource::kKeep ? kSourcePart : 0;
    if (generator.kind != TexGenKind::kKeep)
        parts |= kGeneratedSTPart;
    if (generator.kind != TexGenKind::kKeep && generator.kind != TexGenKind::kMatrixTwoRows)
        parts |= kGeneratedQPart;
    // Normalizing replaces all three components, so even a generator that keeps the generated
    // vector changes the state here.
    if (generator.normalize)
        parts |= kGeneratedSTPart | kGeneratedQPart;
    return parts;
}

}  // namespace

// The setup keeps pointers into the vertex list's arrays, so the list must outlive it. count may
// not exceed kMaxTexGens, the size of the generators array.
TexGenSetup SetUpTexGen(const DecodedVertexList& vertices, int count)
{
    TexGenSetup setup;
    setup.count = count;
    setup.readsChannels = false;
    setup.readsRawVectors = false;
    uint32_t partsWritten = 0;
    for (int i = 0; i < count; ++i) {
        // Generator i writes output slot i but takes its registers from the coordinate that stage
        // i samples, so the two numbers can differ, and two stages may share one coordinate's
        // registers.
        const uint32_t slot = TevStageTexCoord(i);
        const uint32_t texMatrixInfo = xfMemory.texMatrixInfo[slot];
        const uint32_t postMatrixInfo = xfMemory.postMatrixInfo[slot];
        TexGenerator& generator = setup.generators[i];
        SetSource(generator, TexMatrixInfo::SourceRow(texMatrixInfo), vertices);
        generator.kind = KindOf(texMatrixInfo);
        generator.normalize = PostMatrixInfo::Normalize(postMatrixInfo);
        generator.matrixIndices = vertices.hasTexMatrixIndex[slot] ? vertices.texMatrixIndex[slot] : nullptr;
        if (!generator.matrixIndices)
            generator.matrix = LoadLaneMatrix34(cpRegisters.matrixSelection.texture[slot]);
        generator.post = LoadLaneMatrix34(PostMatrixAddress(PostMatrixInfo::Index(postMatrixInfo)));
        if (generator.kind == TexGenKind::kColor0 || generator.kind == TexGenKind::kColor1)
            setup.readsChannels = true;
        if (generator.source == TexSource::kPosition || generator.source == TexSource::kNormal)
            setup.readsRawVectors = true;
        // Example: a lone two-row generator with a texture coordinate source reads part 4 and
        // writes 1 | 2, which do not meet, so whole blocks run. Add a three-row generator and the
        // parts written become 7; 4 & 7 is not zero, and vertices run one at a time.
        partsWritten |= PartsWritten(generator);
    }
    // Generator 0 of a vertex sees the state the previous vertex left. That
    // is the state carried into the block unless some generator changes a
    // part generator 0 reads.
    setup.vertexByVertex = count > 0 && (PartsRead(setup.generators[0]) & partsWritten) != 0;
    // The generators before the last one that reads the state leave theirs
    // in the block for it; with vertexByVertex all do, the last one for the
    // next vertex.
    int lastReader = 0;
    // Starts at 1 because generator 0 reads the carried state, not the block's arrays. If only
    // generator 1 of three reads state, generator 0 stores its vectors and the other two skip the
    // stores.
    for (int i = 1; i < count; ++i) {
        if (PartsRead(setup.generators[i]) != 0)
            lastReader = i;
    }
    for (int i = 0; i < count; ++i)
        setup.generators[i].storesState = setup.vertexByVertex || i < lastReader;
    return setup;
}

// The template's body is in TexGenPass.h, so code that includes only TexGen.h links against this
// instantiation.
template void GenerateTexCoords<Float4>(const TexGenSetup& setup, const VertexBlock& block, int outputCount,
                                       TexGenState& state, VertexRecord* records);
