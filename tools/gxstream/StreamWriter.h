// Builds a .gxs stream file record by record.
#pragma once

#include "StreamFormat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gxs {

class StreamWriter {
public:
    StreamWriter();  // starts with the GXS1 header

    StreamWriter& Window(uint32_t width, uint32_t height);
    StreamWriter& Setting(const std::string& name, const std::string& value);
    StreamWriter& Open();
    StreamWriter& Close();
    StreamWriter& MemoryWrite(uint32_t address, const std::vector<uint8_t>& bytes);
    StreamWriter& Fifo(const std::vector<uint8_t>& bytes);
    // Any tag with any payload, for streams that must be malformed.
    StreamWriter& Record(const char (&tag)[5], const std::vector<uint8_t>& payload);

    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    StreamWriter& AppendRecord(const char* tag, const std::vector<uint8_t>& payload);

    std::vector<uint8_t> bytes_;
};

// Writes bytes to path; false when the file cannot be written whole.
bool SaveFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace gxs
