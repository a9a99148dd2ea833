// The Windows build draws with Direct3D 9.
#include "platform/DeviceFactory.h"
#include "platform/win/D3d9Direct3D.h"

#include <new>

namespace platform {

gfx::Direct3D* CreateDirect3D(uint32_t sdkVersion)
{
    IDirect3D9* direct3D = Direct3DCreate9(sdkVersion);
    if (!direct3D)
        return nullptr;
    gfx::Direct3D* system = new (std::nothrow) gfx::D3d9Direct3D(direct3D);
    // The new object takes over the IDirect3D9 reference. If the nothrow allocation gives null,
    // nobody else would drop that reference, so it is released here.
    if (!system)
        direct3D->Release();
    return system;
}

}  // namespace platform
