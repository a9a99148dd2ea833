/*
 * Takes the midpoint of the parent's rectangle, clamps it to the primary screen and moves the
 * window there.
 */
#include "config/win/CentreOnParent.h"

void CentreOnParent(HWND window)
{
    const HWND parent = GetParent(window);
    if (!parent)
        return;
    RECT own, around;
    GetWindowRect(window, &own);
    GetWindowRect(parent, &around);
    const int width = own.right - own.left;
    const int height = own.bottom - own.top;

    int x = around.left + ((around.right - around.left) - width) / 2;
    int y = around.top + ((around.bottom - around.top) - height) / 2;
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;
    // These limits come after those at 0, so they win for an oversized window: 900 wide on an 800
    // screen ends at x = -100.
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    if (x + width > screenWidth)
        x = screenWidth - width;
    if (y + height > screenHeight)
        y = screenHeight - height;
    MoveWindow(window, x, y, width, height, FALSE);
}
