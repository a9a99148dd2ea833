#include "renderer/FrameEnd.h"

#include "config/Settings.h"
#include "plugin/PluginState.h"
#include "registers/BpRegisters.h"
#include "renderer/FrameDump.h"
#include "renderer/PostProcess.h"
#include "renderer/RendererState.h"
#include "renderer/Statistics.h"
#include "renderer/TextOverlayStatistics.h"
#include "shading/ShaderCache.h"
#include "textures/TextureCache.h"
#include "vertex/DrawSubmission.h"

void EndOfFrame()
{
    const bool stageZeroTaken = postProcess.targetsCreated || settings.OverlayStats;
    RunPostProcess();
    if (settings.OverlayStats)
        DrawStatisticsOverlay();
    // Both leave a texture of their own on stage 0: the next draw binds
    // texture map 0's again.
    if (stageZeroTaken)
        bpRegisters.textureDirty[0] = true;
    DumpFrame();
    PresentScene();
    ++frameCount;
    AgePixelShaders();
    AgeTextures();
    ResetFrameStatistics();
    if (renderer.device) {
        // The whole target, with a depth range of 0 to 0 until the stream
        // loads its viewport.
        const uint32_t width = uint32_t(renderer.targetWidth), height = uint32_t(renderer.targetHeight);
        renderer.device->SetViewport({0, 0, width, height, 0.0f, 0.0f});
        renderer.device->SetScissorRect({0, 0, int32_t(width), int32_t(height)});
    }
    StartScene(false, 0, 1.0f);
    if (renderer.device)
        SelectRenderTarget();
    BindVertexStream();
}
