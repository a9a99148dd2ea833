// The graphics system of this build: Direct3D 9 on Windows, the recording one
// on the native build.
#pragma once

#include "platform/GfxDevice.h"

#include <cstdint>

namespace platform {

// The graphics system for the given SDK version, or null when it cannot be
// had. Deleting it releases it.
gfx::Direct3D* CreateDirect3D(uint32_t sdkVersion);

}  // namespace platform
