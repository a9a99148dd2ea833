/*
 * Encodes commands by appending an opcode and its operands to one growing byte vector. The command
 * methods return the list itself, so chained calls lay out their bytes in call order. Single bytes
 * go in through Raw and wider fields through Word16 and Word32, which fix the big-endian order.
 * Sizes and counts are written as the caller gives them, so they must agree with the data that
 * goes with them.
 */
#include "GxCommandList.h"

#include <cstring>

namespace gxs {

void AppendBigEndian32(std::vector<uint8_t>& bytes, uint32_t value)
{
    // The highest byte goes first: 0x12345678 is appended as 12 34 56 78.
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(uint8_t(value >> shift));
}

void AppendFloat(std::vector<uint8_t>& bytes, float value)
{
    uint32_t bits;
    // Copies the bit pattern instead of converting the number: 1.0f becomes 0x3F800000, not 1.
    std::memcpy(&bits, &value, sizeof bits);
    AppendBigEndian32(bytes, bits);
}

GxCommandList& GxCommandList::Nop()
{
    return Raw({0x00});
}

GxCommandList& GxCommandList::LoadBp(uint8_t reg, uint32_t value)
{
    Raw({0x61});
    // The mask keeps a wide value out of the register number: register 0x45 with 0xFF000002 gives
    // 0x45000002.
    return Word32(uint32_t(reg) << 24 | (value & 0xFFFFFF));
}

GxCommandList& GxCommandList::LoadCp(uint8_t reg, uint32_t value)
{
    Raw({0x08, reg});
    return Word32(value);
}

GxCommandList& GxCommandList::LoadXf(uint16_t address, const std::vector<uint32_t>& words)
{
    Raw({0x10});
    // Three words at address 0x1009 give the header 0x00021009. The subtraction needs at least one
    // word.
    Word32(uint32_t(words.size() - 1) << 16 | address);
    for (uint32_t word : words)
        Word32(word);
    return *this;
}

GxCommandList& GxCommandList::LoadXfFloats(uint16_t address, const std::vector<float>& values)
{
    std::vector<uint32_t> words(values.size());
    // Only the bit patterns are copied, in host order; LoadXf writes them out as big-endian.
    std::memcpy(words.data(), values.data(), values.size() * sizeof(float));
    return LoadXf(address, words);
}

GxCommandList& GxCommandList::CallDisplayList(uint32_t address, uint32_t size)
{
    Raw({0x40});
    Word32(address);
    return Word32(size);
}

GxCommandList& GxCommandList::Draw(DrawPrimitive primitive, uint8_t vatSlot, uint16_t count,
                                   const std::vector<uint8_t>& vertices)
{
    // The mask keeps the slot out of the primitive bits: kTriangles with slot 2 gives 0x92, and
    // slot 9 wraps to slot 1.
    Raw({uint8_t(primitive | (vatSlot & 7))});
    Word16(count);
    return Raw(vertices);
}

GxCommandList& GxCommandList::Raw(std::initializer_list<uint8_t> bytes)
{
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

GxCommandList& GxCommandList::Raw(const std::vector<uint8_t>& bytes)
{
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

GxCommandList& GxCommandList::Append(const GxCommandList& commands)
{
    return Raw(commands.bytes_);
}

GxCommandList& GxCommandList::Word16(uint16_t value)
{
    return Raw({uint8_t(value >> 8), uint8_t(value)});
}

GxCommandList& GxCommandList::Word32(uint32_t value)
{
    AppendBigEndian32(bytes_, value);
    return *this;
}

}  // namespace gxs
