// Placing a dialog over the window it belongs to.
#pragma once

#include <windows.h>

// Moves the window so that it is centred on its parent (for a pop-up: its
// owner), but kept on the screen; its size stays. Does nothing for a window
// without one.
void CentreOnParent(HWND window);
