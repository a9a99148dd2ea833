/*
 * Stores the module handle at each DllMain call and reports success.
 */
#include "plugin/PluginState.h"

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD, LPVOID)
{
    pluginState.moduleInstance = instance;
    return TRUE;
}
