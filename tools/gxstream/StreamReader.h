// Reads a whole .gxs stream file and checks it before anything is played.
#pragma once

#include "StreamFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gxs {

struct StreamRecord {
    RecordType type = RecordType::Fifo;
    uint32_t width = 0;          // Window
    uint32_t height = 0;         // Window
    std::string name;            // Setting
    std::string value;           // Setting
    uint32_t address = 0;        // MemoryWrite
    std::vector<uint8_t> bytes;  // MemoryWrite, Fifo
};

// Parses the bytes of a stream file. On failure returns false, leaves records
// empty and sets error to a one-line reason.
bool ParseStream(const std::vector<uint8_t>& file, std::vector<StreamRecord>& records, std::string& error);

// ParseStream on the file at path; an unreadable file is a failure too.
bool ReadStreamFile(const std::string& path, std::vector<StreamRecord>& records, std::string& error);

// The record at which the plugin is opened: the first OPEN or, in a stream
// without one, the first FIFO (the host opens just before it). records.size()
// when the stream never opens the plugin.
size_t OpeningRecordIndex(const std::vector<StreamRecord>& records);

}  // namespace gxs
