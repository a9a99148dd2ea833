// One vertex of the device's vertex buffer: transformed and lit, as the
// generated vertex shader reads it.
#pragma once

#include <cstdint>

struct VertexRecord {
    float position[3];    // eye space
    float normal[3];      // eye space, unit length
    uint32_t color[2];    // 0xAARRGGBB
    float texCoord[8][3];  // s, t, q
};

static_assert(sizeof(VertexRecord) == 128, "the vertex declaration expects 128-byte records");
