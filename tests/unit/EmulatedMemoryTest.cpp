/*
 * Checks that reads of emulated RAM use only the low 25 address bits, wrap at the end of its
 * 0x2000000 bytes and put multi-byte values together big-endian. The tests place bytes in memory
 * directly or with PokeBytes and read them back through the RamRead functions, RamPointer and
 * RamCopyOut. Byte swapping and the tables that widen 3- to 6-bit values to 8 bits are checked on
 * their own.
 */
#include "PluginFixture.h"

#include "plugin/ExpansionTables.h"

#include <cmath>

using namespace gxtest;

namespace {

class EmulatedMemoryTest : public HostTest {};

TEST_F(EmulatedMemoryTest, Read16AtTheLastByteTakesItsLowByteFromTheFirst)
{
    memory[0x1FFFFFF] = 0xAB;
    memory[0] = 0xCD;
    EXPECT_EQ(RamRead16(0x81FFFFFF), 0xABCD);
    EXPECT_EQ(RamRead16(0x01FFFFFF), 0xABCD);
}

TEST_F(EmulatedMemoryTest, Read32AcrossTheEndWrapsEachByte)
{
    PokeBytes(0x1FFFFFD, {0x11, 0x22, 0x33});
    PokeBytes(0, {0x44, 0x55, 0x66});
    EXPECT_EQ(RamRead32(0x01FFFFFD), 0x11223344u);
    // Starting one byte later takes two bytes from the end and two from the start. The differing
    // top address bits play no part.
    EXPECT_EQ(RamRead32(0xC1FFFFFE), 0x22334455u);
    EXPECT_EQ(RamRead32(0x81FFFFFF), 0x33445566u);
}

TEST_F(EmulatedMemoryTest, MultiByteReadsAreBigEndian)
{
    PokeBytes(0x1234, {0xDE, 0xAD, 0xBE, 0xEF});
    EXPECT_EQ(RamRead8(0x1234), 0xDE);
    EXPECT_EQ(RamRead16(0x1234), 0xDEAD);
    EXPECT_EQ(RamRead16(0x1235), 0xADBE);
    EXPECT_EQ(RamRead32(0x1234), 0xDEADBEEFu);
}

TEST_F(EmulatedMemoryTest, AddressBitsAbove24AreIgnored)
{
    memory[0x123456] = 0x5A;
    for (uint32_t address : {0x00123456u, 0x80123456u, 0xC0123456u, 0x40123456u, 0x02123456u, 0xFE123456u}) {
        SCOPED_TRACE(address);
        EXPECT_EQ(RamRead8(address), 0x5A);
        EXPECT_EQ(RamPointer(address), memory.data() + 0x123456);
    }
}

TEST_F(EmulatedMemoryTest, CopyOutWrapsFromTheLastByteToTheFirst)
{
    PokeBytes(0x1FFFFFE, {1, 2});
    PokeBytes(0, {3, 4});
    uint8_t copied[4] = {};
    RamCopyOut(0x81FFFFFE, copied, 4);
    EXPECT_EQ(copied[0], 1);
    EXPECT_EQ(copied[1], 2);
    EXPECT_EQ(copied[2], 3);
    EXPECT_EQ(copied[3], 4);
}

TEST(ByteSwapTest, ReversesTheBytes)
{
    EXPECT_EQ(ByteSwap16(0x1234), 0x3412);
    EXPECT_EQ(ByteSwap32(0x12345678u), 0x78563412u);
    EXPECT_EQ(ByteSwap32(0xFF000080u), 0x800000FFu);
}

template <int N>
void ExpectExpansion(const uint32_t (&table)[N])
{
    // N - 1 is the largest input and must map to 255. Quotients are cut, not rounded: entry 3 of
    // the 5-bit table is 765 / 31 = 24.7 and gives 24.
    for (int i = 0; i < N; ++i)
        EXPECT_EQ(table[i], uint32_t(std::floor(i * 255.0 / (N - 1)))) << "entry " << i;
}

TEST(ExpansionTablesTest, HoldTheRoundedDownQuotients)
{
    // 0xDEAD is larger than any valid entry, so one that FillExpansionTables leaves out fails the
    // checks.
    std::fill(std::begin(Convert3To8), std::end(Convert3To8), 0xDEADu);
    std::fill(std::begin(Convert4To8), std::end(Convert4To8), 0xDEADu);
    std::fill(std::begin(Convert5To8), std::end(Convert5To8), 0xDEADu);
    std::fill(std::begin(Convert6To8), std::end(Convert6To8), 0xDEADu);
    FillExpansionTables();

    const uint32_t three[8] = {0, 36, 72, 109, 145, 182, 218, 255};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Convert3To8[i], three[i]) << i;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(Convert4To8[i], uint32_t(17 * i)) << i;
    const uint32_t fiveStart[10] = {0, 8, 16, 24, 32, 41, 49, 57, 65, 74};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Convert5To8[i], fiveStart[i]) << i;
    EXPECT_EQ(Convert5To8[30], 246u);
    EXPECT_EQ(Convert5To8[31], 255u);
    // Entry 20 is 5100 / 63 = 80.95 and must be 80; rounding to nearest would give 81.
    const uint32_t six[][2] = {{0, 0}, {1, 4}, {2, 8}, {3, 12}, {19, 76}, {20, 80}, {21, 85}, {22, 89}, {62, 250}, {63, 255}};
    for (const auto& entry : six)
        EXPECT_EQ(Convert6To8[entry[0]], entry[1]) << entry[0];

    ExpectExpansion(Convert3To8);
    ExpectExpansion(Convert4To8);
    ExpectExpansion(Convert5To8);
    ExpectExpansion(Convert6To8);
}

}  // namespace
