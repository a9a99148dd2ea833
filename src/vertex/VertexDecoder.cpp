#include "vertex/VertexDecoder.h"

#include "fifo/DataReader.h"
#include "registers/CpRegisters.h"

CVertexDecoder vertexDecoders[8];

namespace {

// Bytes per component of formats 0 to 4 (u8, s8, u16, s16, float); other
// format values have no reader.
int32_t ComponentSize(uint32_t format)
{
    static const int32_t sizes[8] = {1, 1, 2, 2, 4, 0, 0, 0};
    return sizes[format & 7];
}

// Bytes an indexed attribute takes in the stream, or 0 for direct or absent.
int32_t IndexSize(uint32_t mode)
{
    return mode == kIndex8 ? 1 : mode == kIndex16 ? 2 : 0;
}

int32_t ColorSize(uint32_t format)
{
    static const int32_t sizes[8] = {2, 3, 4, 2, 3, 4, 0, 0};
    return sizes[format & 7];
}

}  // namespace

void CVertexDecoder::Clear()
{
    vertexSize = 0;
}

void CVertexDecoder::BuildReaderList()
{
    const uint32_t low = uint32_t(cpRegisters.vertexDescriptor);
    const uint32_t high = uint32_t(cpRegisters.vertexDescriptor >> 17);
    vertexSize = 0;
    texCoordCount = 0;
    colorCount = 0;
    normalCount = 0;

    hasPosMatrixIndex = VertexDescriptor::PosMatrixIndex(low) != 0;
    vertexSize += hasPosMatrixIndex;
    for (int t = 0; t < 8; ++t) {
        hasTexMatrixIndex[t] = (VertexDescriptor::TexMatrixIndices(low) >> t) & 1;
        vertexSize += hasTexMatrixIndex[t];
    }

    const uint32_t positionMode = VertexDescriptor::Position(low);
    if (positionMode == kDirect)
        vertexSize += ComponentSize(vat.posFormat) * (vat.posElements ? 3 : 2);
    vertexSize += IndexSize(positionMode);

    const uint32_t normalMode = VertexDescriptor::Normal(low);
    if (normalMode != kNotPresent)
        normalCount = 1;
    if (normalMode == kDirect) {
        // Normals are always signed: formats 0 and 2 read like 1 and 3.
        vertexSize += ComponentSize(vat.normalFormat) * (vat.normalElements ? 9 : 3);
    }
    vertexSize += IndexSize(normalMode);

    for (int c = 0; c < 2; ++c) {
        const uint32_t mode = c == 0 ? VertexDescriptor::Color0(low) : VertexDescriptor::Color1(low);
        if (mode != kNotPresent)
            colorCount = c + 1;
        if (mode == kDirect)
            vertexSize += ColorSize(vat.colorFormat[c]);
        vertexSize += IndexSize(mode);
    }

    for (int t = 0; t < 8; ++t) {
        const uint32_t mode = (high >> (2 * t)) & 3;
        if (mode != kNotPresent)
            texCoordCount = t + 1;
        if (mode == kDirect)
            vertexSize += ComponentSize(vat.tex[t].format) * (vat.tex[t].elements ? 2 : 1);
        vertexSize += IndexSize(mode);
    }
}

void CVertexDecoder::DecodeVertices(uint32_t count)
{
    // The attribute readers are not wired in yet: the vertex bytes are
    // consumed so the command stream stays in step.
    for (uint32_t i = 0; i < count * uint32_t(vertexSize); ++i)
        currentReader->Read8();
}
