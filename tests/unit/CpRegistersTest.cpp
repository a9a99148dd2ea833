/*
 * Calls CpRegisterWrite directly, without a command stream, and checks where each value lands. The
 * high digit of a register number picks the kind of register and the low digit an array or a
 * vertex format slot. Results show in two globals: cpRegisters, with the descriptor, the arrays
 * and the matrix rows derived from the index registers, and the vat fields of the eight
 * vertexDecoders. Since writes build on earlier contents, the fixture resets both globals before a
 * test, and several tests then depend on the order of their writes.
 */
#include "PluginFixture.h"

#include <cctype>
#include <cstring>

using namespace gxtest;

namespace {

class CpRegistersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both objects are global and outlive a test, so leftovers would leak into the next one.
        cpRegisters = CpRegisters{};
        for (CVertexDecoder& decoder : vertexDecoders)
            decoder = CVertexDecoder{};
    }

    // Compares raw bytes, so a change in a field the caller did not think of shows too. This
    // relies on the struct having no padding, whose bytes could differ between equal values.
    static bool SameVat(const VatFields& a, const VatFields& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
};

TEST_F(CpRegistersTest, OnlyTheHighNibbleSelectsTheRegister)
{
    for (uint32_t n = 0; n < 16; ++n) {
        SCOPED_TRACE(n);
        // Each round starts from cleared registers; otherwise the slot written in the round before
        // would still hold its fields.
        SetUp();
        // Differs in each round, from 0x01010101 to 0x10101010, so a value left from another round
        // cannot pass.
        const uint32_t value = 0x01010101u * (n + 1);
        CpRegisterWrite(uint8_t(0x30 | n), value);
        CpRegisterWrite(uint8_t(0x40 | n), value + 1);
        EXPECT_EQ(cpRegisters.matrixIndexA, value);
        EXPECT_EQ(cpRegisters.matrixIndexB, value + 1);

        CpRegisterWrite(uint8_t(0x50 | n), 0x1FFFF);
        CpRegisterWrite(uint8_t(0x60 | n), 3);
        // The high part starts at bit 17, so the shift is done in 64 bits.
        EXPECT_EQ(cpRegisters.vertexDescriptor, 0x1FFFFu | (3ull << 17));

        CpRegisterWrite(uint8_t(0xA0 | n), 0x100 + n);
        CpRegisterWrite(uint8_t(0xB0 | n), 0x10 + n);
        EXPECT_EQ(cpRegisters.arrayBase[n], 0x100 + n);
        EXPECT_EQ(cpRegisters.arrayStride[n], 0x10 + n);

        // Group A, B and C of slot n AND 7: their first fields.
        CpRegisterWrite(uint8_t(0x70 | n), 1);
        CpRegisterWrite(uint8_t(0x80 | n), 1);
        CpRegisterWrite(uint8_t(0x90 | n), 0x1F);
        for (uint32_t slot = 0; slot < 8; ++slot) {
            const VatFields& vat = vertexDecoders[slot].vat;
            // There are eight slots for sixteen low digits: n = 11 writes slot 3, just as n = 3
            // does.
            const bool written = slot == (n & 7);
            EXPECT_EQ(vat.posElements, written ? 1 : 0) << "slot " << slot;
            EXPECT_EQ(vat.tex[1].elements, written ? 1 : 0) << "slot " << slot;
            EXPECT_EQ(vat.tex[4].frac, written ? 0x1F : 0) << "slot " << slot;
        }
    }
}

TEST_F(CpRegistersTest, RegistersOutsideTheFileAreIgnored)
{
    // Includes the neighbours of the valid range: 0x2F lies just below 0x30 and 0xC0 just above
    // 0xBF. All ones as the value would show in whichever field took it.
    for (uint8_t reg : {0x00, 0x08, 0x1F, 0x20, 0x2F, 0xC0, 0xC7, 0xD0, 0xE5, 0xFF}) {
        SCOPED_TRACE(int(reg));
        CpRegisterWrite(reg, 0xFFFFFFFF);
        const CpRegisters clean{};
        EXPECT_EQ(std::memcmp(&cpRegisters, &clean, sizeof clean), 0);
        for (const CVertexDecoder& decoder : vertexDecoders)
            EXPECT_TRUE(SameVat(decoder.vat, VatFields{}));
    }
}

TEST_F(CpRegistersTest, ArrayBaseKeeps26BitsAndStride8)
{
    CpRegisterWrite(0xA3, 0xFFFFFFFF);
    CpRegisterWrite(0xB3, 0xFFFFFFFF);
    // Bits 31 and 26 are above the 26 kept, so 0x84000123 becomes 0x123. Likewise stride 0x180
    // loses bit 8 and becomes 0x80.
    CpRegisterWrite(0xAC, 0x84000123);
    CpRegisterWrite(0xBC, 0x00000180);
    EXPECT_EQ(cpRegisters.arrayBase[3], 0x3FFFFFFu);
    EXPECT_EQ(cpRegisters.arrayStride[3], 0xFFu);
    EXPECT_EQ(cpRegisters.arrayBase[12], 0x0000123u);
    EXPECT_EQ(cpRegisters.arrayStride[12], 0x80u);
}

TEST_F(CpRegistersTest, DescriptorLowAndHighPartsShareBits17To31)
{
    CpRegisterWrite(0x50, 0x0001A5A5);
    CpRegisterWrite(0x60, 0x00000005);
    EXPECT_EQ(cpRegisters.vertexDescriptor, 0x1A5A5u | (5ull << 17)) << "the high part keeps bits 0 to 16";

    // 0x00060200 carries 3 in the bits from 17 up. ORed with the 5 already there it gives 7, while
    // bits 0 to 16 become 0x200.
    CpRegisterWrite(0x50, 0x00060200);
    EXPECT_EQ(cpRegisters.vertexDescriptor, 0x00200u | (7ull << 17))
        << "a low write replaces bits 0 to 16 and ORs in bits 17 to 31";

    CpRegisterWrite(0x60, 0xFFFFFFFF);
    CpRegisterWrite(0x50, 0);
    EXPECT_EQ(cpRegisters.vertexDescriptor, 0xFFFFFFFFull << 17) << "a low write keeps bits 32 to 63";

    // Clears what the last step left from bit 17 up; without this the next result would still
    // contain it.
    CpRegisterWrite(0x60, 0);
    CpRegisterWrite(0x50, 0xFFFFFFFF);
    EXPECT_EQ(cpRegisters.vertexDescriptor, 0xFFFFFFFFull) << "the low write is not masked to 17 bits";
    CpRegisterWrite(0x50, 0);
    EXPECT_EQ(cpRegisters.vertexDescriptor, 0xFFFE0000ull) << "a second low write does not clear bits above 16";
}

// One bit field of a format group: where it lies in the register, and how to reach its member.
struct VatField {
    const char* name;
    uint8_t group;  // 0x70, 0x80 or 0x90
    int shift;
    int width;
    // Returns a reference, so the same function sets the field in the expected value and reads it
    // from the written one.
    uint8_t& (*field)(VatFields&);
};

// Uses a lambda because a pointer to member cannot name an array element or a nested member such
// as tex[1].elements. It captures nothing and so converts to the plain function pointer.
#define VAT_FIELD(group, shift, width, member) \
    VatField{#member, group, shift, width, [](VatFields& vat) -> uint8_t& { return vat.member; }}

class VatFieldTest : public CpRegistersTest, public ::testing::WithParamInterface<VatField> {};

// All ones in exactly one field's bits set that field, in the written slot
// only, and nothing else.
TEST_P(VatFieldTest, FieldTakesItsOwnBits)
{
    const VatField& param = GetParam();
    // For posFrac, width 5 gives 0x1F, and shift 4 makes the written value 0x1F0.
    const uint32_t ones = uint32_t((1ull << param.width) - 1);
    CpRegisterWrite(uint8_t(param.group | 5), ones << param.shift);
    // Starts from zero and gets one field set, so comparing the whole struct also catches bits
    // that spill into a neighbour.
    VatFields expected{};
    param.field(expected) = uint8_t(ones);
    EXPECT_TRUE(SameVat(vertexDecoders[5].vat, expected));
    VatFields written = vertexDecoders[5].vat;
    EXPECT_EQ(param.field(written), ones);
    for (int slot = 0; slot < 8; ++slot) {
        if (slot != 5) {
            EXPECT_TRUE(SameVat(vertexDecoders[slot].vat, VatFields{})) << "slot " << slot;
        }
    }
}

// The rows cover the 32 bits of groups A and C and bits 0 to 30 of group B without gaps or
// overlaps. Texture coordinate 4 is split: elements and format end group B, and its fraction
// starts group C.
INSTANTIATE_TEST_SUITE_P(
    Fields, VatFieldTest,
    ::testing::Values(VAT_FIELD(0x70, 0, 1, posElements), VAT_FIELD(0x70, 1, 3, posFormat),
                      VAT_FIELD(0x70, 4, 5, posFrac), VAT_FIELD(0x70, 9, 1, normalElements),
                      VAT_FIELD(0x70, 10, 3, normalFormat), VAT_FIELD(0x70, 13, 1, colorElements[0]),
                      VAT_FIELD(0x70, 14, 3, colorFormat[0]), VAT_FIELD(0x70, 17, 1, colorElements[1]),
                      VAT_FIELD(0x70, 18, 3, colorFormat[1]), VAT_FIELD(0x70, 21, 1, tex[0].elements),
                      VAT_FIELD(0x70, 22, 3, tex[0].format), VAT_FIELD(0x70, 25, 5, tex[0].frac),
                      VAT_FIELD(0x70, 30, 1, byteDequant), VAT_FIELD(0x70, 31, 1, normalIndex3),
                      VAT_FIELD(0x80, 0, 1, tex[1].elements), VAT_FIELD(0x80, 1, 3, tex[1].format),
                      VAT_FIELD(0x80, 4, 5, tex[1].frac), VAT_FIELD(0x80, 9, 1, tex[2].elements),
                      VAT_FIELD(0x80, 10, 3, tex[2].format), VAT_FIELD(0x80, 13, 5, tex[2].frac),
                      VAT_FIELD(0x80, 18, 1, tex[3].elements), VAT_FIELD(0x80, 19, 3, tex[3].format),
                      VAT_FIELD(0x80, 22, 5, tex[3].frac), VAT_FIELD(0x80, 27, 1, tex[4].elements),
                      VAT_FIELD(0x80, 28, 3, tex[4].format), VAT_FIELD(0x90, 0, 5, tex[4].frac),
                      VAT_FIELD(0x90, 5, 1, tex[5].elements), VAT_FIELD(0x90, 6, 3, tex[5].format),
                      VAT_FIELD(0x90, 9, 5, tex[5].frac), VAT_FIELD(0x90, 14, 1, tex[6].elements),
                      VAT_FIELD(0x90, 15, 3, tex[6].format), VAT_FIELD(0x90, 18, 5, tex[6].frac),
                      VAT_FIELD(0x90, 23, 1, tex[7].elements), VAT_FIELD(0x90, 24, 3, tex[7].format),
                      VAT_FIELD(0x90, 27, 5, tex[7].frac)),
    [](const ::testing::TestParamInfo<VatField>& info) {
        // GoogleTest does not accept brackets or dots in a parameter name, so tex[1].elements
        // becomes tex1elements. The index digit stays and keeps the names distinct.
        std::string name = info.param.name;
        std::string clean;
        for (char c : name)
            if (std::isalnum(static_cast<unsigned char>(c)))
                clean += c;
        return clean;
    });

TEST_F(CpRegistersTest, GroupWritesReplaceOnlyTheirOwnFields)
{
    CpRegisterWrite(0x71, 0xFFFFFFFF);
    CpRegisterWrite(0x81, 0xFFFFFFFF);
    CpRegisterWrite(0x91, 0xFFFFFFFF);
    // The stored bits of this value are 0, so the fields of group B must drop to 0 while those of
    // A and C keep their ones.
    CpRegisterWrite(0x81, 0x80000000);  // bit 31 of group B is not stored
    const VatFields& vat = vertexDecoders[1].vat;
    EXPECT_EQ(vat.posFrac, 0x1F);
    EXPECT_EQ(vat.tex[0].frac, 0x1F);
    for (int t = 1; t <= 3; ++t) {
        EXPECT_EQ(vat.tex[t].elements, 0) << t;
        EXPECT_EQ(vat.tex[t].format, 0) << t;
        EXPECT_EQ(vat.tex[t].frac, 0) << t;
    }
    EXPECT_EQ(vat.tex[4].elements, 0);
    EXPECT_EQ(vat.tex[4].format, 0);
    EXPECT_EQ(vat.tex[4].frac, 0x1F) << "texture coordinate 4's fraction belongs to group C";
    EXPECT_EQ(vat.tex[7].frac, 0x1F);
}

TEST_F(CpRegistersTest, MatrixSelectionBeforeAnyWriteIsThatOfIndexZero)
{
    // A reference, so the checks see the current rows after each write without fetching them
    // again.
    const MatrixSelection& selection = cpRegisters.matrixSelection;
    EXPECT_EQ(selection.position, 0u);
    // Normal rows start at 0x400, so index 0 gives that base and not 0.
    EXPECT_EQ(selection.normal, 0x400u);
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(selection.texture[t], 0u) << t;
}

TEST_F(CpRegistersTest, MatrixIndexAPicksPositionNormalAndTextureRows)
{
    const MatrixSelection& selection = cpRegisters.matrixSelection;
    CpRegisterWrite(0x30, 0x3F);
    // Position is 4 x 63 = 0xFC. Normal is 0x400 + 3 x 31 = 0x45D.
    EXPECT_EQ(selection.position, 0xFCu);
    EXPECT_EQ(selection.normal, 0x45Du) << "the normal index has 5 bits: 31";

    // Five 6-bit indices: position in the lowest, then textures 0 to 3. Bits 30 and 31 are set to
    // show that they do not reach texture 3. For the normal, 37 loses its top bit and becomes 5.
    CpRegisterWrite(0x30, 0xC0000000u | (63u << 24) | (3u << 18) | (2u << 12) | (1u << 6) | 37u);
    EXPECT_EQ(selection.position, 4u * 37);
    EXPECT_EQ(selection.normal, 0x400u + 3 * 5);
    EXPECT_EQ(selection.texture[0], 4u);
    EXPECT_EQ(selection.texture[1], 8u);
    EXPECT_EQ(selection.texture[2], 12u);
    EXPECT_EQ(selection.texture[3], 4u * 63);
    for (int t = 4; t < 8; ++t)
        EXPECT_EQ(selection.texture[t], 0u) << t;
}

TEST_F(CpRegistersTest, MatrixIndexBPicksTextureRows4To7Only)
{
    const MatrixSelection& selection = cpRegisters.matrixSelection;
    // Gives position, normal and texture 0 values other than their defaults, so that the write to
    // B would be seen if it disturbed them.
    CpRegisterWrite(0x30, 0x3F | (10u << 6));
    // Textures 4 to 7 take four 6-bit indices from bit 0 up, here 5, 6, 7 and 62, each times 4.
    // The ones in bits 24 to 31 must have no effect.
    CpRegisterWrite(0x4A, 0xFF000000u | (62u << 18) | (7u << 12) | (6u << 6) | 5u);
    EXPECT_EQ(selection.texture[4], 20u);
    EXPECT_EQ(selection.texture[5], 24u);
    EXPECT_EQ(selection.texture[6], 28u);
    EXPECT_EQ(selection.texture[7], 4u * 62);
    EXPECT_EQ(selection.position, 0xFCu);
    EXPECT_EQ(selection.normal, 0x45Du);
    EXPECT_EQ(selection.texture[0], 40u);
}

}  // namespace
