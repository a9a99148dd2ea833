// The overlay font of the native build: stb_easy_font's stroke characters
// (Debian's libstb-dev), four bitmap pixels to one of its units, which makes
// cells 48 pixels high, the em height of the Windows face at 96 dots per inch.
#include "platform/OverlayFontBitmap.h"

#include <stb/stb_easy_font.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

struct OverlayFontBitmap {
    int scale;
    std::vector<uint32_t> pixels;
};

namespace {

constexpr int kUnitPixels = 4;
constexpr uint32_t kWhite = 0x00FFFFFF;

// stb_easy_font's vertices: four to a quad, each x, y, z and a colour.
struct StrokeVertex {
    float x, y, z;
    unsigned char color[4];
};

void FillQuad(OverlayFontBitmap* bitmap, const StrokeVertex* quad, int x, int y)
{
    const int left = std::max(0, x + int(std::lround(quad[0].x * float(bitmap->scale))));
    const int top = std::max(0, y + int(std::lround(quad[0].y * float(bitmap->scale))));
    const int right = std::min(kOverlayFontBitmapSize, x + int(std::lround(quad[2].x * float(bitmap->scale))));
    const int bottom = std::min(kOverlayFontBitmapSize, y + int(std::lround(quad[2].y * float(bitmap->scale))));
    for (int row = top; row < bottom; ++row)
        std::fill_n(&bitmap->pixels[size_t(row) * kOverlayFontBitmapSize + size_t(left)], std::max(0, right - left),
                    kWhite);
}

}  // namespace

OverlayFontBitmap* CreateOverlayFontBitmap(float fontScale)
{
    const int scale = int(float(kUnitPixels) * fontScale);
    if (scale <= 0)
        return nullptr;
    return new OverlayFontBitmap{scale, std::vector<uint32_t>(size_t(kOverlayFontBitmapSize) * kOverlayFontBitmapSize)};
}

CharacterSize MeasureOverlayCharacter(OverlayFontBitmap* bitmap, char character)
{
    char text[2] = {character, '\0'};
    return {stb_easy_font_width(text) * bitmap->scale, stb_easy_font_height(text) * bitmap->scale};
}

void DrawOverlayCharacter(OverlayFontBitmap* bitmap, char character, int x, int y)
{
    char text[2] = {character, '\0'};
    // The most quads a character has is well below this.
    StrokeVertex quads[4 * 64];
    const int count = stb_easy_font_print(0, 0, text, nullptr, quads, int(sizeof quads));
    for (int quad = 0; quad < count; ++quad)
        FillQuad(bitmap, &quads[4 * quad], x, y);
}

const uint32_t* OverlayFontPixels(OverlayFontBitmap* bitmap)
{
    return bitmap->pixels.data();
}

void ReleaseOverlayFontBitmap(OverlayFontBitmap* bitmap)
{
    delete bitmap;
}

}  // namespace platform
