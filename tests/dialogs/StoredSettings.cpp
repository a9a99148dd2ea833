/*
 * Clears, writes and reads text values under one registry key of the current user. A failed write
 * is silent, while a failed read comes back as a text in parentheses that shows up in a test's
 * comparison.
 */
#include "StoredSettings.h"

#include <windows.h>


namespace dialogtest {

namespace {

const char kSettingsKey[] = "Software\\VostrelVideo";

}  // namespace

void ClearStoredSettings()
{
    RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsKey);
}

void StoreSetting(const char* name, const std::string& text)
{
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), DWORD(text.size()));
    RegCloseKey(key);
}

std::string StoredSetting(const char* name)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return "(missing)";
    char text[1024] = {};
    // The byte held back in a zeroed buffer guarantees a terminator even when the stored data has
    // none. Data over 1023 bytes makes the query fail and reads as missing.
    DWORD size = sizeof text - 1;
    DWORD type = 0;
    const LONG result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return "(missing)";
    if (type != REG_SZ)
        return "(not REG_SZ)";
    return std::string(text);
}

}  // namespace dialogtest
