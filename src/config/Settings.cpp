/*
 * Loads the global settings from the platform's store of named texts and writes them back. Numbers
 * and flags are stored as hexadecimal text, and the general read helpers write the default
 * whenever a value is missing or empty, so a first load also fills the store. LoadSettings
 * corrects some values in memory only; they reach the store with the next SaveSettings, which
 * writes whatever the global holds and so belongs after a load. The two frame-dump settings are
 * loaded but not saved here.
 */
#include "config/Settings.h"

#include "platform/Cpu.h"
#include "platform/SettingsStore.h"

#include <cstdio>
#include <cstring>

Settings settings;

namespace {

// Hexadecimal digits with an optional "0x", up to the first other character.
uint32_t ParseHex(const char* text)
{
    // text[1] is looked at only after a '0', so an empty string is not read past its end.
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text += 2;
    uint32_t value = 0;
    for (; *text; ++text) {
        const char c = *text;
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = uint32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = uint32_t(c - 'A' + 10);
        else
            break;
        // "1F" gives 1 * 16 + 15 = 31. Beyond eight digits the value wraps and keeps the last
        // eight; text that starts with no digit gives 0.
        value = value * 16 + digit;
    }
    return value;
}

bool ReadBool(const char* name, bool defaultValue)
{
    return ReadSettingInt(name, defaultValue ? 1 : 0) != 0;
}

int32_t ReadInt(const char* name, int32_t defaultValue)
{
    // The casts carry negative values through the store: -1 is written as 0xFFFFFFFF and comes
    // back as -1.
    return int32_t(ReadSettingInt(name, uint32_t(defaultValue)));
}

void CopyPath(char (&field)[kTexDumpPathSize], const char* text)
{
    // strncpy adds no terminator when the text fills the field, hence the explicit one; longer
    // paths are cut.
    std::strncpy(field, text, kTexDumpPathSize - 1);
    field[kTexDumpPathSize - 1] = '\0';
}

// The frame-dump values are only read when present: a missing value means off
// and is not created.
void LoadFrameDumpSettings()
{
    char text[platform::kSettingTextSize];
    settings.DumpFrames = platform::ReadSettingValue("DumpFrames", text) && text[0] && ParseHex(text) != 0;
    if (platform::ReadSettingValue("FrameDumpPath", text))
        CopyPath(settings.FrameDumpPath, text);
    else
        settings.FrameDumpPath[0] = '\0';
}

}  // namespace

uint32_t ReadSettingInt(const char* name, uint32_t defaultValue)
{
    char text[platform::kSettingTextSize];
    // Text that is present but not hexadecimal counts as 0 and does not fall back to the default.
    if (platform::ReadSettingValue(name, text) && text[0])
        return ParseHex(text);
    WriteSettingInt(name, defaultValue);
    return defaultValue;
}

void ReadSettingText(const char* name, const char* defaultText, char* text)
{
    char stored[platform::kSettingTextSize];
    if (platform::ReadSettingValue(name, stored) && stored[0]) {
        // Copies the whole array, so the caller's buffer must hold kSettingTextSize bytes however
        // short the text is.
        std::memcpy(text, stored, sizeof stored);
        return;
    }
    WriteSettingText(name, defaultText);
    std::strncpy(text, defaultText, platform::kSettingTextSize - 1);
    text[platform::kSettingTextSize - 1] = '\0';
}

void WriteSettingInt(const char* name, uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%.8X", value);
    platform::WriteSettingValue(name, text);
}

void WriteSettingText(const char* name, const char* text)
{
    platform::WriteSettingValue(name, text);
}

void LoadSettings()
{
    // Defaults come from a fresh object, so values from an earlier load cannot act as defaults in
    // this one.
    const Settings defaults;
    settings.Adapter = ReadInt("Adapter", defaults.Adapter);
    settings.DevType = ReadInt("DevType", defaults.DevType);
    settings.WindowedRes = ReadInt("WindowedRes", defaults.WindowedRes);
    settings.FullscreenRes = ReadInt("FullscreenRes", defaults.FullscreenRes);
    settings.PShaderVersion = ReadInt("PShaderVersion", defaults.PShaderVersion);
    if (settings.DevType != 1 && settings.DevType != 2)
        settings.DevType = 1;
    if (settings.Adapter == -1)
        settings.Adapter = 0;

    settings.OverlayStats = ReadBool("OverlayStats", defaults.OverlayStats);
    settings.Postprocess = ReadInt("Postprocess", defaults.Postprocess);
    settings.DLOptimize = ReadInt("DLOptimize", defaults.DLOptimize);
    settings.DumpTextures = ReadBool("DumpTextures", defaults.DumpTextures);
    settings.ShowShaderErrors = ReadBool("ShowShaderErrors", defaults.ShowShaderErrors);
    settings.Multisample = ReadInt("Multisample", defaults.Multisample);

    char path[platform::kSettingTextSize];
    ReadSettingText("TexDumpPath", defaults.TexDumpPath, path);
    CopyPath(settings.TexDumpPath, path);

    settings.ForceFiltering = ReadBool("ForceFiltering", defaults.ForceFiltering);
    // The setting is read first so that its default is still created on a processor without MMX;
    // there it loads as off, and the next save stores off.
    settings.UseMMX = ReadBool("UseMMX", defaults.UseMMX) && platform::CpuHasMmx();
    settings.Fog = ReadBool("Fog", defaults.Fog);

    LoadFrameDumpSettings();
}

void SaveSettings()
{
    WriteSettingInt("Adapter", uint32_t(settings.Adapter));
    WriteSettingInt("DevType", uint32_t(settings.DevType));
    WriteSettingInt("WindowedRes", uint32_t(settings.WindowedRes));
    WriteSettingInt("FullscreenRes", uint32_t(settings.FullscreenRes));
    WriteSettingInt("PShaderVersion", uint32_t(settings.PShaderVersion));
    WriteSettingInt("OverlayStats", settings.OverlayStats);
    WriteSettingInt("Postprocess", uint32_t(settings.Postprocess));
    WriteSettingInt("DLOptimize", uint32_t(settings.DLOptimize));
    WriteSettingInt("DumpTextures", settings.DumpTextures);
    WriteSettingText("TexDumpPath", settings.TexDumpPath);
    WriteSettingInt("ShowShaderErrors", settings.ShowShaderErrors);
    WriteSettingInt("Multisample", uint32_t(settings.Multisample));
    WriteSettingInt("ForceFiltering", settings.ForceFiltering);
    WriteSettingInt("UseMMX", settings.UseMMX);
    WriteSettingInt("Fog", settings.Fog);
}
