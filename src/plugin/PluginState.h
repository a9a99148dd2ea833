// What the host hands over, and the counters that pair start-ups with
// shut-downs.
#pragma once

#include "platform/Window.h"

#include <cstdint>

struct PluginState {
    void* moduleInstance = nullptr;
    void** windowHandleCell = nullptr;
    uint8_t* ramBase = nullptr;
    int32_t* drawDoneCell = nullptr;
    int32_t* tokenInterruptCell = nullptr;
    uint16_t* tokenCell = nullptr;
    int32_t openCount = 0;
};

extern PluginState pluginState;
extern int32_t frameCount;

extern const char kPluginName[];

// The window currently in the host's cell (null before registration).
platform::WindowHandle CurrentWindow();

void OpenShared();
void CloseShared();
