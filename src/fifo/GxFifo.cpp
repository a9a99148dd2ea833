#include "fifo/GxFifo.h"

#include "command/CommandProcessor.h"
#include "fifo/DataReader.h"
#include "platform/MessageBox.h"
#include "renderer/Statistics.h"
#include "vertex/VertexDecoder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

GxFifo gxFifo;

void CreateFifo()
{
    FreeFifo();
    gxFifo.buffer = static_cast<uint8_t*>(std::calloc(kFifoSize, 1));
    gxFifo.readPointer = gxFifo.buffer;
    gxFifo.pendingBytes = 0;
    gxFifo.bytesToDrop = 0;
    if (!gxFifo.buffer)
        platform::ShowMessage(nullptr, "Failed to create GX fifo", "Video Plugin", platform::kMessageOk);
}

void FreeFifo()
{
    std::free(gxFifo.buffer);
    gxFifo.buffer = nullptr;
    gxFifo.readPointer = nullptr;
    gxFifo.pendingBytes = 0;
    gxFifo.bytesToDrop = 0;
}

uint8_t PeekByte(uint32_t offset)
{
    return offset < gxFifo.pendingBytes ? gxFifo.readPointer[offset] : 0;
}

uint16_t Peek16(uint32_t offset)
{
    return uint16_t((PeekByte(offset) << 8) | PeekByte(offset + 1));
}

uint32_t Peek32(uint32_t offset)
{
    return (uint32_t(Peek16(offset)) << 16) | Peek16(offset + 2);
}

namespace {

// Bytes that the command starting with op occupies, or -1 when the pending
// bytes do not yet tell.
int64_t CommandByteCount(uint8_t op)
{
    switch (op) {
    case 0x00:
    case 0x48:
        return 1;
    case 0x08:
        return 6;
    case 0x10:
        if (gxFifo.pendingBytes < 5)
            return -1;
        return 9 + 4 * ((Peek32(1) >> 16) & 0xF);
    case 0x20:
    case 0x28:
    case 0x30:
    case 0x38:
    case 0x61:
        return 5;
    case 0x40:
        return 9;
    case 0x44:
        return 0;
    default:
        break;
    }
    if (op >= 0x80) {
        if (gxFifo.pendingBytes < 3)
            return -1;
        CVertexDecoder& decoder = vertexDecoders[op & 7];
        decoder.BuildReaderList();
        return 3 + uint32_t(Peek16(1)) * uint32_t(decoder.vertexSize);
    }
    char text[64];
    std::snprintf(text, sizeof text, "Error: Unknown Opcode (0x%x)", op);
    platform::ShowMessage(nullptr, text, "Video-Plugin", platform::kMessageOk);
    return 0;
}

}  // namespace

bool IsCommandComplete()
{
    if (gxFifo.pendingBytes == 0)
        return false;
    const int64_t byteCount = CommandByteCount(PeekByte(0));
    if (byteCount >= int64_t(kFifoSize)) {
        gxFifo.bytesToDrop = uint64_t(byteCount);
        ++statistics.badCommands;
        return false;
    }
    return byteCount >= 0 && byteCount < int64_t(gxFifo.pendingBytes);
}

namespace {

void DropBytesOfOversizedCommand()
{
    const uint32_t dropped = uint32_t(std::min<uint64_t>(gxFifo.bytesToDrop, gxFifo.pendingBytes));
    gxFifo.readPointer += dropped;
    gxFifo.pendingBytes -= dropped;
    gxFifo.bytesToDrop -= dropped;
}

// Runs every complete command at the front of the buffer.
void ExecuteCompleteCommands()
{
    for (;;) {
        if (gxFifo.bytesToDrop > 0) {
            DropBytesOfOversizedCommand();
            if (gxFifo.bytesToDrop > 0)
                return;  // the rest comes with later blocks
        }
        if (IsCommandComplete())
            ExecuteCommand();
        else if (gxFifo.bytesToDrop == 0)
            return;
    }
}

}  // namespace

void CompactFifo()
{
    if (gxFifo.pendingBytes != 0 && gxFifo.readPointer != gxFifo.buffer)
        std::memmove(gxFifo.buffer, gxFifo.readPointer, gxFifo.pendingBytes);
    gxFifo.readPointer = gxFifo.buffer;
}

void WriteFifo(const uint8_t* data, uint32_t length)
{
    if (!gxFifo.buffer || length > kFifoSize - gxFifo.pendingBytes) {
        platform::ShowMessage(nullptr, "Huh?", "Video Plugin", platform::kMessageOk);
        return;
    }
    std::memcpy(gxFifo.readPointer + gxFifo.pendingBytes, data, length);
    gxFifo.pendingBytes += length;

    // Commands of the FIFO must be read from the FIFO: executing them through
    // any other reader would never consume the pending bytes.
    if (currentReader != &fifoReader) {
        platform::ShowMessage(nullptr, "very strange", "video-plugin", platform::kMessageOk);
        currentReader = &fifoReader;
    }

    // Each command leaves the next one at readPointer; the rest moves to the
    // start of the buffer once, when the block is done, so a block costs time
    // linear in its size.
    ExecuteCompleteCommands();
    CompactFifo();
}
