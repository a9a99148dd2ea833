// Textures drawn through the whole plugin on the real Direct3D 9 (Wine's):
// a quad in every format, its pixels read back and compared with what the
// decoder makes of the same bytes; an EFB copy drawn as a texture; texture
// dumps read back with the Windows Imaging Component.

#include "../unit/GxCommands.h"

#include "config/Settings.h"
#include "plugin/ExpansionTables.h"
#include "plugin/Plugin.h"
#include "renderer/RendererState.h"
#include "textures/TextureDecoder.h"
#include "textures/TlutMemory.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <wincodec.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

using namespace gxtest;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr uint32_t kRamSize = 0x2000000;
// Each texel covers a square of this many pixels, read back at its centre.
constexpr int kTexelScale = 4;
constexpr int kTolerance = 1;

void AppendFloat(Bytes& bytes, float value)
{
    Put32(bytes, FloatBits(value));
}

// A host: 32 MiB of emulated memory and a window, with the plugin open in it.
class PluginHost {
public:
    PluginHost() : memory(kRamSize, 0)
    {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "VostrelTextureTest";
        RegisterClassA(&windowClass);
        RECT rect = {0, 0, kWidth, kHeight};
        AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
        window = CreateWindowExA(0, windowClass.lpszClassName, "textures", WS_OVERLAPPEDWINDOW, 0, 0,
                                 rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                                 windowClass.hInstance, nullptr);
        ShowWindow(window, SW_SHOWNOACTIVATE);
        windowCell = window;
        registration = {&windowCell, memory.data(), 0, nullptr};
        RegisterPlugin(&registration);
        GXOpen();
        GXSetTokens(&drawDone, &tokenInterrupt, &token);
    }
    ~PluginHost()
    {
        GXClose();
        DestroyWindow(window);
    }
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    // Runs every command of the bytes: a trailing byte completes the last.
    void Run(const Bytes& commands)
    {
        Bytes block = commands;
        block.push_back(0x00);
        GXWriteFifo(block.data(), uint32_t(block.size()));
    }

    void Poke(uint32_t address, const Bytes& bytes)
    {
        for (size_t i = 0; i < bytes.size(); ++i)
            memory[(address + i) % kRamSize] = bytes[i];
    }

    // The back buffer as drawn so far.
    gfx::Image ReadBackBuffer()
    {
        gfx::Image image;
        EXPECT_TRUE(renderer.device && renderer.device->ReadRenderTarget(GetBackBufferSurface(), &image));
        return image;
    }

    std::vector<uint8_t> memory;

private:
    HWND window = nullptr;
    void* windowCell = nullptr;
    PluginRegistration registration{};
    int32_t drawDone = 0, tokenInterrupt = 0;
    uint16_t token = 0;
};

// Position (three floats) and texture coordinate 0 (two floats) given
// directly; identity matrices; x from 0 to 640 and y from 0 to 480 down the
// screen; one TEV stage that passes texture map 0 through, as colour or, with
// alphaAsColor, its alpha as grey; no depth test, no blending, no culling.
Bytes DrawingSetUp(bool alphaAsColor)
{
    const uint32_t textureColor = alphaAsColor ? 9 : 8;  // texa or texc
    return Join({
        Cp(0x50, 1u << 9), Cp(0x60, 1u), Cp(0x70, 1u | 4u << 1 | 1u << 21 | 4u << 22),
        Cp(0x30, 3u << 6),  // texture matrix 0 at XF 0x0C
        XfFloats(0x0000, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}),
        XfFloats(0x000C, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}),
        XfFloats(0x0500, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}),  // post matrix 0
        XfFloats(0x101A, {320.0f, -240.0f, 16777215.0f, 662.0f, 582.0f, 16777215.0f}),
        XfFloats(0x1020, {2.0f / 640.0f, -1.0f, -2.0f / 480.0f, 1.0f, 0.0f, -0.5f, 1.0f}),
        Xf(0x1009, {0}), Xf(0x103F, {1}), Xf(0x1040, {5u << 7}),
        Bp(0x00, 1u),                                 // one texture coordinate, no colour, one stage
        Bp(0x28, 0u | 0u << 3 | 1u << 6 | 7u << 7),   // stage 0: map 0, coordinate 0, no colour
        Bp(0xC0, textureColor | 15u << 4 | 15u << 8 | 15u << 12 | 1u << 19),
        Bp(0xC1, 4u << 4 | 7u << 7 | 7u << 10 | 7u << 13 | 1u << 19),
        Bp(0xF6, 0u | 1u << 2), Bp(0xF7, 2u | 3u << 2),  // swap table 0: r, g, b, a
        Bp(0xF3, 7u << 16 | 7u << 19),                 // alpha test always passes
        Bp(0x40, 0u), Bp(0x41, 0x18u),
        Bp(0x80, 0u),                                  // point sampling, clamped, no mipmaps
    });
}

// Texture map 0: the texture at address, with its palette at palette memory
// offset 0 in the given format.
Bytes TextureMap0(uint32_t address, uint32_t width, uint32_t height, uint32_t format, uint32_t paletteFormat)
{
    return Join({Bp(0x88, (width - 1) | (height - 1) << 10 | format << 20), Bp(0x94, address / 32),
                 Bp(0x98, paletteFormat << 10)});
}

// A quad at (x, y) of the size, covering the whole texture.
Bytes Quad(float x, float y, float width, float height)
{
    Bytes draw = DrawHeader(0x80, 4);
    const float corners[4][4] = {{x, y, 0, 0}, {x + width, y, 1, 0}, {x + width, y + height, 1, 1},
                                 {x, y + height, 0, 1}};
    for (const auto& corner : corners) {
        AppendFloat(draw, corner[0]);
        AppendFloat(draw, corner[1]);
        AppendFloat(draw, 0.5f);
        AppendFloat(draw, corner[2]);
        AppendFloat(draw, corner[3]);
    }
    return draw;
}

Bytes ClearToBlack()
{
    return Join({Bp(0x49, 0), Bp(0x4A, 639u | 479u << 10), Bp(0x4B, 0x1F0000u / 32), Bp(0x4F, 0), Bp(0x50, 0),
                 Bp(0x41, 0x18u), Bp(0x52, 1u << 11)});
}

bool Near(uint32_t actual, uint32_t expected, int shift)
{
    const int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
    return std::abs(a - e) <= kTolerance;
}

::testing::AssertionResult PixelMatches(uint32_t actual, uint32_t expected)
{
    if (Near(actual, expected, 16) && Near(actual, expected, 8) && Near(actual, expected, 0))
        return ::testing::AssertionSuccess();
    char text[64];
    std::snprintf(text, sizeof text, "drawn %06X, expected %06X", actual & 0xFFFFFF, expected & 0xFFFFFF);
    return ::testing::AssertionFailure() << text;
}

uint32_t Grey(uint32_t level)
{
    return level << 16 | level << 8 | level;
}

struct FormatCase {
    uint32_t format;
    uint32_t paletteFormat;
};

TEST(TextureDrawTest, QuadsInEveryFormatShowTheDecodedTexels)
{
    FillExpansionTables();
    PluginHost host;
    const uint32_t width = 16, height = 8, address = 0x100000;
    std::mt19937 random(11);
    Bytes texels(width * height * 4);
    for (uint8_t& byte : texels)
        byte = uint8_t(random());
    host.Poke(address, texels);
    // A palette of random entries at offset 0, loaded through BP 0x64 and 0x65.
    Bytes palette(0x8000);
    for (uint8_t& byte : palette)
        byte = uint8_t(random());
    host.Poke(0x180000, palette);
    host.Run(Join({Bp(0x64, 0x180000u / 32), Bp(0x65, 0u | (0x8000u / 32) << 10)}));

    const FormatCase cases[] = {
        {TexFormat::I4, 0},     {TexFormat::I8, 0},    {TexFormat::IA4, 0},   {TexFormat::IA8, 0},
        {TexFormat::RGB565, 0}, {TexFormat::RGB5A3, 0}, {TexFormat::RGBA8, 0}, {TexFormat::C4, 0},
        {TexFormat::C8, 1},     {TexFormat::C14X2, 2}, {TexFormat::C4, 3},    {TexFormat::CMPR, 0},
    };
    for (const FormatCase& testCase : cases) {
        SCOPED_TRACE(testing::Message() << "format " << testCase.format << ", palette format "
                                        << testCase.paletteFormat);
        std::vector<uint32_t> expected(width * height);
        settings.UseMMX = false;
        ASSERT_EQ(DecodeTexture(expected.data(), texels.data(), width, height, testCase.format, 0,
                                testCase.paletteFormat),
                  uint32_t(gfx::FMT_A8R8G8B8));
        for (bool alphaAsColor : {false, true}) {
            SCOPED_TRACE(alphaAsColor ? "alpha" : "colour");
            // Every load decodes again: the marker word is put back first.
            host.Poke(address, Bytes(texels.begin(), texels.begin() + 4));
            host.Run(Join({ClearToBlack(), DrawingSetUp(alphaAsColor),
                           TextureMap0(address, width, height, testCase.format, testCase.paletteFormat),
                           Quad(32, 32, float(width * kTexelScale), float(height * kTexelScale))}));
            const gfx::Image image = host.ReadBackBuffer();
            ASSERT_EQ(image.width, uint32_t(kWidth));
            int mismatches = 0;
            for (uint32_t ty = 0; ty < height; ++ty)
                for (uint32_t tx = 0; tx < width; ++tx) {
                    const uint32_t px = 32 + tx * kTexelScale + kTexelScale / 2;
                    const uint32_t py = 32 + ty * kTexelScale + kTexelScale / 2;
                    const uint32_t texel = expected[ty * width + tx];
                    const uint32_t want = alphaAsColor ? Grey(texel >> 24) : texel;
                    const auto match = PixelMatches(image.pixels[py * image.width + px], want);
                    if (!match && ++mismatches <= 4)
                        ADD_FAILURE() << "texel " << tx << ", " << ty << ": " << match.message();
                }
            EXPECT_EQ(mismatches, 0);
            // The frame ends, so the next draws start a new one.
            host.Run(Bp(0x52, 1u << 14));
        }
    }
}

TEST(TextureDrawTest, AnEfbCopyIsDrawnAsATextureLater)
{
    FillExpansionTables();
    PluginHost host;
    // A 4 x 4 RGB565 texture of four colours in its quadrants: 2 x 2 texels each.
    const uint16_t colors[4] = {0xF800, 0x07E0, 0x001F, 0xFFE0};
    Bytes texels;
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            Put16(texels, colors[(y / 2) * 2 + x / 2]);
    host.Poke(0x100000, texels);
    // The texture over the whole screen, copied into a texture at 0x300000,
    // the screen cleared, then that copy drawn over the whole screen.
    host.Run(Join({ClearToBlack(), DrawingSetUp(false), TextureMap0(0x100000, 4, 4, TexFormat::RGB565, 0),
                   Quad(0, 0, 640, 480), Bp(0x49, 0), Bp(0x4A, 639u | 479u << 10), Bp(0x4B, 0x300000u / 32),
                   Bp(0x52, 0u)}));
    host.Run(Join({ClearToBlack(), TextureMap0(0x300000, 4, 4, TexFormat::RGB565, 0), Quad(0, 0, 640, 480)}));
    const gfx::Image image = host.ReadBackBuffer();
    ASSERT_EQ(image.width, uint32_t(kWidth));
    const uint32_t expected[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        SCOPED_TRACE(quadrant);
        for (int dy : {-40, 0, 40})
            for (int dx : {-60, 0, 60}) {
                const int x = 160 + 320 * (quadrant % 2) + dx, y = 120 + 240 * (quadrant / 2) + dy;
                EXPECT_TRUE(PixelMatches(image.pixels[y * kWidth + x], expected[quadrant])) << x << ", " << y;
            }
    }
}

// A PNG file as 0xAARRGGBB pixels, through WIC's decoder.
bool ReadPng(const std::wstring& path, uint32_t* width, uint32_t* height, std::vector<uint32_t>* pixels)
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IWICImagingFactory* factory = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    bool read = false;
    if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                   reinterpret_cast<void**>(&factory))) &&
        SUCCEEDED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                     WICDecodeMetadataCacheOnDemand, &decoder)) &&
        SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(frame->GetSize(width, height)) &&
        SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
        SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                        WICBitmapPaletteTypeCustom))) {
        pixels->resize(size_t(*width) * *height);
        read = SUCCEEDED(converter->CopyPixels(nullptr, *width * 4, UINT(pixels->size() * 4),
                                               reinterpret_cast<BYTE*>(pixels->data())));
    }
    for (IUnknown* object : std::initializer_list<IUnknown*>{converter, frame, decoder, factory})
        if (object)
            object->Release();
    return read;
}

TEST(TextureDrawTest, DumpedTexturesReadBackAsTheDecodedPixels)
{
    FillExpansionTables();
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    std::string dumpFolder = std::string(folder) + "vostrel-texture-dumps";
    CreateDirectoryA(dumpFolder.c_str(), nullptr);

    PluginHost host;
    settings.DumpTextures = true;
    std::snprintf(settings.TexDumpPath, sizeof settings.TexDumpPath, "%s", dumpFolder.c_str());
    const uint32_t width = 12, height = 6, address = 0x100000;
    std::mt19937 random(5);
    Bytes texels(16 * 8 * 4);
    for (uint8_t& byte : texels)
        byte = uint8_t(random());
    for (uint32_t format : {TexFormat::RGB5A3, TexFormat::IA4, TexFormat::CMPR}) {
        SCOPED_TRACE(format);
        host.Poke(address, texels);
        // The dump counter runs on from earlier dumps; the newest file is this one.
        host.Run(Join({DrawingSetUp(false), TextureMap0(address, width, height, format, 0), Quad(0, 0, 48, 24)}));
        const uint32_t paddedWidth = (width + TextureBlockWidth(format) - 1) / TextureBlockWidth(format) *
                                     TextureBlockWidth(format);
        std::vector<uint32_t> expected(paddedWidth * 8);
        DecodeTexture(expected.data(), texels.data(), paddedWidth, height, format, 0, 0);

        WIN32_FIND_DATAA found;
        const std::string pattern = dumpFolder + "\\txt_*_" + std::to_string(format) + ".png";
        HANDLE search = FindFirstFileA(pattern.c_str(), &found);
        ASSERT_NE(search, INVALID_HANDLE_VALUE) << pattern;
        FindClose(search);
        const std::string file = dumpFolder + "\\" + found.cFileName;
        uint32_t dumpedWidth = 0, dumpedHeight = 0;
        std::vector<uint32_t> dumped;
        ASSERT_TRUE(ReadPng(std::wstring(file.begin(), file.end()), &dumpedWidth, &dumpedHeight, &dumped)) << file;
        ASSERT_EQ(dumpedWidth, width);
        ASSERT_EQ(dumpedHeight, height);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                ASSERT_EQ(dumped[y * width + x], expected[y * paddedWidth + x]) << x << ", " << y;
        DeleteFileA(file.c_str());
    }
    RemoveDirectoryA(dumpFolder.c_str());
}

}  // namespace
