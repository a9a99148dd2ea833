// The native build draws on recording devices.
#include "platform/DeviceFactory.h"
#include "platform/RecordingDirect3D.h"

#include <new>

namespace platform {

gfx::Direct3D* CreateDirect3D(uint32_t)
{
    if (!gfx::recordingPlatform.available)
        return nullptr;
    return new (std::nothrow) gfx::RecordingDirect3D;
}

}  // namespace platform
