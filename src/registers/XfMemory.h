// XF memory (matrices and lights) and the XF registers (colour channels,
// viewport, projection, texture coordinate generation).
#pragma once

#include <cstdint>

constexpr uint32_t kXfMemoryWords = 0x1000;

struct XfMemory {
    // Loads start below 0x1000 and hold at most 16 words, so 15 more words
    // keep every load inside the array.
    uint32_t words[kXfMemoryWords + 15] = {};

    uint32_t ambientColor[2] = {};
    uint32_t materialColor[2] = {};
    uint32_t colorControl[2] = {};
    uint32_t alphaControl[2] = {};
    // Half width, half height, depth range, x origin, y origin, far depth.
    float viewport[6] = {};
    // p0 to p5, then the projection type word.
    float projection[6] = {};
    uint32_t projectionType = 0;
    uint32_t texGenCount = 0;
    uint32_t texMatrixInfo[8] = {};
    uint32_t postMatrixInfo[8] = {};
};

extern XfMemory xfMemory;

// A memory word read as a float.
float XfFloat(uint32_t address);

void XfWrite(uint32_t count, uint16_t address, const uint32_t* words);
void XfIndexedLoad(uint32_t payload, uint32_t array);
void ApplyViewport();
void ApplyProjection();
