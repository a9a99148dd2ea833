/*
 * Expands quads, strips, fans and lists into plain triangle or line indices. Start sets the write
 * position and clears the counts, AddPrimitive picks the routine for the type, and that routine
 * numbers its vertices from vertexCount and updates the counts through Finish. Nothing here checks
 * the room behind cursor, so the caller must first lock at least IndexCount entries, and that
 * function has to match what the routines emit.
 */
#include "vertex/IndexGenerator.h"

IndexGenerator indexGenerator;

uint32_t IndexCount(uint32_t type, uint32_t n)
{
    switch (type) {
    case kQuads:
        // The division drops an incomplete last quad: 11 vertices give 2 quads and 12 indices.
        return 6 * (n / 4);
    case kTriangles:
        return 3 * (n / 3);
    case kTriangleStrip:
    case kTriangleFan:
        // Short strips are caught first because n - 2 is unsigned and would wrap for n below 2.
        return n < 3 ? 0 : 3 * (n - 2);
    case kLines:
        return 2 * (n / 2);
    case kLineStrip:
        return n < 2 ? 0 : 2 * (n - 1);
    default:
        return 0;
    }
}

void IndexGenerator::Start(uint16_t* destination)
{
    cursor = destination;
    primitiveCount = 0;
    vertexCount = 0;
}

void IndexGenerator::Finish(uint32_t primitives, uint32_t n)
{
    primitiveCount += int32_t(primitives);
    // Vertices left over from an incomplete last primitive count too, since their records take up
    // room: 5 vertices of a triangle list add 1 triangle but 5 vertices.
    vertexCount += int32_t(n);
}

void IndexGenerator::AddPrimitive(uint32_t type, uint32_t n)
{
    switch (type) {
    case kQuads:
        AddQuads(n);
        break;
    case kTriangles:
        AddTriangles(n);
        break;
    case kTriangleStrip:
        AddTriangleStrip(n);
        break;
    case kTriangleFan:
        AddTriangleFan(n);
        break;
    case kLines:
        AddLines(n);
        break;
    case kLineStrip:
        AddLineStrip(n);
        break;
    case kPoints:
        AddPoints(n);
        break;
    default:
        break;
    }
}

// A quad p q r s becomes the triangles p q s and q r s.
void IndexGenerator::AddQuads(uint32_t n)
{
    if (n < 4)
        return;
    const uint32_t b = uint32_t(vertexCount);
    for (uint32_t i = 0; i < n / 4; ++i) {
        // With 8 vertices pending, the first quad gives 8 9 11 and 9 10 11.
        const uint32_t q = b + 4 * i;
        Emit(q);
        Emit(q + 1);
        Emit(q + 3);
        Emit(q + 1);
        Emit(q + 2);
        Emit(q + 3);
    }
    Finish(2 * (n / 4), n);
}

void IndexGenerator::AddTriangles(uint32_t n)
{
    if (n < 3)
        return;
    const uint32_t b = uint32_t(vertexCount);
    for (uint32_t i = 0; i < 3 * (n / 3); ++i)
        Emit(b + i);
    Finish(n / 3, n);
}

// Every other triangle swaps its last two vertices, so all of them face the
// way the first does.
void IndexGenerator::AddTriangleStrip(uint32_t n)
{
    if (n < 3)
        return;
    const uint32_t b = uint32_t(vertexCount);
    for (uint32_t i = 0; i < n - 2; ++i) {
        Emit(b + i);
        // For b = 0 the first triangles are 0 1 2, then 1 3 2, then 2 3 4.
        Emit(b + i + 1 + (i & 1));
        Emit(b + i + 2 - (i & 1));
    }
    Finish(n - 2, n);
}

void IndexGenerator::AddTriangleFan(uint32_t n)
{
    if (n < 3)
        return;
    const uint32_t b = uint32_t(vertexCount);
    for (uint32_t i = 0; i < n - 2; ++i) {
        // Every triangle shares the first vertex: for b = 0, 5 vertices give 0 1 2, 0 2 3 and 0 3
        // 4.
        Emit(b);
        Emit(b + i + 1);
        Emit(b + i + 2);
    }
    Finish(n - 2, n);
}

void IndexGenerator::AddLines(uint32_t n)
{
    if (n < 2)
        return;
    const uint32_t b = uint32_t(vertexCount);
    for (uint32_t i = 0; i < 2 * (n / 2); ++i)
        Emit(b + i);
    Finish(n / 2, n);
}

void IndexGenerator::AddLineStrip(uint32_t n)
{
    if (n < 2)
        return;
    const uint32_t b = uint32_t(vertexCount);
    for (uint32_t i = 0; i < n - 1; ++i) {
        // Inner vertices are emitted twice, as the end of one line and the start of the next.
        Emit(b + i);
        Emit(b + i + 1);
    }
    Finish(n - 1, n);
}

void IndexGenerator::AddPoints(uint32_t n)
{
    // Nothing is emitted, as cursor is null for points.
    Finish(0, n);
}
