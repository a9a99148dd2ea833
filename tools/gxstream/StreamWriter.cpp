/*
 * Builds a stream in memory: the constructor writes the header, and each record method prepares a
 * payload that AppendRecord stores behind its tag and size. Records stay in call order. Neither
 * their order nor their contents are checked here; ParseStream does that when the file is read.
 * SaveFile is separate and writes any bytes.
 */
#include "StreamWriter.h"

#include <fstream>

namespace gxs {

namespace {

void AppendLittleEndian32(std::vector<uint8_t>& bytes, uint32_t value)
{
    // The lowest byte goes first: 8 is appended as 08 00 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(uint8_t(value >> shift));
}

}  // namespace

StreamWriter::StreamWriter()
{
    bytes_.assign(kMagic, kMagic + sizeof kMagic);
    AppendLittleEndian32(bytes_, kVersion);
}

StreamWriter& StreamWriter::Window(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> payload;
    AppendLittleEndian32(payload, width);
    AppendLittleEndian32(payload, height);
    return AppendRecord(TagOf(RecordType::Window), payload);
}

StreamWriter& StreamWriter::Setting(const std::string& name, const std::string& value)
{
    // Name "A" and value "1" give 41 00 31 00. A zero byte inside either text would shift the
    // split that the reader makes.
    std::vector<uint8_t> payload(name.begin(), name.end());
    payload.push_back(0);
    payload.insert(payload.end(), value.begin(), value.end());
    payload.push_back(0);
    return AppendRecord(TagOf(RecordType::Setting), payload);
}

StreamWriter& StreamWriter::Open()
{
    return AppendRecord(TagOf(RecordType::Open), {});
}

StreamWriter& StreamWriter::Close()
{
    return AppendRecord(TagOf(RecordType::Close), {});
}

StreamWriter& StreamWriter::MemoryWrite(uint32_t address, const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> payload;
    AppendLittleEndian32(payload, address);
    payload.insert(payload.end(), bytes.begin(), bytes.end());
    return AppendRecord(TagOf(RecordType::MemoryWrite), payload);
}

StreamWriter& StreamWriter::Fifo(const std::vector<uint8_t>& bytes)
{
    return AppendRecord(TagOf(RecordType::Fifo), bytes);
}

// The array type takes a literal of exactly four characters, the terminating zero being the fifth.
StreamWriter& StreamWriter::Record(const char (&tag)[5], const std::vector<uint8_t>& payload)
{
    return AppendRecord(tag, payload);
}

StreamWriter& StreamWriter::AppendRecord(const char* tag, const std::vector<uint8_t>& payload)
{
    // Copies the four characters without the terminating zero.
    bytes_.insert(bytes_.end(), tag, tag + 4);
    AppendLittleEndian32(bytes_, uint32_t(payload.size()));
    bytes_.insert(bytes_.end(), payload.begin(), payload.end());
    return *this;
}

bool SaveFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Flushing before the test brings out write errors still hidden by buffering. A failed open
    // also ends in false here, because the stream keeps its error state.
    return bool(file.flush());
}

}  // namespace gxs
