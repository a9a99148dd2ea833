/*
 * Merges each 32-bit write into the register file and carries out what some registers trigger. The
 * top byte of a write selects the register and the low 24 bits are its value, filtered by a mask
 * that lasts for one write. A frame buffer copy takes its rectangle, destination and clear values
 * from the register file, so these must be written before the register that starts it.
 * ApplyBpEffects runs last, with the bits that changed.
 */
#include "registers/BpRegisters.h"

#include "plugin/EmulatedMemory.h"
#include "plugin/FloatConversion.h"
#include "plugin/PluginState.h"
#include "renderer/FrameEnd.h"
#include "renderer/RendererState.h"
#include "textures/EfbCopy.h"
#include "textures/TlutMemory.h"

#include <algorithm>
#include <iterator>

BpRegisters bpRegisters;

namespace {

void SignalDrawDone(uint32_t payload)
{
    if ((payload & 0xFF) == 2 && pluginState.drawDoneCell)
        *pluginState.drawDoneCell = 1;
}

void SetToken(uint32_t payload)
{
    if (pluginState.tokenCell)
        *pluginState.tokenCell = uint16_t(payload);
}

// Raises the interrupt only when the cell already holds this token, so the number has to arrive
// there first, as SetToken does.
void SignalTokenInterrupt(uint32_t payload)
{
    const uint16_t token = uint16_t(payload);
    if (!pluginState.tokenCell || *pluginState.tokenCell != token)
        return;
    *pluginState.tokenCell = token;
    if (pluginState.tokenInterruptCell)
        *pluginState.tokenInterruptCell = 1;
}

// The copy rectangle in back-buffer pixels; right and bottom are exclusive.
gfx::Rect EfbCopyRect()
{
    const uint32_t source = bpRegisters.regs[BpReg::EfbCopySource];
    const uint32_t size = bpRegisters.regs[BpReg::EfbCopySize];
    const float x = float(EfbRect::X(source)), y = float(EfbRect::Y(source));
    const float w = float(EfbRect::X(size)), h = float(EfbRect::Y(size));
    return {TruncateToInt(x * renderer.efbScaleX), TruncateToInt(y * renderer.efbScaleY),
            TruncateToInt((x + w) * renderer.efbScaleX), TruncateToInt((y + h) * renderer.efbScaleY)};
}

void ClearEfb(const gfx::Rect& rect)
{
    const uint32_t* regs = bpRegisters.regs;
    if (!renderer.device)
        return;
    if (CMode0::ColorUpdate(regs[BpReg::CMode0])) {
        const uint32_t color = (regs[BpReg::ClearColorAR] << 16) | regs[BpReg::ClearColorGB];
        renderer.device->ColorFill(GetBackBufferSurface(), rect, color);
    }
    if (ZMode::Update(regs[BpReg::ZMode])) {
        // The depth is a fraction of 2^24: 0x800000 gives 0.5 and 0xFFFFFF just under 1.
        const float depth = std::min(float(regs[BpReg::ClearDepth]) * (1.0f / 16777216.0f), 1.0f);
        renderer.device->Clear(gfx::CLEAR_ZBUFFER | gfx::CLEAR_STENCIL, 0, depth, 0);
    }
}

void CopyEfb()
{
    const uint32_t copy = bpRegisters.regs[BpReg::EfbCopy];
    const gfx::Rect rect = EfbCopyRect();
    if (EfbCopy::ToDisplay(copy))
        EndOfFrame();
    else
        CopyEfbToTexture(bpRegisters.regs[BpReg::EfbCopyDestination] * 32, rect);
    // Clearing before the copy would wipe the picture to be copied.
    if (EfbCopy::Clear(copy))
        ClearEfb(rect);
}

// Copies palette entries from emulated memory, wrapping at its end, into
// palette memory, where they stay big-endian.
void LoadTlut(uint32_t payload)
{
    const uint32_t source = (bpRegisters.regs[BpReg::TlutSource] & 0xFFFFF) * 32;
    // A value of 0x4200 means 16 lines, so 512 bytes, to offset 0x200 * 512 = 0x40000.
    const uint32_t size = TlutLoad::LineCount(payload) * 32;
    const uint32_t destination = TlutLoad::TmemOffset(payload) * 512;
    RamCopyOut(source, tlutMemory + destination, size);
}

}  // namespace

void ResetBpRegisters()
{
    std::fill(std::begin(bpRegisters.regs), std::end(bpRegisters.regs), 0u);
    // With a mask of 0 the next write would store nothing.
    bpRegisters.regs[BpReg::Mask] = kBpFullMask;
}

void BpRegisterWrite(uint32_t payload)
{
    const uint32_t reg = payload >> 24;
    const uint32_t mask = bpRegisters.regs[BpReg::Mask];
    const uint32_t oldValue = bpRegisters.regs[reg];
    // Old value 0x123456, mask 0x0000FF and payload 0x41ABCDEF give 0x1234EF.
    const uint32_t newValue = (oldValue & ~mask) | (payload & mask);
    bpRegisters.regs[reg] = newValue;
    // A write to the mask register is itself filtered by the mask in force, and its result stays
    // until another register is written.
    if (reg != BpReg::Mask)
        bpRegisters.regs[BpReg::Mask] = kBpFullMask;

    // Handlers that are passed the payload see its value unmasked; CopyEfb reads the merged
    // registers.
    switch (reg) {
    case BpReg::DrawDone:
        SignalDrawDone(payload);
        break;
    case BpReg::Token:
        SetToken(payload);
        break;
    case BpReg::TokenInterrupt:
        SignalTokenInterrupt(payload);
        break;
    case BpReg::EfbCopy:
        CopyEfb();
        break;
    case BpReg::TlutLoad:
        LoadTlut(payload);
        break;
    default:
        break;
    }
    ApplyBpEffects(reg, oldValue ^ newValue);
}
