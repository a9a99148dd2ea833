// A device that draws nothing: it keeps every call in order as a line of text
// and the state those calls leave behind, so tests can check both.
#pragma once

#include "platform/GfxDevice.h"

#include <array>
#include <string>
#include <vector>

namespace gfx {

class RecordingDevice final : public Device {
public:
    RecordingDevice(uint32_t backBufferWidth, uint32_t backBufferHeight);
    ~RecordingDevice() override;

    void GetDeviceCaps(DeviceCaps* caps) override;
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
    Surface* GetRenderTarget() override;
    Surface* GetDepthStencilSurface() override;
    void SetRenderTarget(uint32_t index, Surface* surface) override;
    void SetDepthStencilSurface(Surface* surface) override;
    Surface* CreateDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t multiSampleType,
                                       uint32_t multiSampleQuality, bool discard) override;
    void ReleaseSurface(Surface* surface) override;
    SurfaceDesc GetSurfaceDesc(Surface* surface) override;
    void StretchRect(Surface* source, const Rect* sourceRect, Surface* destination, const Rect* destinationRect,
                     uint32_t filter) override;
    // The recording device draws no pixels: there is nothing to read.
    bool ReadRenderTarget(Surface* surface, Image* image) override;
    Texture* CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                           uint32_t pool) override;
    void ReleaseTexture(Texture* texture) override;
    Surface* GetSurfaceLevel(Texture* texture, uint32_t level) override;
    bool LockRect(Texture* texture, uint32_t level, LockedRect* locked, uint32_t flags) override;
    void UnlockRect(Texture* texture, uint32_t level) override;
    void SetTexture(uint32_t stage, Texture* texture) override;
    VertexBuffer* CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool) override;
    IndexBuffer* CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool) override;
    VertexDeclaration* CreateVertexDeclaration(const VertexElement* elements) override;
    void ReleaseVertexBuffer(VertexBuffer* buffer) override;
    void ReleaseIndexBuffer(IndexBuffer* buffer) override;
    void ReleaseVertexDeclaration(VertexDeclaration* declaration) override;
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
    VertexShader* CreateVertexShader(const uint32_t* code) override;
    PixelShader* CreatePixelShader(const uint32_t* code) override;
    void ReleaseVertexShader(VertexShader* shader) override;
    void ReleasePixelShader(PixelShader* shader) override;
    void SetVertexShader(VertexShader* shader) override;
    void SetPixelShader(PixelShader* shader) override;
    bool BeginScene() override;
    void EndScene() override;
    void Present() override;

    static constexpr uint32_t kVertexConstantCount = 256;
    static constexpr uint32_t kPixelConstantCount = 224;
    static constexpr uint32_t kUnset = 0xFFFFFFFFu;

    // Calls as "Name(arg, arg, ...)", in the order they were made.
    const std::vector<std::string>& Calls() const { return calls; }
    void ClearCalls() { calls.clear(); }
    // Long runs (the host harness) turn the call log off and keep the state.
    void SetKeepCalls(bool keep) { keepCalls = keep; }

    uint32_t RenderState(uint32_t state) const { return renderStates.at(state); }
    uint32_t SamplerStateOf(uint32_t sampler, uint32_t state) const { return samplerStates.at(sampler).at(state); }
    const std::array<float, 4>& VertexConstant(uint32_t reg) const { return vertexConstants.at(reg); }
    const std::array<float, 4>& PixelConstant(uint32_t reg) const { return pixelConstants.at(reg); }
    const Viewport& CurrentViewport() const { return viewport; }
    const Rect& ScissorRect() const { return scissor; }
    bool InScene() const { return inScene; }
    // References to surfaces handed out and not yet released.
    int LiveSurfaces() const { return liveSurfaces; }
    // Buffers, declarations, shaders and textures created and not yet released.
    int LiveObjects() const { return liveObjects; }
    // The surfaces the device was made with.
    Surface* BackBuffer() { return AsSurface(&backBuffer); }
    Surface* DepthStencil() { return AsSurface(&depthStencil); }
    const Surface* CurrentRenderTarget() const { return currentRenderTarget; }
    const Surface* CurrentDepthStencil() const { return currentDepthStencil; }
    // The present parameters of the last Reset, and the result the next ones give.
    const PresentParameters& LastReset() const { return lastReset; }
    void SetResetResult(int32_t result) { resetResult = result; }
    void SetCaps(const DeviceCaps& newCaps) { caps = newCaps; }
    // The bytes of a buffer as the last writes through its locks left them.
    const std::vector<uint8_t>& Bytes(const VertexBuffer* buffer) const;
    const std::vector<uint8_t>& Bytes(const IndexBuffer* buffer) const;
    const std::vector<VertexElement>& Elements(const VertexDeclaration* declaration) const;
    // Makes the next CreateVertexDeclaration fail, as a driver may.
    void FailNextDeclaration() { failNextDeclaration = true; }
    // Makes every shader creation fail, or succeed again.
    void FailShaderCreation(bool fail) { failShaders = fail; }
    // The tokens a shader was created from.
    const std::vector<uint32_t>& Tokens(const VertexShader* shader) const;
    const std::vector<uint32_t>& Tokens(const PixelShader* shader) const;
    const VertexShader* CurrentVertexShader() const { return currentVertexShader; }
    const PixelShader* CurrentPixelShader() const { return currentPixelShader; }

    // Textures. Their rows are padded as a driver may pad them, so that code
    // which ignores the locked pitch is caught.
    static constexpr uint32_t kTextureRowPadding = 16;
    static uint32_t TexturePitch(uint32_t width);
    // Makes every texture creation fail, or succeed again.
    void FailTextureCreation(bool fail) { failTextures = fail; }
    uint32_t TextureLevelCount(const Texture* texture) const;
    SurfaceDesc TextureLevelDesc(const Texture* texture, uint32_t level) const;
    // A level's bytes as the writes through its locks left them, rows
    // TexturePitch apart; TexturePixel reads one A8R8G8B8 pixel of them.
    const std::vector<uint8_t>& TextureBytes(const Texture* texture, uint32_t level) const;
    uint32_t TexturePixel(const Texture* texture, uint32_t level, uint32_t x, uint32_t y) const;
    // The surface that GetSurfaceLevel hands out for a level.
    const Surface* TextureLevelSurface(const Texture* texture, uint32_t level) const;
    // The texture set on a stage (null when none, or when it was released).
    const Texture* BoundTexture(uint32_t stage) const { return boundTextures.at(stage); }

    struct Stretch {
        const Surface* source;
        bool hasSourceRect;
        Rect sourceRect;
        const Surface* destination;
        bool hasDestinationRect;
        Rect destinationRect;
        uint32_t filter;
    };
    // Every StretchRect, in order.
    const std::vector<Stretch>& Stretches() const { return stretches; }

    // A DrawPrimitive or DrawPrimitiveUP as the device saw it: the vertices
    // it read (from stream 0 or the caller's memory), the texture on stage 0
    // and the render target. Kept while the call log is.
    struct Draw {
        uint32_t type;
        uint32_t primitiveCount;
        uint32_t stride;
        std::vector<uint8_t> vertices;
        const Texture* texture0;
        const Surface* renderTarget;
    };
    const std::vector<Draw>& Draws() const { return draws; }
    void ClearDraws() { draws.clear(); }

private:
    struct SurfaceRecord {
        SurfaceDesc desc;
        bool ownedByCaller;  // made by CreateDepthStencilSurface; freed at its release
    };
    struct TextureRecord {
        std::vector<SurfaceRecord> levels;
        // Every format takes four bytes per pixel here.
        std::vector<std::vector<uint8_t>> bytes;
    };
    struct Buffer {
        std::vector<uint8_t> bytes;
        bool locked = false;
    };
    struct Declaration {
        std::vector<VertexElement> elements;
    };
    struct Shader {
        std::vector<uint32_t> tokens;
    };
    Shader* CreateShader(const char* name, const uint32_t* code);
    static Surface* AsSurface(SurfaceRecord* surface) { return reinterpret_cast<Surface*>(surface); }
    Surface* HandOut(SurfaceRecord* surface);

    void Record(std::string call);
    void RecordDraw(uint32_t type, uint32_t primitiveCount, const uint8_t* vertices, uint32_t stride);
    void* Lock(Buffer* buffer, const char* name, uint32_t offset, uint32_t size, uint32_t flags);
    void Unlock(Buffer* buffer, const char* name);

    std::vector<std::string> calls;
    bool keepCalls = true;
    std::array<uint32_t, kRenderStateCount> renderStates;
    std::array<std::array<uint32_t, kSamplerStateCount>, kSamplerCount> samplerStates;
    std::array<std::array<float, 4>, kVertexConstantCount> vertexConstants{};
    std::array<std::array<float, 4>, kPixelConstantCount> pixelConstants{};
    Viewport viewport;
    Rect scissor;
    bool inScene = false;
    DeviceCaps caps;
    SurfaceRecord backBuffer;
    SurfaceRecord depthStencil;
    Surface* currentRenderTarget;
    Surface* currentDepthStencil;
    PresentParameters lastReset{};
    int32_t resetResult = 0;
    int liveSurfaces = 0;
    int liveObjects = 0;
    bool failNextDeclaration = false;
    bool failShaders = false;
    bool failTextures = false;
    std::array<const Texture*, kSamplerCount> boundTextures{};
    std::vector<Stretch> stretches;
    std::vector<Draw> draws;
    const Buffer* streamBuffer = nullptr;
    uint32_t streamOffset = 0;
    uint32_t streamStride = 0;
    VertexShader* currentVertexShader = nullptr;
    PixelShader* currentPixelShader = nullptr;
};

}  // namespace gfx
