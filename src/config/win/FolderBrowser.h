// The shell's folder browser.
#pragma once

#include <windows.h>

#include <string>

// The file-system path of the folder the user chooses, or the empty text
// when the browser is cancelled.
std::string ChooseFolder(HWND owner, const char* title);
