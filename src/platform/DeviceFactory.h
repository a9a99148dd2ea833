// Creates the rendering device of this build in the host's window.
#pragma once

#include "platform/GfxDevice.h"
#include "platform/Window.h"

namespace platform {

// A device whose back buffer is width x height, or null when none can be made.
gfx::Device* CreateRenderingDevice(WindowHandle window, int width, int height);
void DestroyRenderingDevice(gfx::Device* device);

}  // namespace platform
