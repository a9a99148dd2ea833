#include "fifo/DataReader.h"

#include "fifo/GxFifo.h"
#include "plugin/EmulatedMemory.h"

#include <new>
#include <vector>

CDataReader_Fifo fifoReader;
CDataReader* currentReader = &fifoReader;

uint16_t CDataReader::Read16()
{
    const uint16_t high = Read8();
    return uint16_t((high << 8) | Read8());
}

uint32_t CDataReader::Read32()
{
    const uint32_t high = Read16();
    return (high << 16) | Read16();
}

uint8_t CDataReader_Fifo::Read8()
{
    // Commands are only executed once complete, so this never runs dry for a
    // well-sized command; the check keeps a miscounted one inside the buffer.
    if (gxFifo.pendingBytes == 0)
        return 0;
    --gxFifo.pendingBytes;
    return *gxFifo.readPointer++;
}

const uint8_t* CDataReader_Fifo::ReadBlock(uint32_t size)
{
    if (size > gxFifo.pendingBytes) {
        gxFifo.readPointer += gxFifo.pendingBytes;
        gxFifo.pendingBytes = 0;
        return nullptr;
    }
    const uint8_t* block = gxFifo.readPointer;
    gxFifo.readPointer += size;
    gxFifo.pendingBytes -= size;
    return block;
}

CDataReader_Memory::CDataReader_Memory(uint32_t address)
    : ramBase(RamPointer(0)), position(address & kRamMask)
{
}

uint8_t CDataReader_Memory::Read8()
{
    return ramBase[position++ & kRamMask];
}

const uint8_t* CDataReader_Memory::ReadBlock(uint32_t size)
{
    const uint32_t offset = position & kRamMask;
    position += size;
    if (size <= kRamSize - offset)
        return ramBase + offset;
    // Kept between calls, so wrapping blocks allocate only when they grow.
    static std::vector<uint8_t> wrapped;
    try {
        wrapped.resize(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    RamCopyOut(offset, wrapped.data(), size);
    return wrapped.data();
}
