/*
 * Collects decoded primitives into batches in the dynamic vertex and index buffers and issues one
 * draw call per batch. AddToBatch joins a primitive to the open batch or flushes that batch and
 * opens another, locks room for the records and indices, and lets indexGenerator write the
 * indices; the caller then fills in the records. The buffers stay locked until the next join,
 * flush or release, and batchClass tells whether a batch is open. Textures, shaders and fill mode
 * are chosen at flush time, so a batch has to be flushed before the state meant for it changes.
 */
#include "vertex/DrawSubmission.h"

#include "config/Settings.h"
#include "platform/MessageBox.h"
#include "renderer/RendererState.h"
#include "renderer/Statistics.h"
#include "shading/ShaderCache.h"
#include "shading/TransformVertices.h"
#include "textures/TextureCache.h"
#include "vertex/IndexGenerator.h"
#include "vertex/VertexDecodeState.h"

#include <algorithm>
#include <cstddef>

DrawBuffers drawBuffers;

namespace {

// Every batch fits 16-bit indices counted from its first record.
constexpr uint32_t kMaxBatchVertices = 0x10000;

// The class of each GX primitive type; types 1 and 8 to 15 draw nothing.
const BatchClass kBatchClasses[16] = {
    kTriangleBatch, kNoBatch,   kTriangleBatch, kTriangleBatch, kTriangleBatch, kLineBatch,
    kLineBatch,     kPointBatch, kNoBatch,      kNoBatch,       kNoBatch,       kNoBatch,
    kNoBatch,       kNoBatch,   kNoBatch,       kNoBatch,
};

gfx::VertexElement Element(size_t offset, uint8_t type, uint8_t usage, uint8_t usageIndex)
{
    // The leading 0 is the stream number, the one BindVertexStream sets.
    return {0, uint16_t(offset), type, 0, usage, usageIndex};
}

// Only reports; AddToBatch itself drops a primitive that cannot fit.
void ShowTooManyVertices(uint32_t n)
{
    if (n >= kVertexBufferRecords)
        platform::ShowMessage(nullptr, "To much vertices for the buffer", "Video.DLL", platform::kMessageOk);
}

// Elements of a buffer a lock covers, and how they are locked.
struct BufferRange {
    uint32_t first;
    uint32_t flags;
};

// The next count elements behind the cursor; a buffer that is fresh or too
// full for them is discarded and they go to its start.
BufferRange ClaimRange(uint32_t& cursor, uint32_t count, uint32_t capacity)
{
    // The no-overwrite lock promises the device that data already in the buffer is left alone, so
    // it need not wait for draws still reading it.
    BufferRange range{cursor, gfx::LOCK_NOOVERWRITE};
    // With a capacity of 196608 and the cursor at 196000, 608 elements still fit, while 609
    // discard the buffer and start at 0. The subtraction cannot wrap, because the cursor never
    // passes the capacity.
    if (cursor == 0 || count > capacity - cursor)
        range = {0, gfx::LOCK_DISCARD};
    cursor = range.first + count;
    return range;
}

// Locks exactly the records and indices of one primitive; returns the index
// memory (null for points or a failed lock).
uint16_t* LockRanges(BufferRange vertices, uint32_t n, BufferRange indices, uint32_t indexCount)
{
    gfx::Device* device = renderer.device;
    uint16_t* indexMemory = nullptr;
    // Points are drawn without indices, so the index buffer is neither locked here nor unlocked
    // later.
    if (drawBuffers.batchClass != kPointBatch)
        indexMemory = static_cast<uint16_t*>(device->LockIndexBuffer(
            drawBuffers.indexBuffer, indices.first * sizeof(uint16_t), indexCount * sizeof(uint16_t), indices.flags));
    drawBuffers.lockedVertices = static_cast<VertexRecord*>(device->LockVertexBuffer(
        drawBuffers.vertexBuffer, vertices.first * sizeof(VertexRecord), n * sizeof(VertexRecord), vertices.flags));
    return indexMemory;
}

// Must run while batchClass is still that of the locked batch, since the class tells whether the
// index buffer is locked too.
void UnlockBatchBuffers()
{
    gfx::Device* device = renderer.device;
    device->UnlockVertexBuffer(drawBuffers.vertexBuffer);
    if (drawBuffers.batchClass != kPointBatch)
        device->UnlockIndexBuffer(drawBuffers.indexBuffer);
}

bool CanJoin(BatchClass batchClass, uint32_t n, uint32_t indexCount)
{
    const uint32_t pending = uint32_t(indexGenerator.vertexCount);
    // The highest index of the joined batch is pending + n - 1, which must stay within 16 bits.
    // The batch limit is tested before n is added: with 10000 vertices pending, a primitive of
    // 3000 still joins and makes 13000, and only the one after it opens a new batch. The cursor
    // tests are needed because a join cannot discard a buffer that holds the batch's own undrawn
    // data.
    return batchClass == drawBuffers.batchClass && pending <= uint32_t(kBatchVertexLimit) &&
           pending + n <= kMaxBatchVertices && n <= kVertexBufferRecords - drawBuffers.vertexCursor &&
           indexCount <= kIndexBufferIndices - drawBuffers.indexCursor;
}

void OpenBatch(BatchClass batchClass, uint32_t n, uint32_t indexCount)
{
    // Comes first because the flush unlocks and draws with the old class and start positions,
    // which are overwritten below.
    FlushBatch();
    drawBuffers.batchClass = batchClass;
    const BufferRange vertices = ClaimRange(drawBuffers.vertexCursor, n, kVertexBufferRecords);
    // A batch of points leaves the index cursor where it is.
    BufferRange indices{drawBuffers.indexCursor, 0};
    if (batchClass != kPointBatch)
        indices = ClaimRange(drawBuffers.indexCursor, indexCount, kIndexBufferIndices);
    drawBuffers.batchFirstVertex = vertices.first;
    drawBuffers.batchFirstIndex = indices.first;
    // Start clears the counts, so the new batch's indices count from 0 at batchFirstVertex.
    indexGenerator.Start(LockRanges(vertices, n, indices, indexCount));
}

// The primitive's records and indices go right behind the batch's, locked
// anew: the device has not drawn from them yet.
void JoinBatch(uint32_t n, uint32_t indexCount)
{
    ++statistics.stripJoinCount;
    UnlockBatchBuffers();
    // Both ranges are taken before the cursors move, so the locks begin right where the earlier
    // data ends.
    const BufferRange vertices{drawBuffers.vertexCursor, gfx::LOCK_NOOVERWRITE};
    const BufferRange indices{drawBuffers.indexCursor, gfx::LOCK_NOOVERWRITE};
    drawBuffers.vertexCursor += n;
    if (drawBuffers.batchClass != kPointBatch)
        drawBuffers.indexCursor += indexCount;
    // Resume rather than Start: the new indices must go on counting from the vertices already in
    // the batch.
    indexGenerator.Resume(LockRanges(vertices, n, indices, indexCount));
}

}  // namespace

void VertexPipelineInit()
{
    drawBuffers.batchClass = kNoBatch;
    BuildDequantScale();
    CreateDrawBuffers();
}

void CreateDrawBuffers()
{
    gfx::Device* device = renderer.device;
    if (!device)
        return;
    // Discard and no-overwrite locks are only valid on dynamic buffers.
    const uint32_t usage = gfx::USAGE_DYNAMIC | gfx::USAGE_WRITEONLY;
    drawBuffers.vertexBuffer =
        device->CreateVertexBuffer(kVertexBufferRecords * sizeof(VertexRecord), usage, 0, gfx::POOL_DEFAULT);
    drawBuffers.indexBuffer =
        device->CreateIndexBuffer(kIndexBufferIndices * sizeof(uint16_t), usage, gfx::FMT_INDEX16, gfx::POOL_DEFAULT);

    gfx::VertexElement elements[13] = {
        Element(offsetof(VertexRecord, position), gfx::DECLTYPE_FLOAT3, gfx::DECLUSAGE_POSITION, 0),
        Element(offsetof(VertexRecord, normal), gfx::DECLTYPE_FLOAT3, gfx::DECLUSAGE_NORMAL, 0),
        Element(offsetof(VertexRecord, color[0]), gfx::DECLTYPE_D3DCOLOR, gfx::DECLUSAGE_COLOR, 0),
        Element(offsetof(VertexRecord, color[1]), gfx::DECLTYPE_D3DCOLOR, gfx::DECLUSAGE_COLOR, 1),
    };
    // Each texture coordinate takes three floats, 12 bytes, so set 2 begins 24 bytes into
    // texCoord.
    for (uint8_t k = 0; k < 8; ++k)
        elements[4 + k] =
            Element(offsetof(VertexRecord, texCoord) + 12 * k, gfx::DECLTYPE_FLOAT3, gfx::DECLUSAGE_TEXCOORD, k);
    elements[12] = gfx::kDeclarationEnd;
    drawBuffers.vertexDeclaration = device->CreateVertexDeclaration(elements);
    if (!drawBuffers.vertexDeclaration)
        platform::ShowMessage(nullptr, "Failed to create vertex declaration", "sdfsd", platform::kMessageOk);
    // Bound at once, so the first frame's draws have their vertex stream.
    BindVertexStream();
}

void ReleaseDrawBuffers()
{
    gfx::Device* device = renderer.device;
    if (!device)
        return;
    // An open batch is dropped undrawn, but its locks have to end before the buffers are released.
    if (drawBuffers.batchClass != kNoBatch)
        UnlockBatchBuffers();
    if (drawBuffers.vertexBuffer)
        device->ReleaseVertexBuffer(drawBuffers.vertexBuffer);
    if (drawBuffers.indexBuffer)
        device->ReleaseIndexBuffer(drawBuffers.indexBuffer);
    if (drawBuffers.vertexDeclaration)
        device->ReleaseVertexDeclaration(drawBuffers.vertexDeclaration);
    // Besides clearing the pointers this closes the batch and puts both cursors at 0, so the first
    // lock of newly created buffers is a discard.
    drawBuffers = DrawBuffers{};
}

void BindVertexStream()
{
    gfx::Device* device = renderer.device;
    if (!device)
        return;
    // FlushBatch sets neither the declaration nor the stream, so both must be bound before it
    // draws.
    device->SetVertexDeclaration(drawBuffers.vertexDeclaration);
    device->SetStreamSource(0, drawBuffers.vertexBuffer, 0, sizeof(VertexRecord));
}

void SetCurrentList(DecodedVertexList* list)
{
    vertexDecodeState.currentList = list;
}

PrimitiveRecords AddToBatch(uint32_t type, int32_t n, const DecodedVertexList& list)
{
    const BatchClass batchClass = kBatchClasses[type & 0xF];
    // The sign of n is tested before the conversion to unsigned below, where a negative count
    // would turn into a huge one.
    if (n <= 0 || batchClass == kNoBatch || !renderer.device || !drawBuffers.vertexBuffer || !list.IsAllocated())
        return {false, nullptr};
    const uint32_t count = uint32_t(n);
    // A lock of size 0 would take the whole buffer, so a primitive too short
    // for a triangle or line still takes one index.
    const uint32_t indexCount = batchClass == kPointBatch ? 0 : std::max(IndexCount(type, count), 1u);
    ShowTooManyVertices(count);
    // Compared with the whole buffers, since OpenBatch can discard them to make room. The longest
    // strip of a draw command, 65535 vertices, needs 3 * 65533 = 196599 indices and just fits into
    // 196608.
    if (count > kVertexBufferRecords || indexCount > kIndexBufferIndices)
        return {false, nullptr};

    if (CanJoin(batchClass, count, indexCount))
        JoinBatch(count, indexCount);
    else
        OpenBatch(batchClass, count, indexCount);
    // Without index memory the primitive cannot be drawn.
    if (batchClass != kPointBatch && !indexGenerator.cursor)
        return {false, nullptr};
    // The indices depend only on the type and the vertex count, so they can be written before the
    // records exist.
    indexGenerator.AddPrimitive(type, count);
    return {true, drawBuffers.lockedVertices};
}

void SubmitPrimitive(uint32_t type, int32_t n, const DecodedVertexList& list)
{
    const PrimitiveRecords records = AddToBatch(type, n, list);
    // The transform writes straight into the locked vertex buffer, so it must finish before the
    // next primitive or flush unlocks it.
    if (records.written)
        TransformVertices(uint32_t(n), list, records.first);
}

void FlushBatch()
{
    const BatchClass batchClass = drawBuffers.batchClass;
    if (batchClass == kNoBatch)
        return;
    gfx::Device* device = renderer.device;
    // The device cannot draw from buffers that are still locked.
    UnlockBatchBuffers();
    const IndexGenerator& generator = indexGenerator;
    // A batch that counted no vertices, or whose last vertex lock failed, is closed without a draw
    // call.
    if (generator.vertexCount != 0 && drawBuffers.lockedVertices) {
        SetupTextures();
        SelectPixelShader();
        SelectVertexShader();
        device->SetRenderState(gfx::RS_FILLMODE, settings.wireframe ? gfx::FILL_WIREFRAME : gfx::FILL_SOLID);
        const uint32_t firstVertex = drawBuffers.batchFirstVertex;
        if (batchClass == kPointBatch) {
            device->SetIndices(nullptr);
            device->DrawPrimitive(gfx::PT_POINTLIST, firstVertex, uint32_t(generator.vertexCount));
        } else {
            device->SetIndices(drawBuffers.indexBuffer);
            // The indices count from the batch's first record and the base vertex shifts them:
            // with firstVertex 70000, index 5 fetches record 70005, which a 16-bit index could not
            // reach by itself.
            device->DrawIndexedPrimitive(batchClass == kTriangleBatch ? gfx::PT_TRIANGLELIST : gfx::PT_LINELIST,
                                         int32_t(firstVertex), 0, uint32_t(generator.vertexCount),
                                         drawBuffers.batchFirstIndex, uint32_t(generator.primitiveCount));
        }
    }
    // The cursors keep their values, so the next batch goes behind this one's data; a second flush
    // in a row returns at once.
    drawBuffers.batchClass = kNoBatch;
    drawBuffers.lockedVertices = nullptr;
}
