// The eight functions the host calls.
#include "plugin/Plugin.h"

#include "config/Dialogs.h"
#include "fifo/DataReader.h"
#include "fifo/GxFifo.h"
#include "plugin/PluginState.h"
#include "registers/BpRegisters.h"
#include "renderer/RendererState.h"
#include "textures/TextureCache.h"
#include "vertex/DecodedVertexList.h"
#include "vertex/DrawSubmission.h"

GX_EXPORT void RegisterPlugin(PluginRegistration* registration)
{
    // Keeps the address of the host's cell, not its content, so CurrentWindow sees a window the
    // host stores later.
    pluginState.windowHandleCell = registration->windowHandleCell;
    pluginState.ramBase = registration->ramBase;
    registration->pluginType = 1;
    registration->pluginName = kPluginName;
}

GX_EXPORT int32_t GXOpen(void)
{
    frameCount = 0;
    CreateFifo();
    // Comes before OpenRenderer because it starts the graphics system and loads the settings.
    OpenShared();
    OpenRenderer();
    InitTextureCache();
    ResetBpRegisters();
    VertexPipelineInit();
    currentReader = &fifoReader;
    // Allocated by the first open and kept for later ones; when it cannot be
    // had, draws decode nothing.
    if (!decodedVertexList.IsAllocated())
        decodedVertexList.Allocate(kDecodedListCapacity);
    return 1;
}

GX_EXPORT void GXClose(void)
{
    // Draw buffers and textures go while the renderer is still open; CloseShared comes last
    // because it may stop Direct3D.
    ReleaseDrawBuffers();
    ShutdownTextureCache();
    CloseRenderer();
    FreeFifo();
    CloseShared();
}

GX_EXPORT void GXWriteFifo(const uint8_t* data, uint32_t length)
{
    WriteFifo(data, length);
}

GX_EXPORT void GXSetTokens(int32_t* drawDoneCell, int32_t* tokenInterruptCell, uint16_t* tokenCell)
{
    pluginState.drawDoneCell = drawDoneCell;
    pluginState.tokenInterruptCell = tokenInterruptCell;
    pluginState.tokenCell = tokenCell;
}

GX_EXPORT void GXConfigure(void)
{
    const platform::WindowHandle owner = CurrentWindow();
    // Counts as an opening of its own, so the sheet can run with the plugin closed. During a
    // session the count stays above zero, and the CloseShared below leaves Direct3D running.
    OpenShared();
    RunConfigurationSheet(owner);
    CloseShared();
}

GX_EXPORT int32_t GXAbout(void)
{
    return RunAboutBox(CurrentWindow());
}

GX_EXPORT void GXSaveLoad(void)
{
}
