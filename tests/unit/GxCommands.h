// Builders for GX command-stream bytes, as the emulated program would write
// them into the FIFO or into a display list: big-endian, one opcode byte and
// its payload.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace gxtest {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& out, uint32_t value)
{
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

inline void Put32(Bytes& out, uint32_t value)
{
    Put16(out, value >> 16);
    Put16(out, value);
}

inline uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// 0x08: CP register load.
inline Bytes Cp(uint8_t reg, uint32_t value)
{
    Bytes out{0x08, reg};
    Put32(out, value);
    return out;
}

// 0x61: BP register load; the value keeps its low 24 bits.
inline Bytes Bp(uint8_t reg, uint32_t value)
{
    Bytes out{0x61};
    Put32(out, (uint32_t(reg) << 24) | (value & 0xFFFFFF));
    return out;
}

// 0x10: XF load with a header given as is, followed by the words.
inline Bytes XfRaw(uint32_t header, const std::vector<uint32_t>& words)
{
    Bytes out{0x10};
    Put32(out, header);
    for (uint32_t word : words)
        Put32(out, word);
    return out;
}

// 0x10: XF load of 1 to 16 words starting at an XF address.
inline Bytes Xf(uint16_t address, const std::vector<uint32_t>& words)
{
    return XfRaw((uint32_t(words.size() - 1) << 16) | address, words);
}

inline Bytes XfFloats(uint16_t address, std::initializer_list<float> values)
{
    std::vector<uint32_t> words;
    for (float value : values)
        words.push_back(FloatBits(value));
    return Xf(address, words);
}

// 0x20, 0x28, 0x30, 0x38: indexed XF load.
inline Bytes XfIndexed(uint8_t opcode, uint32_t payload)
{
    Bytes out{opcode};
    Put32(out, payload);
    return out;
}

inline uint32_t XfIndexedPayload(uint32_t index, uint32_t count, uint32_t address)
{
    return (index << 16) | ((count - 1) << 12) | (address & 0xFFF);
}

// 0x40: call a display list.
inline Bytes CallList(uint32_t address, uint32_t size)
{
    Bytes out{0x40};
    Put32(out, address);
    Put32(out, size);
    return out;
}

// 0x80 to 0xFF: draw header (opcode, vertex count); the vertex bytes follow.
inline Bytes DrawHeader(uint8_t opcode, uint16_t count)
{
    Bytes out{opcode};
    Put16(out, count);
    return out;
}

// A draw with vertexBytes bytes of vertex data, all set to fill.
inline Bytes Draw(uint8_t opcode, uint16_t count, size_t vertexBytes, uint8_t fill = 0)
{
    Bytes out = DrawHeader(opcode, count);
    out.insert(out.end(), vertexBytes, fill);
    return out;
}

}  // namespace gxtest
