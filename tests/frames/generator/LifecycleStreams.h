// Streams about the device's life rather than its pictures.
#pragma once

#include <cstdint>
#include <vector>

// The Adapter setting names an adapter that does not exist: the device cannot
// be created, and two frames with draws, clears and copies still play to the
// end. The setting is put back at the end for the streams that follow.
std::vector<uint8_t> DeviceFailureStream();
