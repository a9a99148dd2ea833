/*
 * Forwards adapter queries and device creation to one IDirect3D9 object, whose reference is held
 * until the destructor releases it. Results are copied from Direct3D's structures into the gfx
 * ones, and a new device reaches the caller wrapped in a D3d9Device. Failures come back as false
 * or as the HRESULT.
 */
#include "platform/win/D3d9Direct3D.h"

#include "platform/win/D3d9Device.h"

#include <cstring>
#include <new>

namespace gfx {

D3d9Direct3D::D3d9Direct3D(IDirect3D9* direct3D) : direct3D_(direct3D)
{
}

D3d9Direct3D::~D3d9Direct3D()
{
    direct3D_->Release();
}

uint32_t D3d9Direct3D::GetAdapterCount()
{
    return direct3D_->GetAdapterCount();
}

bool D3d9Direct3D::GetAdapterIdentifier(uint32_t adapter, uint32_t flags, AdapterIdentifier* identifier)
{
    // Cleared first, so a failed query leaves zeros instead of whatever the caller had there.
    std::memset(identifier, 0, sizeof *identifier);
    D3DADAPTER_IDENTIFIER9 d3d = {};
    if (FAILED(direct3D_->GetAdapterIdentifier(adapter, flags, &d3d)))
        return false;
    static_assert(sizeof identifier->description == sizeof d3d.Description, "same text sizes");
    std::memcpy(identifier->driver, d3d.Driver, sizeof identifier->driver);
    std::memcpy(identifier->description, d3d.Description, sizeof identifier->description);
    std::memcpy(identifier->deviceName, d3d.DeviceName, sizeof identifier->deviceName);
    return true;
}

int32_t D3d9Direct3D::CreateDevice(uint32_t adapter, uint32_t deviceType, void* focusWindow, uint32_t behaviorFlags,
                                   PresentParameters* parameters, Device** device)
{
    *device = nullptr;
    D3DPRESENT_PARAMETERS d3dParameters = ToD3d(*parameters);
    IDirect3DDevice9* d3dDevice = nullptr;
    const HRESULT result = direct3D_->CreateDevice(adapter, D3DDEVTYPE(deviceType), static_cast<HWND>(focusWindow),
                                                   behaviorFlags, &d3dParameters, &d3dDevice);
    if (FAILED(result))
        return result;
    *device = new (std::nothrow) D3d9Device(d3dDevice);
    // Without a wrapper nobody would hold the new device, so its reference is dropped; *device is
    // already null from the failed allocation.
    if (!*device) {
        d3dDevice->Release();
        return E_OUTOFMEMORY;
    }
    return result;
}

}  // namespace gfx
