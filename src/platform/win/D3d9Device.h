// The rendering device over a real IDirect3DDevice9. Every operation forwards
// its values unchanged; the gfx object handles are the Direct3D interface
// pointers themselves.
#pragma once

#include "platform/GfxDevice.h"

#include <d3d9.h>

namespace gfx {

// Holds one reference to the Direct3D device. Handles passed in must come from a D3d9Device,
// because they are cast back to interface pointers without a check; those of another Device
// implementation would be called as if they were COM objects.
class D3d9Device final : public Device {
public:
    // Takes over the reference to device.
    explicit D3d9Device(IDirect3DDevice9* device);
    // Releases the device only. Handles still held by callers keep their own references and are
    // not tracked here.
    ~D3d9Device() override;
    // A copy would release the same single reference a second time.
    D3d9Device(const D3d9Device&) = delete;
    D3d9Device& operator=(const D3d9Device&) = delete;

    void GetDeviceCaps(DeviceCaps* caps) override;
    // Returns the HRESULT, so a negative value means failure.
    int32_t Reset(PresentParameters* parameters) override;
    void SetRenderState(uint32_t state, uint32_t value) override;
    void SetSamplerState(uint32_t sampler, uint32_t state, uint32_t value) override;
    void SetViewport(const Viewport& viewport) override;
    Viewport GetViewport() override;
    void SetScissorRect(const Rect& rect) override;
    void SetTransform(uint32_t state, const Matrix& matrix) override;
    void SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) override;
    void SetVertexShaderConstantF(uint32_t startRegister, const float* data, uint32_t count) override;
    void SetPixelShaderConstantF(uint32_t startRegister, const float* data, uint32_t count) override;
    void Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) override;
    void ColorFill(Surface* surface, const Rect& rect, uint32_t color) override;
    // Adds a reference: pair each non-null result with ReleaseSurface.
    Surface* GetRenderTarget() override;
    Surface* GetDepthStencilSurface() override;
    void SetRenderTarget(uint32_t index, Surface* surface) override;
    void SetDepthStencilSurface(Surface* surface) override;
    // The result belongs to the caller, and binding it takes a separate SetDepthStencilSurface
    // call. Null on failure.
    Surface* CreateDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t multiSampleType,
                                       uint32_t multiSampleQuality, bool discard) override;
    // Takes surfaces from the getters, from GetSurfaceLevel and from CreateDepthStencilSurface;
    // null is ignored.
    void ReleaseSurface(Surface* surface) override;
    SurfaceDesc GetSurfaceDesc(Surface* surface) override;
    // A null rectangle stands for the whole surface.
    void StretchRect(Surface* source, const Rect* sourceRect, Surface* destination, const Rect* destinationRect,
                     uint32_t filter) override;
    // Handles 32-bit A8R8G8B8 and X8R8G8B8 targets, multisampled or not, and returns false for
    // other formats. It makes temporary surfaces on each call and waits for the GPU, so it is
    // costly within a frame.
    bool ReadRenderTarget(Surface* surface, Image* image) override;
    Texture* CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                           uint32_t pool) override;
    void ReleaseTexture(Texture* texture) override;
    // Null for a null texture or a level it does not have.
    Surface* GetSurfaceLevel(Texture* texture, uint32_t level) override;
    // Each successful lock needs an UnlockRect for the same level.
    bool LockRect(Texture* texture, uint32_t level, LockedRect* locked, uint32_t flags) override;
    void UnlockRect(Texture* texture, uint32_t level) override;
    void SetTexture(uint32_t stage, Texture* texture) override;
    // The caller owns the buffer until ReleaseVertexBuffer; null when creation fails.
    VertexBuffer* CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool) override;
    IndexBuffer* CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool) override;
    VertexDeclaration* CreateVertexDeclaration(const VertexElement* elements) override;
    void ReleaseVertexBuffer(VertexBuffer* buffer) override;
    void ReleaseIndexBuffer(IndexBuffer* buffer) override;
    void ReleaseVertexDeclaration(VertexDeclaration* declaration) override;
    // Null if the buffer is null or the lock fails, so check before writing; unlock only after a
    // non-null result.
    void* LockVertexBuffer(VertexBuffer* buffer, uint32_t offset, uint32_t size, uint32_t flags) override;
    void UnlockVertexBuffer(VertexBuffer* buffer) override;
    void* LockIndexBuffer(IndexBuffer* buffer, uint32_t offset, uint32_t size, uint32_t flags) override;
    void UnlockIndexBuffer(IndexBuffer* buffer) override;
    void SetVertexDeclaration(VertexDeclaration* declaration) override;
    void SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride) override;
    void SetIndices(IndexBuffer* buffer) override;
    void SetFVF(uint32_t fvf) override;
    void DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount) override;
    void DrawIndexedPrimitive(uint32_t type, int32_t baseVertexIndex, uint32_t minVertexIndex, uint32_t vertexCount,
                              uint32_t startIndex, uint32_t primitiveCount) override;
    void DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertices, uint32_t stride) override;
    // Null code gives a null shader, which SetVertexShader accepts as "no shader".
    VertexShader* CreateVertexShader(const uint32_t* code) override;
    PixelShader* CreatePixelShader(const uint32_t* code) override;
    void ReleaseVertexShader(VertexShader* shader) override;
    void ReleasePixelShader(PixelShader* shader) override;
    void SetVertexShader(VertexShader* shader) override;
    void SetPixelShader(PixelShader* shader) override;
    // When this returns false no scene was opened, so EndScene should not follow.
    bool BeginScene() override;
    void EndScene() override;
    void Present() override;

private:
    // Must not be null: the methods and the destructor use it without a check.
    IDirect3DDevice9* device_;
};

// The Direct3D 9 form of the present parameters.
D3DPRESENT_PARAMETERS ToD3d(const PresentParameters& parameters);

}  // namespace gfx
