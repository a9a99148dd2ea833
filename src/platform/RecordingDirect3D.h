// A graphics system whose devices are recording devices. Tests choose what it
// reports and which of its operations fail through recordingPlatform.
#pragma once

#include "platform/GfxDevice.h"

#include <string>
#include <vector>

namespace gfx {

struct RecordingPlatformOptions {
    // False: the graphics system cannot be created at all.
    bool available = true;
    uint32_t adapterCount = 1;
    // A negative value makes CreateDevice fail with it.
    int32_t createDeviceResult = RESULT_OK;
    // What the devices made from now on report.
    uint32_t pixelShaderVersion = 0xFFFF0300u;
    // Whether those devices keep their call log from the start.
    bool keepCalls = false;
};

extern RecordingPlatformOptions recordingPlatform;

// What the last recording device left behind when it was released.
struct ReleasedDeviceReport {
    bool released = false;
    int liveSurfaces = 0;
    int liveObjects = 0;
    std::vector<std::string> calls;
};

extern ReleasedDeviceReport lastReleasedDevice;

class RecordingDirect3D final : public Direct3D {
public:
    struct DeviceCreation {
        uint32_t adapter;
        uint32_t deviceType;
        void* focusWindow;
        uint32_t behaviorFlags;
        PresentParameters parameters;
    };

    uint32_t GetAdapterCount() override;
    bool GetAdapterIdentifier(uint32_t adapter, uint32_t flags, AdapterIdentifier* identifier) override;
    int32_t CreateDevice(uint32_t adapter, uint32_t deviceType, void* focusWindow, uint32_t behaviorFlags,
                         PresentParameters* parameters, Device** device) override;

    // Every CreateDevice call, in order, failed ones included.
    const std::vector<DeviceCreation>& Creations() const { return creations; }

private:
    std::vector<DeviceCreation> creations;
};

}  // namespace gfx
