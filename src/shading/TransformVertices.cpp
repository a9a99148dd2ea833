/*
 * Runs the CPU transform of a draw. The constructor turns the current registers into setups for
 * texture generation, lighting and geometry; TransformChunk then cuts each chunk into blocks and
 * sends every block through the three passes in the chosen lane width. The block and the texture
 * generation state live in the object, so the state carries over from block to block and chunk to
 * chunk. After a chunk, the matrix selections of its last vertex go back into the shared
 * registers.
 */
#include "shading/TransformVertices.h"

#include "platform/Cpu.h"
#include "platform/MessageBox.h"
#include "registers/BpRegisters.h"
#include "registers/CpRegisters.h"
#include "registers/XfMemory.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int kMaxOutputTexCoords = 8;

// The record has room for two colours and eight texture coordinates; larger
// counts in the registers are limited to these.
int ColorChannelCount()
{
    const uint32_t count = GenMode::ColorChannelCount(bpRegisters.regs[BpReg::GenMode]);
    return int(std::min<uint32_t>(count, kMaxColorChannels));
}

int OutputTexCoordCount()
{
    const uint32_t count = GenMode::TexCoordCount(bpRegisters.regs[BpReg::GenMode]);
    return int(std::min<uint32_t>(count, kMaxOutputTexCoords));
}

// The register holds a signed count; zero or less generates nothing.
int TexGenCount()
{
    return std::clamp(int32_t(xfMemory.texGenCount), 0, kMaxTexGens);
}

// A channel that is not evaluated keeps the result (1, 1, 1, 1).
void SetUnevaluatedChannels(int channelCount, VertexBlock& block)
{
    // Red and green are enough, as the colour generators read nothing else of a channel.
    for (int c = channelCount; c < kMaxColorChannels; ++c) {
        std::fill(std::begin(block.channelRed[c]), std::end(block.channelRed[c]), 1.0f);
        std::fill(std::begin(block.channelGreen[c]), std::end(block.channelGreen[c]), 1.0f);
    }
}

// Slots from the generator count to the output count keep their start
// value (1, 1, 1).
void WriteUngeneratedSlots(int firstSlot, int endSlot, int count, VertexRecord* records)
{
    for (int i = firstSlot; i < endSlot; ++i) {
        for (int v = 0; v < count; ++v) {
            records[v].texCoord[i][0] = 1.0f;
            records[v].texCoord[i][1] = 1.0f;
            records[v].texCoord[i][2] = 1.0f;
        }
    }
}

// The matrices the last vertex's indices selected stay current for later
// vertices and draws.
void KeepLastMatrices(const DecodedVertexList& vertices, uint32_t last)
{
    // Slots without per-vertex indices keep their selection, so the matrices this draw's setup
    // loaded for them stay current.
    MatrixSelection& selection = cpRegisters.matrixSelection;
    if (vertices.hasPosMatrixIndex) {
        selection.position = PositionMatrixAddressOf(vertices.posMatrixIndex[last]);
        selection.normal = NormalMatrixAddressOf(vertices.posMatrixIndex[last]);
    }
    for (int k = 0; k < kMaxTexGens; ++k) {
        if (vertices.hasTexMatrixIndex[k])
            selection.texture[k] = MatrixRowAddress(vertices.texMatrixIndex[k][last]);
    }
}

}  // namespace

TransformLanes FastestTransformLanes()
{
    return platform::CpuRunsAvx2() ? TransformLanes::kEight : TransformLanes::kFour;
}

// Members are initialized in the order the class declares them, and that order matters: lighting
// needs to know whether texGen reads channels, and geometry uses results of texGen, lighting and
// outputTexCoords.
DrawTransform::DrawTransform(const DecodedVertexList& vertices, VertexRecord* out, TransformLanes lanes)
    : vertices(vertices),
      next(out),
      lanes(lanes),
      outputTexCoords(OutputTexCoordCount()),
      texGen(SetUpTexGen(vertices, TexGenCount())),
      lighting(SetUpLighting(vertices, ColorChannelCount(), texGen.readsChannels)),
      geometry(SetUpGeometry(vertices, texGen.readsRawVectors, lighting.termCount > 0, outputTexCoords))
{
    if (!out)
        platform::ShowMessage(nullptr, "TransformVertices : vbuffer == 0", "WTF", platform::kMessageOk);
    if (texGen.readsChannels)
        SetUnevaluatedChannels(ColorChannelCount(), block);
}

template <typename L>
void DrawTransform::TransformBlock(VertexRecord* records)
{
    // Texture generation comes last because it can take channel colours and the raw position or
    // normal from the block.
    TransformGeometry<L>(geometry, block, records);
    EvaluateChannels<L>(lighting, block, records);
    GenerateTexCoords<L>(texGen, block, outputTexCoords, texGenState, records);
}

void DrawTransform::TransformChunk(uint32_t count)
{
    // An empty chunk must stop here: count - 1 below would wrap around and index far outside the
    // list.
    if (!next || count == 0)
        return;
    // With one generator and three output coordinates, slots 1 and 2 get the start value. With
    // more generators than outputs there is nothing to fill, though the surplus generators still
    // run and can pass on state.
    const int generatedSlots = std::min(texGen.count, outputTexCoords);
    for (uint32_t first = 0; first < count; first += kBlockSize) {
        block.first = first;
        block.count = int(std::min<uint32_t>(kBlockSize, count - first));
        VertexRecord* const records = next + first;
        if (lanes == TransformLanes::kEight)
            TransformBlock<Float8>(records);
        else
            TransformBlock<Float4>(records);
        WriteUngeneratedSlots(generatedSlots, outputTexCoords, block.count, records);
    }
    next += count;
    // Each chunk starts again at list entry 0, so the last selections are saved now, before those
    // entries are reused.
    KeepLastMatrices(vertices, count - 1);
}

// Treats the vertices as a whole draw in one chunk, so the texture generation vectors start from
// zero on every call.
void TransformVertices(uint32_t count, const DecodedVertexList& vertices, VertexRecord* out, TransformLanes lanes)
{
    DrawTransform transform(vertices, out, lanes);
    transform.TransformChunk(count);
}
