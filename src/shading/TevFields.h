// Bit fields of the TEV registers that the pixel shader text is made from.
#pragma once

#include "registers/BitFields.h"

#include <cstdint>

// TEV order (BP 0x28 + stage / 2): even stages in the low half, odd stages
// 12 bits higher.
namespace TevOrder {
DECL_BITS(TexMap, 0, 3)
DECL_BITS(TexCoord, 3, 3)
DECL_BITS(TexEnable, 6, 1)
DECL_BITS(RasterChannel, 7, 3)
constexpr uint32_t kOddStageShift = 12;
}  // namespace TevOrder

// Colour combiner (BP 0xC0 + 2 * stage).
namespace ColorCombiner {
DECL_BITS(D, 0, 4)
DECL_BITS(C, 4, 4)
DECL_BITS(B, 8, 4)
DECL_BITS(A, 12, 4)
DECL_BITS(Bias, 16, 2)
DECL_BITS(Subtract, 18, 1)
DECL_BITS(Scale, 20, 2)
DECL_BITS(Destination, 22, 2)
}  // namespace ColorCombiner

// Alpha combiner (BP 0xC1 + 2 * stage).
namespace AlphaCombiner {
DECL_BITS(RasterSwap, 0, 2)
DECL_BITS(TextureSwap, 2, 2)
DECL_BITS(D, 4, 3)
DECL_BITS(C, 7, 3)
DECL_BITS(B, 10, 3)
DECL_BITS(A, 13, 3)
DECL_BITS(Bias, 16, 2)
DECL_BITS(Subtract, 18, 1)
DECL_BITS(Scale, 20, 2)
DECL_BITS(Destination, 22, 2)
}  // namespace AlphaCombiner

// Konstant select (BP 0xF6 + stage / 2): two swap table entries, then the
// konstant colour and alpha selects of an even and an odd stage.
namespace KonstSelect {
DECL_BITS(SwapFirst, 0, 2)
DECL_BITS(SwapSecond, 2, 2)
DECL_BITS(EvenColor, 4, 5)
DECL_BITS(EvenAlpha, 9, 5)
DECL_BITS(OddColor, 14, 5)
DECL_BITS(OddAlpha, 19, 5)
}  // namespace KonstSelect

// Compare mode: the bias field's fourth value turns a combiner into a
// comparison.
constexpr uint32_t kCompareBias = 3;

constexpr uint32_t kTevOrderBase = 0x28;
constexpr uint32_t kColorCombinerBase = 0xC0;
constexpr uint32_t kAlphaCombinerBase = 0xC1;
constexpr uint32_t kKonstSelectBase = 0xF6;
