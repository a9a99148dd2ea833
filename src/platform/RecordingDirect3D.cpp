/*
 * Stands in for the graphics system by making recording devices instead of real ones. The global
 * recordingPlatform is read afresh on each call, so a test may change its options between calls,
 * but a device already made keeps the shader version it was given. CreateDevice logs its arguments
 * before anything can fail, then builds and configures the device.
 */
#include "platform/RecordingDirect3D.h"

#include "platform/RecordingDevice.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace gfx {

RecordingPlatformOptions recordingPlatform;
ReleasedDeviceReport lastReleasedDevice;

uint32_t RecordingDirect3D::GetAdapterCount()
{
    return recordingPlatform.adapterCount;
}

bool RecordingDirect3D::GetAdapterIdentifier(uint32_t adapter, uint32_t, AdapterIdentifier* identifier)
{
    // Cleared before the range check, so the caller gets zeroed fields even when the result is
    // false.
    std::memset(identifier, 0, sizeof *identifier);
    if (adapter >= recordingPlatform.adapterCount)
        return false;
    std::snprintf(identifier->driver, sizeof identifier->driver, "recording");
    std::snprintf(identifier->description, sizeof identifier->description, "Recording adapter %u", adapter);
    // Device names count from 1 while adapters count from 0: adapter 0 is named \\.\RECORDING1.
    std::snprintf(identifier->deviceName, sizeof identifier->deviceName, "\\\\.\\RECORDING%u", adapter + 1);
    return true;
}

int32_t RecordingDirect3D::CreateDevice(uint32_t adapter, uint32_t deviceType, void* focusWindow,
                                        uint32_t behaviorFlags, PresentParameters* parameters, Device** device)
{
    // Logged first, and with the parameters copied by value, so failed attempts show up in
    // Creations() and later changes by the caller do not alter the record.
    creations.push_back({adapter, deviceType, focusWindow, behaviorFlags, *parameters});
    *device = nullptr;
    // The chosen failure wins over the adapter check, so a test sees its own code even for an
    // adapter out of range.
    if (recordingPlatform.createDeviceResult < 0)
        return recordingPlatform.createDeviceResult;
    if (adapter >= recordingPlatform.adapterCount)
        return RESULT_INVALIDCALL;
    auto* recording = new (std::nothrow) RecordingDevice(parameters->backBufferWidth, parameters->backBufferHeight);
    if (!recording)
        return RESULT_OUTOFVIDEOMEMORY;
    // Long runs (the host harness) keep the state only; tests turn the log on.
    recording->SetKeepCalls(recordingPlatform.keepCalls);
    // The device's own caps are read first and written back with one field replaced, which leaves
    // its other limits as they were.
    DeviceCaps caps;
    recording->GetDeviceCaps(&caps);
    caps.pixelShaderVersion = recordingPlatform.pixelShaderVersion;
    recording->SetCaps(caps);
    *device = recording;
    return RESULT_OK;
}

}  // namespace gfx
