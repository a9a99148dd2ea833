// The bitmap that the text overlay's font atlas is drawn in: white characters
// on black in a square of 32-bit pixels. Windows draws them with GDI in the
// "Tahoma" face at 36 points; the native build, which has no GDI, draws a
// small built-in stroke font in cells of the same height at 96 dots per inch,
// so that the atlas layout and the text quads work the same there.
#pragma once

#include <cstdint>

namespace platform {

constexpr int kOverlayFontBitmapSize = 512;

struct CharacterSize {
    int width;
    int height;
};

struct OverlayFontBitmap;

// A black bitmap with the face selected; null when the face cannot be made.
// fontScale multiplies the display's vertical resolution.
OverlayFontBitmap* CreateOverlayFontBitmap(float fontScale);
CharacterSize MeasureOverlayCharacter(OverlayFontBitmap* bitmap, char character);
// Draws the character with its cell's top left corner at (x, y), clipped to
// the bitmap.
void DrawOverlayCharacter(OverlayFontBitmap* bitmap, char character, int x, int y);
// The pixels, 0x00RRGGBB, row by row from the top, kOverlayFontBitmapSize to
// a row; every character drawn so far is in them.
const uint32_t* OverlayFontPixels(OverlayFontBitmap* bitmap);
void ReleaseOverlayFontBitmap(OverlayFontBitmap* bitmap);

}  // namespace platform
