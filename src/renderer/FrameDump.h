// Frame dumps: with the DumpFrames setting on, each frame's back buffer is
// written to FrameDumpPath\frame_NNNNN.png just before it is presented.
#pragma once

#include <cstddef>
#include <cstdint>

// The file name of frame number frame in folder; false when the name does
// not fit in size bytes, in which case nothing is written.
bool FrameDumpFileName(const char* folder, int32_t frame, char* name, size_t size);

// Writes the frame about to be presented, numbered frameCount.
void DumpFrame();
