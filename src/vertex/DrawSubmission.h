// The device's vertex buffer, index buffer and vertex declaration, and the
// batches through which decoded primitives become draw calls.
#pragma once

#include "platform/GfxDevice.h"
#include "vertex/DecodedVertexList.h"
#include "vertex/VertexRecord.h"

#include <cstdint>

enum BatchClass : uint32_t { kNoBatch = 0, kTriangleBatch = 1, kLineBatch = 2, kPointBatch = 3 };

// Records in the vertex buffer and indices in the index buffer.
constexpr uint32_t kVertexBufferRecords = 0x30000;
constexpr uint32_t kIndexBufferIndices = 0x30000;
// A batch is drawn once more than this many vertices are pending.
constexpr int32_t kBatchVertexLimit = 10000;

// Batches are appended to the buffers behind the data of earlier draws, which
// the device may still be reading; a buffer is discarded and filled again from
// its start only when the next batch does not fit behind them.
struct DrawBuffers {
    gfx::VertexBuffer* vertexBuffer = nullptr;
    gfx::IndexBuffer* indexBuffer = nullptr;
    gfx::VertexDeclaration* vertexDeclaration = nullptr;
    // Start of the locked records of the primitive being added.
    VertexRecord* lockedVertices = nullptr;
    BatchClass batchClass = kNoBatch;
    // Records and indices in use since each buffer was last discarded.
    uint32_t vertexCursor = 0;
    uint32_t indexCursor = 0;
    // Where the open batch starts in each buffer.
    uint32_t batchFirstVertex = 0;
    uint32_t batchFirstIndex = 0;
};

extern DrawBuffers drawBuffers;

// The dequantisation table and the draw buffers on the current device.
void VertexPipelineInit();
void CreateDrawBuffers();
void ReleaseDrawBuffers();
void BindVertexStream();

void SetCurrentList(DecodedVertexList* list);

// Where the records of a primitive added to a batch go.
struct PrimitiveRecords {
    bool written;         // false when the primitive is dropped: no record is written
    VertexRecord* first;  // null when the vertex buffer could not be locked
};

// Adds the indices of a primitive of n vertices to the open batch, opening
// one if needed; the caller then writes the n records.
PrimitiveRecords AddToBatch(uint32_t type, int32_t n, const DecodedVertexList& list);
// Adds a primitive of n decoded vertices to the open batch, opening one if
// needed.
void SubmitPrimitive(uint32_t type, int32_t n, const DecodedVertexList& list);
// Draws the open batch, if any.
void FlushBatch();
