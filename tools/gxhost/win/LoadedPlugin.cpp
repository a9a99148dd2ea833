// The Windows host loads the plugin DLL (by default VostrelDX9.dll beside
// gxhost.exe) and looks up its exports by their undecorated names.
#include "HostOptions.h"
#include "PluginExports.h"

#include <windows.h>

#include <algorithm>

const HostCapabilities kHostCapabilities = {
    /*loadsPluginFile=*/true,
    /*dumpsFrames=*/true,
};

namespace {

std::string DefaultPluginPath()
{
    // GetModuleFileNameA returns the length without the terminating zero, so path and length
    // together give exactly the executable's path.
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string executable(path, length);
    // The + 1 keeps the separator. Without any separator find_last_of gives npos, npos + 1 wraps
    // to 0, and the bare DLL name is left.
    return executable.substr(0, executable.find_last_of("\\/") + 1) + "VostrelDX9.dll";
}

// Function is deduced from the field passed in, so each export gets its own pointer type. The
// lookup goes by name alone and can't check that the signature matches.
template <typename Function>
bool Resolve(HMODULE module, const char* name, Function& function, std::string& error)
{
    const FARPROC address = GetProcAddress(module, name);
    if (!address) {
        error = std::string("the plugin has no export ") + name;
        return false;
    }
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(address));
    return true;
}

}  // namespace

bool BindPlugin(const std::string& pluginPath, PluginExports& exports, std::string& error)
{
    // LoadLibrary wants backslashes in a path.
    std::string file = pluginPath.empty() ? DefaultPluginPath() : pluginPath;
    std::replace(file.begin(), file.end(), '/', '\\');
    // The module handle is not kept and the DLL is not freed here, because the pointers in exports
    // point into it.
    const HMODULE module = LoadLibraryA(file.c_str());
    if (!module) {
        error = "cannot load the plugin " + file + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    // The && chain stops at the first missing export, so error names that one. The fields before
    // it are already filled, so exports is complete only when true is returned.
    return Resolve(module, "RegisterPlugin", exports.registerPlugin, error) &&
           Resolve(module, "GXOpen", exports.open, error) && Resolve(module, "GXClose", exports.close, error) &&
           Resolve(module, "GXWriteFifo", exports.writeFifo, error) &&
           Resolve(module, "GXSetTokens", exports.setTokens, error);
}
