// Settings go into the registry key that the plugin reads, as REG_SZ values
// whose stored size is the text's length without a terminating zero, as the
// plugin itself stores them.
#include "HostSettings.h"

#include <windows.h>

void StoreSetting(const std::string& name, const std::string& value)
{
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\VostrelVideo", 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), DWORD(value.size()));
    RegCloseKey(key);
}
