// BP registers: the pixel pipeline set-up, with the write mask and the
// immediate effects of some registers (device state, tokens, EFB copy,
// palette loads).
#pragma once

#include "platform/GfxTypes.h"
#include "registers/BitFields.h"

#include <cstdint>

namespace BpReg {
enum : uint32_t {
    GenMode = 0x00,
    ScissorTopLeft = 0x20,
    ScissorBottomRight = 0x21,
    ZMode = 0x40,
    CMode0 = 0x41,
    CMode1 = 0x42,
    DrawDone = 0x45,
    Token = 0x47,
    TokenInterrupt = 0x48,
    EfbCopySource = 0x49,
    EfbCopySize = 0x4A,
    EfbCopyDestination = 0x4B,
    ClearColorAR = 0x4F,
    ClearColorGB = 0x50,
    ClearDepth = 0x51,
    EfbCopy = 0x52,
    ScissorOffset = 0x59,
    TlutSource = 0x64,
    TlutLoad = 0x65,
    FogColor = 0xF2,
    AlphaCompare = 0xF3,
    Mask = 0xFE,
};
}  // namespace BpReg

namespace GenMode {
DECL_BITS(TexCoordCount, 0, 4)
DECL_BITS(ColorChannelCount, 4, 5)
DECL_BITS(TevStagesMinusOne, 10, 4)
DECL_BITS(CullMode, 14, 2)
DECL_BITS(IndirectStageCount, 16, 3)
}
namespace ZMode {
DECL_BITS(Enable, 0, 1)
DECL_BITS(Function, 1, 3)
DECL_BITS(Update, 4, 1)
}
namespace CMode0 {
DECL_BITS(BlendEnable, 0, 1)
DECL_BITS(Dither, 2, 1)
DECL_BITS(ColorUpdate, 3, 1)
DECL_BITS(AlphaUpdate, 4, 1)
DECL_BITS(DestFactor, 5, 3)
DECL_BITS(SourceFactor, 8, 3)
DECL_BITS(Subtract, 11, 1)
}
namespace CMode1 {
DECL_BITS(ConstantAlpha, 0, 8)
DECL_BITS(ConstantAlphaEnable, 8, 1)
}
namespace EfbRect {
// 0x49: x and y of the source; 0x4A: width and height, each minus one.
DECL_BITS(X, 0, 10)
DECL_BITS(Y, 10, 10)
}
namespace EfbCopy {
DECL_BITS(Clear, 11, 1)
DECL_BITS(ToDisplay, 14, 1)
}
namespace Scissor {
// 0x20 and 0x21: top or bottom, left or right, offset by 342, inclusive.
DECL_BITS(Vertical, 0, 12)
DECL_BITS(Horizontal, 12, 12)
}
namespace ScissorOffset {
DECL_BITS(X, 0, 10)
DECL_BITS(Y, 10, 10)
}
namespace TlutLoad {
DECL_BITS(TmemOffset, 0, 10)
DECL_BITS(LineCount, 10, 11)
}
namespace TexMode0 {
DECL_BITS(WrapS, 0, 2)
DECL_BITS(WrapT, 2, 2)
DECL_BITS(MagLinear, 4, 1)
DECL_BITS(MipMode, 5, 2)
DECL_BITS(MinLinear, 7, 1)
}
namespace TevRegister {
// Low half: red and alpha; high half: blue, green and the konstant flag.
DECL_BITS(LowerField, 0, 11)
DECL_BITS(UpperField, 12, 11)
DECL_BITS(Konstant, 23, 1)
}
namespace AlphaCompare {
DECL_BITS(Ref0, 0, 8)
DECL_BITS(Ref1, 8, 8)
DECL_BITS(Compare0, 16, 3)
DECL_BITS(Compare1, 19, 3)
DECL_BITS(Logic, 22, 2)
}

constexpr uint32_t kBpFullMask = 0xFFFFFF;

struct BpRegisters {
    uint32_t regs[256] = {};
    bool textureDirty[8] = {};
};

extern BpRegisters bpRegisters;

// All registers 0, the mask register full.
void ResetBpRegisters();

void BpRegisterWrite(uint32_t payload);
void ApplyBpEffects(uint32_t reg, uint32_t changed);
void ApplyScissor(const gfx::Rect& rect);
