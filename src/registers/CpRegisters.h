// CP registers: the vertex descriptor, the attribute formats of the eight VAT
// slots (kept in the slots' vertex decoders), the indexed-array bases and
// strides, and the matrix selection for vertices without matrix indices.
#pragma once

#include "registers/BitFields.h"

#include <cstdint>

namespace VertexDescriptor {
// Fields of the low part (CP register 0x50).
DECL_BITS(PosMatrixIndex, 0, 1)
DECL_BITS(TexMatrixIndices, 1, 8)
DECL_BITS(Position, 9, 2)
DECL_BITS(Normal, 11, 2)
DECL_BITS(Color0, 13, 2)
DECL_BITS(Color1, 15, 2)
}  // namespace VertexDescriptor

namespace MatrixIndexA {
DECL_BITS(Position, 0, 6)
DECL_BITS(Normal, 0, 5)
DECL_BITS(Tex0, 6, 6)
DECL_BITS(Tex1, 12, 6)
DECL_BITS(Tex2, 18, 6)
DECL_BITS(Tex3, 24, 6)
}  // namespace MatrixIndexA

namespace MatrixIndexB {
DECL_BITS(Tex4, 0, 6)
DECL_BITS(Tex5, 6, 6)
DECL_BITS(Tex6, 12, 6)
DECL_BITS(Tex7, 18, 6)
}  // namespace MatrixIndexB

// The XF rows that transform vertices without matrix indices of their own,
// as XF word addresses.
struct MatrixSelection {
    uint32_t position;
    uint32_t normal;
    uint32_t texture[8];
};

struct CpRegisters {
    uint32_t matrixIndexA = 0;
    uint32_t matrixIndexB = 0;
    uint64_t vertexDescriptor = 0;
    uint32_t arrayBase[16] = {};
    uint32_t arrayStride[16] = {};
    // Until the first matrix index write the selection is that of index 0:
    // position matrix row 0, normal matrix 0x400, texture matrices row 0.
    MatrixSelection matrixSelection = {0, 0x400, {}};
};

extern CpRegisters cpRegisters;

void CpRegisterWrite(uint8_t reg, uint32_t value);
