// Every frame is drawn between a StartScene and a PresentScene.
#include "renderer/RendererState.h"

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
    if (renderer.device) {
        renderer.device->EndScene();
        renderer.device->Present();
    }
    // Only device creation asks for a mode; a change takes a reset.
    if (renderer.requestedFullscreen != renderer.fullscreen) {
        renderer.fullscreen = renderer.requestedFullscreen;
        ResetRenderDevice();
    }
}
