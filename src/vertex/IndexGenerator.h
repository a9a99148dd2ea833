// Turns GX primitives into 16-bit triangle-list or line-list indices, written
// straight into the locked index buffer of the open batch.
#pragma once

#include <cstdint>

enum PrimitiveType : uint32_t {
    kQuads = 0,
    kTriangles = 2,
    kTriangleStrip = 3,
    kTriangleFan = 4,
    kLines = 5,
    kLineStrip = 6,
    kPoints = 7,
};

struct IndexGenerator {
    uint16_t* cursor = nullptr;  // null for a batch of points
    int32_t primitiveCount = 0;
    int32_t vertexCount = 0;     // also the first index of the next primitive

    void Start(uint16_t* destination);
    // Goes on writing at destination, keeping the counts of the batch.
    void Resume(uint16_t* destination) { cursor = destination; }
    // Adds a primitive of n vertices; types without a primitive (1, 8 to 15)
    // and primitives too short for one triangle or line add nothing.
    void AddPrimitive(uint32_t type, uint32_t n);

private:
    void AddQuads(uint32_t n);
    void AddTriangles(uint32_t n);
    void AddTriangleStrip(uint32_t n);
    void AddTriangleFan(uint32_t n);
    void AddLines(uint32_t n);
    void AddLineStrip(uint32_t n);
    void AddPoints(uint32_t n);
    void Emit(uint32_t index) { *cursor++ = uint16_t(index); }
    void Finish(uint32_t primitives, uint32_t n);
};

// The number of indices AddPrimitive writes for a primitive of n vertices.
uint32_t IndexCount(uint32_t type, uint32_t n);

extern IndexGenerator indexGenerator;
