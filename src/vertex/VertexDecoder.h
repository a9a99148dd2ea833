// One vertex decoder per attribute-format (VAT) slot: from the CP vertex
// descriptor and the slot's formats it derives the size of a vertex in the
// command stream and the attributes the decoded list will hold.
#pragma once

#include <cstdint>

// The attribute formats of one VAT slot, as CP registers 0x70 to 0x9F wrote
// them.
struct VatFields {
    uint8_t posElements;
    uint8_t posFormat;
    uint8_t posFrac;
    uint8_t normalElements;
    uint8_t normalFormat;
    uint8_t colorElements[2];
    uint8_t colorFormat[2];
    struct TexCoordFormat {
        uint8_t elements;
        uint8_t format;
        uint8_t frac;
    } tex[8];
    uint8_t byteDequant;
    uint8_t normalIndex3;
};

// Two-bit attribute modes of the vertex descriptor.
enum AttributeMode : uint32_t { kNotPresent = 0, kDirect = 1, kIndex8 = 2, kIndex16 = 3 };

struct DecodedVertexList;

// One attribute of every vertex of a draw: its bytes in the first vertex,
// the distance from one vertex to the next, and where to store.
struct AttributeColumn {
    const uint8_t* first;
    uint32_t stride;
    uint32_t count;
    DecodedVertexList* list;
};

// Decodes one attribute of every vertex of the column. Chosen once per draw
// for the attribute's mode and format, so it branches on nothing but the
// component counts.
using AttributeReader = void (*)(const VatFields& vat, const AttributeColumn& column);

class CVertexDecoder {
public:
    // Chooses the readers of one vertex and recomputes the vertex size and the
    // attribute counts from the current CP registers.
    void BuildReaderList();
    // The draw's scale factors and the attribute flags and counts of the
    // current list.
    void PrepareDecode();
    // Decodes count vertices from currentReader into the current list.
    void DecodeVertices(uint32_t count);
    // Takes the bytes of count vertices from currentReader; null when the
    // stream cannot supply them.
    const uint8_t* ReadVertexBytes(uint32_t count) const;
    // Decodes vertices first to first + count - 1 of those whose bytes start
    // at bytes into entries 0 to count - 1 of the current list.
    void DecodeChunk(const uint8_t* bytes, uint32_t first, uint32_t count);

    // At most 1 + 8 matrix indices, a position, a normal, 2 colours and 8
    // texture coordinates.
    static constexpr int kMaxReaders = 21;
    AttributeReader readers[kMaxReaders] = {};
    // Where each reader's attribute starts within a vertex.
    uint32_t readerOffsets[kMaxReaders] = {};
    int32_t readerCount = 0;
    int32_t vertexSize = 0;
    int32_t texCoordCount = 0;
    int32_t colorCount = 0;
    int32_t normalCount = 0;
    bool hasPosMatrixIndex = false;
    bool hasTexMatrixIndex[8] = {};
    VatFields vat = {};

private:
    void AddReader(AttributeReader reader);
};

extern CVertexDecoder vertexDecoders[8];
