// A draw's vertices decoded and transformed a chunk at a time. Each chunk is
// transformed right after it is decoded, while its decoded vertices are
// still in the cache; decoding a whole draw first would push them out to
// memory before the transform reads them back.
#pragma once

#include "shading/TransformVertices.h"
#include "vertex/DecodedVertexList.h"
#include "vertex/VertexDecoder.h"
#include "vertex/VertexRecord.h"

#include <cstdint>

// Small enough for a chunk's decoded vertices to stay in the L2 cache.
constexpr uint32_t kDrawChunkVertices = 1024;

// Decodes the count vertices whose bytes start at bytes through the decoder
// into list, the current list, one chunk after another, and writes their
// records from out on, exactly as one transform over the whole draw would,
// in vector lanes of the given width.
void DecodeAndTransform(CVertexDecoder& decoder, const uint8_t* bytes, uint32_t count,
                        const DecodedVertexList& list, VertexRecord* out,
                        TransformLanes lanes = FastestTransformLanes());
