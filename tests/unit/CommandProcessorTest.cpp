/*
 * Builds GX command streams, runs them through the command processor and checks the registers,
 * memory and counters they change. Small helpers encode single commands, Join strings them
 * together, and Run or Feed hands them to the FIFO. Tests read a command's effect straight after
 * Run, while Feed can leave a complete last command pending, which the draw size tests measure
 * through gxFifo.pendingBytes. Display lists are first poked into emulated memory, then started by
 * a call command. Where a command's length matters, a load of BP 0x47 follows it, and its value
 * reaches tokenCell if parsing resumed at the right byte.
 */
#include "PluginFixture.h"

#include "command/CommandProcessor.h"

#include <cstring>

using namespace gxtest;

namespace {

constexpr uint32_t kDisplayCopy = 1u << 14;  // BP 0x52: copy to the display, ends the frame

class CommandProcessorTest : public GxTest {};

TEST_F(CommandProcessorTest, XfLoadTakesCountPlusOneWords)
{
    // Guard word just past the load. In header 0x00020010 the upper half is the count less one, 2,
    // and the lower half the first address, 0x10, so one word too many would overwrite word 0x13.
    xfMemory.words[0x13] = 0xDEADBEEF;
    Run(XfRaw(0x00020010, {0x11111111, 0x22222222, 0x33333333}));
    EXPECT_EQ(xfMemory.words[0x10], 0x11111111u);
    EXPECT_EQ(xfMemory.words[0x11], 0x22222222u);
    EXPECT_EQ(xfMemory.words[0x12], 0x33333333u);
    EXPECT_EQ(xfMemory.words[0x13], 0xDEADBEEFu);
}

TEST_F(CommandProcessorTest, XfHeaderBits20To31AreIgnored)
{
    xfMemory.words[0x21] = 0xDEADBEEF;
    // Without bits 20 to 31 the header is 0x00000020: one word for address 0x20. A count that took
    // those bits in would be 0xFFF1 words.
    Run(XfRaw(0xFFF00020, {0x12345678}));
    EXPECT_EQ(xfMemory.words[0x20], 0x12345678u);
    EXPECT_EQ(xfMemory.words[0x21], 0xDEADBEEFu);
}

TEST_F(CommandProcessorTest, XfLoadAtUnusedRegisterReadsItsWordsAndChangesNothing)
{
    const XfMemory before = xfMemory;
    // Three words from address 0x1000. The load must still take its 12 data bytes, since bytes
    // left in the stream would be parsed as commands.
    Run(Join({XfRaw(0x00021000, {1, 2, 3}), Bp(0x47, 0x0101)}));
    EXPECT_EQ(std::memcmp(&before, &xfMemory, sizeof before), 0);
    EXPECT_EQ(tokenCell, 0x0101) << "the command after the load must start right after its three words";
}

TEST_F(CommandProcessorTest, IndexedXfLoadsUseArrays12To15)
{
    const uint8_t opcodes[4] = {0x20, 0x28, 0x30, 0x38};
    for (uint32_t array = 0; array < 4; ++array) {
        // Bases 0x10000 to 0x40000 hold different words, and all four are set before the first
        // load, so a load through the wrong array fetches a value that does not match.
        const uint32_t base = 0x10000 * (array + 1);
        Poke32(base, 0xA0000000 + array);
        Run(Cp(uint8_t(0xAC + array), base));
    }
    for (uint32_t array = 0; array < 4; ++array) {
        SCOPED_TRACE(array);
        // Index 0 puts the element at the array's base whatever the stride, which this test does
        // not set.
        Run(XfIndexed(opcodes[array], XfIndexedPayload(0, 1, 0x40 + array)));
        EXPECT_EQ(xfMemory.words[0x40 + array], 0xA0000000 + array);
    }
}

TEST_F(CommandProcessorTest, CpAndBpLoadsReachTheirRegisterFiles)
{
    // 0x00123456 fits the 26 bits an array base keeps and 0x00ABCDEF the 24 bits of a BP value, so
    // both arrive unchanged.
    Run(Join({Cp(0xA3, 0x00123456), Bp(0x4F, 0x00ABCDEF)}));
    EXPECT_EQ(cpRegisters.arrayBase[3], 0x00123456u);
    EXPECT_EQ(bpRegisters.regs[0x4F], 0x00ABCDEFu);
}

class OneByteCommandTest : public CommandProcessorTest, public ::testing::WithParamInterface<uint8_t> {};

// Inside a display list no completeness test runs, so what one opcode byte
// consumes shows in where the next command starts.
TEST_P(OneByteCommandTest, ConsumesOneByteAndChangesNothing)
{
    // One opcode byte and a 5-byte BP load make the list length of 6. An opcode that took a second
    // byte would swallow the load's own opcode, and the token would stay unwritten.
    PokeBytes(0x1000, Join({{GetParam()}, Bp(0x47, 0x0F0F)}));
    const CpRegisters cpBefore = cpRegisters;
    const XfMemory xfBefore = xfMemory;
    Run(CallList(0x1000, 6));
    EXPECT_EQ(tokenCell, 0x0F0F);
    EXPECT_EQ(std::memcmp(&cpBefore, &cpRegisters, sizeof cpBefore), 0);
    EXPECT_EQ(std::memcmp(&xfBefore, &xfMemory, sizeof xfBefore), 0);
    EXPECT_TRUE(platform::ShownMessages().empty()) << "display lists report no unknown opcode";
}

// 0x00 is the no-operation. 0x01 and 0x62 lie next to it and to the BP load, 0x61; 0x7F is the
// last value before the draw opcodes, which have bit 7 set.
INSTANTIATE_TEST_SUITE_P(Opcodes, OneByteCommandTest, ::testing::Values(0x00, 0x44, 0x48, 0x62, 0x01, 0x7F));

TEST_F(CommandProcessorTest, DisplayListCommandRunningPastTheEndRunsWhole)
{
    // The BP load starts 2 bytes before the list's end; the one after it lies
    // wholly beyond the end.
    PokeBytes(0x2000, Join({{0x00}, Bp(0x47, 0x1234), Bp(0x47, 0x9999)}));
    // The end is tested between commands, not inside them: the load at byte 1 starts before byte 3
    // and runs on to byte 6, where the list is over and 0x9999 stays unread.
    Run(CallList(0x2000, 3));
    EXPECT_EQ(tokenCell, 0x1234);

    // A load that starts at the list's last byte.
    PokeBytes(0x2100, Join({{0x00, 0x00}, Bp(0x47, 0x5678), Bp(0x47, 0x9999)}));
    Run(CallList(0x2100, 3));
    EXPECT_EQ(tokenCell, 0x5678);
}

TEST_F(CommandProcessorTest, EmptyDisplayListRunsNothing)
{
    PokeBytes(0x2000, Bp(0x47, 0x1234));
    // The valid load at this address would set the token if the length were tested only after a
    // first command.
    Run(CallList(0x2000, 0));
    EXPECT_EQ(tokenCell, 0);
}

TEST_F(CommandProcessorTest, NestedDisplayListResumesItsCaller)
{
    // A call takes 9 bytes and a BP load 5, so the outer list is 5 + 9 + 5 = 19 bytes and the
    // inner one 10.
    PokeBytes(0x3000, Join({Bp(0x47, 0x0001), CallList(0x83100000, 10), Bp(0x47, 0x0003)}));
    // The call names 0x83100000; the bits above the 32 MB of memory drop out, which leaves
    // 0x1100000.
    PokeBytes(0x1100000, Join({Bp(0x47, 0x0002), Bp(0x4F, 0x00ABCD)}));
    Run(Join({CallList(0x3000, 19), Bp(0x50, 0x7777)}));
    EXPECT_EQ(bpRegisters.regs[0x4F], 0x00ABCDu) << "the inner list ran to its end";
    EXPECT_EQ(tokenCell, 0x0003) << "the outer list went on after the inner one";
    EXPECT_EQ(bpRegisters.regs[0x50], 0x7777u) << "the FIFO went on after the outer list";
    EXPECT_EQ(currentReader, &fifoReader);
}

TEST_F(CommandProcessorTest, FifoIsTheCurrentReaderAgainAfterAList)
{
    PokeBytes(0x4000, Bp(0x47, 0x0042));
    Run(CallList(0x4000, 5));
    // If the list's reader stayed current, the next commands would be read from memory instead of
    // the FIFO.
    EXPECT_EQ(currentReader, &fifoReader);
    Run(Bp(0x47, 0x0043));
    EXPECT_EQ(tokenCell, 0x0043);
    EXPECT_TRUE(platform::ShownMessages().empty());
}

TEST_F(CommandProcessorTest, DisplayListRunningPastTheEndOfMemoryWraps)
{
    PokeBytes(0x1FFFFFE, Bp(0x47, 0xBEEF));
    // These two checks show that PokeBytes itself wrapped: the load's five bytes lie at 0x1FFFFFE,
    // 0x1FFFFFF, 0, 1 and 2. A failure further down then belongs to the reader.
    ASSERT_EQ(memory[0x1FFFFFE], 0x61);
    ASSERT_EQ(memory[2], 0xEF);
    Run(CallList(0x81FFFFFE, 5));
    EXPECT_EQ(tokenCell, 0xBEEF);
}

TEST_F(CommandProcessorTest, SelfCallingListStopsAtTheDepthLimit)
{
    // Each level calls the list again and then ends a frame once the call
    // returns, so the frame count tells how many levels ran.
    PokeBytes(0x5000, Join({CallList(0x5000, 14), Bp(0x52, kDisplayCopy)}));
    // The call made at the deepest permitted level runs nothing, but that level still reaches its
    // own copy command. With a limit of 3, three levels would end three frames while unwinding.
    Run(CallList(0x5000, 14));
    EXPECT_EQ(frameCount, kMaxDisplayListDepth);
    EXPECT_EQ(currentReader, &fifoReader);
    Run(Bp(0x47, 0x0055));
    EXPECT_EQ(tokenCell, 0x0055);
}

TEST_F(CommandProcessorTest, EachCallFromTheFifoHasItsOwnByteBudget)
{
    // A list over all of memory, most of it no-operation bytes, that wraps
    // round and round: it stops when its budget is used up.
    PokeBytes(0, Bp(0x52, kDisplayCopy));
    // Rounded up, because a pass counts its frame at address 0, right at its start. A budget of
    // 2.5 times the memory size would give 3 frames.
    const int passes = int((kDisplayListByteBudget + kRamSize - 1) / kRamSize);
    Run(CallList(0, 0xFFFFFFFF));
    EXPECT_EQ(frameCount, passes);
    // A budget carried over from the first call would already be spent here and add no frames.
    Run(CallList(0, 0xFFFFFFFF));
    EXPECT_EQ(frameCount, 2 * passes);
}

// Vertex descriptor low part (CP 0x50) fields.
constexpr uint32_t kPosMatrixIndex = 1u << 0;
constexpr uint32_t TexMatrixIndex(int t) { return 1u << (1 + t); }
// A mode has two bits: 0 leaves the attribute out, 1 is direct data, 2 an 8-bit index and 3 a
// 16-bit index. Position(3) is 0x600.
constexpr uint32_t Position(uint32_t mode) { return mode << 9; }
constexpr uint32_t Normal(uint32_t mode) { return mode << 11; }
constexpr uint32_t Color0(uint32_t mode) { return mode << 13; }
constexpr uint32_t Color1(uint32_t mode) { return mode << 15; }
// High part (CP 0x60).
constexpr uint32_t TexCoord(int t, uint32_t mode) { return mode << (2 * t); }

// VAT group A fields.
constexpr uint32_t PosFormat(uint32_t elements, uint32_t format) { return elements | (format << 1); }
// Elements 0 means one vector of three components, 1 means normal, binormal and tangent, so nine.
constexpr uint32_t NormalFormat(uint32_t elements, uint32_t format) { return (elements << 9) | (format << 10); }
// Bit 13, the colour's element bit, is left at 0, as the direct sizes tested below follow from the
// format alone.
constexpr uint32_t Color0Format(uint32_t format) { return format << 14; }
constexpr uint32_t Color1Format(uint32_t format) { return format << 18; }
constexpr uint32_t Tex0Format(uint32_t elements, uint32_t format) { return (elements << 21) | (format << 22); }

// One row of the size table: values for the descriptor and the three format groups, and the bytes
// per vertex they must give. The name becomes the test's name.
struct VertexLayout {
    const char* name;
    uint32_t descriptorLow;
    uint32_t descriptorHigh;
    uint32_t vatA;
    uint32_t vatB;
    uint32_t vatC;
    uint32_t vertexSize;
};

class DrawSizeTest : public CommandProcessorTest, public ::testing::WithParamInterface<VertexLayout> {};

// CP loads earlier in the same block set the vertex size that the draw after
// them waits for: 3 + 4 x vertex size bytes, plus one.
TEST_P(DrawSizeTest, DrawWaitsForAllItsVertexBytes)
{
    const VertexLayout& layout = GetParam();
    const uint32_t drawSize = 3 + 4 * layout.vertexSize;
    // Everything arrives in one block, so the draw's size must come from registers written moments
    // before it. Low digit 2 in 0x72, 0x82, 0x92 and in the draw opcode picks the same format
    // slot.
    Feed(Join({Cp(0x50, layout.descriptorLow), Cp(0x60, layout.descriptorHigh), Cp(0x72, layout.vatA),
               Cp(0x82, layout.vatB), Cp(0x92, layout.vatC), Draw(0x92, 4, 4 * layout.vertexSize, 0xFF)}));
    // The draw is complete but still waits, since a command runs once more bytes are pending than
    // it needs. For 6-byte vertices that is 27 bytes held and the 28th starting it. Too small a
    // size would have let the draw run already.
    EXPECT_EQ(gxFifo.pendingBytes, drawSize);
    Feed({0x00});
    // The added byte is a one-byte command and waits for the same reason. Too large a size would
    // leave the draw pending as well.
    EXPECT_EQ(gxFifo.pendingBytes, 1u);
    EXPECT_EQ(vertexDecoders[2].vertexSize, int32_t(layout.vertexSize));
}

// A vertex size is a sum: one byte for a matrix index, components times component size for direct
// data, the index width for indexed data. MatrixIndicesAndIndexedColor is 2 + 3 + 1 = 6;
// EverythingDirect is 9 matrix indices + 12 position + 36 normal + 8 colour + 64 texture = 129.
// Direct data in a format without a reader counts 0 bytes, while an index keeps its width.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DrawSizeTest,
    ::testing::Values(
        VertexLayout{"PositionS16XYZ", Position(1), 0, PosFormat(1, 3), 0, 0, 6},
        VertexLayout{"PositionS16XY", Position(1), 0, PosFormat(0, 3), 0, 0, 4},
        VertexLayout{"PositionU8XYZ", Position(1), 0, PosFormat(1, 0), 0, 0, 3},
        VertexLayout{"PositionFloatXYZ", Position(1), 0, PosFormat(1, 4), 0, 0, 12},
        VertexLayout{"PositionDirectWithoutReader", Position(1), 0, PosFormat(1, 5), 0, 0, 0},
        VertexLayout{"PositionIndex8WithoutReader", Position(2), 0, PosFormat(1, 6), 0, 0, 1},
        VertexLayout{"PositionIndex16", Position(3), 0, PosFormat(1, 4), 0, 0, 2},
        VertexLayout{"NormalS8", Normal(1), 0, NormalFormat(0, 1), 0, 0, 3},
        VertexLayout{"NormalS8WithBinormalTangent", Normal(1), 0, NormalFormat(1, 1), 0, 0, 9},
        VertexLayout{"NormalU8ReadAsS8", Normal(1), 0, NormalFormat(1, 0), 0, 0, 9},
        VertexLayout{"NormalU16ReadAsS16", Normal(1), 0, NormalFormat(0, 2), 0, 0, 6},
        VertexLayout{"NormalFloatWithBinormalTangent", Normal(1), 0, NormalFormat(1, 4), 0, 0, 36},
        VertexLayout{"NormalIndexedTakesOneIndex", Normal(3), 0, NormalFormat(1, 4) | (1u << 31), 0, 0, 2},
        VertexLayout{"ColorRgb565", Color0(1), 0, Color0Format(0), 0, 0, 2},
        VertexLayout{"ColorRgb8", Color0(1), 0, Color0Format(1), 0, 0, 3},
        VertexLayout{"ColorRgbx8", Color0(1), 0, Color0Format(2), 0, 0, 4},
        VertexLayout{"ColorRgba4", Color0(1), 0, Color0Format(3), 0, 0, 2},
        VertexLayout{"ColorRgba6", Color1(1), 0, Color1Format(4), 0, 0, 3},
        VertexLayout{"ColorRgba8", Color1(1), 0, Color1Format(5), 0, 0, 4},
        VertexLayout{"ColorDirectWithoutReader", Color0(1), 0, Color0Format(6), 0, 0, 0},
        VertexLayout{"ColorRgbx8Index16", Color0(3), 0, Color0Format(2), 0, 0, 2},
        VertexLayout{"TexCoord0U16ST", 0, TexCoord(0, 1), Tex0Format(1, 2), 0, 0, 4},
        VertexLayout{"TexCoord0FloatS", 0, TexCoord(0, 1), Tex0Format(0, 4), 0, 0, 4},
        // Texture coordinate 7 takes its mode from bits 14 and 15 of the high
        // part and its format from group C.
        VertexLayout{"TexCoord7S16ST", 0, TexCoord(7, 1), 0, 0, (1u << 23) | (3u << 24), 4},
        VertexLayout{"TexCoord4FromGroupsBAndC", 0, TexCoord(4, 1), 0, (1u << 27) | (4u << 28), 0, 8},
        VertexLayout{"TexCoord5Index8", 0, TexCoord(5, 2), 0, 0, 0, 1},
        VertexLayout{"MatrixIndicesAndIndexedColor",
                     kPosMatrixIndex | TexMatrixIndex(3) | Position(1) | Color0(2), 0, PosFormat(1, 1), 0, 0, 6},
        VertexLayout{"EverythingDirect",
                     kPosMatrixIndex | 0x1FE | Position(1) | Normal(1) | Color0(1) | Color1(1), 0x5555,
                     PosFormat(1, 4) | NormalFormat(1, 4) | Color0Format(5) | Color1Format(5) | Tex0Format(1, 4),
                     0x1 | (4u << 1) | (1u << 9) | (4u << 10) | (1u << 18) | (4u << 19) | (1u << 27) | (4u << 28),
                     (1u << 5) | (4u << 6) | (1u << 14) | (4u << 15) | (1u << 23) | (4u << 24), 129}),
    [](const ::testing::TestParamInfo<VertexLayout>& info) { return std::string(info.param.name); });

TEST_F(CommandProcessorTest, DrawUsesTheFormatsOfItsOwnSlot)
{
    Run(Join({Cp(0x50, Position(1)), Cp(0x70, PosFormat(1, 4)), Cp(0x73, PosFormat(1, 3))}));
    // Opcode 0x83 names slot 3, with 6 bytes a vertex. The 12-byte floats of slot 0 would need 48
    // bytes, and the draw would still be waiting after the extra byte.
    Feed(Draw(0x83, 4, 24));
    EXPECT_EQ(gxFifo.pendingBytes, 3u + 24u) << "4 vertices of signed 16-bit x, y, z";
    Feed({0x00});
    EXPECT_EQ(gxFifo.pendingBytes, 1u);
}

TEST_F(CommandProcessorTest, DrawConsumesItsVerticesSoTheStreamStaysInStep)
{
    Run(Join({Cp(0x50, Position(1)), Cp(0x70, PosFormat(1, 3))}));
    // Vertex bytes that would read as BP loads if the draw left them behind.
    Run(Join({Draw(0xB8, 4, 24, 0x61), Bp(0x47, 0x0707)}));
    // Left behind, the 24 bytes of 0x61 would parse as four 5-byte loads and the start of a fifth,
    // which would swallow the real load's opcode.
    EXPECT_EQ(tokenCell, 0x0707);
}

TEST_F(CommandProcessorTest, DrawInsideADisplayListTakesItsVerticesFromMemory)
{
    Run(Join({Cp(0x50, Position(1)), Cp(0x70, PosFormat(1, 3))}));
    // Three vertices of 6 bytes follow the 3-byte header of opcode and count, so the token load
    // starts at byte 21 of the list.
    PokeBytes(0x6000, Join({Draw(0x90, 3, 18, 0x61), Bp(0x47, 0x0808)}));
    Run(CallList(0x6000, 3 + 18 + 5));
    EXPECT_EQ(tokenCell, 0x0808);
}

}  // namespace
