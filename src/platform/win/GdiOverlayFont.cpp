// The overlay font drawn with GDI: a memory device context with a top-down
// 32-bit DIB section and an antialiased "Tahoma" of 36 points at the
// display's vertical resolution.
#include "platform/OverlayFontBitmap.h"

#include <windows.h>

namespace platform {

// Owns the context, the bitmap and the font. The two previous handles are the objects the context
// was created with, kept so that they can be selected back before deletion. pixels points into the
// DIB section's own memory, so it is valid only while bitmap exists.
struct OverlayFontBitmap {
    HDC context;
    HBITMAP bitmap;
    HFONT font;
    HGDIOBJ previousBitmap;
    HGDIOBJ previousFont;
    uint32_t* pixels;
};

namespace {

constexpr int kPointSize = 36;
constexpr int kPointsPerInch = 72;

}  // namespace

OverlayFontBitmap* CreateOverlayFontBitmap(float fontScale)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kOverlayFontBitmapSize;
    info.bmiHeader.biHeight = -kOverlayFontBitmapSize;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    const HDC context = CreateCompatibleDC(nullptr);
    if (!context)
        return nullptr;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(context, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    SetMapMode(context, MM_TEXT);

    // A negative height asks GDI for the character height without internal leading. At 96 dots per
    // inch and a scale of 1 this is -MulDiv(36, 96, 72) = -48; MM_TEXT makes that 48 pixels.
    const int height = -MulDiv(kPointSize, int(float(GetDeviceCaps(context, LOGPIXELSY)) * fontScale),
                               kPointsPerInch);
    const HFONT font = CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH,
                                   "Tahoma");
    // Either creation can fail alone, so each handle is tested before it is freed. Nothing has
    // been selected into the context yet.
    if (!bitmap || !font) {
        if (font)
            DeleteObject(font);
        if (bitmap)
            DeleteObject(bitmap);
        DeleteDC(context);
        return nullptr;
    }

    // Braced initialisers run left to right, and SelectObject returns the object it displaces, so
    // the context's original bitmap and font land in the previous fields.
    auto* fontBitmap = new OverlayFontBitmap{context, bitmap, font, SelectObject(context, bitmap),
                                             SelectObject(context, font), static_cast<uint32_t*>(bits)};
    // White on black makes the colour channels of a pixel carry the glyph's antialiased coverage.
    SetTextColor(context, RGB(255, 255, 255));
    SetBkColor(context, RGB(0, 0, 0));
    SetTextAlign(context, TA_LEFT);
    return fontBitmap;
}

CharacterSize MeasureOverlayCharacter(OverlayFontBitmap* bitmap, char character)
{
    SIZE size = {};
    GetTextExtentPoint32A(bitmap->context, &character, 1, &size);
    return {int(size.cx), int(size.cy)};
}

void DrawOverlayCharacter(OverlayFontBitmap* bitmap, char character, int x, int y)
{
    ExtTextOutA(bitmap->context, x, y, ETO_OPAQUE | ETO_CLIPPED, nullptr, &character, 1, nullptr);
}

const uint32_t* OverlayFontPixels(OverlayFontBitmap* bitmap)
{
    // GDI may still hold drawing back in its batch.
    GdiFlush();
    return bitmap->pixels;
}

void ReleaseOverlayFontBitmap(OverlayFontBitmap* bitmap)
{
    if (!bitmap)
        return;
    // A bitmap or font should not be deleted while a context has it selected, so the original
    // objects go back in first.
    SelectObject(bitmap->context, bitmap->previousBitmap);
    SelectObject(bitmap->context, bitmap->previousFont);
    DeleteDC(bitmap->context);
    DeleteObject(bitmap->bitmap);
    DeleteObject(bitmap->font);
    delete bitmap;
}

}  // namespace platform
