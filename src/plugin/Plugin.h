// The plugin's exported interface: what the host emulator calls.
#pragma once

#include <cstdint>

#ifdef _WIN32
#define GX_EXPORT extern "C" __declspec(dllexport)
#else
#define GX_EXPORT extern "C"
#endif

// Filled in by the host and by RegisterPlugin. On the 32-bit Windows build
// these are four 32-bit fields; the native build keeps pointer-sized ones.
struct PluginRegistration {
    void** windowHandleCell;  // host's cell holding the output window
    uint8_t* ramBase;         // byte 0 of emulated main memory (32 MiB)
    uintptr_t pluginType;     // set to 1
    const char* pluginName;
};

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(PluginRegistration) == 16, "the host expects four 32-bit fields");
#endif

GX_EXPORT void RegisterPlugin(PluginRegistration* registration);
GX_EXPORT int32_t GXOpen(void);
GX_EXPORT void GXClose(void);
GX_EXPORT void GXWriteFifo(const uint8_t* data, uint32_t length);
GX_EXPORT void GXSetTokens(int32_t* drawDoneCell, int32_t* tokenInterruptCell, uint16_t* tokenCell);
GX_EXPORT void GXConfigure(void);
GX_EXPORT int32_t GXAbout(void);
GX_EXPORT void GXSaveLoad(void);
