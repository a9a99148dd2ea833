// The plugin DLL as a host loads it: LoadLibrary and its exports by name.
#pragma once

#include "plugin/Plugin.h"

#include <windows.h>

namespace dialogtest {

struct PluginLibrary {
    HMODULE module = nullptr;
    void (*registerPlugin)(PluginRegistration*) = nullptr;
    int32_t (*open)() = nullptr;
    void (*close)() = nullptr;
    void (*configure)() = nullptr;
    int32_t (*about)() = nullptr;
};

// Loads the DLL that the build made; false (with a message on standard
// error) when it or one of the exports cannot be had.
bool LoadPlugin(PluginLibrary& plugin);

}  // namespace dialogtest
