// The device's life from GXOpen to GXClose: creation in the host's window,
// the starting state and the first scene; at close, the last scene and the
// release of everything made on the device.
#include "renderer/RendererState.h"

#include "config/Resolutions.h"
#include "config/Settings.h"
#include "plugin/PluginState.h"
#include "renderer/PostProcess.h"
#include "renderer/TextOverlay.h"
#include "shading/ShaderCache.h"
#include "vertex/DrawSubmission.h"

#include <chrono>
#include <thread>

namespace {

constexpr int kEfbWidth = 640;
constexpr int kEfbHeight = 480;

// FullscreenRes selects a resolution; an unknown index takes 640 x 480.
constexpr int kDefaultResolution = 4;

// Multisample selects one of these sample counts; an unknown index takes none.
constexpr uint32_t kMultisampleTypes[] = {0, 2, 4, 6};

Resolution FullscreenResolution(int32_t index)
{
    return kResolutions[index >= 0 && index < kResolutionCount ? index : kDefaultResolution];
}

uint32_t MultisampleType(int32_t index)
{
    const int count = int(sizeof kMultisampleTypes / sizeof kMultisampleTypes[0]);
    return index >= 0 && index < count ? kMultisampleTypes[index] : gfx::MULTISAMPLE_NONE;
}

// The pixel-shader level (the PShaderVersion scale) that the device supports.
int SupportedPixelShaderLevel(int major, int minor)
{
    if (major >= 3)
        return 4;
    if (major == 2)
        return 3;
    if (major == 1)
        return minor >= 4 ? 2 : minor >= 1 ? 1 : 0;
    return 0;
}

void SetIdentityTransforms()
{
    renderer.device->SetTransform(gfx::TS_VIEW, gfx::kIdentityMatrix);
    renderer.device->SetTransform(gfx::TS_WORLD, gfx::kIdentityMatrix);
    renderer.efbScaleX = float(GetBackBufferWidth()) * (1.0f / kEfbWidth);
    renderer.efbScaleY = float(GetBackBufferHeight()) * (1.0f / kEfbHeight);
}

void SetDefaultRenderStates()
{
    gfx::Device* device = renderer.device;
    device->SetRenderState(gfx::RS_LIGHTING, gfx::kFalse);
    device->SetRenderState(gfx::RS_SHADEMODE, gfx::SHADE_GOURAUD);
    device->SetRenderState(gfx::RS_ALPHABLENDENABLE, gfx::kFalse);
    device->SetRenderState(gfx::RS_FOGENABLE, gfx::kFalse);
    SetIdentityTransforms();
    // In memory only: post-processing starts when the settings are loaded again.
    settings.Postprocess = 0;
    RememberTargets();
    SelectRenderTarget();
    StartScene(true, 0x00000000, 1.0f);
    // The draw buffers do not exist yet; creating them binds them again.
    BindVertexStream();
}

}  // namespace

void OpenRenderer()
{
    const Resolution fullscreen = FullscreenResolution(settings.FullscreenRes);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    CreateRenderDevice(CurrentWindow(), false, MultisampleType(settings.Multisample), fullscreen.width,
                       fullscreen.height);
    if (!renderer.device)
        return;

    const int level = SupportedPixelShaderLevel(renderer.pixelShaderMajor, renderer.pixelShaderMinor);
    if (settings.PShaderVersion > level)
        settings.PShaderVersion = level;

    const gfx::Viewport viewport = renderer.device->GetViewport();
    renderer.targetWidth = float(viewport.width);
    renderer.targetHeight = float(viewport.height);
    CreateOverlayFont();
    SetDefaultRenderStates();
}

void CloseRenderer()
{
    ReleaseOverlayFont();
    PresentScene();
    ReleasePostProcessing();
    // Cached shaders belong to this device: they go before it does.
    ReleaseShaderCaches();
    ReleaseRenderDevice();
}
