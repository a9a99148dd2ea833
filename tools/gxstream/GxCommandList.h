// Builds GX command bytes as the emulated program writes them into the FIFO
// or into a display list. Multi-byte fields are big-endian.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace gxs {

// Draw opcodes for VAT slot 0: primitive type in bits 3 to 6.
enum DrawPrimitive : uint8_t {
    kQuads = 0x80,
    kTriangles = 0x90,
    kTriangleStrip = 0x98,
    kTriangleFan = 0xA0,
    kLines = 0xA8,
    kLineStrip = 0xB0,
    kPoints = 0xB8,
};

class GxCommandList {
public:
    GxCommandList& Nop();
    // 0x61: register number in bits 24 to 31, value in bits 0 to 23.
    GxCommandList& LoadBp(uint8_t reg, uint32_t value);
    // 0x08: register number, 32-bit value.
    GxCommandList& LoadCp(uint8_t reg, uint32_t value);
    // 0x10: header (word count minus 1 in bits 16 to 19, address in bits 0
    // to 15), then 1 to 16 words.
    GxCommandList& LoadXf(uint16_t address, const std::vector<uint32_t>& words);
    GxCommandList& LoadXfFloats(uint16_t address, const std::vector<float>& values);
    // 0x40: emulated address, size in bytes.
    GxCommandList& CallDisplayList(uint32_t address, uint32_t size);
    // primitive | slot, 16-bit vertex count, then the vertex bytes.
    GxCommandList& Draw(DrawPrimitive primitive, uint8_t vatSlot, uint16_t count, const std::vector<uint8_t>& vertices);
    GxCommandList& Raw(std::initializer_list<uint8_t> bytes);
    GxCommandList& Raw(const std::vector<uint8_t>& bytes);
    GxCommandList& Append(const GxCommandList& commands);

    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    uint32_t Size() const { return uint32_t(bytes_.size()); }

private:
    GxCommandList& Word16(uint16_t value);
    GxCommandList& Word32(uint32_t value);

    std::vector<uint8_t> bytes_;
};

// Big-endian bytes of vertex attributes.
void AppendFloat(std::vector<uint8_t>& bytes, float value);
void AppendBigEndian32(std::vector<uint8_t>& bytes, uint32_t value);

}  // namespace gxs
