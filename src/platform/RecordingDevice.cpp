#include "platform/RecordingDevice.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

namespace gfx {

namespace {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* format, ...)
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
    std::string text = Format("%s(%u", name, startRegister);
    for (uint32_t i = 0; i < 4 * count; ++i)
        text += Format(", %g", data[i]);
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
    Record(Format("SetRenderState(%u, %u)", state, value));
    if (state < renderStates.size())
        renderStates[state] = value;
}

void RecordingDevice::SetSamplerState(uint32_t sampler, uint32_t state, uint32_t value)
{
    Record(Format("SetSamplerState(%u, %u, %u)", sampler, state, value));
    if (sampler < samplerStates.size() && state < kSamplerStateCount)
        samplerStates[sampler][state] = value;
}

void RecordingDevice::SetViewport(const Viewport& newViewport)
{
    Record(Format("SetViewport(%u, %u, %u, %u, %g, %g)", newViewport.x, newViewport.y, newViewport.width,
                  newViewport.height, newViewport.minZ, newViewport.maxZ));
    viewport = newViewport;
}

Viewport RecordingDevice::GetViewport()
{
    return viewport;
}

void RecordingDevice::SetScissorRect(const Rect& rect)
{
    Record(Format("SetScissorRect(%d, %d, %d, %d)", rect.left, rect.top, rect.right, rect.bottom));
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
    Record(Format("Clear(%u, 0x%08x, %g, %u)", flags, color, z, stencil));
}

void RecordingDevice::ColorFill(Surface* surface, const Rect& rect, uint32_t color)
{
    Record(Format("ColorFill(%s, %d, %d, %d, %d, 0x%08x)", surface ? "surface" : "null", rect.left, rect.top,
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
