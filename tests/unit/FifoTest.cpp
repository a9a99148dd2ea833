/*
 * Sends GX command bytes to the FIFO in blocks and checks when a command runs, how many bytes stay
 * pending and what happens to blocks or commands that do not fit. A command with a payload runs
 * only when a byte beyond its end has arrived, so many tests append 0x00, which then waits as the
 * one pending byte. A load of BP register 0x47 serves as the probe: its value shows up in
 * tokenCell once the load has run.
 */
#include "PluginFixture.h"

#include <algorithm>

using namespace gxtest;

namespace {

class FifoTest : public GxTest {};

struct SizedCommand {
    // Becomes the test's name suffix, so it has to be unique and made of characters GoogleTest
    // accepts.
    const char* name;
    Bytes command;
};

class FifoCompletenessTest : public GxTest, public ::testing::WithParamInterface<SizedCommand> {};

// Every command waits until one byte more than it occupies has arrived, and
// then uses exactly its own bytes.
TEST_P(FifoCompletenessTest, CommandRunsOnlyOnceOneMoreByteHasArrived)
{
    const Bytes& command = GetParam().command;
    const uint32_t size = uint32_t(command.size());
    // For a one-byte command this block is empty, and nothing may be pending after it.
    Feed(Bytes(command.begin(), command.end() - 1));
    EXPECT_EQ(gxFifo.pendingBytes, size - 1);
    Feed(Bytes(command.end() - 1, command.end()));
    EXPECT_EQ(gxFifo.pendingBytes, size) << "a command that ends at the last pending byte must wait";
    // The added 0x00 lets the command run and then waits itself, which leaves one pending byte
    // whatever the command's size.
    Feed({0x00});
    EXPECT_EQ(gxFifo.pendingBytes, 1u) << "the command should have run and used " << size << " bytes";
    EXPECT_TRUE(platform::ShownMessages().empty());
}

// The header 0xFFF20010 has 2 in bits 16 to 19, so three words follow and the command takes 1 + 4
// + 12 = 17 bytes. If the higher bits counted, it would still be waiting after the extra byte.
INSTANTIATE_TEST_SUITE_P(
    Commands, FifoCompletenessTest,
    ::testing::Values(
        SizedCommand{"NoOperation", {0x00}},
        SizedCommand{"InvalidateVertexCache", {0x48}},
        SizedCommand{"CpLoad", Cp(0x50, 0x200)},
        SizedCommand{"XfOneWord", Xf(0x0010, {1})},
        SizedCommand{"XfThreeWords", Xf(0x0010, {1, 2, 3})},
        SizedCommand{"XfSixteenWords", Xf(0x0010, std::vector<uint32_t>(16, 7))},
        // Length field 0x0010: only bits 16 to 19 count, so one word.
        SizedCommand{"XfLengthFieldAbove19Ignored", XfRaw(0x00100010, {1})},
        SizedCommand{"XfLengthFieldLowNibbleOnly", XfRaw(0xFFF20010, {1, 2, 3})},
        SizedCommand{"XfIndexedA", XfIndexed(0x20, 0)},
        SizedCommand{"XfIndexedB", XfIndexed(0x28, 0)},
        SizedCommand{"XfIndexedC", XfIndexed(0x30, 0)},
        SizedCommand{"XfIndexedD", XfIndexed(0x38, 0)},
        SizedCommand{"CallEmptyList", CallList(0x100, 0)},
        SizedCommand{"BpLoad", Bp(0x47, 0x1234)},
        SizedCommand{"DrawOfNoVertices", DrawHeader(0x80, 0)},
        // Without attributes a vertex takes no bytes.
        SizedCommand{"DrawOfEmptyVertices", DrawHeader(0x9F, 40)}),
    [](const ::testing::TestParamInfo<SizedCommand>& info) { return std::string(info.param.name); });

TEST_F(FifoTest, BpLoadEndingTheBlockRunsWithTheNextBlock)
{
    Feed(Bp(0x47, 0x1234));
    EXPECT_EQ(tokenCell, 0);
    EXPECT_EQ(bpRegisters.regs[0x47], 0u);
    Feed({0x00});
    EXPECT_EQ(tokenCell, 0x1234);
    EXPECT_EQ(bpRegisters.regs[0x47], 0x1234u);
}

TEST_F(FifoTest, LoneNoEffectByteIsConsumedAtOnceButNoOperationWaits)
{
    Feed({0x44});
    EXPECT_EQ(gxFifo.pendingBytes, 0u);
    Feed({0x00});
    EXPECT_EQ(gxFifo.pendingBytes, 1u);
    // The new byte is the one the waiting 0x00 needed, and 0x44 itself needs none after it, so
    // both are gone.
    Feed({0x44});
    EXPECT_EQ(gxFifo.pendingBytes, 0u) << "the waiting 0x00 and then 0x44 run";
}

TEST_F(FifoTest, CommandSplitOverThreeBlocksRunsAfterTheBlockThatCompletesIt)
{
    // A marker value that shows whether any word is written too early.
    xfMemory.words[0x20] = 0xAAAAAAAA;
    const Bytes load = Xf(0x0020, {0x11111111, 0x22222222, 0x33333333});
    ASSERT_EQ(load.size(), 17u);
    Feed(Bytes(load.begin(), load.begin() + 3));
    EXPECT_EQ(gxFifo.pendingBytes, 3u);
    // Twelve bytes hold the opcode, the header and the whole first word, yet nothing may be stored
    // until the load is complete.
    Feed(Bytes(load.begin() + 3, load.begin() + 12));
    EXPECT_EQ(gxFifo.pendingBytes, 12u);
    EXPECT_EQ(xfMemory.words[0x20], 0xAAAAAAAAu);
    Bytes last(load.begin() + 12, load.end());
    last.push_back(0x48);
    Feed(last);
    EXPECT_EQ(xfMemory.words[0x20], 0x11111111u);
    EXPECT_EQ(xfMemory.words[0x22], 0x33333333u);
    EXPECT_EQ(gxFifo.pendingBytes, 1u);
}

TEST_F(FifoTest, PendingBytesMoveToTheStartOfTheBuffer)
{
    // Two five-byte loads run and leave two bytes at offset 10. They must move to offset 0, or the
    // room for later blocks would shrink with every feed.
    Feed(Join({Bp(0x47, 1), Bp(0x47, 2), {0x61, 0x47}}));
    EXPECT_EQ(tokenCell, 2);
    EXPECT_EQ(gxFifo.readPointer, gxFifo.buffer);
    ASSERT_EQ(gxFifo.pendingBytes, 2u);
    EXPECT_EQ(gxFifo.buffer[0], 0x61);
    EXPECT_EQ(gxFifo.buffer[1], 0x47);
    Feed({0x00, 0x00, 0x03, 0x00});
    EXPECT_EQ(tokenCell, 3);
}

struct UnknownOpcode {
    uint8_t opcode;
    // The opcode is printed in lower-case hexadecimal without leading zeros, so 0x01 reads 0x1.
    const char* text;
};

class FifoUnknownOpcodeTest : public GxTest, public ::testing::WithParamInterface<UnknownOpcode> {};

TEST_P(FifoUnknownOpcodeTest, ShowsTheOpcodeAndConsumesOneByte)
{
    // The BP load directly behind the unknown byte proves that exactly one byte is skipped: with
    // more or fewer, the load would not be decoded as written.
    Feed(Join({{GetParam().opcode}, Bp(0x47, 0xABCD), {0x00}}));
    ASSERT_EQ(platform::ShownMessages().size(), 1u);
    EXPECT_EQ(platform::ShownMessages()[0].caption, "Video-Plugin");
    EXPECT_EQ(platform::ShownMessages()[0].text, GetParam().text);
    EXPECT_EQ(platform::ShownMessages()[0].style, platform::kMessageOk);
    EXPECT_EQ(tokenCell, 0xABCD) << "the byte after the unknown one is a command of its own";
    EXPECT_EQ(gxFifo.pendingBytes, 1u);
}

INSTANTIATE_TEST_SUITE_P(Opcodes, FifoUnknownOpcodeTest,
                         ::testing::Values(UnknownOpcode{0x62, "Error: Unknown Opcode (0x62)"},
                                           UnknownOpcode{0x01, "Error: Unknown Opcode (0x1)"},
                                           UnknownOpcode{0x09, "Error: Unknown Opcode (0x9)"},
                                           UnknownOpcode{0x3C, "Error: Unknown Opcode (0x3c)"},
                                           UnknownOpcode{0x4F, "Error: Unknown Opcode (0x4f)"},
                                           UnknownOpcode{0x60, "Error: Unknown Opcode (0x60)"},
                                           UnknownOpcode{0x7F, "Error: Unknown Opcode (0x7f)"}));

TEST_F(FifoTest, BlockLargerThanTheFreeSpaceIsDroppedWhole)
{
    Feed({0x61, 0x47});
    // With two bytes pending, this is one byte more than the free space. Nothing of it may be
    // stored, because the two bytes begin a load that the next small block completes.
    const Bytes tooLarge(kFifoSize - 1, 0x00);
    Feed(tooLarge);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Video Plugin: Huh?"});
    EXPECT_EQ(gxFifo.pendingBytes, 2u);
    EXPECT_EQ(gxFifo.buffer[0], 0x61);
    EXPECT_EQ(gxFifo.buffer[1], 0x47);

    platform::ClearShownMessages();
    Feed({0x00, 0x56, 0x78, 0x00});
    EXPECT_TRUE(platform::ShownMessages().empty());
    EXPECT_EQ(tokenCell, 0x5678);
}

TEST_F(FifoTest, CommandLongerThanTheBufferIsDroppedAndTheStreamGoesOn)
{
    // Float x, y, z positions: 65535 vertices of 12 bytes are 786420 bytes;
    // with eight float s, t coordinates each vertex takes 76, 4980660 in all.
    Run(Join({Cp(0x50, 1 << 9), Cp(0x60, 0x5555), Cp(0x70, 1 | 4 << 1 | 1 << 21 | 4 << 22),
              Cp(0x80, 1 | 4 << 1 | 1 << 9 | 4 << 10 | 1 << 18 | 4 << 19 | 1 << 27 | 4 << 28),
              Cp(0x90, 1 << 5 | 4 << 6 | 1 << 14 | 4 << 15 | 1 << 23 | 4 << 24)}));
    // Three header bytes and 65535 x 76 vertex bytes, 4980663 in all, which arrive in five blocks
    // of up to 1 MiB. The rest of the draw has to be skipped across block borders so that the BP
    // load behind it is found.
    const size_t drawBytes = 3 + size_t(0xFFFF) * 76;
    const Bytes stream = Join({Draw(0x90, 0xFFFF, drawBytes - 3, 0x61), Bp(0x47, 0x77), {0x00}});
    for (size_t at = 0; at < stream.size(); at += 1 << 20) {
        const size_t size = std::min<size_t>(1 << 20, stream.size() - at);
        GXWriteFifo(stream.data() + at, uint32_t(size));
    }
    EXPECT_TRUE(platform::ShownMessages().empty());
    EXPECT_EQ(tokenCell, 0x77);
    EXPECT_EQ(gxFifo.pendingBytes, 1u);
    // The dropped draw counts once, not once for each block it spans.
    EXPECT_EQ(statistics.badCommands, 1);
}

TEST_F(FifoTest, BlockFillingTheWholeBufferIsAccepted)
{
    // A block exactly as large as the free space still fits. All the zeros run except the last,
    // which waits for a following byte.
    const Bytes full(kFifoSize, 0x00);
    Feed(full);
    EXPECT_TRUE(platform::ShownMessages().empty());
    EXPECT_EQ(gxFifo.pendingBytes, 1u);
}

TEST_F(FifoTest, WithoutABufferEveryBlockIsRefused)
{
    // Closing takes the buffer away, so even this six-byte block finds no room and is refused like
    // an oversized one.
    Close();
    Feed(Join({Bp(0x47, 9), {0x00}}));
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Video Plugin: Huh?"});
    EXPECT_EQ(tokenCell, 0);
}

TEST_F(FifoTest, BlockArrivingWhileAnotherReaderIsCurrentIsReportedAndKept)
{
    CDataReader_Memory other(0);
    currentReader = &other;
    Feed({0x61});
    // Put back by hand before `other` goes out of scope, since the lone byte is too short to run
    // anything. It stays pending and becomes the opcode of the load that the next block completes.
    currentReader = &fifoReader;
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"video-plugin: very strange"});
    EXPECT_EQ(gxFifo.pendingBytes, 1u);

    platform::ClearShownMessages();
    Feed({0x47, 0x00, 0x00, 0x42, 0x00});
    EXPECT_TRUE(platform::ShownMessages().empty());
    EXPECT_EQ(tokenCell, 0x42);
}

TEST_F(FifoTest, CompleteCommandsArrivingWhileAnotherReaderIsCurrentRunFromTheFifo)
{
    CDataReader_Memory other(0);
    currentReader = &other;
    Feed(Join({Bp(0x47, 0x42), {0x00}}));
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"video-plugin: very strange"});
    // Here the feed itself has to switch back to fifoReader before decoding; otherwise the load's
    // bytes would come from emulated memory at address 0.
    EXPECT_EQ(currentReader, &fifoReader);
    EXPECT_EQ(tokenCell, 0x42);
    EXPECT_EQ(gxFifo.pendingBytes, 1u);
}

TEST_F(FifoTest, FifoReaderConsumesPendingBytesMostSignificantFirst)
{
    // One byte short of a full BP load, so the parser leaves all four bytes for the direct reads
    // below.
    Feed({0x61, 0x47, 0x12, 0x34});
    ASSERT_EQ(gxFifo.pendingBytes, 4u);
    EXPECT_EQ(fifoReader.Read8(), 0x61);
    EXPECT_EQ(gxFifo.pendingBytes, 3u);
    EXPECT_EQ(fifoReader.Read16(), 0x4712);
    EXPECT_EQ(fifoReader.Read8(), 0x34);
    EXPECT_EQ(gxFifo.pendingBytes, 0u);
    // An empty FIFO gives 0 and must leave the pending count at 0, not let it fall below.
    EXPECT_EQ(fifoReader.Read8(), 0) << "nothing pending";
    EXPECT_EQ(gxFifo.pendingBytes, 0u);
    // The direct reads moved the read pointer forward without the parser, so it is brought back to
    // the start before the next feed.
    CompactFifo();

    // An XF opcode with its header but no data words stays incomplete, so these bytes too are left
    // for the reader.
    Feed({0x10, 0xDE, 0xAD, 0xBE, 0xEF});
    EXPECT_EQ(fifoReader.Read8(), 0x10);
    EXPECT_EQ(fifoReader.Read32(), 0xDEADBEEFu);
    CompactFifo();
}

TEST_F(FifoTest, MemoryReaderStartsMaskedAndWrapsPastTheEnd)
{
    PokeBytes(0x1FFFFFE, {0x01, 0x02});
    PokeBytes(0, {0x03, 0x04, 0x05});
    CDataReader_Memory reader(0xC1FFFFFE);
    EXPECT_EQ(reader.GetPosition(), 0x1FFFFFEu);
    EXPECT_EQ(reader.Read32(), 0x01020304u);
    // The position runs on past the end, and the mask is applied at the read: 0x2000002 reads byte
    // 2, which is 0x05.
    EXPECT_EQ(reader.GetPosition(), 0x2000002u) << "the position itself is not masked";
    EXPECT_EQ(reader.Read8(), 0x05);
}

}  // namespace
