// The texture generation pass over a block, written once for a lane type L:
// Float4, instantiated in TexGen.cpp, and Float8, instantiated for
// processors with AVX2 in EightLanePasses.cpp.
#pragma once

#include "shading/LaneMatrices.h"
#include "shading/Lighting.h"
#include "shading/TexGen.h"

namespace texgen_pass {

// The state of a run of vertices, one vertex per array entry.
struct BlockState {
    BlockVectors source;
    BlockVectors generated;
};

template <typename L>
LANES_INLINE Vec3Lanes<L> Splat3(const float v[3])
{
    return {L::Splat(v[0]), L::Splat(v[1]), L::Splat(v[2])};
}

// What the loop of one generator reads of it, its matrices in L's lanes.
template <typename L>
struct GeneratorLanes {
    typename L::Matrix matrix;  // for vertices without indices
    typename L::Matrix post;
    const Vec2* texCoords;
    const uint8_t* matrixIndices;
    bool normalize;
    bool storesState;
};

// The state that the generators before this one leave for the vertices at
// j: generator 0 finds the state carried into the run, the others find it
// in the block's arrays, which every generator before the last one that
// reads them fills.
template <typename L>
struct StateIn {
    const BlockState& stored;
    Vec3Lanes<L> carriedSource;
    Vec3Lanes<L> carriedGenerated;
    bool fromStored;

    LANES_INLINE Vec3Lanes<L> Source(int j) const { return fromStored ? stored.source.Load<L>(j) : carriedSource; }
    LANES_INLINE Vec3Lanes<L> Generated(int j) const
    {
        return fromStored ? stored.generated.Load<L>(j) : carriedGenerated;
    }
    LANES_INLINE L Q(int j) const { return fromStored ? L::Load(stored.generated.z + j) : carriedGenerated.z; }
};

template <typename L, TexSource kSource>
LANES_INLINE Vec3Lanes<L> SelectSource(const GeneratorLanes<L>& generator, const VertexBlock& block,
                                       const StateIn<L>& in, int j, int lanes)
{
    if constexpr (kSource == TexSource::kPosition) {
        return block.rawPosition.Load<L>(j);
    } else if constexpr (kSource == TexSource::kNormal) {
        return block.rawNormal.Load<L>(j);
    } else if constexpr (kSource == TexSource::kZero) {
        return {L::Zero(), L::Zero(), L::Zero()};
    } else if constexpr (kSource == TexSource::kTexCoord) {
        Vec3Lanes<L> source;
        LoadVec2Lanes(generator.texCoords + block.first + j, lanes, source.x, source.y);
        source.z = L::Splat(1.0f);
        return source;
    } else {
        return in.Source(j);
    }
}

// Two rows: q stays as it was.
template <typename L, TexGenKind kKind>
LANES_INLINE Vec3Lanes<L> MatrixTimesSource(const typename L::Matrix& m, const Vec3Lanes<L>& s,
                                            const StateIn<L>& in, int j)
{
    const L q = kKind == TexGenKind::kMatrixThreeRows ? RowTimesPoint(m, 2, s.x, s.y, s.z) : in.Q(j);
    return {RowTimesPoint(m, 0, s.x, s.y, s.z), RowTimesPoint(m, 1, s.x, s.y, s.z), q};
}

template <typename L, TexGenKind kKind>
LANES_INLINE Vec3Lanes<L> Generate(const GeneratorLanes<L>& generator, const VertexBlock& block,
                                   const StateIn<L>& in, const Vec3Lanes<L>& s, int j, int lanes)
{
    if constexpr (kKind == TexGenKind::kMatrixTwoRows || kKind == TexGenKind::kMatrixThreeRows) {
        if (generator.matrixIndices) {
            // Texture matrix indices are whole bytes.
            const auto indexed = GatherMatrices34<L>(generator.matrixIndices + block.first + j, lanes,
                                                     MatrixRowAddress);
            return MatrixTimesSource<L, kKind>(indexed, s, in, j);
        }
        return MatrixTimesSource<L, kKind>(generator.matrix, s, in, j);
    } else if constexpr (kKind == TexGenKind::kColor0 || kKind == TexGenKind::kColor1) {
        // (red, green, 1/255) of the channel result.
        const int channel = kKind == TexGenKind::kColor0 ? 0 : 1;
        return {L::Load(&block.channelRed[channel][j]), L::Load(&block.channelGreen[channel][j]),
                L::Splat(kByteToFloat)};
    } else {
        return in.Generated(j);
    }
}

template <typename L>
LANES_INLINE Vec3Lanes<L> PostTransform(const typename L::Matrix& m, const Vec3Lanes<L>& g)
{
    return {RowTimesPoint(m, 0, g.x, g.y, g.z), RowTimesPoint(m, 1, g.x, g.y, g.z), RowTimesPoint(m, 2, g.x, g.y, g.z)};
}

// One generator over vertices first to end - 1 of the block; its slot is
// written when writeSlot is set. There is one loop for each source and
// kind, so that the loop tests neither per vertex.
template <typename L, TexSource kSource, TexGenKind kKind>
void RunGenerator(const TexGenerator& shared, int slot, bool writeSlot, const VertexBlock& block,
                  const StateIn<L>& sharedIn, BlockState& state, int first, int end, VertexRecord* records)
{
    // Copies that no store of the loop can touch, so that they stay in
    // registers rather than being read again after every store.
    const GeneratorLanes<L> generator = {WidenMatrix<L>(shared.matrix), WidenMatrix<L>(shared.post),
                                         shared.texCoords, shared.matrixIndices, shared.normalize,
                                         shared.storesState};
    const StateIn<L> in = sharedIn;
    ForEachGroup<L>(first, end, [&](int j, int lanes) LANES_INLINE_LAMBDA {
        const Vec3Lanes<L> s = SelectSource<L, kSource>(generator, block, in, j, lanes);
        Vec3Lanes<L> g = Generate<L, kKind>(generator, block, in, s, j, lanes);
        if (generator.normalize)
            g = Normalized(g);
        if (generator.storesState) {
            state.source.Store(j, s);
            state.generated.Store(j, g);
        }
        if (writeSlot) {
            const Vec3Lanes<L> coordinate = PostTransform<L>(generator.post, g);
            ForEachHalf<L>(lanes, [&](int h, int halfLanes) LANES_INLINE_LAMBDA {
                StoreTexCoordLanes(records + j + 4 * h, slot, HalfOf(coordinate, h), halfLanes);
            });
        }
    });
}

template <typename L>
using GeneratorLoop = void (*)(const TexGenerator&, int, bool, const VertexBlock&, const StateIn<L>&, BlockState&,
                               int, int, VertexRecord*);

template <typename L, TexSource kSource>
GeneratorLoop<L> LoopForKind(TexGenKind kind)
{
    switch (kind) {
    case TexGenKind::kMatrixTwoRows:
        return RunGenerator<L, kSource, TexGenKind::kMatrixTwoRows>;
    case TexGenKind::kMatrixThreeRows:
        return RunGenerator<L, kSource, TexGenKind::kMatrixThreeRows>;
    case TexGenKind::kColor0:
        return RunGenerator<L, kSource, TexGenKind::kColor0>;
    case TexGenKind::kColor1:
        return RunGenerator<L, kSource, TexGenKind::kColor1>;
    case TexGenKind::kKeep:
        break;
    }
    return RunGenerator<L, kSource, TexGenKind::kKeep>;
}

template <typename L>
GeneratorLoop<L> LoopFor(const TexGenerator& generator)
{
    switch (generator.source) {
    case TexSource::kPosition:
        return LoopForKind<L, TexSource::kPosition>(generator.kind);
    case TexSource::kNormal:
        return LoopForKind<L, TexSource::kNormal>(generator.kind);
    case TexSource::kZero:
        return LoopForKind<L, TexSource::kZero>(generator.kind);
    case TexSource::kTexCoord:
        return LoopForKind<L, TexSource::kTexCoord>(generator.kind);
    case TexSource::kKeep:
        break;
    }
    return LoopForKind<L, TexSource::kKeep>(generator.kind);
}

// Vertices first to end - 1 of the block through every generator, the
// state of vertex first - 1 in carried. Only a run of one vertex hands its
// state on to carried: in longer runs, what generator 0 reads of the state
// is never written, so the state carried in stays the one to read.
template <typename L>
void GenerateRun(const TexGenSetup& setup, const VertexBlock& block, int first, int end, int outputCount,
                 TexGenState& carried, VertexRecord* records)
{
    BlockState state;
    const Vec3Lanes<L> carriedSource = Splat3<L>(carried.source);
    const Vec3Lanes<L> carriedGenerated = Splat3<L>(carried.generated);
    for (int i = 0; i < setup.count; ++i) {
        const TexGenerator& generator = setup.generators[i];
        const StateIn<L> in = {state, carriedSource, carriedGenerated, i > 0};
        LoopFor<L>(generator)(generator, i, i < outputCount, block, in, state, first, end, records);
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

}  // namespace texgen_pass

template <typename L>
void GenerateTexCoords(const TexGenSetup& setup, const VertexBlock& block, int outputCount, TexGenState& state,
                       VertexRecord* records)
{
    if (setup.count == 0)
        return;
    const int run = setup.vertexByVertex ? 1 : block.count;
    for (int first = 0; first < block.count; first += run)
        texgen_pass::GenerateRun<L>(setup, block, first, first + run < block.count ? first + run : block.count,
                                    outputCount, state, records);
}
