/*
 * Loads the plugin DLL from a path fixed at build time and fills a table of function pointers from
 * its exports. The first failure is reported on standard error and ends the work, so the pointers
 * after a missing export keep their old values.
 */
#include "PluginLibrary.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace dialogtest {

namespace {

template <typename Function>
bool Resolve(HMODULE module, const char* name, Function& function)
{
    const FARPROC address = GetProcAddress(module, name);
    if (!address) {
        std::fprintf(stderr, "the plugin has no export %s\n", name);
        return false;
    }
    // The step through void* keeps compilers from warning about a cast between unrelated function
    // types.
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(address));
    return true;
}

}  // namespace

bool LoadPlugin(PluginLibrary& plugin)
{
    // LoadLibrary wants backslashes in a path.
    std::string path = VOSTREL_PLUGIN_PATH;
    std::replace(path.begin(), path.end(), '/', '\\');
    plugin.module = LoadLibraryA(path.c_str());
    if (!plugin.module) {
        std::fprintf(stderr, "cannot load %s (error %lu)\n", path.c_str(), GetLastError());
        return false;
    }
    return Resolve(plugin.module, "RegisterPlugin", plugin.registerPlugin) &&
           Resolve(plugin.module, "GXOpen", plugin.open) && Resolve(plugin.module, "GXClose", plugin.close) &&
           Resolve(plugin.module, "GXConfigure", plugin.configure) &&
           Resolve(plugin.module, "GXAbout", plugin.about);
}

}  // namespace dialogtest
