/*
 * Reads, compares and locates the images of the effect tests. Decoding goes through the Windows
 * Imaging Component into 32-bit pixels, and a comparison returns an empty string for a match or
 * else a message for the test to show. Setting VOSTREL_UPDATE_GOLDENS turns a comparison into a
 * rewrite of the golden file that reports a match. The folder helpers turn Unix paths into drive
 * paths first, as the file calls here expect.
 */
#include "FrameImages.h"

#include "platform/ImageFile.h"

#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace effects {

namespace {

// Accepts null, so the clean-up can name every interface however far the chain of calls got.
template <typename Interface>
void Release(Interface*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

void RemoveFolderFiles(const std::string& folder)
{
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        // The pattern also finds "." and "..", which this check skips along with real subfolders.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            DeleteFileA((folder + "\\" + found.cFileName).c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

}  // namespace

Channels ChannelsOf(uint32_t pixel)
{
    // The top byte is ignored: 0x00283C50 gives 40, 60, 80.
    return {int(pixel >> 16 & 0xFF), int(pixel >> 8 & 0xFF), int(pixel & 0xFF)};
}

Channels PixelAt(const gfx::Image& image, int x, int y)
{
    // Pixels lie row by row, so (3, 2) in an image 640 wide is index 1283. An x past the width
    // would land in the next row, as at() checks only the whole index.
    return ChannelsOf(image.pixels.at(size_t(y) * image.width + size_t(x)));
}

bool ReadPngFile(const std::string& path, gfx::Image* image)
{
    const std::wstring widePath(path.begin(), path.end());
    // Kept because only a successful call may be balanced by CoUninitialize. It fails when the
    // thread already runs COM in another mode, and decoding can still work then.
    const HRESULT initialised = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IWICImagingFactory* factory = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    UINT width = 0, height = 0;
    // The converter delivers bytes in the order B, G, R, A; read as a little-endian integer that
    // is 0xAARRGGBB, the layout ChannelsOf takes apart.
    bool read = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))) &&
                SUCCEEDED(factory->CreateDecoderFromFilename(widePath.c_str(), nullptr, GENERIC_READ,
                                                             WICDecodeMetadataCacheOnDemand, &decoder)) &&
                SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
                SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                                nullptr, 0.0, WICBitmapPaletteTypeCustom)) &&
                SUCCEEDED(converter->GetSize(&width, &height));
    // The caller's image is untouched until the size is known. If the copy then fails, it is left
    // with the new size.
    if (read) {
        image->width = width;
        image->height = height;
        image->pixels.assign(size_t(width) * height, 0);
        read = SUCCEEDED(converter->CopyPixels(nullptr, width * 4, width * height * 4,
                                               reinterpret_cast<BYTE*>(image->pixels.data())));
    }
    Release(converter);
    Release(frame);
    Release(decoder);
    Release(factory);
    if (SUCCEEDED(initialised))
        CoUninitialize();
    return read;
}

std::string CompareWithGolden(const gfx::Image& image, const std::string& name, int tolerance)
{
    const std::string golden = WindowsPath(EFFECTS_GOLDEN_DIR) + "\\" + name + ".png";
    // Only the presence of the variable counts, not its value.
    if (std::getenv("VOSTREL_UPDATE_GOLDENS")) {
        platform::WritePngFile(golden.c_str(), image);
        return "";
    }
    gfx::Image expected;
    if (!ReadPngFile(golden, &expected))
        return "cannot read the golden image " + golden;
    // The loop below uses the same coordinates in both images, so their sizes must agree.
    if (expected.width != image.width || expected.height != image.height)
        return "the golden image " + name + " has another size";
    int differing = 0, largest = 0, firstX = -1, firstY = -1;
    for (uint32_t y = 0; y < image.height; ++y) {
        for (uint32_t x = 0; x < image.width; ++x) {
            const Channels a = PixelAt(image, int(x), int(y)), b = PixelAt(expected, int(x), int(y));
            // The worst channel decides: (40, 60, 80) against (42, 60, 75) gives 5, which passes a
            // tolerance of 5 but not of 4.
            const int difference = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            largest = std::max(largest, difference);
            // The increment runs only for pixels over the tolerance, and its old value is 0 just
            // once, so the position kept is the first in reading order.
            if (difference > tolerance && differing++ == 0) {
                firstX = int(x);
                firstY = int(y);
            }
        }
    }
    if (differing == 0)
        return "";
    // A long name cuts off the end of the message, not the count at its front.
    char text[160];
    std::snprintf(text, sizeof text, "%d pixels differ from golden %s by more than %d (largest %d, first at %d, %d)",
                  differing, name.c_str(), tolerance, largest, firstX, firstY);
    return text;
}

std::string WindowsPath(const std::string& unixPath)
{
    // Z: is the drive under which Wine shows the Unix root, so /a/b.png becomes Z:\a\b.png.
    std::string path = "Z:" + unixPath;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::string FreshWorkFolder(const std::string& name)
{
    const std::string root = WindowsPath(EFFECTS_WORK_DIR);
    // CreateDirectoryA makes one level at a time, so the root comes first. A folder that already
    // exists only makes the call fail, and its files are removed below.
    CreateDirectoryA(root.c_str(), nullptr);
    const std::string folder = root + "\\" + name;
    CreateDirectoryA(folder.c_str(), nullptr);
    RemoveFolderFiles(folder);
    return folder;
}

std::string DumpedFrame(const std::string& folder, int frame)
{
    char name[32];
    // Frame 7 becomes frame_00007.png; numbers over five digits simply grow longer and still fit
    // the buffer.
    std::snprintf(name, sizeof name, "\\frame_%05d.png", frame);
    return folder + name;
}

}  // namespace effects
