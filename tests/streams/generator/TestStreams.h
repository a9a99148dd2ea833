// The streams that the stream tests play, and the malformed ones that gxhost
// must refuse. What each one must log is in tests/streams/expected/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct NamedStream {
    std::string fileName;
    std::vector<uint8_t> bytes;
};

std::vector<NamedStream> PlayableTestStreams();
std::vector<NamedStream> MalformedTestStreams();
