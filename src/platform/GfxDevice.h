// The rendering device as the core sees it: the Direct3D 9 device operations
// that the plugin uses, with Direct3D 9's own values. The Windows build
// forwards them to the real device; every build has a recording device for
// tests.
#pragma once

#include "platform/GfxTypes.h"

#include <cstdint>

namespace gfx {

class Device {
public:
    virtual ~Device() = default;

    virtual void SetRenderState(uint32_t state, uint32_t value) = 0;
    virtual void SetSamplerState(uint32_t sampler, uint32_t state, uint32_t value) = 0;
    virtual void SetViewport(const Viewport& viewport) = 0;
    virtual Viewport GetViewport() = 0;
    virtual void SetScissorRect(const Rect& rect) = 0;
    // Each register takes four floats; count is the number of registers.
    virtual void SetVertexShaderConstantF(uint32_t startRegister, const float* data, uint32_t count) = 0;
    virtual void SetPixelShaderConstantF(uint32_t startRegister, const float* data, uint32_t count) = 0;

    // Clears the whole target (no rectangles).
    virtual void Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) = 0;
    virtual void ColorFill(Surface* surface, const Rect& rect, uint32_t color) = 0;

    // Render target 0; the caller releases it with ReleaseSurface.
    virtual Surface* GetRenderTarget() = 0;
    virtual void ReleaseSurface(Surface* surface) = 0;

    // Buffers and declarations: null when they cannot be created.
    virtual VertexBuffer* CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool) = 0;
    virtual IndexBuffer* CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool) = 0;
    // elements ends with kDeclarationEnd.
    virtual VertexDeclaration* CreateVertexDeclaration(const VertexElement* elements) = 0;
    virtual void ReleaseVertexBuffer(VertexBuffer* buffer) = 0;
    virtual void ReleaseIndexBuffer(IndexBuffer* buffer) = 0;
    virtual void ReleaseVertexDeclaration(VertexDeclaration* declaration) = 0;
    // Size 0 locks from offset to the end. Null when the lock fails.
    virtual void* LockVertexBuffer(VertexBuffer* buffer, uint32_t offset, uint32_t size, uint32_t flags) = 0;
    virtual void UnlockVertexBuffer(VertexBuffer* buffer) = 0;
    virtual void* LockIndexBuffer(IndexBuffer* buffer, uint32_t offset, uint32_t size, uint32_t flags) = 0;
    virtual void UnlockIndexBuffer(IndexBuffer* buffer) = 0;

    virtual void SetVertexDeclaration(VertexDeclaration* declaration) = 0;
    virtual void SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride) = 0;
    virtual void SetIndices(IndexBuffer* buffer) = 0;
    virtual void DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount) = 0;
    virtual void DrawIndexedPrimitive(uint32_t type, int32_t baseVertexIndex, uint32_t minVertexIndex,
                                      uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount) = 0;

    // Shaders from Direct3D 9 shader tokens; null when they cannot be made.
    // Setting null selects fixed-function processing.
    virtual VertexShader* CreateVertexShader(const uint32_t* code) = 0;
    virtual PixelShader* CreatePixelShader(const uint32_t* code) = 0;
    virtual void ReleaseVertexShader(VertexShader* shader) = 0;
    virtual void ReleasePixelShader(PixelShader* shader) = 0;
    virtual void SetVertexShader(VertexShader* shader) = 0;
    virtual void SetPixelShader(PixelShader* shader) = 0;

    virtual bool BeginScene() = 0;
    virtual void EndScene() = 0;
    virtual void Present() = 0;
};

}  // namespace gfx
