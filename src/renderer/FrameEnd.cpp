#include "renderer/FrameEnd.h"

#include "plugin/PluginState.h"
#include "renderer/RendererState.h"
#include "renderer/Statistics.h"

void EndOfFrame()
{
    PresentScene();
    ++frameCount;
    ResetFrameStatistics();
    if (renderer.device) {
        const uint32_t width = uint32_t(renderer.backBufferWidth), height = uint32_t(renderer.backBufferHeight);
        renderer.device->SetViewport({0, 0, width, height, 0.0f, 1.0f});
        renderer.device->SetScissorRect({0, 0, int32_t(width), int32_t(height)});
    }
    StartScene(false, 0, 1.0f);
}
