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

#include <cstddef>

DrawBuffers drawBuffers;

namespace {

// Every batch fits 16-bit indices that start at 0.
constexpr int32_t kMaxBatchVertices = 0x10000;

// The class of each GX primitive type; types 1 and 8 to 15 draw nothing.
const BatchClass kBatchClasses[16] = {
    kTriangleBatch, kNoBatch,   kTriangleBatch, kTriangleBatch, kTriangleBatch, kLineBatch,
    kLineBatch,     kPointBatch, kNoBatch,      kNoBatch,       kNoBatch,       kNoBatch,
    kNoBatch,       kNoBatch,   kNoBatch,       kNoBatch,
};

gfx::VertexElement Element(size_t offset, uint8_t type, uint8_t usage, uint8_t usageIndex)
{
    return {0, uint16_t(offset), type, 0, usage, usageIndex};
}

void ShowTooManyVertices(int32_t n)
{
    if (uint32_t(n) >= kVertexBufferRecords)
        platform::ShowMessage(nullptr, "To much vertices for the buffer", "Video.DLL", platform::kMessageOk);
}

void OpenBatch(BatchClass batchClass)
{
    gfx::Device* device = renderer.device;
    FlushBatch();
    drawBuffers.batchClass = batchClass;
    uint16_t* indices = nullptr;
    if (batchClass != kPointBatch)
        indices = static_cast<uint16_t*>(
            device->LockIndexBuffer(drawBuffers.indexBuffer, 0, 0, gfx::LOCK_DISCARD));
    indexGenerator.Start(indices);
    drawBuffers.lockedVertices =
        static_cast<VertexRecord*>(device->LockVertexBuffer(drawBuffers.vertexBuffer, 0, 0, gfx::LOCK_DISCARD));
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
    if (drawBuffers.batchClass != kNoBatch) {
        device->UnlockVertexBuffer(drawBuffers.vertexBuffer);
        if (drawBuffers.batchClass != kPointBatch)
            device->UnlockIndexBuffer(drawBuffers.indexBuffer);
        drawBuffers.batchClass = kNoBatch;
    }
    if (drawBuffers.vertexBuffer)
        device->ReleaseVertexBuffer(drawBuffers.vertexBuffer);
    if (drawBuffers.indexBuffer)
        device->ReleaseIndexBuffer(drawBuffers.indexBuffer);
    if (drawBuffers.vertexDeclaration)
        device->ReleaseVertexDeclaration(drawBuffers.vertexDeclaration);
    drawBuffers = DrawBuffers{};
}

void BindVertexStream()
{
    gfx::Device* device = renderer.device;
    if (!device)
        return;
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
    if (n <= 0 || batchClass == kNoBatch || !renderer.device || !drawBuffers.vertexBuffer || !list.IsAllocated())
        return {false, nullptr};
    IndexGenerator& generator = indexGenerator;
    // Joining a batch needs room for its indices to stay below 65536.
    if (generator.vertexCount > kBatchVertexLimit || generator.vertexCount + n > kMaxBatchVertices)
        FlushBatch();

    int32_t first = 0;
    if (batchClass == drawBuffers.batchClass) {
        ++statistics.stripJoinCount;
        first = generator.vertexCount;
    } else {
        OpenBatch(batchClass);
    }
    // Without index memory the primitive cannot be drawn.
    if (batchClass != kPointBatch && !generator.cursor)
        return {false, nullptr};
    generator.AddPrimitive(type, uint32_t(n));
    ShowTooManyVertices(n);
    return {true, drawBuffers.lockedVertices ? drawBuffers.lockedVertices + first : nullptr};
}

void SubmitPrimitive(uint32_t type, int32_t n, const DecodedVertexList& list)
{
    const PrimitiveRecords records = AddToBatch(type, n, list);
    if (records.written)
        TransformVertices(uint32_t(n), list, records.first);
}

void FlushBatch()
{
    const BatchClass batchClass = drawBuffers.batchClass;
    if (batchClass == kNoBatch)
        return;
    gfx::Device* device = renderer.device;
    device->UnlockVertexBuffer(drawBuffers.vertexBuffer);
    if (batchClass != kPointBatch)
        device->UnlockIndexBuffer(drawBuffers.indexBuffer);
    const IndexGenerator& generator = indexGenerator;
    if (generator.vertexCount != 0 && drawBuffers.lockedVertices) {
        SetupTextures();
        SelectPixelShader();
        SelectVertexShader();
        device->SetRenderState(gfx::RS_FILLMODE, settings.wireframe ? gfx::FILL_WIREFRAME : gfx::FILL_SOLID);
        if (batchClass == kPointBatch) {
            device->SetIndices(nullptr);
            device->DrawPrimitive(gfx::PT_POINTLIST, 0, uint32_t(generator.vertexCount));
        } else {
            device->SetIndices(drawBuffers.indexBuffer);
            device->DrawIndexedPrimitive(batchClass == kTriangleBatch ? gfx::PT_TRIANGLELIST : gfx::PT_LINELIST, 0,
                                         0, uint32_t(generator.vertexCount), 0, uint32_t(generator.primitiveCount));
        }
    }
    drawBuffers.batchClass = kNoBatch;
    drawBuffers.lockedVertices = nullptr;
}
