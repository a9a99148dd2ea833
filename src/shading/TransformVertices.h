// Transform and lighting of decoded vertices on the CPU, as the GX transform
// unit does it: eye-space position and normal, two lit colour channels and
// up to eight generated texture coordinates per vertex.
#pragma once

#include "vertex/DecodedVertexList.h"
#include "vertex/VertexRecord.h"

#include <cstdint>

// Writes count records for vertices 0 to count - 1 of the list, from out on.
void TransformVertices(uint32_t count, const DecodedVertexList& vertices, VertexRecord* out);
