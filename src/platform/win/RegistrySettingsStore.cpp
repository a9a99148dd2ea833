// Settings as REG_SZ values under HKEY_CURRENT_USER\Software\VostrelVideo.
#include "platform/SettingsStore.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace platform {

namespace {

const char kSettingsKey[] = "Software\\VostrelVideo";

}  // namespace

bool ReadSettingValue(const char* name, char (&text)[kSettingTextSize])
{
    std::memset(text, 0, sizeof text);
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return false;
    // One byte stays zero, so the text is terminated whatever was stored.
    DWORD size = kSettingTextSize - 1;
    LONG result = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
    if (result == ERROR_MORE_DATA) {
        // Longer than the buffer: read it whole and keep the first 255 bytes.
        std::vector<BYTE> whole(size + 1, 0);
        result = RegQueryValueExA(key, name, nullptr, nullptr, whole.data(), &size);
        if (result == ERROR_SUCCESS)
            std::memcpy(text, whole.data(), kSettingTextSize - 1);
    }
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

void WriteSettingValue(const char* name, const char* text)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS &&
        RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), DWORD(std::strlen(text)));
    RegCloseKey(key);
}

}  // namespace platform
