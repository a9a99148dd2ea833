#include "platform/RecordingDevice.h"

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

}  // namespace

RecordingDevice::RecordingDevice(uint32_t backBufferWidth, uint32_t backBufferHeight)
    : viewport{0, 0, backBufferWidth, backBufferHeight, 0.0f, 1.0f},
      scissor{0, 0, int32_t(backBufferWidth), int32_t(backBufferHeight)}
{
    renderStates.fill(kUnset);
    for (auto& sampler : samplerStates)
        sampler.fill(kUnset);
}

RecordingDevice::~RecordingDevice() = default;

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

Surface* RecordingDevice::GetRenderTarget()
{
    ++liveSurfaces;
    return reinterpret_cast<Surface*>(&liveSurfaces);
}

void RecordingDevice::ReleaseSurface(Surface* surface)
{
    if (surface)
        --liveSurfaces;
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
    if (!buffer || buffer->locked || offset > buffer->bytes.size())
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
}

void RecordingDevice::SetIndices(IndexBuffer* buffer)
{
    Record(FormatCall("SetIndices(%s)", buffer ? "buffer" : "null"));
}

void RecordingDevice::DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount)
{
    Record(FormatCall("DrawPrimitive(%u, %u, %u)", type, startVertex, primitiveCount));
}

void RecordingDevice::DrawIndexedPrimitive(uint32_t type, int32_t baseVertexIndex, uint32_t minVertexIndex,
                                           uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount)
{
    Record(FormatCall("DrawIndexedPrimitive(%u, %d, %u, %u, %u, %u)", type, baseVertexIndex, minVertexIndex, vertexCount,
                  startIndex, primitiveCount));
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
