// The graphics system over a real IDirect3D9 object.
#pragma once

#include "platform/GfxDevice.h"

#include <d3d9.h>

namespace gfx {

class D3d9Direct3D final : public Direct3D {
public:
    // Takes over the reference to direct3D.
    explicit D3d9Direct3D(IDirect3D9* direct3D);
    ~D3d9Direct3D() override;
    D3d9Direct3D(const D3d9Direct3D&) = delete;
    D3d9Direct3D& operator=(const D3d9Direct3D&) = delete;

    uint32_t GetAdapterCount() override;
    bool GetAdapterIdentifier(uint32_t adapter, uint32_t flags, AdapterIdentifier* identifier) override;
    int32_t CreateDevice(uint32_t adapter, uint32_t deviceType, void* focusWindow, uint32_t behaviorFlags,
                         PresentParameters* parameters, Device** device) override;

private:
    IDirect3D9* direct3D_;
};

}  // namespace gfx
