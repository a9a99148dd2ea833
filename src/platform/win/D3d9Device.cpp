/*
 * Implements the rendering device by passing calls to the IDirect3DDevice9 it holds, converting
 * enums, rectangles and matrices on the way. Handles cross in both directions by cast: HandleOf
 * turns a newly obtained interface pointer into a gfx handle and the D3d overloads turn it back,
 * with no table or wrapper between. Void operations drop the HRESULT, while those returning a
 * handle, a pointer or a bool report failure as null or false. ReadRenderTarget is the longest
 * path, since pixels must pass through system memory before they can be copied into an Image.
 */
#include "platform/win/D3d9Device.h"

#include <cstring>

namespace gfx {

namespace {

// CreateVertexDeclaration casts the whole element array, so with a different size Direct3D would
// read the second and later entries from wrong offsets. Only sizes are compared; the members must
// also stay in Direct3D's order.
static_assert(sizeof(VertexElement) == sizeof(D3DVERTEXELEMENT9), "vertex elements match Direct3D's");
// SetTransform copies a matrix byte for byte and relies on this.
static_assert(sizeof(Matrix) == sizeof(D3DMATRIX), "matrices match Direct3D's");

// The overloads let a call site write D3d(handle) for any handle type. A null handle stays null,
// which several Direct3D setters take to mean "unbind".
IDirect3DSurface9* D3d(Surface* surface)
{
    return reinterpret_cast<IDirect3DSurface9*>(surface);
}

IDirect3DTexture9* D3d(Texture* texture)
{
    return reinterpret_cast<IDirect3DTexture9*>(texture);
}

IDirect3DVertexBuffer9* D3d(VertexBuffer* buffer)
{
    return reinterpret_cast<IDirect3DVertexBuffer9*>(buffer);
}

IDirect3DIndexBuffer9* D3d(IndexBuffer* buffer)
{
    return reinterpret_cast<IDirect3DIndexBuffer9*>(buffer);
}

IDirect3DVertexDeclaration9* D3d(VertexDeclaration* declaration)
{
    return reinterpret_cast<IDirect3DVertexDeclaration9*>(declaration);
}

IDirect3DVertexShader9* D3d(VertexShader* shader)
{
    return reinterpret_cast<IDirect3DVertexShader9*>(shader);
}

IDirect3DPixelShader9* D3d(PixelShader* shader)
{
    return reinterpret_cast<IDirect3DPixelShader9*>(shader);
}

// The gfx handle of a Direct3D object, read after the call that made it; null
// when that call failed.
template <typename Handle, typename Object>
Handle* HandleOf(HRESULT result, Object* object)
{
    // The callers store the HRESULT in a variable before calling this. Were the Direct3D call
    // written as the first argument, the object pointer could be read before the call had filled
    // it, as C++ does not fix the order in which arguments are evaluated.
    return SUCCEEDED(result) ? reinterpret_cast<Handle*>(object) : nullptr;
}

// Gives back one reference. The null check lets cleanup code pass pointers that were never filled.
template <typename Object>
void Release(Object* object)
{
    if (object)
        object->Release();
}

// Right and bottom are exclusive in a RECT: left 10 and right 30 cover 20 columns.
RECT ToRect(const Rect& rect)
{
    return {rect.left, rect.top, rect.right, rect.bottom};
}

// Copies a locked 32-bit surface into the image; X8R8G8B8 reads as opaque.
bool CopyPixels(const D3DLOCKED_RECT& locked, const D3DSURFACE_DESC& desc, Image* image)
{
    // Checked before the image is touched, so an unsupported format leaves it as it was.
    if (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8)
        return false;
    // The top byte of X8R8G8B8 has no defined content, so it is forced to 255: 0x00123456 becomes
    // 0xFF123456. For A8R8G8B8 the mask is 0 and the stored alpha is kept.
    const uint32_t alpha = desc.Format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0;
    image->width = desc.Width;
    image->height = desc.Height;
    image->pixels.resize(size_t(desc.Width) * desc.Height);
    for (uint32_t y = 0; y < desc.Height; ++y) {
        // Rows of the surface are Pitch bytes apart, which may be more than width times 4, while
        // the image is packed. With width 100 and pitch 512, row 2 is read from byte 1024 and
        // written from pixel 200.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                            size_t(y) * size_t(locked.Pitch));
        uint32_t* out = &image->pixels[size_t(y) * desc.Width];
        for (uint32_t x = 0; x < desc.Width; ++x)
            out[x] = row[x] | alpha;
    }
    return true;
}

}  // namespace

D3DPRESENT_PARAMETERS ToD3d(const PresentParameters& parameters)
{
    // Zeroed first, so a field without an assignment below would reach Direct3D as 0.
    D3DPRESENT_PARAMETERS d3d = {};
    d3d.BackBufferWidth = parameters.backBufferWidth;
    d3d.BackBufferHeight = parameters.backBufferHeight;
    d3d.BackBufferFormat = D3DFORMAT(parameters.backBufferFormat);
    d3d.BackBufferCount = parameters.backBufferCount;
    d3d.MultiSampleType = D3DMULTISAMPLE_TYPE(parameters.multiSampleType);
    d3d.MultiSampleQuality = parameters.multiSampleQuality;
    d3d.SwapEffect = D3DSWAPEFFECT(parameters.swapEffect);
    d3d.hDeviceWindow = static_cast<HWND>(parameters.deviceWindow);
    d3d.Windowed = parameters.windowed;
    d3d.EnableAutoDepthStencil = parameters.enableAutoDepthStencil;
    d3d.AutoDepthStencilFormat = D3DFORMAT(parameters.autoDepthStencilFormat);
    d3d.Flags = parameters.flags;
    d3d.FullScreen_RefreshRateInHz = parameters.fullScreenRefreshRateInHz;
    d3d.PresentationInterval = parameters.presentationInterval;
    return d3d;
}

// No AddRef here: the caller's reference becomes this object's and is given back in the
// destructor.
D3d9Device::D3d9Device(IDirect3DDevice9* device) : device_(device)
{
}

D3d9Device::~D3d9Device()
{
    device_->Release();
}

void D3d9Device::GetDeviceCaps(DeviceCaps* caps)
{
    // Starts zeroed, so if the query fails the caller sees versions and limits of 0 rather than
    // stray values.
    D3DCAPS9 d3dCaps = {};
    device_->GetDeviceCaps(&d3dCaps);
    caps->vertexShaderVersion = d3dCaps.VertexShaderVersion;
    caps->pixelShaderVersion = d3dCaps.PixelShaderVersion;
    caps->maxTextureWidth = d3dCaps.MaxTextureWidth;
    caps->maxTextureHeight = d3dCaps.MaxTextureHeight;
}

int32_t D3d9Device::Reset(PresentParameters* parameters)
{
    // Direct3D may fill in fields of the structure it is given. It gets a local copy, so the
    // caller's parameters do not change.
    D3DPRESENT_PARAMETERS d3d = ToD3d(*parameters);
    // Direct3D 9 refuses a reset while resources in the default pool still exist, so callers must
    // release those first and create them again afterwards. The HRESULT is returned as it is,
    // negative on failure.
    return device_->Reset(&d3d);
}

void D3d9Device::SetRenderState(uint32_t state, uint32_t value)
{
    device_->SetRenderState(D3DRENDERSTATETYPE(state), value);
}

void D3d9Device::SetSamplerState(uint32_t sampler, uint32_t state, uint32_t value)
{
    device_->SetSamplerState(sampler, D3DSAMPLERSTATETYPE(state), value);
}

void D3d9Device::SetViewport(const Viewport& viewport)
{
    const D3DVIEWPORT9 d3d = {viewport.x, viewport.y, viewport.width, viewport.height, viewport.minZ, viewport.maxZ};
    device_->SetViewport(&d3d);
}

Viewport D3d9Device::GetViewport()
{
    // Zeroed so that a failed query yields an empty viewport.
    D3DVIEWPORT9 d3d = {};
    device_->GetViewport(&d3d);
    return {d3d.X, d3d.Y, d3d.Width, d3d.Height, d3d.MinZ, d3d.MaxZ};
}

void D3d9Device::SetScissorRect(const Rect& rect)
{
    const RECT d3d = ToRect(rect);
    device_->SetScissorRect(&d3d);
}

void D3d9Device::SetTransform(uint32_t state, const Matrix& matrix)
{
    D3DMATRIX d3d;
    std::memcpy(&d3d, &matrix, sizeof d3d);
    device_->SetTransform(D3DTRANSFORMSTATETYPE(state), &d3d);
}

void D3d9Device::SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value)
{
    device_->SetTextureStageState(stage, D3DTEXTURESTAGESTATETYPE(state), value);
}

void D3d9Device::SetVertexShaderConstantF(uint32_t startRegister, const float* data, uint32_t count)
{
    // The count is in registers of four floats each, so data must hold 4 * count values: a count
    // of 4 reads 16 floats, one whole matrix.
    device_->SetVertexShaderConstantF(startRegister, data, count);
}

void D3d9Device::SetPixelShaderConstantF(uint32_t startRegister, const float* data, uint32_t count)
{
    device_->SetPixelShaderConstantF(startRegister, data, count);
}

void D3d9Device::Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil)
{
    // With no rectangle list the clear covers the current viewport, not necessarily the whole
    // target, so the viewport has to be set beforehand.
    device_->Clear(0, nullptr, flags, color, z, stencil);
}

void D3d9Device::ColorFill(Surface* surface, const Rect& rect, uint32_t color)
{
    const RECT d3d = ToRect(rect);
    device_->ColorFill(D3d(surface), &d3d, color);
}

Surface* D3d9Device::GetRenderTarget()
{
    IDirect3DSurface9* surface = nullptr;
    // Direct3D adds a reference to the surface it returns. The caller must hand it to
    // ReleaseSurface, or the surface stays alive and can block a later Reset.
    const HRESULT result = device_->GetRenderTarget(0, &surface);
    return HandleOf<Surface>(result, surface);
}

Surface* D3d9Device::GetDepthStencilSurface()
{
    IDirect3DSurface9* surface = nullptr;
    // Fails when no depth surface is bound, and the caller then gets null. A surface that is
    // returned carries a reference, as in GetRenderTarget.
    const HRESULT result = device_->GetDepthStencilSurface(&surface);
    return HandleOf<Surface>(result, surface);
}

void D3d9Device::SetRenderTarget(uint32_t index, Surface* surface)
{
    // Setting target 0 also makes Direct3D reset the viewport to the full size of the new target,
    // so a custom viewport must be set after this call. Null turns off a target other than 0.
    device_->SetRenderTarget(index, D3d(surface));
}

void D3d9Device::SetDepthStencilSurface(Surface* surface)
{
    // Null leaves the device without a depth buffer.
    device_->SetDepthStencilSurface(D3d(surface));
}

Surface* D3d9Device::CreateDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format,
                                               uint32_t multiSampleType, uint32_t multiSampleQuality, bool discard)
{
    IDirect3DSurface9* surface = nullptr;
    const HRESULT result =
        device_->CreateDepthStencilSurface(width, height, D3DFORMAT(format), D3DMULTISAMPLE_TYPE(multiSampleType),
                                           multiSampleQuality, discard, &surface, nullptr);
    return HandleOf<Surface>(result, surface);
}

void D3d9Device::ReleaseSurface(Surface* surface)
{
    Release(D3d(surface));
}

SurfaceDesc D3d9Device::GetSurfaceDesc(Surface* surface)
{
    // A null surface gives a description of all zeros instead of a crash.
    D3DSURFACE_DESC d3d = {};
    if (surface)
        D3d(surface)->GetDesc(&d3d);
    // Picks fields by name because Direct3D's structure also holds a resource type and a
    // multisample quality, which are left out here.
    return {uint32_t(d3d.Format), d3d.Usage, uint32_t(d3d.Pool), uint32_t(d3d.MultiSampleType), d3d.Width,
            d3d.Height};
}

void D3d9Device::StretchRect(Surface* source, const Rect* sourceRect, Surface* destination,
                             const Rect* destinationRect, uint32_t filter)
{
    // Each rectangle is filled only if the caller gave one. The same test decides below whether
    // its address or null is passed, so an unfilled one is never read; null means the whole
    // surface.
    RECT from, to;
    if (sourceRect)
        from = ToRect(*sourceRect);
    if (destinationRect)
        to = ToRect(*destinationRect);
    device_->StretchRect(D3d(source), sourceRect ? &from : nullptr, D3d(destination), destinationRect ? &to : nullptr,
                         D3DTEXTUREFILTERTYPE(filter));
}

bool D3d9Device::ReadRenderTarget(Surface* surface, Image* image)
{
    if (!surface)
        return false;
    IDirect3DSurface9* target = D3d(surface);
    D3DSURFACE_DESC desc = {};
    target->GetDesc(&desc);
    // A multisampled target is resolved into a plain one first: only those
    // can be copied into system memory.
    IDirect3DSurface9* resolved = nullptr;
    if (desc.MultiSampleType != D3DMULTISAMPLE_NONE) {
        // Same size and format as the source, because GetRenderTargetData needs its two surfaces
        // to match. Nothing has been created yet if this fails, so returning at once leaks
        // nothing.
        if (FAILED(device_->CreateRenderTarget(desc.Width, desc.Height, desc.Format, D3DMULTISAMPLE_NONE, 0, FALSE,
                                               &resolved, nullptr)))
            return false;
        device_->StretchRect(target, nullptr, resolved, nullptr, D3DTEXF_NONE);
        // From here on target may be the resolved copy. It is still released through resolved, and
        // the caller's surface is never released here.
        target = resolved;
    }
    IDirect3DSurface9* copy = nullptr;
    bool read = false;
    // The steps are chained so that a failure skips the rest and falls through to the releases
    // below with read still false.
    if (SUCCEEDED(device_->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                       &copy, nullptr)) &&
        SUCCEEDED(device_->GetRenderTargetData(target, copy))) {
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            // The pixels are valid only between lock and unlock, so they are copied out here.
            read = CopyPixels(locked, desc, image);
            copy->UnlockRect();
        }
    }
    // Either pointer may still be null at this point, which Release accepts.
    Release(copy);
    Release(resolved);
    return read;
}

Texture* D3d9Device::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                   uint32_t format, uint32_t pool)
{
    IDirect3DTexture9* texture = nullptr;
    const HRESULT result =
        device_->CreateTexture(width, height, levels, usage, D3DFORMAT(format), D3DPOOL(pool), &texture, nullptr);
    return HandleOf<Texture>(result, texture);
}

void D3d9Device::ReleaseTexture(Texture* texture)
{
    Release(D3d(texture));
}

Surface* D3d9Device::GetSurfaceLevel(Texture* texture, uint32_t level)
{
    IDirect3DSurface9* surface = nullptr;
    if (!texture)
        return nullptr;
    // The surface comes with its own reference, to be given back through ReleaseSurface separately
    // from the texture's.
    const HRESULT result = D3d(texture)->GetSurfaceLevel(level, &surface);
    return HandleOf<Surface>(result, surface);
}

bool D3d9Device::LockRect(Texture* texture, uint32_t level, LockedRect* locked, uint32_t flags)
{
    D3DLOCKED_RECT d3d = {};
    // A null rectangle locks the whole level. On failure locked is not written.
    if (!texture || FAILED(D3d(texture)->LockRect(level, &d3d, nullptr, flags)))
        return false;
    // The pitch is the distance in bytes between rows and can exceed the width of the pixels, so
    // callers must step by it.
    locked->pitch = d3d.Pitch;
    locked->bits = d3d.pBits;
    return true;
}

void D3d9Device::UnlockRect(Texture* texture, uint32_t level)
{
    if (texture)
        D3d(texture)->UnlockRect(level);
}

void D3d9Device::SetTexture(uint32_t stage, Texture* texture)
{
    // A null texture clears the stage.
    device_->SetTexture(stage, D3d(texture));
}

VertexBuffer* D3d9Device::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool)
{
    IDirect3DVertexBuffer9* buffer = nullptr;
    const HRESULT result = device_->CreateVertexBuffer(length, usage, fvf, D3DPOOL(pool), &buffer, nullptr);
    return HandleOf<VertexBuffer>(result, buffer);
}

IndexBuffer* D3d9Device::CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool)
{
    IDirect3DIndexBuffer9* buffer = nullptr;
    const HRESULT result =
        device_->CreateIndexBuffer(length, usage, D3DFORMAT(format), D3DPOOL(pool), &buffer, nullptr);
    return HandleOf<IndexBuffer>(result, buffer);
}

VertexDeclaration* D3d9Device::CreateVertexDeclaration(const VertexElement* elements)
{
    IDirect3DVertexDeclaration9* declaration = nullptr;
    // No element count is passed: Direct3D reads until it meets the end marker, so the array must
    // finish with one.
    const HRESULT result =
        device_->CreateVertexDeclaration(reinterpret_cast<const D3DVERTEXELEMENT9*>(elements), &declaration);
    return HandleOf<VertexDeclaration>(result, declaration);
}

void D3d9Device::ReleaseVertexBuffer(VertexBuffer* buffer)
{
    Release(D3d(buffer));
}

void D3d9Device::ReleaseIndexBuffer(IndexBuffer* buffer)
{
    Release(D3d(buffer));
}

void D3d9Device::ReleaseVertexDeclaration(VertexDeclaration* declaration)
{
    Release(D3d(declaration));
}

void* D3d9Device::LockVertexBuffer(VertexBuffer* buffer, uint32_t offset, uint32_t size, uint32_t flags)
{
    void* data = nullptr;
    // Passing 0 for both offset and size locks the whole buffer. The pointer is good until
    // UnlockVertexBuffer, which must come before the buffer is drawn from.
    if (!buffer || FAILED(D3d(buffer)->Lock(offset, size, &data, flags)))
        return nullptr;
    return data;
}

void D3d9Device::UnlockVertexBuffer(VertexBuffer* buffer)
{
    if (buffer)
        D3d(buffer)->Unlock();
}

void* D3d9Device::LockIndexBuffer(IndexBuffer* buffer, uint32_t offset, uint32_t size, uint32_t flags)
{
    void* data = nullptr;
    if (!buffer || FAILED(D3d(buffer)->Lock(offset, size, &data, flags)))
        return nullptr;
    return data;
}

void D3d9Device::UnlockIndexBuffer(IndexBuffer* buffer)
{
    if (buffer)
        D3d(buffer)->Unlock();
}

void D3d9Device::SetVertexDeclaration(VertexDeclaration* declaration)
{
    device_->SetVertexDeclaration(D3d(declaration));
}

void D3d9Device::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride)
{
    device_->SetStreamSource(stream, D3d(buffer), offset, stride);
}

void D3d9Device::SetIndices(IndexBuffer* buffer)
{
    device_->SetIndices(D3d(buffer));
}

void D3d9Device::SetFVF(uint32_t fvf)
{
    // Vertex formats and vertex declarations replace each other in Direct3D: the later of SetFVF
    // and SetVertexDeclaration takes effect.
    device_->SetFVF(fvf);
}

void D3d9Device::DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount)
{
    // Counts primitives, not vertices: 2 triangles of a triangle list use 6 vertices from
    // startVertex on.
    device_->DrawPrimitive(D3DPRIMITIVETYPE(type), startVertex, primitiveCount);
}

void D3d9Device::DrawIndexedPrimitive(uint32_t type, int32_t baseVertexIndex, uint32_t minVertexIndex,
                                      uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount)
{
    // baseVertexIndex is added to each index read: with a base of 100, index 3 fetches vertex 103.
    // minVertexIndex and vertexCount describe the range of vertices used before the base is added.
    device_->DrawIndexedPrimitive(D3DPRIMITIVETYPE(type), baseVertexIndex, minVertexIndex, vertexCount, startIndex,
                                  primitiveCount);
}

void D3d9Device::DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertices, uint32_t stride)
{
    // The vertices come straight from the caller's memory. Direct3D clears stream 0 in doing so,
    // so SetStreamSource must be called again before the next draw from a buffer.
    device_->DrawPrimitiveUP(D3DPRIMITIVETYPE(type), primitiveCount, vertices, stride);
}

VertexShader* D3d9Device::CreateVertexShader(const uint32_t* code)
{
    IDirect3DVertexShader9* shader = nullptr;
    if (!code)
        return nullptr;
    // The code carries its own end token, so no length is passed and a cut-off array would be read
    // past its end.
    const HRESULT result = device_->CreateVertexShader(reinterpret_cast<const DWORD*>(code), &shader);
    return HandleOf<VertexShader>(result, shader);
}

PixelShader* D3d9Device::CreatePixelShader(const uint32_t* code)
{
    IDirect3DPixelShader9* shader = nullptr;
    if (!code)
        return nullptr;
    const HRESULT result = device_->CreatePixelShader(reinterpret_cast<const DWORD*>(code), &shader);
    return HandleOf<PixelShader>(result, shader);
}

void D3d9Device::ReleaseVertexShader(VertexShader* shader)
{
    Release(D3d(shader));
}

void D3d9Device::ReleasePixelShader(PixelShader* shader)
{
    Release(D3d(shader));
}

void D3d9Device::SetVertexShader(VertexShader* shader)
{
    device_->SetVertexShader(D3d(shader));
}

void D3d9Device::SetPixelShader(PixelShader* shader)
{
    device_->SetPixelShader(D3d(shader));
}

bool D3d9Device::BeginScene()
{
    return SUCCEEDED(device_->BeginScene());
}

void D3d9Device::EndScene()
{
    device_->EndScene();
}

void D3d9Device::Present()
{
    // Four nulls show the entire back buffer in the whole client area of the device's window.
    device_->Present(nullptr, nullptr, nullptr, nullptr);
}

}  // namespace gfx
