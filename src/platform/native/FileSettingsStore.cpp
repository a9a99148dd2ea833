// Settings as "Name=text" lines in a file: $VOSTREL_SETTINGS_FILE, or
// $XDG_CONFIG_HOME/VostrelVideo/settings.ini ($HOME/.config when unset).
#include "platform/SettingsStore.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace platform {

namespace {

std::filesystem::path SettingsFilePath()
{
    if (const char* file = std::getenv("VOSTREL_SETTINGS_FILE"); file && *file)
        return file;
    std::filesystem::path configHome;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        configHome = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        configHome = std::filesystem::path(home) / ".config";
    else
        configHome = ".";
    return configHome / "VostrelVideo" / "settings.ini";
}

std::vector<std::string> ReadLines(const std::filesystem::path& path)
{
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

// The value of a "name=" line, or null.
const std::string* FindLine(const std::vector<std::string>& lines, const std::string& prefix)
{
    for (const auto& line : lines)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return &line;
    return nullptr;
}

bool HasLineBreak(const char* text)
{
    return std::strpbrk(text, "\r\n") != nullptr;
}

}  // namespace

bool ReadSettingValue(const char* name, char (&text)[kSettingTextSize])
{
    std::memset(text, 0, sizeof text);
    const std::string prefix = std::string(name) + "=";
    const auto lines = ReadLines(SettingsFilePath());
    const std::string* line = FindLine(lines, prefix);
    if (!line)
        return false;
    std::strncpy(text, line->c_str() + prefix.size(), kSettingTextSize - 1);
    return true;
}

void WriteSettingValue(const char* name, const char* text)
{
    // A line break or '=' in a name, or a line break in a value, would turn
    // one value into several lines of the file; such values are not stored.
    if (HasLineBreak(name) || std::strchr(name, '=') || HasLineBreak(text))
        return;
    const auto path = SettingsFilePath();
    const std::string prefix = std::string(name) + "=";
    auto lines = ReadLines(path);
    bool replaced = false;
    for (auto& line : lines) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            line = prefix + text;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        lines.push_back(prefix + text);

    std::error_code error;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), error);
    // Written beside the file and renamed over it, so a failed write never
    // leaves a half-written settings file.
    const auto temporary = path.string() + ".new";
    {
        std::ofstream file(temporary, std::ios::trunc);
        for (const auto& line : lines)
            file << line << '\n';
        if (!file.flush())
            return;
    }
    std::filesystem::rename(temporary, path, error);
}

}  // namespace platform
