#include "platform/RecordingDevice.h"

#include "platform/RecordingDirect3D.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

namespace gfx {

namespace {

std::string FormatCall(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string FormatCall(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

std::string FormatConstants(const char* name, uint32_t startRegister, const float* data, uint32_t count)
{
    std::string text = FormatCall("%s(%u", name, startRegister);
    for (uint32_t i = 0; i < 4 * count; ++i)
        text += FormatCall(", %g", data[i]);
    return text + ")";
}

// "whole" for a null rectangle.
std::string FormatRect(const Rect* rect)
{
    if (!rect)
        return "whole";
    return FormatCall("[%d, %d, %d, %d]", rect->left, rect->top, rect->right, rect->bottom);
}

// How many vertices a draw of count primitives reads.
uint32_t VertexCount(uint32_t type, uint32_t count)
{
    switch (type) {
    case PT_POINTLIST:
        return count;
    case PT_LINELIST:
        return 2 * count;
    case PT_LINESTRIP:
        return count + 1;
    case PT_TRIANGLELIST:
        return 3 * count;
    case PT_TRIANGLESTRIP:
    case PT_TRIANGLEFAN:
        return count + 2;
    default:
        return 0;
    }
}

bool IsIdentity(const Matrix& matrix)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (matrix.m[row][column] != kIdentityMatrix.m[row][column])
                return false;
    return true;
}

}  // namespace

RecordingDevice::RecordingDevice(uint32_t backBufferWidth, uint32_t backBufferHeight)
    : viewport{0, 0, backBufferWidth, backBufferHeight, 0.0f, 1.0f},
      scissor{0, 0, int32_t(backBufferWidth), int32_t(backBufferHeight)},
      caps{0xFFFE0300u, 0xFFFF0300u, 4096, 4096},
      backBuffer{{FMT_A8R8G8B8, USAGE_RENDERTARGET, POOL_DEFAULT, MULTISAMPLE_NONE, backBufferWidth, backBufferHeight},
                 false},
      depthStencil{{FMT_D24S8, USAGE_DEPTHSTENCIL, POOL_DEFAULT, MULTISAMPLE_NONE, backBufferWidth, backBufferHeight},
                   false},
      currentRenderTarget(AsSurface(&backBuffer)),
      currentDepthStencil(AsSurface(&depthStencil))
{
    renderStates.fill(kUnset);
    for (auto& sampler : samplerStates)
        sampler.fill(kUnset);
}

RecordingDevice::~RecordingDevice()
{
    lastReleasedDevice.released = true;
    lastReleasedDevice.liveSurfaces = liveSurfaces;
    lastReleasedDevice.liveObjects = liveObjects;
    lastReleasedDevice.calls = calls;
}

void RecordingDevice::GetDeviceCaps(DeviceCaps* deviceCaps)
{
    *deviceCaps = caps;
}

int32_t RecordingDevice::Reset(PresentParameters* parameters)
{
    Record(FormatCall("Reset(%u, %u, %s)", parameters->backBufferWidth, parameters->backBufferHeight,
                      parameters->windowed ? "windowed" : "fullscreen"));
    lastReset = *parameters;
    if (resetResult < 0)
        return resetResult;
    const uint32_t width = parameters->backBufferWidth, height = parameters->backBufferHeight;
    backBuffer.desc.width = depthStencil.desc.width = width;
    backBuffer.desc.height = depthStencil.desc.height = height;
    viewport = {0, 0, width, height, 0.0f, 1.0f};
    scissor = {0, 0, int32_t(width), int32_t(height)};
    return resetResult;
}

void RecordingDevice::Record(std::string call)
{
    if (keepCalls)
        calls.push_back(std::move(call));
}

void RecordingDevice::SetRenderState(uint32_t state, uint32_t value)
{
    Record(FormatCall("SetRenderState(%u, %u)", state, value));
    if (state < renderStates.size())
        renderStates[state] = value;
}

void RecordingDevice::SetSamplerState(uint32_t sampler, uint32_t state, uint32_t value)
{
    Record(FormatCall("SetSamplerState(%u, %u, %u)", sampler, state, value));
    if (sampler < samplerStates.size() && state < kSamplerStateCount)
        samplerStates[sampler][state] = value;
}

void RecordingDevice::SetViewport(const Viewport& newViewport)
{
    Record(FormatCall("SetViewport(%u, %u, %u, %u, %g, %g)", newViewport.x, newViewport.y, newViewport.width,
                  newViewport.height, newViewport.minZ, newViewport.maxZ));
    viewport = newViewport;
}

Viewport RecordingDevice::GetViewport()
{
    return viewport;
}

void RecordingDevice::SetScissorRect(const Rect& rect)
{
    Record(FormatCall("SetScissorRect(%d, %d, %d, %d)", rect.left, rect.top, rect.right, rect.bottom));
    scissor = rect;
}

void RecordingDevice::SetTransform(uint32_t state, const Matrix& matrix)
{
    Record(FormatCall("SetTransform(%u, %s)", state, IsIdentity(matrix) ? "identity" : "matrix"));
}

void RecordingDevice::SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value)
{
    Record(FormatCall("SetTextureStageState(%u, %u, %u)", stage, state, value));
}

void RecordingDevice::SetVertexShaderConstantF(uint32_t startRegister, const float* data, uint32_t count)
{
    Record(FormatConstants("SetVertexShaderConstantF", startRegister, data, count));
    for (uint32_t i = 0; i < count && startRegister + i < kVertexConstantCount; ++i)
        for (int c = 0; c < 4; ++c)
            vertexConstants[startRegister + i][c] = data[4 * i + c];
}

void RecordingDevice::SetPixelShaderConstantF(uint32_t startRegister, const float* data, uint32_t count)
{
    Record(FormatConstants("SetPixelShaderConstantF", startRegister, data, count));
    for (uint32_t i = 0; i < count && startRegister + i < kPixelConstantCount; ++i)
        for (int c = 0; c < 4; ++c)
            pixelConstants[startRegister + i][c] = data[4 * i + c];
}

void RecordingDevice::Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil)
{
    Record(FormatCall("Clear(%u, 0x%08x, %g, %u)", flags, color, z, stencil));
}

void RecordingDevice::ColorFill(Surface* surface, const Rect& rect, uint32_t color)
{
    Record(FormatCall("ColorFill(%s, %d, %d, %d, %d, 0x%08x)", surface ? "surface" : "null", rect.left, rect.top,
                  rect.right, rect.bottom, color));
}

Surface* RecordingDevice::HandOut(SurfaceRecord* surface)
{
    ++liveSurfaces;
    return AsSurface(surface);
}

Surface* RecordingDevice::GetRenderTarget()
{
    Record("GetRenderTarget(0)");
    if (!currentRenderTarget)
        return nullptr;
    return HandOut(reinterpret_cast<SurfaceRecord*>(currentRenderTarget));
}

Surface* RecordingDevice::GetDepthStencilSurface()
{
    Record("GetDepthStencilSurface()");
    if (!currentDepthStencil)
        return nullptr;
    return HandOut(reinterpret_cast<SurfaceRecord*>(currentDepthStencil));
}

void RecordingDevice::SetRenderTarget(uint32_t index, Surface* surface)
{
    Record(FormatCall("SetRenderTarget(%u, %s)", index, surface ? "surface" : "null"));
    if (index == 0)
        currentRenderTarget = surface;
}

void RecordingDevice::SetDepthStencilSurface(Surface* surface)
{
    Record(FormatCall("SetDepthStencilSurface(%s)", surface ? "surface" : "null"));
    currentDepthStencil = surface;
}

Surface* RecordingDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format,
                                                    uint32_t multiSampleType, uint32_t multiSampleQuality,
                                                    bool discard)
{
    Record(FormatCall("CreateDepthStencilSurface(%u, %u, %u, %u, %u, %s)", width, height, format, multiSampleType,
                      multiSampleQuality, discard ? "discard" : "keep"));
    auto* surface =
        new SurfaceRecord{{format, USAGE_DEPTHSTENCIL, POOL_DEFAULT, multiSampleType, width, height}, true};
    return HandOut(surface);
}

void RecordingDevice::ReleaseSurface(Surface* surface)
{
    if (!surface)
        return;
    --liveSurfaces;
    auto* record = reinterpret_cast<SurfaceRecord*>(surface);
    if (record->ownedByCaller)
        delete record;
}

SurfaceDesc RecordingDevice::GetSurfaceDesc(Surface* surface)
{
    return reinterpret_cast<const SurfaceRecord*>(surface)->desc;
}

void RecordingDevice::StretchRect(Surface* source, const Rect* sourceRect, Surface* destination,
                                  const Rect* destinationRect, uint32_t filter)
{
    Record(FormatCall("StretchRect(%s, %s, %s, %s, %u)", source ? "surface" : "null", FormatRect(sourceRect).c_str(),
                      destination ? "surface" : "null", FormatRect(destinationRect).c_str(), filter));
    stretches.push_back({source, sourceRect != nullptr, sourceRect ? *sourceRect : Rect{}, destination,
                         destinationRect != nullptr, destinationRect ? *destinationRect : Rect{}, filter});
}

bool RecordingDevice::ReadRenderTarget(Surface* surface, Image*)
{
    Record(FormatCall("ReadRenderTarget(%s)", surface ? "surface" : "null"));
    return false;
}

Texture* RecordingDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                        uint32_t format, uint32_t pool)
{
    Record(FormatCall("CreateTexture(%u, %u, %u, 0x%x, %u, %u)", width, height, levels, usage, format, pool));
    if (width == 0 || height == 0 || format == FMT_UNKNOWN || failTextures)
        return nullptr;
    ++liveObjects;
    auto* texture = new TextureRecord;
    // Level count 0 asks for the whole chain down to 1 x 1.
    for (uint32_t level = 0; levels == 0 || level < levels; ++level) {
        const uint32_t levelWidth = width >> level ? width >> level : 1;
        const uint32_t levelHeight = height >> level ? height >> level : 1;
        texture->levels.push_back({{format, usage, pool, MULTISAMPLE_NONE, levelWidth, levelHeight}, false});
        texture->bytes.emplace_back(size_t(TexturePitch(levelWidth)) * levelHeight);
        if (levelWidth == 1 && levelHeight == 1)
            break;
    }
    return reinterpret_cast<Texture*>(texture);
}

void RecordingDevice::ReleaseTexture(Texture* texture)
{
    Record("ReleaseTexture()");
    if (!texture)
        return;
    --liveObjects;
    for (const Texture*& bound : boundTextures)
        if (bound == texture)
            bound = nullptr;
    delete reinterpret_cast<TextureRecord*>(texture);
}

Surface* RecordingDevice::GetSurfaceLevel(Texture* texture, uint32_t level)
{
    Record(FormatCall("GetSurfaceLevel(%u)", level));
    auto* record = reinterpret_cast<TextureRecord*>(texture);
    if (!record || level >= record->levels.size())
        return nullptr;
    return HandOut(&record->levels[level]);
}

bool RecordingDevice::LockRect(Texture* texture, uint32_t level, LockedRect* locked, uint32_t flags)
{
    Record(FormatCall("LockRect(%u, 0x%x)", level, flags));
    auto* record = reinterpret_cast<TextureRecord*>(texture);
    if (!record || level >= record->levels.size())
        return false;
    locked->pitch = int32_t(TexturePitch(record->levels[level].desc.width));
    locked->bits = record->bytes[level].data();
    return true;
}

void RecordingDevice::UnlockRect(Texture*, uint32_t level)
{
    Record(FormatCall("UnlockRect(%u)", level));
}

void RecordingDevice::SetTexture(uint32_t stage, Texture* texture)
{
    Record(FormatCall("SetTexture(%u, %s)", stage, texture ? "texture" : "null"));
    if (stage < boundTextures.size())
        boundTextures[stage] = texture;
}

uint32_t RecordingDevice::TexturePitch(uint32_t width)
{
    return width * 4 + kTextureRowPadding;
}

uint32_t RecordingDevice::TextureLevelCount(const Texture* texture) const
{
    return uint32_t(reinterpret_cast<const TextureRecord*>(texture)->levels.size());
}

SurfaceDesc RecordingDevice::TextureLevelDesc(const Texture* texture, uint32_t level) const
{
    return reinterpret_cast<const TextureRecord*>(texture)->levels.at(level).desc;
}

const std::vector<uint8_t>& RecordingDevice::TextureBytes(const Texture* texture, uint32_t level) const
{
    return reinterpret_cast<const TextureRecord*>(texture)->bytes.at(level);
}

uint32_t RecordingDevice::TexturePixel(const Texture* texture, uint32_t level, uint32_t x, uint32_t y) const
{
    const auto* record = reinterpret_cast<const TextureRecord*>(texture);
    const SurfaceDesc& desc = record->levels.at(level).desc;
    if (x >= desc.width || y >= desc.height)
        return 0;
    const uint8_t* bytes = record->bytes[level].data() + size_t(y) * TexturePitch(desc.width) + 4 * x;
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

const Surface* RecordingDevice::TextureLevelSurface(const Texture* texture, uint32_t level) const
{
    return reinterpret_cast<const Surface*>(&reinterpret_cast<const TextureRecord*>(texture)->levels.at(level));
}

VertexBuffer* RecordingDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool)
{
    Record(FormatCall("CreateVertexBuffer(%u, 0x%x, %u, %u)", length, usage, fvf, pool));
    ++liveObjects;
    auto* buffer = new Buffer;
    buffer->bytes.resize(length);
    return reinterpret_cast<VertexBuffer*>(buffer);
}

IndexBuffer* RecordingDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool)
{
    Record(FormatCall("CreateIndexBuffer(%u, 0x%x, %u, %u)", length, usage, format, pool));
    ++liveObjects;
    auto* buffer = new Buffer;
    buffer->bytes.resize(length);
    return reinterpret_cast<IndexBuffer*>(buffer);
}

VertexDeclaration* RecordingDevice::CreateVertexDeclaration(const VertexElement* elements)
{
    Record("CreateVertexDeclaration()");
    if (failNextDeclaration) {
        failNextDeclaration = false;
        return nullptr;
    }
    ++liveObjects;
    auto* declaration = new Declaration;
    for (; elements->stream != kDeclarationEnd.stream; ++elements)
        declaration->elements.push_back(*elements);
    return reinterpret_cast<VertexDeclaration*>(declaration);
}

void RecordingDevice::ReleaseVertexBuffer(VertexBuffer* buffer)
{
    Record("ReleaseVertexBuffer()");
    --liveObjects;
    if (streamBuffer == reinterpret_cast<const Buffer*>(buffer))
        streamBuffer = nullptr;
    delete reinterpret_cast<Buffer*>(buffer);
}

void RecordingDevice::ReleaseIndexBuffer(IndexBuffer* buffer)
{
    Record("ReleaseIndexBuffer()");
    --liveObjects;
    delete reinterpret_cast<Buffer*>(buffer);
}

void RecordingDevice::ReleaseVertexDeclaration(VertexDeclaration* declaration)
{
    Record("ReleaseVertexDeclaration()");
    --liveObjects;
    delete reinterpret_cast<Declaration*>(declaration);
}

void* RecordingDevice::Lock(Buffer* buffer, const char* name, uint32_t offset, uint32_t size, uint32_t flags)
{
    Record(FormatCall("Lock%s(%u, %u, 0x%x)", name, offset, size, flags));
    // As Direct3D does, a lock must lie inside the buffer; size 0 is the rest of it.
    if (!buffer || buffer->locked || offset > buffer->bytes.size() || size > buffer->bytes.size() - offset)
        return nullptr;
    buffer->locked = true;
    return buffer->bytes.data() + offset;
}

void RecordingDevice::Unlock(Buffer* buffer, const char* name)
{
    Record(FormatCall("Unlock%s()", name));
    if (buffer)
        buffer->locked = false;
}

void* RecordingDevice::LockVertexBuffer(VertexBuffer* buffer, uint32_t offset, uint32_t size, uint32_t flags)
{
    return Lock(reinterpret_cast<Buffer*>(buffer), "VertexBuffer", offset, size, flags);
}

void RecordingDevice::UnlockVertexBuffer(VertexBuffer* buffer)
{
    Unlock(reinterpret_cast<Buffer*>(buffer), "VertexBuffer");
}

void* RecordingDevice::LockIndexBuffer(IndexBuffer* buffer, uint32_t offset, uint32_t size, uint32_t flags)
{
    return Lock(reinterpret_cast<Buffer*>(buffer), "IndexBuffer", offset, size, flags);
}

void RecordingDevice::UnlockIndexBuffer(IndexBuffer* buffer)
{
    Unlock(reinterpret_cast<Buffer*>(buffer), "IndexBuffer");
}

const std::vector<uint8_t>& RecordingDevice::Bytes(const VertexBuffer* buffer) const
{
    return reinterpret_cast<const Buffer*>(buffer)->bytes;
}

const std::vector<uint8_t>& RecordingDevice::Bytes(const IndexBuffer* buffer) const
{
    return reinterpret_cast<const Buffer*>(buffer)->bytes;
}

const std::vector<VertexElement>& RecordingDevice::Elements(const VertexDeclaration* declaration) const
{
    return reinterpret_cast<const Declaration*>(declaration)->elements;
}

void RecordingDevice::SetVertexDeclaration(VertexDeclaration* declaration)
{
    Record(FormatCall("SetVertexDeclaration(%s)", declaration ? "declaration" : "null"));
}

void RecordingDevice::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride)
{
    Record(FormatCall("SetStreamSource(%u, %s, %u, %u)", stream, buffer ? "buffer" : "null", offset, stride));
    if (stream != 0)
        return;
    streamBuffer = reinterpret_cast<const Buffer*>(buffer);
    streamOffset = offset;
    streamStride = stride;
}

void RecordingDevice::RecordDraw(uint32_t type, uint32_t primitiveCount, const uint8_t* vertices, uint32_t stride)
{
    if (!keepCalls)
        return;
    const size_t size = size_t(VertexCount(type, primitiveCount)) * stride;
    draws.push_back({type, primitiveCount, stride, std::vector<uint8_t>(vertices, vertices ? vertices + size : vertices),
                     boundTextures[0], currentRenderTarget});
}

void RecordingDevice::SetIndices(IndexBuffer* buffer)
{
    Record(FormatCall("SetIndices(%s)", buffer ? "buffer" : "null"));
}

void RecordingDevice::SetFVF(uint32_t fvf)
{
    Record(FormatCall("SetFVF(0x%x)", fvf));
}

void RecordingDevice::DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount)
{
    Record(FormatCall("DrawPrimitive(%u, %u, %u)", type, startVertex, primitiveCount));
    const size_t start = size_t(streamOffset) + size_t(startVertex) * streamStride;
    const size_t size = size_t(VertexCount(type, primitiveCount)) * streamStride;
    // A draw past the end of its buffer reads nothing here.
    const bool inside = streamBuffer && start + size <= streamBuffer->bytes.size();
    RecordDraw(type, primitiveCount, inside ? streamBuffer->bytes.data() + start : nullptr, streamStride);
}

void RecordingDevice::DrawIndexedPrimitive(uint32_t type, int32_t baseVertexIndex, uint32_t minVertexIndex,
                                           uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount)
{
    Record(FormatCall("DrawIndexedPrimitive(%u, %d, %u, %u, %u, %u)", type, baseVertexIndex, minVertexIndex, vertexCount,
                  startIndex, primitiveCount));
}

void RecordingDevice::DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertices, uint32_t stride)
{
    Record(FormatCall("DrawPrimitiveUP(%u, %u, %u)", type, primitiveCount, stride));
    RecordDraw(type, primitiveCount, static_cast<const uint8_t*>(vertices), stride);
}

RecordingDevice::Shader* RecordingDevice::CreateShader(const char* name, const uint32_t* code)
{
    Record(FormatCall("Create%s()", name));
    if (failShaders || !code)
        return nullptr;
    ++liveObjects;
    auto* shader = new Shader;
    // The token stream runs up to and including the end token.
    constexpr uint32_t kEndToken = 0x0000FFFF;
    do
        shader->tokens.push_back(*code);
    while (*code++ != kEndToken);
    return shader;
}

VertexShader* RecordingDevice::CreateVertexShader(const uint32_t* code)
{
    return reinterpret_cast<VertexShader*>(CreateShader("VertexShader", code));
}

PixelShader* RecordingDevice::CreatePixelShader(const uint32_t* code)
{
    return reinterpret_cast<PixelShader*>(CreateShader("PixelShader", code));
}

void RecordingDevice::ReleaseVertexShader(VertexShader* shader)
{
    Record("ReleaseVertexShader()");
    --liveObjects;
    delete reinterpret_cast<Shader*>(shader);
}

void RecordingDevice::ReleasePixelShader(PixelShader* shader)
{
    Record("ReleasePixelShader()");
    --liveObjects;
    delete reinterpret_cast<Shader*>(shader);
}

void RecordingDevice::SetVertexShader(VertexShader* shader)
{
    Record(FormatCall("SetVertexShader(%s)", shader ? "shader" : "null"));
    currentVertexShader = shader;
}

void RecordingDevice::SetPixelShader(PixelShader* shader)
{
    Record(FormatCall("SetPixelShader(%s)", shader ? "shader" : "null"));
    currentPixelShader = shader;
}

const std::vector<uint32_t>& RecordingDevice::Tokens(const VertexShader* shader) const
{
    return reinterpret_cast<const Shader*>(shader)->tokens;
}

const std::vector<uint32_t>& RecordingDevice::Tokens(const PixelShader* shader) const
{
    return reinterpret_cast<const Shader*>(shader)->tokens;
}

bool RecordingDevice::BeginScene()
{
    Record("BeginScene()");
    inScene = true;
    return true;
}

void RecordingDevice::EndScene()
{
    Record("EndScene()");
    inScene = false;
}

void RecordingDevice::Present()
{
    Record("Present()");
}

}  // namespace gfx
