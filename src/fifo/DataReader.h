// Byte sources of the command processor and the vertex attribute readers:
// the FIFO staging buffer and emulated memory (display lists). Multi-byte
// values are big-endian.
#pragma once

#include <cstdint>

class CDataReader {
public:
    virtual uint8_t Read8() = 0;
    virtual uint16_t Read16();
    virtual uint32_t Read32();
    // Consumes the next size bytes and returns where they can be read, until
    // the next read; null when they cannot be had.
    virtual const uint8_t* ReadBlock(uint32_t size) = 0;

protected:
    ~CDataReader() = default;
};

// Reads the pending bytes of the FIFO staging buffer, consuming them.
class CDataReader_Fifo final : public CDataReader {
public:
    uint8_t Read8() override;
    const uint8_t* ReadBlock(uint32_t size) override;
};

// Reads emulated memory from an address on. The position is not masked as it
// advances; every byte is read at (position AND 0x1FFFFFF), so a list that
// runs past the end of memory continues at its start.
class CDataReader_Memory final : public CDataReader {
public:
    explicit CDataReader_Memory(uint32_t address);
    uint8_t Read8() override;
    // A block that runs past the end of memory is gathered into a buffer of
    // the reader's own, wrapping like Read8.
    const uint8_t* ReadBlock(uint32_t size) override;
    uint32_t GetPosition() const { return position; }

private:
    const uint8_t* ramBase;
    uint32_t position;
};

extern CDataReader_Fifo fifoReader;
extern CDataReader* currentReader;
