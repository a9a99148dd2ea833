/*
 * Copies a window's pixels into a 32-bit memory bitmap with GDI, then has the Windows Imaging
 * Component encode that memory as a PNG file. The encoding steps form one chain of checks: the
 * first failure skips the rest, leaves the result false and still reaches the clean-up below.
 */
#include "WindowImage.h"

#include <wincodec.h>

namespace dialogtest {

bool SaveWindowImage(HWND window, const std::string& path)
{
    RECT frame;
    GetWindowRect(window, &frame);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;

    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;  // top row first
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    // The window DC, unlike a client DC, starts at the corner of the frame, which matches the size
    // taken from GetWindowRect.
    const HDC windowDc = GetWindowDC(window);
    const HDC memoryDc = CreateCompatibleDC(windowDc);
    const HBITMAP bitmap = CreateDIBSection(windowDc, &format, DIB_RGB_COLORS, &pixels, nullptr, 0);
    const HGDIOBJ previous = SelectObject(memoryDc, bitmap);
    BitBlt(memoryDc, 0, 0, width, height, windowDc, 0, 0, SRCCOPY);
    // GDI may batch its calls, so the blit must be flushed before pixels is read directly.
    GdiFlush();

    bool written = false;
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IWICImagingFactory* factory = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frameEncoder = nullptr;
    std::wstring widePath(path.begin(), path.end());
    if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                   reinterpret_cast<void**>(&factory))) &&
        SUCCEEDED(factory->CreateStream(&stream)) &&
        SUCCEEDED(stream->InitializeFromFilename(widePath.c_str(), GENERIC_WRITE)) &&
        SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
        SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
        SUCCEEDED(encoder->CreateNewFrame(&frameEncoder, nullptr)) && SUCCEEDED(frameEncoder->Initialize(nullptr)) &&
        SUCCEEDED(frameEncoder->SetSize(UINT(width), UINT(height)))) {
        // SetPixelFormat may replace the format with the nearest one the encoder supports. The
        // comparison after it refuses that, since the raw bytes would then be misread.
        WICPixelFormatGUID pixelFormat = GUID_WICPixelFormat32bppBGR;
        // Rows of 4-byte pixels need no padding, so the stride is width * 4, or 2560 bytes for 640
        // pixels. The frame must be committed before the encoder.
        written = SUCCEEDED(frameEncoder->SetPixelFormat(&pixelFormat)) &&
                  IsEqualGUID(pixelFormat, GUID_WICPixelFormat32bppBGR) &&
                  SUCCEEDED(frameEncoder->WritePixels(UINT(height), UINT(width * 4), UINT(width * height * 4),
                                                      static_cast<BYTE*>(pixels))) &&
                  SUCCEEDED(frameEncoder->Commit()) && SUCCEEDED(encoder->Commit());
    }
    // Pointers the chain never reached are still null. All the interfaces have to go before
    // CoUninitialize.
    if (frameEncoder)
        frameEncoder->Release();
    if (encoder)
        encoder->Release();
    if (stream)
        stream->Release();
    if (factory)
        factory->Release();
    CoUninitialize();

    // A bitmap cannot be deleted properly while it is selected into a DC, so the old one goes back
    // first.
    SelectObject(memoryDc, previous);
    DeleteObject(bitmap);
    DeleteDC(memoryDc);
    ReleaseDC(window, windowDc);
    return written;
}

}  // namespace dialogtest
