// The plugin's values under HKEY_CURRENT_USER\Software\VostrelVideo, read
// and written as the tests set them up and check them.
#pragma once

#include <string>

namespace dialogtest {

// Removes the key with all its values.
void ClearStoredSettings();
// Stores the text as a REG_SZ value, the plugin's format ("0x00000001").
void StoreSetting(const char* name, const std::string& text);
// The stored text, or "(missing)".
std::string StoredSetting(const char* name);

}  // namespace dialogtest
