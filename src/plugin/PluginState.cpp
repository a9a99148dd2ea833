/*
 * Holds the plugin's global state and counts its openings. The first OpenShared starts Direct3D
 * and fills the colour tables, and the CloseShared that brings the count back to zero stops
 * Direct3D. Settings are reloaded at each opening, and every CloseShared must pair with an earlier
 * OpenShared.
 */
#include "plugin/PluginState.h"

#include "config/Settings.h"
#include "plugin/ExpansionTables.h"
#include "renderer/RendererState.h"

PluginState pluginState;
int32_t frameCount = 0;

const char kPluginName[] = "Vostrel DX9 Video Plugin (1.0)";

platform::WindowHandle CurrentWindow()
{
    return pluginState.windowHandleCell ? *pluginState.windowHandleCell : nullptr;
}

void OpenShared()
{
    if (pluginState.openCount == 0) {
        // Without the graphics system the plugin runs on and draws nothing.
        StartDirect3D();
        FillExpansionTables();
    }
    ++pluginState.openCount;
    LoadSettings();
}

void CloseShared()
{
    if (--pluginState.openCount == 0)
        StopDirect3D();
}
