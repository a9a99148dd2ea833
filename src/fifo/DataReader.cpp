#include "fifo/DataReader.h"

#include "fifo/GxFifo.h"
#include "plugin/EmulatedMemory.h"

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

CDataReader_Memory::CDataReader_Memory(uint32_t address)
    : ramBase(RamPointer(0)), position(address & kRamMask)
{
}

uint8_t CDataReader_Memory::Read8()
{
    return ramBase[position++ & kRamMask];
}
