/*
 * Alternates between the decoder and the transform, with the same list entries reused for each
 * chunk.
 */
#include "vertex/ChunkedDraw.h"

#include <algorithm>

void DecodeAndTransform(CVertexDecoder& decoder, const uint8_t* bytes, uint32_t count,
                        const DecodedVertexList& list, VertexRecord* out, TransformLanes lanes)
{
    DrawTransform transform(list, out, lanes);
    for (uint32_t first = 0; first < count; first += kDrawChunkVertices) {
        // For 2500 vertices the chunks are 1024, 1024 and 452.
        const uint32_t chunk = std::min(kDrawChunkVertices, count - first);
        decoder.DecodeChunk(bytes, first, chunk);
        transform.TransformChunk(chunk);
    }
}
