// PNG files through the Windows Imaging Component's PNG encoder.
#include "platform/ImageFile.h"

#include <windows.h>
#include <wincodec.h>

#include <vector>

namespace platform {

namespace {

template <typename Object>
void Release(Object* object)
{
    if (object)
        object->Release();
}

// COM for the calling thread, for as long as the object lives. A thread that
// already uses another apartment model keeps it; COM works there all the same.
class ComScope {
public:
    // S_FALSE, given when the thread already has COM in this model, counts as success too and
    // needs its own CoUninitialize. A refused apartment change is a failure and must not be
    // balanced.
    ComScope() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
    ~ComScope()
    {
        if (initialised_)
            CoUninitialize();
    }
    // A copy would call CoUninitialize a second time for one initialisation.
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool initialised_;
};

// Blue, green, red (and with four bytes a pixel, alpha) bytes per pixel, rows
// padded to four bytes.
std::vector<BYTE> BgrRows(const gfx::Image& image, UINT bytesPerPixel, UINT stride)
{
    std::vector<BYTE> rows(size_t(stride) * image.height, 0);
    for (uint32_t y = 0; y < image.height; ++y) {
        BYTE* out = &rows[size_t(y) * stride];
        const uint32_t* in = &image.pixels[size_t(y) * image.width];
        for (uint32_t x = 0; x < image.width; ++x, out += bytesPerPixel) {
            // The lowest byte goes first: pixel 0x80102030 is stored as 30 20 10, followed by 80
            // when there are four bytes a pixel.
            out[0] = BYTE(in[x]);
            out[1] = BYTE(in[x] >> 8);
            out[2] = BYTE(in[x] >> 16);
            if (bytesPerPixel == 4)
                out[3] = BYTE(in[x] >> 24);
        }
    }
    return rows;
}

bool Encode(IWICImagingFactory* factory, const wchar_t* path, const gfx::Image& image, UINT bytesPerPixel)
{
    IWICStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    bool written = false;
    const WICPixelFormatGUID wanted = bytesPerPixel == 4 ? GUID_WICPixelFormat32bppBGRA : GUID_WICPixelFormat24bppBGR;
    // SetPixelFormat overwrites this with the format the encoder will really use. The rows are
    // laid out for wanted, so the chain below stops if the two differ.
    WICPixelFormatGUID format = wanted;
    // Rounds up to a multiple of four: 5 pixels of 3 bytes take 15 bytes and give a stride of 16.
    const UINT stride = (bytesPerPixel * image.width + 3) & ~3u;
    std::vector<BYTE> rows = BgrRows(image, bytesPerPixel, stride);
    // Each step needs the one before it, and && stops at the first failure. The frame must be
    // committed before the encoder, which finishes the file.
    if (SUCCEEDED(factory->CreateStream(&stream)) && SUCCEEDED(stream->InitializeFromFilename(path, GENERIC_WRITE)) &&
        SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
        SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
        SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
        SUCCEEDED(frame->SetSize(image.width, image.height)) && SUCCEEDED(frame->SetPixelFormat(&format)) &&
        IsEqualGUID(format, wanted) &&
        SUCCEEDED(frame->WritePixels(image.height, stride, UINT(rows.size()), rows.data())) &&
        SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit()))
        written = true;
    // Pointers the chain never reached are still null, which Release accepts.
    Release(frame);
    Release(encoder);
    Release(stream);
    return written;
}

bool WritePng(const char* path, const gfx::Image& image, UINT bytesPerPixel)
{
    // BgrRows reads width * height pixels without checking, so the pixel count has to match here.
    // Empty images are refused as well.
    if (image.width == 0 || image.height == 0 || image.pixels.size() != size_t(image.width) * image.height)
        return false;
    // With -1 as the source length, the count includes the terminating zero, so widePath needs no
    // extra element.
    const int length = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
    if (length <= 0)
        return false;
    std::vector<wchar_t> widePath(static_cast<size_t>(length));
    MultiByteToWideChar(CP_ACP, 0, path, -1, widePath.data(), length);

    // Must outlive the factory: COM may only be shut down for the thread after factory->Release()
    // below.
    ComScope com;
    IWICImagingFactory* factory = nullptr;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(&factory))))
        return false;
    const bool written = Encode(factory, widePath.data(), image, bytesPerPixel);
    factory->Release();
    // The stream may have created the file before a later step failed, so the incomplete file is
    // removed.
    if (!written)
        DeleteFileW(widePath.data());
    return written;
}

}  // namespace

bool WritePngFile(const char* path, const gfx::Image& image)
{
    return WritePng(path, image, 3);
}

bool WritePngFileWithAlpha(const char* path, const gfx::Image& image)
{
    return WritePng(path, image, 4);
}

}  // namespace platform
