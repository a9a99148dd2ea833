// The statistics overlay: one line per counter, drawn at the frame end while
// the OverlayStats setting is on.
#pragma once

#include <string>

// The 18 lines of the overlay, each ending in a newline.
std::string FormatStatisticsText();
// Opaque cyan, 20 pixels to a line, from 30 pixels below the top left corner.
void DrawStatisticsOverlay();
