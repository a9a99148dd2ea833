// The plugin's options: one record that every part reads directly, loaded from
// and saved to the settings store.
#pragma once

#include <cstdint>

constexpr int kTexDumpPathSize = 260;

struct Settings {
    int32_t Adapter = 0;
    int32_t FullscreenRes = 4;
    int32_t Multisample = 0;
    int32_t DevType = 1;
    int32_t Postprocess = 0;
    int32_t DLOptimize = 0;
    int32_t PShaderVersion = 3;
    bool wireframe = false;
    bool OverlayStats = false;
    bool DumpTextures = false;
    bool ShowShaderErrors = false;
    bool ForceFiltering = false;
    bool UseMMX = false;
    bool Fog = false;
    int32_t WindowedRes = 4;
    char TexDumpPath[kTexDumpPathSize] = "C:\\";
    // Frame dumps: read only when present in the store, never written.
    bool DumpFrames = false;
    char FrameDumpPath[kTexDumpPathSize] = "";
};

extern Settings settings;

void LoadSettings();
void SaveSettings();

// A stored number, or the default (which is then stored) when the value is
// missing or empty.
uint32_t ReadSettingInt(const char* name, uint32_t defaultValue);
// The stored text, at most 255 characters, or the default, stored likewise.
// text must hold kSettingTextSize bytes.
void ReadSettingText(const char* name, const char* defaultText, char* text);
void WriteSettingInt(const char* name, uint32_t value);
void WriteSettingText(const char* name, const char* text);
