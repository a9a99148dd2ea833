// Where the settings live: the current user's registry key on Windows, a text
// file with the same value names and texts on the native build. Every call
// opens the store and closes it again before it returns.
#pragma once

#include <cstddef>

namespace platform {

constexpr size_t kSettingTextSize = 256;

// Reads the named value into text (kSettingTextSize bytes, always
// zero-terminated; a longer value is cut to 255 characters). Returns false
// when the store or the value is missing; text is then empty.
bool ReadSettingValue(const char* name, char (&text)[kSettingTextSize]);

// Stores text under the name, creating the store if needed. Failures are
// silent: the value is then not stored.
void WriteSettingValue(const char* name, const char* text);

}  // namespace platform
