/*
 * Decodes register writes that describe how vertices are laid out and which matrices transform
 * them. CpRegisterWrite picks the register group from the high four bits of the number and the VAT
 * slot or array from the low bits. Vertex formats are unpacked straight into the slot's vertex
 * decoder, while matrix indices, descriptor and arrays are kept in cpRegisters, whose array bases
 * and strides XfIndexedLoad uses later.
 */
#include "registers/CpRegisters.h"

#include "vertex/VertexDecoder.h"

CpRegisters cpRegisters;

namespace {

constexpr uint32_t kNormalMatrixBase = 0x400;

// Row n of the position and texture matrices starts at XF word 4n.
uint32_t MatrixRow(uint32_t index)
{
    return 4 * index;
}

void WriteMatrixIndexA(uint32_t value)
{
    cpRegisters.matrixIndexA = value;
    MatrixSelection& selection = cpRegisters.matrixSelection;
    selection.position = MatrixRow(MatrixIndexA::Position(value));
    // Position and normal share the low bits, but the normal takes only five of them and has three
    // words per row: a value of 0x21 selects position word 4 * 33 = 132 and normal word 0x400 + 3
    // * 1 = 0x403.
    selection.normal = kNormalMatrixBase + 3 * MatrixIndexA::Normal(value);
    selection.texture[0] = MatrixRow(MatrixIndexA::Tex0(value));
    selection.texture[1] = MatrixRow(MatrixIndexA::Tex1(value));
    selection.texture[2] = MatrixRow(MatrixIndexA::Tex2(value));
    selection.texture[3] = MatrixRow(MatrixIndexA::Tex3(value));
}

void WriteMatrixIndexB(uint32_t value)
{
    cpRegisters.matrixIndexB = value;
    MatrixSelection& selection = cpRegisters.matrixSelection;
    selection.texture[4] = MatrixRow(MatrixIndexB::Tex4(value));
    selection.texture[5] = MatrixRow(MatrixIndexB::Tex5(value));
    selection.texture[6] = MatrixRow(MatrixIndexB::Tex6(value));
    selection.texture[7] = MatrixRow(MatrixIndexB::Tex7(value));
}

// Bits 0 to 16 are replaced; bits 17 to 31 of the value are ORed in.
void WriteDescriptorLow(uint32_t value)
{
    uint64_t& descriptor = cpRegisters.vertexDescriptor;
    descriptor = (descriptor & ~uint64_t(0x1FFFF)) | value;
}

// Bits 17 upwards take the value.
void WriteDescriptorHigh(uint32_t value)
{
    uint64_t& descriptor = cpRegisters.vertexDescriptor;
    // The value is widened before the shift; in 32 bits its top 17 bits would be lost.
    descriptor = (descriptor & 0x1FFFF) | (uint64_t(value) << 17);
}

namespace VatA {
// Bits 21 to 29 have no names here: they hold texture coordinate 0, which SetTexCoordFormat
// unpacks.
DECL_BITS(PosElements, 0, 1)
DECL_BITS(PosFormat, 1, 3)
DECL_BITS(PosFrac, 4, 5)
DECL_BITS(NormalElements, 9, 1)
DECL_BITS(NormalFormat, 10, 3)
DECL_BITS(Color0Elements, 13, 1)
DECL_BITS(Color0Format, 14, 3)
DECL_BITS(Color1Elements, 17, 1)
DECL_BITS(Color1Format, 18, 3)
DECL_BITS(ByteDequant, 30, 1)
DECL_BITS(NormalIndex3, 31, 1)
}  // namespace VatA

// Unpacks nine adjacent bits, starting at elementsBit: one for the elements, three for the format
// and five for the fraction. With elementsBit 0, a value of 0x089 gives elements 1, format 4 and
// fraction 8.
void SetTexCoordFormat(VatFields::TexCoordFormat& tex, uint32_t value, int elementsBit)
{
    tex.elements = uint8_t((value >> elementsBit) & 1);
    tex.format = uint8_t((value >> (elementsBit + 1)) & 7);
    tex.frac = uint8_t((value >> (elementsBit + 4)) & 0x1F);
}

void WriteVatA(VatFields& vat, uint32_t value)
{
    vat.posElements = uint8_t(VatA::PosElements(value));
    vat.posFormat = uint8_t(VatA::PosFormat(value));
    vat.posFrac = uint8_t(VatA::PosFrac(value));
    vat.normalElements = uint8_t(VatA::NormalElements(value));
    vat.normalFormat = uint8_t(VatA::NormalFormat(value));
    vat.colorElements[0] = uint8_t(VatA::Color0Elements(value));
    vat.colorFormat[0] = uint8_t(VatA::Color0Format(value));
    vat.colorElements[1] = uint8_t(VatA::Color1Elements(value));
    vat.colorFormat[1] = uint8_t(VatA::Color1Format(value));
    SetTexCoordFormat(vat.tex[0], value, 21);
    vat.byteDequant = uint8_t(VatA::ByteDequant(value));
    vat.normalIndex3 = uint8_t(VatA::NormalIndex3(value));
}

// Group B: texture coordinates 1 to 3 whole, and the elements and format of
// texture coordinate 4 (its fraction is in group C).
void WriteVatB(VatFields& vat, uint32_t value)
{
    SetTexCoordFormat(vat.tex[1], value, 0);
    SetTexCoordFormat(vat.tex[2], value, 9);
    SetTexCoordFormat(vat.tex[3], value, 18);
    // Only four bits are left above the three whole groups, enough for the elements and the
    // format. The fraction already in the slot is kept, so groups B and C can arrive in either
    // order.
    vat.tex[4].elements = uint8_t((value >> 27) & 1);
    vat.tex[4].format = uint8_t((value >> 28) & 7);
}

void WriteVatC(VatFields& vat, uint32_t value)
{
    vat.tex[4].frac = uint8_t(value & 0x1F);
    SetTexCoordFormat(vat.tex[5], value, 5);
    SetTexCoordFormat(vat.tex[6], value, 14);
    SetTexCoordFormat(vat.tex[7], value, 23);
}

}  // namespace

void CpRegisterWrite(uint8_t reg, uint32_t value)
{
    // Only the VAT groups use this slot; for the other groups the low bits mean something else or
    // nothing.
    VatFields& vat = vertexDecoders[reg & 7].vat;
    switch (reg & 0xF0) {
    case 0x30:
        WriteMatrixIndexA(value);
        break;
    case 0x40:
        WriteMatrixIndexB(value);
        break;
    case 0x50:
        WriteDescriptorLow(value);
        break;
    case 0x60:
        WriteDescriptorHigh(value);
        break;
    case 0x70:
        WriteVatA(vat, value);
        break;
    case 0x80:
        WriteVatB(vat, value);
        break;
    case 0x90:
        WriteVatC(vat, value);
        break;
    case 0xA0:
        // The low four bits cover 0 to 15, matching the 16 entries of the array tables.
        cpRegisters.arrayBase[reg & 0xF] = value & 0x3FFFFFF;
        break;
    case 0xB0:
        cpRegisters.arrayStride[reg & 0xF] = value & 0xFF;
        break;
    default:
        break;
    }
}
