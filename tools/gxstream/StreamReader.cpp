/*
 * Turns the bytes of a stream file into a list of records, or into one error that names the place.
 * ParseStream checks the header, then walks the records by their stored sizes, finding each type
 * by its tag and letting DecodePayload check and split the payload. A second pass checks the order
 * of records, which needs the whole list. The caller's list is filled only after both passes
 * succeed.
 */
#include "StreamReader.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace gxs {

namespace {

// FindType searches this list, so a type left out of it would be rejected as an unknown tag.
constexpr RecordType kAllTypes[] = {RecordType::Window, RecordType::Setting,     RecordType::Open,
                                    RecordType::Close,  RecordType::MemoryWrite, RecordType::Fifo};

uint32_t ReadLittleEndian32(const uint8_t* bytes)
{
    // The casts come before the shifts because a byte is promoted to signed int, and 0x80 or more
    // shifted by 24 would not fit in it.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

bool FindType(const uint8_t* tag, RecordType& type)
{
    for (RecordType candidate : kAllTypes) {
        // The tag in the file has no terminating zero, so exactly four bytes are compared.
        if (std::memcmp(tag, TagOf(candidate), 4) == 0) {
            type = candidate;
            return true;
        }
    }
    return false;
}

// The tag as text, with bytes outside printable ASCII written as \xNN.
std::string PrintableTag(const uint8_t* tag)
{
    std::string text;
    for (int i = 0; i < 4; ++i) {
        // Quotes and backslashes are escaped as well, since the message puts the tag in quotes and
        // a backslash starts an escape. The bytes 41 22 42 00 become A\x22B\x00.
        if (tag[i] >= 0x20 && tag[i] < 0x7F && tag[i] != '"' && tag[i] != '\\') {
            text += char(tag[i]);
        } else {
            // Room for the backslash, the x, two hex digits and the terminating zero.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", tag[i]);
            text += escaped;
        }
    }
    return text;
}

std::string AtOffset(size_t offset)
{
    char text[32];
    std::snprintf(text, sizeof text, "offset 0x%zX: ", offset);
    return text;
}

// Fills the record's fields from its payload; false with a reason when the
// payload does not have the form its tag needs.
bool DecodePayload(const uint8_t* payload, uint32_t size, StreamRecord& record, std::string& reason)
{
    switch (record.type) {
    case RecordType::Window:
        if (size != 8) {
            reason = "WIND payload must be 8 bytes (width, height)";
            return false;
        }
        record.width = ReadLittleEndian32(payload);
        record.height = ReadLittleEndian32(payload + 4);
        return true;
    case RecordType::Setting: {
        const auto* end = payload + size;
        const auto* nameEnd = static_cast<const uint8_t*>(std::memchr(payload, 0, size));
        // The search for the second zero starts behind the first and covers only what is left of
        // the payload. Without a first zero there is no value either, so the check of valueEnd
        // below covers both cases.
        const auto* valueEnd =
            nameEnd ? static_cast<const uint8_t*>(std::memchr(nameEnd + 1, 0, size_t(end - nameEnd - 1))) : nullptr;
        // The second zero must be the last byte, and the name must not be empty, though the value
        // may be. For the payload 41 00 31 00, nameEnd is at 1 and valueEnd at 3, and 3 + 1 equals
        // the size 4.
        if (!valueEnd || valueEnd + 1 != end || nameEnd == payload) {
            reason = "SETT payload must be a name and a value, each followed by one zero byte";
            return false;
        }
        record.name.assign(payload, nameEnd);
        record.value.assign(nameEnd + 1, valueEnd);
        return true;
    }
    case RecordType::Open:
    case RecordType::Close:
        if (size != 0) {
            reason = std::string(TagOf(record.type)) + " record must have no payload";
            return false;
        }
        return true;
    case RecordType::MemoryWrite:
        if (size < 4) {
            reason = "MEMW payload must start with a 4-byte address";
            return false;
        }
        record.address = ReadLittleEndian32(payload);
        record.bytes.assign(payload + 4, payload + size);
        return true;
    case RecordType::Fifo:
        record.bytes.assign(payload, payload + size);
        return true;
    }
    return false;
}

}  // namespace

bool ParseStream(const std::vector<uint8_t>& file, std::vector<StreamRecord>& records, std::string& error)
{
    records.clear();
    // The size is tested first, so that the magic and the version are read only from a complete
    // header.
    if (file.size() < kHeaderSize || std::memcmp(file.data(), kMagic, sizeof kMagic) != 0) {
        error = "not a stream file: it does not start with GXS1";
        return false;
    }
    const uint32_t version = ReadLittleEndian32(file.data() + 4);
    if (version != kVersion) {
        error = "unsupported stream version " + std::to_string(version) + " (this host plays version 1)";
        return false;
    }

    // Records collect here so that a failure halfway leaves the caller's list empty. offsets runs
    // parallel to parsed and lets the later order check name a position in the file.
    std::vector<StreamRecord> parsed;
    std::vector<size_t> offsets;
    size_t offset = kHeaderSize;
    while (offset < file.size()) {
        const uint8_t* header = file.data() + offset;
        const size_t left = file.size() - offset;
        if (left < kRecordHeaderSize) {
            error = AtOffset(offset) + "record header runs past the end of the file";
            return false;
        }
        StreamRecord record;
        if (!FindType(header, record.type)) {
            error = AtOffset(offset) + "unknown record tag \"" + PrintableTag(header) + "\"";
            return false;
        }
        const uint32_t size = ReadLittleEndian32(header + 4);
        // left is at least 8 here, so the subtraction can't wrap, whereas adding 8 to a size near
        // 2^32 could. With 24 bytes left, a payload of up to 16 bytes fits.
        if (size > left - kRecordHeaderSize) {
            error = AtOffset(offset) + TagOf(record.type) + " record of " + std::to_string(size) +
                    " bytes runs past the end of the file";
            return false;
        }
        std::string reason;
        if (!DecodePayload(header + kRecordHeaderSize, size, record, reason)) {
            error = AtOffset(offset) + reason;
            return false;
        }
        parsed.push_back(std::move(record));
        offsets.push_back(offset);
        // A WIND record at offset 8 has 8 header and 8 payload bytes, so the next record starts at
        // 24.
        offset += kRecordHeaderSize + size;
    }

    // The window size has to be settled before the plugin opens. If the stream never opens it,
    // opening equals parsed.size() and the loop doesn't run.
    const size_t opening = OpeningRecordIndex(parsed);
    for (size_t i = opening; i < parsed.size(); ++i) {
        if (parsed[i].type == RecordType::Window) {
            error = AtOffset(offsets[i]) + "WIND record after the plugin was opened";
            return false;
        }
    }
    records = std::move(parsed);
    return true;
}

bool ReadStreamFile(const std::string& path, std::vector<StreamRecord>& records, std::string& error)
{
    records.clear();
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        error = "cannot open the stream file";
        return false;
    }
    // istreambuf_iterator takes the raw bytes, with no skipping of whitespace as formatted input
    // would do.
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    if (stream.bad()) {
        error = "cannot read the stream file";
        return false;
    }
    return ParseStream(file, records, error);
}

size_t OpeningRecordIndex(const std::vector<StreamRecord>& records)
{
    // An OPEN anywhere wins over an earlier FIFO, hence two separate passes: for FIFO, OPEN the
    // result is 1, not 0.
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].type == RecordType::Open)
            return i;
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].type == RecordType::Fifo)
            return i;
    return records.size();
}

}  // namespace gxs
