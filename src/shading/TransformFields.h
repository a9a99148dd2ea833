// Bit fields of the registers the CPU transform reads: the XF colour channel
// and texture generation registers and the packed colour words.
#pragma once

#include "registers/BitFields.h"

// XF colour control and alpha control (the same layout for both).
namespace ChannelControl {
DECL_BITS(MaterialFromVertex, 0, 1)
DECL_BITS(LightingEnable, 1, 1)
DECL_BITS(LightMaskLow, 2, 4)  // lights 0 to 3
DECL_BITS(AmbientFromVertex, 6, 1)
DECL_BITS(DiffuseFunction, 7, 2)
DECL_BITS(AttenuationFunction, 9, 2)
DECL_BITS(LightMaskHigh, 11, 4)  // lights 4 to 7
DECL_BITS(AllFields, 0, 15)
}  // namespace ChannelControl

namespace TexMatrixInfo {
DECL_BITS(Projection, 1, 1)  // 1: the texture matrix is used with all three rows
DECL_BITS(GenerationType, 4, 3)
DECL_BITS(SourceRow, 7, 5)
}  // namespace TexMatrixInfo

namespace PostMatrixInfo {
DECL_BITS(Index, 0, 8)
DECL_BITS(Normalize, 8, 1)
}  // namespace PostMatrixInfo

// XF colour registers and light colours.
namespace RgbaWord {
DECL_BITS(Red, 24, 8)
DECL_BITS(Green, 16, 8)
DECL_BITS(Blue, 8, 8)
DECL_BITS(Alpha, 0, 8)
}  // namespace RgbaWord

// Decoded vertex colours.
namespace ArgbWord {
DECL_BITS(Alpha, 24, 8)
DECL_BITS(Red, 16, 8)
DECL_BITS(Green, 8, 8)
DECL_BITS(Blue, 0, 8)
}  // namespace ArgbWord
