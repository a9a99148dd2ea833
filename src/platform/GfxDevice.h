// The rendering device as the core sees it: the Direct3D 9 device operations
// that the plugin uses, with Direct3D 9's own values. The Windows build
// forwards them to the real device; every build has a recording device for
// tests.
#pragma once

#include "platform/GfxTypes.h"

#include <cstdint>
#include <vector>

namespace gfx {

// Pixels read back from a surface: 0xAARRGGBB, row by row from the top.
struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;
};

// Destroying the device releases it.
class Device {
public:
    virtual ~Device() = default;

    virtual void GetDeviceCaps(DeviceCaps* caps) = 0;
    // A negative result leaves the device lost or unchanged.
    virtual int32_t Reset(PresentParameters* parameters) = 0;

    virtual void SetRenderState(uint32_t state, uint32_t value) = 0;
    virtual void SetSamplerState(uint32_t sampler, uint32_t state, uint32_t value) = 0;
    virtual void SetViewport(const Viewport& viewport) = 0;
    virtual Viewport GetViewport() = 0;
    virtual void SetScissorRect(const Rect& rect) = 0;
    virtual void SetTransform(uint32_t state, const Matrix& matrix) = 0;
    virtual void SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) = 0;
    // Each register takes four floats; count is the number of registers.
    virtual void SetVertexShaderConstantF(uint32_t startRegister, const float* data, uint32_t count) = 0;
    virtual void SetPixelShaderConstantF(uint32_t startRegister, const float* data, uint32_t count) = 0;

    // Clears the whole target (no rectangles).
    virtual void Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) = 0;
    virtual void ColorFill(Surface* surface, const Rect& rect, uint32_t color) = 0;

    // Surfaces that Get... and Create... give are the caller's to release
    // with ReleaseSurface; null when there is none.
    virtual Surface* GetRenderTarget() = 0;
    virtual Surface* GetDepthStencilSurface() = 0;
    virtual void SetRenderTarget(uint32_t index, Surface* surface) = 0;
    virtual void SetDepthStencilSurface(Surface* surface) = 0;
    virtual Surface* CreateDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format,
                                               uint32_t multiSampleType, uint32_t multiSampleQuality,
                                               bool discard) = 0;
    virtual void ReleaseSurface(Surface* surface) = 0;
    virtual SurfaceDesc GetSurfaceDesc(Surface* surface) = 0;
    // Null rectangles stand for the whole surface.
    virtual void StretchRect(Surface* source, const Rect* sourceRect, Surface* destination,
                             const Rect* destinationRect, uint32_t filter) = 0;
    // The pixels of a render target (multisampled or not) as they are now;
    // false when they cannot be read.
    virtual bool ReadRenderTarget(Surface* surface, Image* image) = 0;

    // Textures: null when they cannot be created. Locks cover the whole level.
    virtual Texture* CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                   uint32_t format, uint32_t pool) = 0;
    virtual void ReleaseTexture(Texture* texture) = 0;
    virtual Surface* GetSurfaceLevel(Texture* texture, uint32_t level) = 0;
    virtual bool LockRect(Texture* texture, uint32_t level, LockedRect* locked, uint32_t flags) = 0;
    virtual void UnlockRect(Texture* texture, uint32_t level) = 0;
    virtual void SetTexture(uint32_t stage, Texture* texture) = 0;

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
    virtual void SetFVF(uint32_t fvf) = 0;
    virtual void DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount) = 0;
    virtual void DrawIndexedPrimitive(uint32_t type, int32_t baseVertexIndex, uint32_t minVertexIndex,
                                      uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount) = 0;
    // Vertices from the caller's memory, stride bytes apart.
    virtual void DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertices, uint32_t stride) = 0;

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

// The graphics system (IDirect3D9): the adapters and the creation of devices.
// Destroying it releases it.
class Direct3D {
public:
    virtual ~Direct3D() = default;

    virtual uint32_t GetAdapterCount() = 0;
    virtual bool GetAdapterIdentifier(uint32_t adapter, uint32_t flags, AdapterIdentifier* identifier) = 0;
    // On success *device is the new device; on a negative result it is null.
    virtual int32_t CreateDevice(uint32_t adapter, uint32_t deviceType, void* focusWindow, uint32_t behaviorFlags,
                                 PresentParameters* parameters, Device** device) = 0;
};

}  // namespace gfx
