// Stores a setting where the plugin reads its settings: as REG_SZ under
// HKEY_CURRENT_USER\Software\VostrelVideo on Windows, in the core's settings
// store on the native build.
#pragma once

#include <string>

void StoreSetting(const std::string& name, const std::string& value);
