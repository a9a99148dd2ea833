// Newly decoded textures written to PNG files, when the DumpTextures setting
// is on, as TexDumpPath\txt_NNNN_F.png: NNNN the dump counter, F the GX format.
#pragma once

#include <cstddef>
#include <cstdint>

// Numbers the dumps; starts at 0 when the library is loaded, never reset.
extern int32_t dumpCounter;

// False when the name does not fit size bytes.
bool TextureDumpFileName(const char* folder, int32_t number, uint32_t format, char* name, size_t size);

// Takes the next number and writes height rows of width pixels, pitch pixels
// apart, with their alpha; null pixels (a texture that could not be made)
// write nothing. A name that does not fit a Windows path and a file that
// cannot be written are passed over.
void DumpTexture(const uint32_t* pixels, uint32_t width, uint32_t height, uint32_t pitch, uint32_t format);
