// A draw decoded and transformed chunk by chunk against the same draw decoded
// whole and transformed in one call: the records must be the same bit for
// bit, across chunk boundaries, with per-vertex matrix indices and texture
// generation that carries its vectors from vertex to vertex.
#include "PluginFixture.h"
#include "VertexTestSupport.h"

#include "fifo/DataReader.h"
#include "registers/BpRegisters.h"
#include "registers/CpRegisters.h"
#include "registers/XfMemory.h"
#include "shading/TransformVertices.h"
#include "vertex/ChunkedDraw.h"
#include "vertex/DecodedVertexList.h"
#include "vertex/DrawSubmission.h"
#include "vertex/VertexDecoder.h"

#include <cstring>
#include <random>
#include <vector>

namespace gxtest {
namespace {

constexpr uint32_t kVertexAddress = 0x10000;
// Two whole chunks and a part of a third, which ends inside a block.
constexpr uint32_t kVertices = 2 * kDrawChunkVertices + 101;

class ChunkedDrawTest : public GxTest {
protected:
    // Per-vertex position and texture matrix 0 indices, s16 positions, s8
    // normals, RGBA8 colour 0 and s16 texture coordinate 0, all direct.
    void SetUpFormat()
    {
        CpRegisterWrite(0x50, DescriptorLow(1, 1, 1, 0, true, 1));
        CpRegisterWrite(0x60, DescriptorHigh(0, 1));
        CpRegisterWrite(0x70, VatA({1, 3, 6, 0, 1, 1, 5, 1, 5, 1, 3, 7}));
    }

    // Small random matrices; two generators, the first a two-row matrix
    // whose q comes from the previous vertex's second generator, through
    // texture matrix slot 0 with per-vertex indices.
    void SetUpTransform()
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> small(-2.0f, 2.0f);
        for (uint32_t address = 0; address < 0x600; ++address) {
            const float value = small(random);
            std::memcpy(&xfMemory.words[address], &value, sizeof value);
        }
        bpRegisters.regs[BpReg::GenMode] = 2u | 1u << 4;
        bpRegisters.regs[0x28] = 0u << 3 | 1u << 15;
        xfMemory.texGenCount = 2;
        xfMemory.texMatrixInfo[0] = 5u << 7;           // texture coordinate 0, two rows
        xfMemory.texMatrixInfo[1] = 0u << 7 | 1u << 1;  // raw position, three rows
        xfMemory.postMatrixInfo[1] = 1u << 8 | 3u;      // normalised, post matrix 3
        xfMemory.colorControl[0] = xfMemory.alphaControl[0] = 1u;
        Bytes bytes(kVertices * 19);
        for (auto& byte : bytes)
            byte = uint8_t(random());
        PokeBytes(kVertexAddress, bytes);
    }

    // Sets the decoder up as a draw command does and returns the vertex
    // bytes.
    const uint8_t* StartDraw(CVertexDecoder& decoder)
    {
        CDataReader_Memory reader(kVertexAddress);
        CDataReader* const saved = currentReader;
        currentReader = &reader;
        decoder.BuildReaderList();
        decoder.PrepareDecode();
        const uint8_t* const bytes = decoder.ReadVertexBytes(kVertices);
        currentReader = saved;
        return bytes;
    }
};

TEST_F(ChunkedDrawTest, RecordsAreThoseOfTheWholeDrawDecodedAndTransformedInOneCall)
{
    SetUpFormat();
    SetUpTransform();
    SetCurrentList(&decodedVertexList);
    CVertexDecoder& decoder = vertexDecoders[0];
    const MatrixSelection before = cpRegisters.matrixSelection;

    std::vector<VertexRecord> expected(kVertices);
    const uint8_t* bytes = StartDraw(decoder);
    ASSERT_EQ(decoder.vertexSize, 19);
    decoder.DecodeChunk(bytes, 0, kVertices);
    TransformVertices(kVertices, decodedVertexList, expected.data());
    const MatrixSelection afterWhole = cpRegisters.matrixSelection;

    cpRegisters.matrixSelection = before;
    std::vector<VertexRecord> actual(kVertices);
    DecodeAndTransform(decoder, StartDraw(decoder), kVertices, decodedVertexList, actual.data());

    for (uint32_t v = 0; v < kVertices; ++v)
        ASSERT_EQ(std::memcmp(&expected[v], &actual[v], sizeof(VertexRecord)), 0) << "vertex " << v;
    EXPECT_EQ(cpRegisters.matrixSelection.position, afterWhole.position);
    EXPECT_EQ(cpRegisters.matrixSelection.texture[0], afterWhole.texture[0]);
}

}  // namespace
}  // namespace gxtest
