// The BP registers of the eight texture maps that the texture cache reads:
// maps 0 to 3 in the bank from 0x80, maps 4 to 7 in the bank from 0xA0.
#pragma once

#include "registers/BitFields.h"

#include <cstdint>

constexpr uint32_t kTextureMapCount = 8;

// Register numbers of texture map `map`.
constexpr uint32_t TextureBank(uint32_t map)
{
    return (map < 4 ? 0x80 : 0xA0) + (map & 3);
}
constexpr uint32_t TexImage0Register(uint32_t map)
{
    return TextureBank(map) + 0x08;
}
constexpr uint32_t TexImage3Register(uint32_t map)
{
    return TextureBank(map) + 0x14;
}
constexpr uint32_t TexTlutRegister(uint32_t map)
{
    return TextureBank(map) + 0x18;
}

namespace TexImage0 {
DECL_BITS(WidthMinusOne, 0, 10)
DECL_BITS(HeightMinusOne, 10, 10)
DECL_BITS(Format, 20, 4)
}
namespace TexImage3 {
// The image address in units of 32 bytes.
DECL_BITS(AddressOver32, 0, 20)
}
namespace TexTlut {
DECL_BITS(OffsetOver512, 0, 10)
DECL_BITS(PaletteFormat, 10, 2)
}
