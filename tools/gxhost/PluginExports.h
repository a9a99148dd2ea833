// The exports that the host calls. The Windows host looks them up in the
// plugin DLL; the native host is linked with the core and takes them directly.
#pragma once

#include "plugin/Plugin.h"

#include <string>

struct PluginExports {
    decltype(&RegisterPlugin) registerPlugin = nullptr;
    decltype(&GXOpen) open = nullptr;
    decltype(&GXClose) close = nullptr;
    decltype(&GXWriteFifo) writeFifo = nullptr;
    decltype(&GXSetTokens) setTokens = nullptr;
};

// pluginPath empty: the build's default. False with a one-line reason when
// the plugin cannot be loaded or lacks an export.
bool BindPlugin(const std::string& pluginPath, PluginExports& exports, std::string& error);
