#include "renderer/RendererState.h"

#include "config/Settings.h"
#include "plugin/PluginState.h"
#include "platform/DeviceFactory.h"
#include "platform/MessageBox.h"

RendererState renderer;

namespace {

constexpr int kEfbWidth = 640;
constexpr int kEfbHeight = 480;

void SetDefaultRenderStates()
{
    gfx::Device* device = renderer.device;
    device->SetRenderState(gfx::RS_LIGHTING, gfx::kFalse);
    device->SetRenderState(gfx::RS_SHADEMODE, gfx::SHADE_GOURAUD);
    device->SetRenderState(gfx::RS_ALPHABLENDENABLE, gfx::kFalse);
    device->SetRenderState(gfx::RS_FOGENABLE, gfx::kFalse);
    settings.Postprocess = 0;
    StartScene(true, 0x00000000, 1.0f);
}

}  // namespace

void AttachDevice(gfx::Device* device, int backBufferWidth, int backBufferHeight)
{
    renderer.device = device;
    renderer.backBufferWidth = backBufferWidth;
    renderer.backBufferHeight = backBufferHeight;
    renderer.inScene = false;
    renderer.backBufferSurface = device->GetRenderTarget();
    const gfx::Viewport viewport = device->GetViewport();
    renderer.targetWidth = float(viewport.width);
    renderer.targetHeight = float(viewport.height);
    renderer.efbScaleX = float(backBufferWidth) * (1.0f / kEfbWidth);
    renderer.efbScaleY = float(backBufferHeight) * (1.0f / kEfbHeight);
}

void DetachDevice()
{
    if (!renderer.device)
        return;
    renderer.device->ReleaseSurface(renderer.backBufferSurface);
    renderer.backBufferSurface = nullptr;
    platform::DestroyRenderingDevice(renderer.device);
    renderer.device = nullptr;
    renderer.inScene = false;
}

void OpenRenderer()
{
    renderer.window = CurrentWindow();
    int width = kEfbWidth, height = kEfbHeight;
    platform::GetWindowClientSize(renderer.window, &width, &height);
    gfx::Device* device = platform::CreateRenderingDevice(renderer.window, width, height);
    if (!device) {
        platform::ShowMessage(renderer.window, "Direct3D Device creation failed!", "D3D error",
                              platform::kMessageIconError);
        return;
    }
    AttachDevice(device, width, height);
    SetDefaultRenderStates();
}

void CloseRenderer()
{
    PresentScene();
    DetachDevice();
}

bool StartScene(bool clear, uint32_t clearColor, float clearDepth)
{
    if (renderer.inScene)
        return false;
    renderer.inScene = true;
    if (!renderer.device)
        return false;
    if (clear)
        renderer.device->Clear(gfx::CLEAR_TARGET | gfx::CLEAR_ZBUFFER | gfx::CLEAR_STENCIL, clearColor, clearDepth,
                               0);
    renderer.device->BeginScene();
    return true;
}

void PresentScene()
{
    if (!renderer.inScene)
        return;
    renderer.inScene = false;
    if (!renderer.device)
        return;
    renderer.device->EndScene();
    renderer.device->Present();
}

gfx::Surface* GetBackBufferSurface()
{
    return renderer.backBufferSurface;
}
