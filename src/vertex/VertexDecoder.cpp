/*
 * Turns the CP vertex descriptor and one slot's formats into a list of attribute readers and runs
 * them over vertex bytes. BuildReaderList walks the attributes in stream order, adding readers and
 * summing sizes; PrepareDecode hands the scales, flags and counts to the shared state and the
 * current list; DecodeChunk then runs the readers. The list has to be rebuilt when the descriptor
 * or the formats change, and PrepareDecode must come before decoding, or the readers work with the
 * scales of another draw.
 */
#include "vertex/VertexDecoder.h"

#include "fifo/DataReader.h"
#include "registers/CpRegisters.h"
#include "vertex/AttributeReaders.h"
#include "vertex/VertexDecodeState.h"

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

// Row of the reader tables for a present attribute's mode.
int ReaderMode(uint32_t mode)
{
    // Direct, 8-bit and 16-bit index become rows 0, 1 and 2. An absent attribute would give -1, so
    // callers rule it out first.
    return int(mode) - kDirect;
}

}  // namespace

void CVertexDecoder::AddReader(AttributeReader reader)
{
    readers[readerCount] = reader;
    // vertexSize is at this point the sum of the attributes before this one, so a reader must be
    // added before its own bytes are counted.
    readerOffsets[readerCount] = uint32_t(vertexSize);
    ++readerCount;
}

void CVertexDecoder::BuildReaderList()
{
    const uint32_t low = uint32_t(cpRegisters.vertexDescriptor);
    // The texture coordinate modes begin at bit 17, two bits each, so set 3 is in bits 6 and 7 of
    // high.
    const uint32_t high = uint32_t(cpRegisters.vertexDescriptor >> 17);
    // Cleared so that a rebuild starts over instead of appending to the previous list.
    readerCount = 0;
    vertexSize = 0;
    texCoordCount = 0;
    colorCount = 0;
    normalCount = 0;

    hasPosMatrixIndex = VertexDescriptor::PosMatrixIndex(low) != 0;
    if (hasPosMatrixIndex) {
        AddReader(kPosMatrixIndexReader);
        vertexSize += 1;
    }
    for (int t = 0; t < 8; ++t) {
        hasTexMatrixIndex[t] = (VertexDescriptor::TexMatrixIndices(low) >> t) & 1;
        if (hasTexMatrixIndex[t]) {
            AddReader(kTexMatrixIndexReaders[t]);
            vertexSize += 1;
        }
    }

    // Formats without a reader add nothing when direct; an index is counted
    // whatever the format.
    const uint32_t positionMode = VertexDescriptor::Position(low);
    if (positionMode != kNotPresent && vat.posFormat < kComponentFormats)
        AddReader(kPositionReaders[ReaderMode(positionMode)][vat.posFormat]);
    // A nonzero posElements means three components, otherwise two: a direct s16 position takes 6
    // or 4 bytes.
    if (positionMode == kDirect)
        vertexSize += ComponentSize(vat.posFormat) * (vat.posElements ? 3 : 2);
    vertexSize += IndexSize(positionMode);

    const uint32_t normalMode = VertexDescriptor::Normal(low);
    if (normalMode != kNotPresent) {
        normalCount = 1;
        if (vat.normalFormat < kComponentFormats)
            AddReader(kNormalReaders[ReaderMode(normalMode)][vat.normalFormat]);
    }
    // Nine components are three vectors in a row, 18 bytes for s16.
    if (normalMode == kDirect)
        vertexSize += ComponentSize(vat.normalFormat) * (vat.normalElements ? 9 : 3);
    vertexSize += IndexSize(normalMode);

    for (int c = 0; c < 2; ++c) {
        const uint32_t mode = c == 0 ? VertexDescriptor::Color0(low) : VertexDescriptor::Color1(low);
        if (mode != kNotPresent) {
            // The highest present slot plus one, not the number present: colour 1 alone gives 2.
            colorCount = c + 1;
            if (vat.colorFormat[c] < kColorFormats)
                AddReader(kColorReaders[c][ReaderMode(mode)][vat.colorFormat[c]]);
        }
        if (mode == kDirect)
            vertexSize += ColorSize(vat.colorFormat[c]);
        vertexSize += IndexSize(mode);
    }

    for (int t = 0; t < 8; ++t) {
        const uint32_t mode = (high >> (2 * t)) & 3;
        if (mode != kNotPresent) {
            // Likewise, sets 0 and 5 alone give 6.
            texCoordCount = t + 1;
            if (vat.tex[t].format < kComponentFormats)
                AddReader(kTexCoordReaders[t][ReaderMode(mode)][vat.tex[t].format]);
        }
        if (mode == kDirect)
            vertexSize += ComponentSize(vat.tex[t].format) * (vat.tex[t].elements ? 2 : 1);
        vertexSize += IndexSize(mode);
    }
}

void CVertexDecoder::PrepareDecode()
{
    VertexDecodeState& state = vertexDecodeState;
    // The fraction bits index a table of 32 entries and must stay below 32.
    state.posScale = DequantScale[vat.posFrac];
    for (int t = 0; t < 8; ++t)
        state.texScaleS[t] = state.texScaleT[t] = DequantScale[vat.tex[t].frac];
    DecodedVertexList* list = state.currentList;
    if (!list)
        return;
    list->count = 0;
    list->hasPosMatrixIndex = hasPosMatrixIndex;
    for (int t = 0; t < 8; ++t)
        list->hasTexMatrixIndex[t] = hasTexMatrixIndex[t];
    list->normalCount = normalCount;
    list->colorCount = colorCount;
    list->texCoordCount = texCoordCount;
}

void CVertexDecoder::DecodeVertices(uint32_t count)
{
    // The vertex bytes are consumed in any case, so the stream stays in step.
    DecodeChunk(ReadVertexBytes(count), 0, count);
}

// The size comes from the last BuildReaderList; if that is out of date, the wrong number of bytes
// is taken and the stream loses step.
const uint8_t* CVertexDecoder::ReadVertexBytes(uint32_t count) const
{
    return currentReader->ReadBlock(count * uint32_t(vertexSize));
}

void CVertexDecoder::DecodeChunk(const uint8_t* bytes, uint32_t first, uint32_t count)
{
    // Without the bytes or without a list (its allocation failed) nothing is
    // decoded.
    DecodedVertexList* list = vertexDecodeState.currentList;
    if (!bytes || !list || !list->IsAllocated())
        return;
    // With vertices of 20 bytes, a chunk starting at vertex 1024 begins at byte 20480.
    const uint8_t* const chunk = bytes + first * uint32_t(vertexSize);
    // Each reader goes through the whole chunk before the next one starts, stepping by vertexSize
    // from its attribute in one vertex to the same attribute in the next.
    for (int r = 0; r < readerCount; ++r)
        readers[r](vat, {chunk + readerOffsets[r], uint32_t(vertexSize), count, list});
    // Holds the size of this chunk, not a running total, since every chunk overwrites the list
    // from entry 0.
    list->count = int32_t(count);
}
