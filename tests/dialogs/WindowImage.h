// Pictures of the dialogs, kept as test artefacts.
#pragma once

#include <windows.h>

#include <string>

namespace dialogtest {

// Writes what the window shows, frame included, to a PNG file; false when it
// cannot be written.
bool SaveWindowImage(HWND window, const std::string& path);

}  // namespace dialogtest
