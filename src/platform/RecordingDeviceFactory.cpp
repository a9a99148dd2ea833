// Until the Direct3D 9 backend exists, every build draws on a recording
// device that keeps only its state.
#include "platform/DeviceFactory.h"
#include "platform/RecordingDevice.h"

#include <new>

namespace platform {

gfx::Device* CreateRenderingDevice(WindowHandle, int width, int height)
{
    auto* device = new (std::nothrow) gfx::RecordingDevice(uint32_t(width), uint32_t(height));
    if (device)
        device->SetKeepCalls(false);
    return device;
}

void DestroyRenderingDevice(gfx::Device* device)
{
    delete device;
}

}  // namespace platform
