// The decoded vertices of one draw command, one array per attribute. The
// attribute readers fill it; the transform reads it.
#pragma once

#include <cstdint>

struct Vec2 {
    float s, t;
};

struct Vec3 {
    float x, y, z;
};

// Vertices one list holds: also the number of records of the vertex buffer,
// far more than one draw command (at most 65535 vertices) can carry.
constexpr int32_t kDecodedListCapacity = 0x30000;

struct DecodedVertexList {
    int32_t capacity = 0;
    // Vertices decoded so far; while decoding, the index of the vertex being
    // decoded.
    int32_t count = 0;
    uint8_t* posMatrixIndex = nullptr;
    uint8_t* texMatrixIndex[8] = {};
    Vec3* positions = nullptr;
    Vec3* normals[3] = {};  // normal, binormal, tangent
    uint32_t* colors[2] = {};  // 0xAARRGGBB
    Vec2* texCoords[8] = {};

    // What the current draw's vertices carry.
    bool hasPosMatrixIndex = false;
    bool hasTexMatrixIndex[8] = {};
    int32_t normalCount = 0;
    int32_t colorCount = 0;
    int32_t texCoordCount = 0;

    bool IsAllocated() const { return positions != nullptr; }

    // Allocates every array at full capacity; on failure nothing stays
    // allocated and false is returned.
    bool Allocate(int32_t newCapacity);
    void Release();
};

extern DecodedVertexList decodedVertexList;
