/*
 * Stores matrix and light words and handles writes to the transform registers. XfWrite sends
 * addresses below 0x1000 to plain memory, those below 0x2000 to WriteRegister, and ignores the
 * rest. XfIndexedLoad fills the same memory from emulated RAM, using the array bases and strides
 * in cpRegisters at that moment. Viewport and projection writes are stored first and then passed
 * to the device, if there is one.
 */
#include "registers/XfMemory.h"

#include "plugin/EmulatedMemory.h"
#include "plugin/FloatConversion.h"
#include "registers/CpRegisters.h"
#include "renderer/RendererState.h"

#include <cstring>

XfMemory xfMemory;

namespace {

constexpr uint16_t kViewport = 0x101A;
constexpr uint16_t kProjection = 0x1020;
constexpr uint16_t kTexGenCount = 0x103F;

float AsFloat(uint32_t word)
{
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

// A block load shorter than its register keeps the register's old words for
// the rest.
void LoadFloats(float* destination, uint32_t size, uint32_t count, const uint32_t* words)
{
    for (uint32_t i = 0; i < size && i < count; ++i)
        destination[i] = AsFloat(words[i]);
}

void WriteRegister(uint32_t count, uint16_t address, const uint32_t* words)
{
    // Read whatever the count is, so the caller must supply at least one word.
    const uint32_t w = words[0];
    switch (address) {
    case 0x100A:
    case 0x100B:
        xfMemory.ambientColor[address - 0x100A] = w;
        return;
    case 0x100C:
    case 0x100D:
        xfMemory.materialColor[address - 0x100C] = w;
        return;
    case 0x100E:
    case 0x100F:
        xfMemory.colorControl[address - 0x100E] = w;
        return;
    case 0x1010:
    case 0x1011:
        xfMemory.alphaControl[address - 0x1010] = w;
        return;
    case kViewport:
        LoadFloats(xfMemory.viewport, 6, count, words);
        ApplyViewport();
        return;
    case kProjection:
        LoadFloats(xfMemory.projection, 6, count, words);
        // The type is the seventh word; a shorter load keeps the previous type.
        if (count > 6)
            xfMemory.projectionType = words[6];
        ApplyProjection();
        return;
    case kTexGenCount:
        xfMemory.texGenCount = w;
        return;
    // Other addresses go on to the bit test below: 0x1043 sets texMatrixInfo[3], 0x1052 sets
    // postMatrixInfo[2], and 0x1005 matches neither and changes nothing.
    default:
        break;
    }
    // Texture generator registers answer at every address with the same two
    // bits, also 8 above their own.
    if ((address & 0x50) == 0x40)
        xfMemory.texMatrixInfo[address & 7] = w;
    else if ((address & 0x50) == 0x50)
        xfMemory.postMatrixInfo[address & 7] = w;
}

}  // namespace

float XfFloat(uint32_t address)
{
    return AsFloat(xfMemory.words[address]);
}

void XfWrite(uint32_t count, uint16_t address, const uint32_t* words)
{
    if (address < kXfMemoryWords)
        std::memcpy(&xfMemory.words[address], words, count * sizeof(uint32_t));
    else if (address < 0x2000)
        WriteRegister(count, address, words);
}

void XfIndexedLoad(uint32_t payload, uint32_t array)
{
    // Payload 0x0002B010 means index 2, 12 words and address 0x010. With a stride of 48 it reads
    // from base + 96 and fills words 0x010 to 0x01B.
    const uint32_t address = payload & 0xFFF;
    const uint32_t count = ((payload >> 12) & 0xF) + 1;
    const uint32_t index = payload >> 16;
    const uint32_t source = cpRegisters.arrayBase[array] + index * cpRegisters.arrayStride[array];
    for (uint32_t i = 0; i < count; ++i)
        xfMemory.words[address + i] = RamRead32(source + 4 * i);
}

void ApplyViewport()
{
    if (!renderer.device)
        return;
    const float* v = xfMemory.viewport;
    const float wd = v[0], ht = v[1], zRange = v[2], xOrig = v[3], yOrig = v[4], farZ = v[5];
    gfx::Viewport viewport;
    // The half height is negative for an upright picture. Half sizes 320 and -240 with origins 662
    // and 582 give x = 0, y = 0, width 640 and height 480.
    viewport.x = uint32_t(TruncateToInt(xOrig - wd - 342.0f));
    viewport.y = uint32_t(TruncateToInt(yOrig + ht - 342.0f));
    viewport.width = uint32_t(TruncateToInt(2.0f * wd));
    viewport.height = uint32_t(TruncateToInt(-2.0f * ht));
    viewport.minZ = (farZ - zRange) / 16777216.0f;
    viewport.maxZ = farZ / 16777216.0f;
    renderer.device->SetViewport(viewport);
}

void ApplyProjection()
{
    if (!renderer.device)
        return;
    const float* p = xfMemory.projection;
    const float halfPixelX = 0.5f / renderer.targetWidth;
    const float halfPixelY = 0.5f / renderer.targetHeight;
    float matrix[16];
    if (AsFloat(xfMemory.projectionType) == 0.0f) {
        // Each row holds what one input component contributes, and w becomes -z. The -1 beside
        // p[4] therefore adds 1 to the depth after the divide: with p[4] = 0 and p[5] = -1, z = -4
        // gives 3 / 4 = 0.75 instead of -0.25.
        const float perspective[16] = {
            p[0], 0, 0, 0,
            0, p[2], 0, 0,
            p[1], p[3], p[4] - 1.0f, -1.0f,
            -halfPixelX, halfPixelY, p[5], 0,
        };
        std::memcpy(matrix, perspective, sizeof matrix);
    } else {
        // Here w stays 1, so the same depth shift of 1 is added directly to p[5].
        const float orthographic[16] = {
            p[0], 0, 0, 0,
            0, p[2], 0, 0,
            0, 0, p[4], 0,
            p[1] - halfPixelX, p[3] + halfPixelY, p[5] + 1.0f, 1.0f,
        };
        std::memcpy(matrix, orthographic, sizeof matrix);
    }
    renderer.device->SetVertexShaderConstantF(0, matrix, 4);
}
