// Creation, reset and release of the rendering device.
#include "renderer/RendererState.h"

#include "config/Settings.h"
#include "platform/MessageBox.h"

namespace {

// Vertices are processed on the CPU, and Direct3D guards the device with a lock so that several
// threads may call it.
constexpr uint32_t kBehaviorFlags = gfx::CREATE_SOFTWARE_VERTEXPROCESSING | gfx::CREATE_MULTITHREADED;

// Fills the present parameters for the current mode. A windowed back buffer
// is as large as the window's client area, whatever size is given.
void BuildPresentParameters(uint32_t multisampleType, int width, int height)
{
    // In fullscreen the given size stands. In a window the client area replaces it, or 0 by 0 if
    // the query fails, which leaves Direct3D to take the size from the window.
    if (!renderer.fullscreen && !platform::GetWindowClientSize(renderer.window, &width, &height))
        width = height = 0;
    gfx::PresentParameters& parameters = renderer.presentParameters;
    // Cleared first, so that nothing of the last mode survives into a reset.
    parameters = {};
    parameters.backBufferWidth = uint32_t(width);
    parameters.backBufferHeight = uint32_t(height);
    parameters.backBufferFormat = gfx::FMT_A8R8G8B8;
    // Direct3D 9 treats a count of 0 as 1.
    parameters.backBufferCount = 0;
    parameters.multiSampleType = multisampleType;
    parameters.multiSampleQuality = 0;
    // Multisampling is allowed with this swap effect only; the back buffer's contents are
    // undefined after a Present.
    parameters.swapEffect = gfx::SWAPEFFECT_DISCARD;
    parameters.deviceWindow = renderer.window;
    parameters.windowed = renderer.fullscreen ? gfx::kFalse : gfx::kTrue;
    parameters.enableAutoDepthStencil = gfx::kTrue;
    parameters.autoDepthStencilFormat = gfx::FMT_D24S8;
    // Windowed frames are shown without waiting for the vertical retrace; fullscreen ones wait for
    // it.
    parameters.presentationInterval =
        renderer.fullscreen ? gfx::PRESENT_INTERVAL_DEFAULT : gfx::PRESENT_INTERVAL_IMMEDIATE;
    renderer.backBufferWidth = width;
    renderer.backBufferHeight = height;
}

}  // namespace

int32_t CreateRenderDevice(platform::WindowHandle window, bool fullscreen, uint32_t multisampleType, int width,
                           int height)
{
    // Equal values keep the first PresentScene from seeing a mode change and resetting the new
    // device.
    renderer.fullscreen = renderer.requestedFullscreen = fullscreen;
    renderer.window = window;
    renderer.multisampleType = multisampleType;
    BuildPresentParameters(multisampleType, width, height);

    gfx::Device* device = nullptr;
    // Without a graphics system there is no device either.
    const int32_t result = renderer.direct3D
                               ? renderer.direct3D->CreateDevice(uint32_t(settings.Adapter), uint32_t(settings.DevType),
                                                                 window, kBehaviorFlags, &renderer.presentParameters,
                                                                 &device)
                               : gfx::RESULT_FAIL;
    // On failure renderer.device stays as it was; OpenRenderer tests that pointer, not the result.
    if (result < 0 || !device) {
        platform::ShowMessage(window, "Direct3D Device creation failed!", "D3D error", platform::kMessageIconError);
        return gfx::RESULT_FAIL;
    }
    renderer.device = device;
    device->GetDeviceCaps(&renderer.caps);
    renderer.backBufferSurface = device->GetRenderTarget();
    // The major version is in bits 8 to 15 and the minor in bits 0 to 7: 0xFFFF0104 gives 1 and 4.
    renderer.pixelShaderMajor = int((renderer.caps.pixelShaderVersion >> 8) & 0xFF);
    renderer.pixelShaderMinor = int(renderer.caps.pixelShaderVersion & 0xFF);
    return gfx::RESULT_OK;
}

void ResetRenderDevice()
{
    gfx::Device* device = renderer.device;
    if (!device)
        return;
    BuildPresentParameters(renderer.multisampleType, renderer.backBufferWidth, renderer.backBufferHeight);
    // A reset fails while the plugin holds a reference to the back buffer.
    device->ReleaseSurface(renderer.backBufferSurface);
    ReportDeviceError(device->Reset(&renderer.presentParameters));
    renderer.backBufferSurface = device->GetRenderTarget();
}

void ReleaseRenderDevice()
{
    if (!renderer.device)
        return;
    // The surface is given back through the device, so this must come before the delete.
    renderer.device->ReleaseSurface(renderer.backBufferSurface);
    renderer.backBufferSurface = nullptr;
    delete renderer.device;
    // StartScene and PresentScene test this pointer, and null makes a second release do nothing.
    renderer.device = nullptr;
}

// Success and codes without a text take the default branch and show nothing, so a result can be
// passed in unchecked.
void ReportDeviceError(int32_t result)
{
    const char* text = nullptr;
    switch (result) {
    case gfx::RESULT_OUTOFVIDEOMEMORY:
        text = "Out of vid mem";
        break;
    case gfx::RESULT_DRIVERINTERNALERROR:
        text = "Driver Internal Error";
        break;
    case gfx::RESULT_DEVICELOST:
        text = "Device Lost";
        break;
    case gfx::RESULT_INVALIDCALL:
        text = "Invalid Call";
        break;
    default:
        return;
    }
    platform::ShowMessage(nullptr, text, "ERROR", platform::kMessageOk);
}
