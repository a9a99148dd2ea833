/*
 * Decodes an image file into 32-bit pixels with the Windows Imaging Component: ReadPngFile sets up
 * COM and the factory, Decode chains decoder, frame and converter, and a failing step makes the
 * result false.
 */
#include "PngReader.h"

#include <windows.h>
#include <wincodec.h>

#include <vector>

namespace {

template <typename Object>
void Release(Object* object)
{
    if (object)
        object->Release();
}

bool Decode(IWICImagingFactory* factory, const wchar_t* path, gfx::Image* image)
{
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    UINT width = 0, height = 0;
    bool read = false;
    // Each step needs what the ones before it made; the && chain stops at the first failure, and
    // pointers not reached stay null, which Release accepts.
    if (SUCCEEDED(factory->CreateDecoderFromFilename(path, nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                     &decoder)) &&
        SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
        SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                        WICBitmapPaletteTypeCustom)) &&
        SUCCEEDED(converter->GetSize(&width, &height))) {
        image->width = width;
        image->height = height;
        image->pixels.assign(size_t(width) * height, 0);
        // Rows are packed at 4 bytes a pixel. The bytes B, G, R, A read as a little-endian
        // uint32_t give 0xAARRGGBB.
        read = SUCCEEDED(converter->CopyPixels(nullptr, 4 * width, UINT(4 * image->pixels.size()),
                                               reinterpret_cast<BYTE*>(image->pixels.data())));
    }
    Release(converter);
    Release(frame);
    Release(decoder);
    return read;
}

}  // namespace

bool ReadPngFile(const std::string& path, gfx::Image* image)
{
    std::vector<wchar_t> widePath(path.size() + 1);
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, widePath.data(), int(widePath.size()));
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IWICImagingFactory* factory = nullptr;
    bool read = false;
    if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                   reinterpret_cast<void**>(&factory)))) {
        read = Decode(factory, widePath.data(), image);
        factory->Release();
    }
    // Just a successful CoInitializeEx may be balanced; it fails when the thread already runs COM
    // in another mode.
    if (SUCCEEDED(com))
        CoUninitialize();
    return read;
}
