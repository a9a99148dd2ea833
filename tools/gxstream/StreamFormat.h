// The .gxs stream file that gxhost plays: the magic "GXS1", the version 1,
// then records until the end of the file. A record is a 4-byte ASCII tag, a
// 32-bit payload size and the payload. All integers are little-endian.
#pragma once

#include <cstdint>

namespace gxs {

constexpr char kMagic[4] = {'G', 'X', 'S', '1'};
constexpr uint32_t kVersion = 1;
constexpr uint32_t kHeaderSize = 8;
constexpr uint32_t kRecordHeaderSize = 8;

enum class RecordType {
    Window,       // WIND: client width and height of the output window
    Setting,      // SETT: name and value, each followed by a zero byte
    Open,         // OPEN: no payload
    Close,        // CLOS: no payload
    MemoryWrite,  // MEMW: emulated address, then the bytes
    Fifo,         // FIFO: the bytes of one GXWriteFifo call
};

// The four characters of the record's tag.
const char* TagOf(RecordType type);

}  // namespace gxs
