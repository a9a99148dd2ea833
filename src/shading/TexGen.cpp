#include "shading/TexGen.h"

#include "registers/BpRegisters.h"
#include "registers/CpRegisters.h"
#include "registers/XfMemory.h"
#include "shading/Lighting.h"
#include "shading/TevFields.h"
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
    const uint32_t order = bpRegisters.regs[kTevOrderBase + stage / 2];
    return TevOrder::TexCoord(stage % 2 == 0 ? order : order >> TevOrder::kOddStageShift);
}

void SetSource(TexGenerator& generator, uint32_t row, const DecodedVertexList& vertices)
{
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
    if (generator.normalize)
        parts |= kGeneratedSTPart | kGeneratedQPart;
    return parts;
}

// ---- Per block -------------------------------------------------------------

// The state of a run of vertices, one vertex per array entry.
struct BlockState {
    BlockVectors source;
    BlockVectors generated;
};

LANES_INLINE Vec3x4 Splat3(const float v[3])
{
    return {Float4::Splat(v[0]), Float4::Splat(v[1]), Float4::Splat(v[2])};
}

// The texture matrices of four vertices with indices of their own; lanes
// without a vertex repeat lane 0.
LANES_INLINE LaneMatrix GatherTexMatrices(const uint8_t* indices, int lanes)
{
    uint32_t addresses[4];
    for (int k = 0; k < 4; ++k)
        addresses[k] = MatrixRowAddress(indices[k < lanes ? k : 0]);
    return GatherLaneMatrices34(addresses);
}

// The state that the generators before this one leave for the vertices at
// j: generator 0 finds the state carried into the run, the others find it
// in the block's arrays, which every generator before the last one that
// reads them fills.
struct StateIn {
    const BlockState& stored;
    Vec3x4 carriedSource;
    Vec3x4 carriedGenerated;
    bool fromStored;

    LANES_INLINE Vec3x4 Source(int j) const { return fromStored ? stored.source.Load<Float4>(j) : carriedSource; }
    LANES_INLINE Vec3x4 Generated(int j) const { return fromStored ? stored.generated.Load<Float4>(j) : carriedGenerated; }
    LANES_INLINE Float4 Q(int j) const { return fromStored ? Float4::Load(stored.generated.z + j) : carriedGenerated.z; }
};

template <TexSource kSource>
LANES_INLINE Vec3x4 SelectSource(const TexGenerator& generator, const VertexBlock& block, const StateIn& in, int j,
                                 int lanes)
{
    if constexpr (kSource == TexSource::kPosition) {
        return block.rawPosition.Load<Float4>(j);
    } else if constexpr (kSource == TexSource::kNormal) {
        return block.rawNormal.Load<Float4>(j);
    } else if constexpr (kSource == TexSource::kZero) {
        return {Float4::Zero(), Float4::Zero(), Float4::Zero()};
    } else if constexpr (kSource == TexSource::kTexCoord) {
        Vec3x4 source;
        LoadVec2Lanes(generator.texCoords + block.first + j, lanes, source.x, source.y);
        source.z = Float4::Splat(1.0f);
        return source;
    } else {
        return in.Source(j);
    }
}

// Two rows: q stays as it was.
template <TexGenKind kKind>
LANES_INLINE Vec3x4 MatrixTimesSource(const LaneMatrix& m, const Vec3x4& s, const StateIn& in, int j)
{
    const Float4 q = kKind == TexGenKind::kMatrixThreeRows ? RowTimesPoint(m, 2, s.x, s.y, s.z) : in.Q(j);
    return {RowTimesPoint(m, 0, s.x, s.y, s.z), RowTimesPoint(m, 1, s.x, s.y, s.z), q};
}

template <TexGenKind kKind>
LANES_INLINE Vec3x4 Generate(const TexGenerator& generator, const VertexBlock& block, const StateIn& in,
                             const Vec3x4& s, int j, int lanes)
{
    if constexpr (kKind == TexGenKind::kMatrixTwoRows || kKind == TexGenKind::kMatrixThreeRows) {
        if (generator.matrixIndices) {
            const LaneMatrix indexed = GatherTexMatrices(generator.matrixIndices + block.first + j, lanes);
            return MatrixTimesSource<kKind>(indexed, s, in, j);
        }
        return MatrixTimesSource<kKind>(generator.matrix, s, in, j);
    } else if constexpr (kKind == TexGenKind::kColor0 || kKind == TexGenKind::kColor1) {
        // (red, green, 1/255) of the channel result.
        const int channel = kKind == TexGenKind::kColor0 ? 0 : 1;
        return {Float4::Load(&block.channelRed[channel][j]), Float4::Load(&block.channelGreen[channel][j]), Float4::Splat(kByteToFloat)};
    } else {
        return in.Generated(j);
    }
}

// G times 1 / sqrt((s·s + t·t) + q·q).
LANES_INLINE Vec3x4 Normalized(const Vec3x4& v)
{
    const Float4 scale = Float4::Splat(1.0f) / Sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x * scale, v.y * scale, v.z * scale};
}

LANES_INLINE Vec3x4 PostTransform(const LaneMatrix& m, const Vec3x4& g)
{
    return {RowTimesPoint(m, 0, g.x, g.y, g.z), RowTimesPoint(m, 1, g.x, g.y, g.z), RowTimesPoint(m, 2, g.x, g.y, g.z)};
}

// One generator over vertices first to end - 1 of the block; its slot is
// written when writeSlot is set. There is one loop for each source and
// kind, so that the loop tests neither per vertex.
template <TexSource kSource, TexGenKind kKind>
void RunGenerator(const TexGenerator& shared, int slot, bool writeSlot, const VertexBlock& block,
                  const StateIn& sharedIn, BlockState& state, int first, int end, VertexRecord* records)
{
    // Copies that no store of the loop can touch, so that they stay in
    // registers rather than being read again after every store.
    const TexGenerator generator = shared;
    const StateIn in = sharedIn;
    ForEachGroup<Float4>(first, end, [&](int j, int lanes) LANES_INLINE_LAMBDA {
        const Vec3x4 s = SelectSource<kSource>(generator, block, in, j, lanes);
        Vec3x4 g = Generate<kKind>(generator, block, in, s, j, lanes);
        if (generator.normalize)
            g = Normalized(g);
        if (generator.storesState) {
            state.source.Store(j, s);
            state.generated.Store(j, g);
        }
        if (writeSlot)
            StoreTexCoordLanes(records + j, slot, PostTransform(generator.post, g), lanes);
    });
}

using GeneratorLoop = void (*)(const TexGenerator&, int, bool, const VertexBlock&, const StateIn&, BlockState&, int,
                               int, VertexRecord*);

template <TexSource kSource>
GeneratorLoop LoopForKind(TexGenKind kind)
{
    switch (kind) {
    case TexGenKind::kMatrixTwoRows:
        return RunGenerator<kSource, TexGenKind::kMatrixTwoRows>;
    case TexGenKind::kMatrixThreeRows:
        return RunGenerator<kSource, TexGenKind::kMatrixThreeRows>;
    case TexGenKind::kColor0:
        return RunGenerator<kSource, TexGenKind::kColor0>;
    case TexGenKind::kColor1:
        return RunGenerator<kSource, TexGenKind::kColor1>;
    case TexGenKind::kKeep:
        break;
    }
    return RunGenerator<kSource, TexGenKind::kKeep>;
}

GeneratorLoop LoopFor(const TexGenerator& generator)
{
    switch (generator.source) {
    case TexSource::kPosition:
        return LoopForKind<TexSource::kPosition>(generator.kind);
    case TexSource::kNormal:
        return LoopForKind<TexSource::kNormal>(generator.kind);
    case TexSource::kZero:
        return LoopForKind<TexSource::kZero>(generator.kind);
    case TexSource::kTexCoord:
        return LoopForKind<TexSource::kTexCoord>(generator.kind);
    case TexSource::kKeep:
        break;
    }
    return LoopForKind<TexSource::kKeep>(generator.kind);
}

// Vertices first to end - 1 of the block through every generator, the
// state of vertex first - 1 in carried. Only a run of one vertex hands its
// state on to carried: in longer runs, what generator 0 reads of the state
// is never written, so the state carried in stays the one to read.
void GenerateRun(const TexGenSetup& setup, const VertexBlock& block, int first, int end, int outputCount,
                 TexGenState& carried, VertexRecord* records)
{
    BlockState state;
    const Vec3x4 carriedSource = Splat3(carried.source);
    const Vec3x4 carriedGenerated = Splat3(carried.generated);
    for (int i = 0; i < setup.count; ++i) {
        const TexGenerator& generator = setup.generators[i];
        const StateIn in = {state, carriedSource, carriedGenerated, i > 0};
        LoopFor(generator)(generator, i, i < outputCount, block, in, state, first, end, records);
    }
    if (setup.vertexByVertex) {
        carried.source[0] = state.source.x[first];
        carried.source[1] = state.source.y[first];
        carried.source[2] = state.source.z[first];
        carried.generated[0] = state.generated.x[first];
        carried.generated[1] = state.generated.y[first];
        carried.generated[2] = state.generated.z[first];
    }
}

}  // namespace

TexGenSetup SetUpTexGen(const DecodedVertexList& vertices, int count)
{
    TexGenSetup setup;
    setup.count = count;
    setup.readsChannels = false;
    setup.readsRawVectors = false;
    uint32_t partsWritten = 0;
    for (int i = 0; i < count; ++i) {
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
    for (int i = 1; i < count; ++i) {
        if (PartsRead(setup.generators[i]) != 0)
            lastReader = i;
    }
    for (int i = 0; i < count; ++i)
        setup.generators[i].storesState = setup.vertexByVertex || i < lastReader;
    return setup;
}

void GenerateTexCoords(const TexGenSetup& setup, const VertexBlock& block, int outputCount, TexGenState& state,
                       VertexRecord* records)
{
    if (setup.count == 0)
        return;
    const int run = setup.vertexByVertex ? 1 : block.count;
    for (int first = 0; first < block.count; first += run)
        GenerateRun(setup, block, first, first + run < block.count ? first + run : block.count, outputCount, state,
                    records);
}
