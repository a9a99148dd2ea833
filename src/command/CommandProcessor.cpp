/*
 * Decodes one GX command per call from currentReader and passes its operands to the registers, the
 * vertex path or a display list. A display list runs through the same code: CallDisplayList points
 * currentReader at emulated memory, calls ExecuteCommand until the list or the byte budget ends,
 * then restores the caller's reader. Nested lists share the depth and the budget. A command must
 * consume exactly its own operands, since the next opcode is read from where it stopped.
 */
#include "command/CommandProcessor.h"

#include "fifo/DataReader.h"
#include "plugin/EmulatedMemory.h"
#include "registers/BpRegisters.h"
#include "registers/CpRegisters.h"
#include "registers/XfMemory.h"
#include "renderer/Statistics.h"
#include "vertex/ChunkedDraw.h"
#include "vertex/DecodedVertexList.h"
#include "vertex/DrawSubmission.h"
#include "vertex/VertexDecoder.h"

namespace {

int displayListDepth = 0;
uint64_t displayListBytesLeft = 0;

uint32_t xfLoadBuffer[16];

bool InDisplayList()
{
    return displayListDepth > 0;
}

void CountLoad(int32_t& loads, int32_t& loadsInLists)
{
    ++(InDisplayList() ? loadsInLists : loads);
}

void ExecuteDraw(uint8_t opcode)
{
    const uint16_t count = currentReader->Read16();
    DecodedVertexList& list = decodedVertexList;
    list.count = 0;
    SetCurrentList(&list);
    // Opcode 0x9A, for example, selects decoder 2 here and primitive (0x9A >> 3) & 0xF = 3 below.
    CVertexDecoder& decoder = vertexDecoders[opcode & 7];
    decoder.BuildReaderList();
    decoder.PrepareDecode();
    // The bytes are consumed whether or not the primitive is drawn; only a
    // drawn one is decoded.
    const uint8_t* const bytes = decoder.ReadVertexBytes(count);
    const PrimitiveRecords records = AddToBatch((opcode >> 3) & 0xF, count, list);
    if (records.written)
        DecodeAndTransform(decoder, bytes, count, list, records.first);
    FlushBatch();
    CountLoad(statistics.primitives, statistics.primitivesInLists);
}

}  // namespace

void ExecuteCommand()
{
    const uint8_t opcode = currentReader->Read8();
    switch (opcode) {
    case 0x00:
    case 0x44:
    case 0x48:
        return;
    case 0x08: {
        const uint8_t reg = currentReader->Read8();
        CpRegisterWrite(reg, currentReader->Read32());
        CountLoad(statistics.cpLoads, statistics.cpLoadsInLists);
        return;
    }
    case 0x10: {
        const uint32_t header = currentReader->Read32();
        const uint32_t count = ((header >> 16) & 0xF) + 1;
        for (uint32_t i = 0; i < count; ++i)
            xfLoadBuffer[i] = currentReader->Read32();
        XfWrite(count, uint16_t(header & 0xFFFF), xfLoadBuffer);
        CountLoad(statistics.xfLoads, statistics.xfLoadsInLists);
        return;
    }
    case 0x20:
    case 0x28:
    case 0x30:
    case 0x38:
        // Opcodes 0x20, 0x28, 0x30 and 0x38 become 12, 13, 14 and 15.
        XfIndexedLoad(currentReader->Read32(), 12 + ((opcode - 0x20) >> 3));
        CountLoad(statistics.xfLoads, statistics.xfLoadsInLists);
        return;
    case 0x40: {
        // Read in its own statement because the evaluation order of function arguments is
        // unspecified, and the address comes before the size in the stream.
        const uint32_t address = currentReader->Read32();
        CallDisplayList(address, currentReader->Read32());
        return;
    }
    case 0x61:
        BpRegisterWrite(currentReader->Read32());
        CountLoad(statistics.bpLoads, statistics.bpLoadsInLists);
        return;
    default:
        break;
    }
    if (opcode >= 0x80)
        ExecuteDraw(opcode);
    else
        ++statistics.badCommands;
}

void CallDisplayList(uint32_t address, uint32_t size)
{
    // The operands are already consumed, so a skipped call leaves the caller at its next command.
    if (displayListDepth >= kMaxDisplayListDepth)
        return;
    if (!InDisplayList())
        displayListBytesLeft = kDisplayListByteBudget;

    CDataReader* const caller = currentReader;
    const uint32_t start = address & kRamMask;
    CDataReader_Memory reader(start);
    currentReader = &reader;
    ++displayListDepth;
    while (reader.GetPosition() - start < size && displayListBytesLeft > 0) {
        const uint32_t before = reader.GetPosition();
        ExecuteCommand();
        const uint32_t used = reader.GetPosition() - before;
        // Clamped so the unsigned budget stops at 0 instead of wrapping: with 3 bytes left, a
        // 5-byte command takes 3. A nested list has charged its own bytes by now, so its caller
        // adds only the call command itself.
        displayListBytesLeft -= used < displayListBytesLeft ? used : displayListBytesLeft;
    }
    --displayListDepth;
    currentReader = caller;
}
