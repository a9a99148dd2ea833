// The plugin on the real Direct3D 9 device (Wine's, under the test run):
// open and close cycles in a window of the test's own, the back buffer and
// the draw buffers on the device, a reset, and frame dumps read back.
#include "PngReader.h"

#include "config/Settings.h"
#include "plugin/Plugin.h"
#include "plugin/PluginState.h"
#include "renderer/FrameEnd.h"
#include "renderer/RendererState.h"
#include "vertex/DrawSubmission.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs the plugin against a real window and reads back pixels or PNG dumps to see what the device
// drew. The fixture makes the window, sizes its client area and registers it with the plugin
// before a test body opens anything. Most tests then call GXOpen and work through the shared
// renderer state; the reset test starts Direct3D and the device by hand. Settings reach the plugin
// by two ways: through the registry before GXOpen, or written straight into the settings object
// afterwards. TearDown closes whatever device a test left open.
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW;

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The result of the registration is not checked: the class stays registered for the life
        // of the process, so from the second test on the call fails and the window is made from
        // the existing class.
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "VostrelDeviceTest";
        RegisterClassA(&windowClass);
        window = CreateWindowExA(0, "VostrelDeviceTest", "device test", kWindowStyle, 0, 0, 100, 100, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOWNOACTIVATE);
        // Tests that do not resize the window rely on this 320 by 240 client area for their
        // expected sizes and pixel counts.
        SetClientSize(320, 240);
        memory.assign(0x2000000, 0);
        windowCell = window;
        // The registration takes the address of windowCell, not the handle itself, and a pointer
        // into memory. Both are fixture members, and the vector is not resized after this, so the
        // pointers hold for the whole test.
        registration = {&windowCell, memory.data(), 0, nullptr};
        RegisterPlugin(&registration);
        GXSetTokens(&drawDone, &tokenInterrupt, &token);
    }

    void TearDown() override
    {
        // A test that closed or released the device itself leaves a null pointer here, so GXClose
        // is not called a second time. The window goes last because the device draws into it.
        if (renderer.device)
            GXClose();
        DestroyWindow(window);
    }

    void SetClientSize(int width, int height)
    {
        RECT frame = {0, 0, width, height};
        // Turns the wanted client rectangle into the outer one with borders and caption. Its left
        // and top become negative, which is why the window's size is taken as differences below.
        AdjustWindowRect(&frame, kWindowStyle, FALSE);
        SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT client;
        GetClientRect(window, &client);
        // A client rectangle starts at 0, 0, so right and bottom are the width and height. A
        // failed assertion leaves only this helper; the calling test runs on.
        ASSERT_EQ(client.right, width) << "the window system did not give the client size";
        ASSERT_EQ(client.bottom, height);
    }

    // Every pixel of the render target as the device holds it now.
    gfx::Image BackBufferPixels()
    {
        gfx::Image image;
        // A failed read is recorded but does not stop the test, so callers check the image's size
        // before they index its pixels.
        EXPECT_TRUE(renderer.device->ReadRenderTarget(GetBackBufferSurface(), &image));
        return image;
    }

    static std::string TempFolder(const char* name)
    {
        char base[MAX_PATH];
        GetTempPathA(sizeof base, base);
        // GetTempPathA ends its path with a backslash, so the name follows directly. The process
        // id keeps runs at the same time apart.
        const std::string folder = std::string(base) + name + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(folder.c_str(), nullptr);
        return folder;
    }

    HWND window = nullptr;
    void* windowCell = nullptr;
    std::vector<uint8_t> memory;
    PluginRegistration registration{};
    int32_t drawDone = 0, tokenInterrupt = 0;
    uint16_t token = 0;
};

TEST_F(DeviceTest, OpenAndCloseCyclesMakeADeviceWithTheWindowsSize)
{
    // The sizes grow and then shrink, so a size kept from the previous cycle would show up in
    // either direction.
    const int sizes[3][2] = {{320, 240}, {800, 600}, {640, 480}};
    for (const auto& size : sizes) {
        SetClientSize(size[0], size[1]);
        ASSERT_EQ(GXOpen(), 1);
        ASSERT_NE(renderer.direct3D, nullptr);
        ASSERT_NE(renderer.device, nullptr);
        EXPECT_GE(GetListedAdapterCount(), 1);
        EXPECT_GT(std::strlen(GetListedAdapter(0)->description), 0u) << "the adapter has a description";
        const gfx::SurfaceDesc backBuffer = renderer.device->GetSurfaceDesc(GetBackBufferSurface());
        EXPECT_EQ(backBuffer.width, uint32_t(size[0]));
        EXPECT_EQ(backBuffer.height, uint32_t(size[1]));
        EXPECT_EQ(backBuffer.format, uint32_t(gfx::FMT_A8R8G8B8));
        EXPECT_EQ(renderer.targetWidth, float(size[0]));
        EXPECT_EQ(renderer.targetHeight, float(size[1]));
        EXPECT_GE(renderer.pixelShaderMajor, 2) << "the shaders need ps_2_0";
        EXPECT_NE(drawBuffers.vertexBuffer, nullptr);
        EXPECT_NE(drawBuffers.indexBuffer, nullptr);
        EXPECT_NE(drawBuffers.vertexDeclaration, nullptr);
        EXPECT_TRUE(renderer.inScene);

        // The first scene was cleared to black, alpha 0.
        const gfx::Image pixels = BackBufferPixels();
        ASSERT_EQ(pixels.pixels.size(), size_t(size[0]) * size_t(size[1]));
        EXPECT_EQ(pixels.pixels.front(), 0x00000000u);
        EXPECT_EQ(pixels.pixels.back(), 0x00000000u);

        GXClose();
        EXPECT_EQ(renderer.device, nullptr);
        EXPECT_EQ(renderer.direct3D, nullptr);
        EXPECT_EQ(pluginState.openCount, 0);
    }
}

TEST_F(DeviceTest, ColourFillReachesTheBackBuffer)
{
    ASSERT_EQ(GXOpen(), 1);
    ASSERT_NE(renderer.device, nullptr);
    // The box is left, top, right, bottom with the last two exclusive: it covers x 10 to 109 and y
    // 20 to 69.
    renderer.device->ColorFill(GetBackBufferSurface(), {10, 20, 110, 70}, 0xFF336699);
    const gfx::Image pixels = BackBufferPixels();
    ASSERT_EQ(pixels.width, 320u);
    auto at = [&](int x, int y) { return pixels.pixels[size_t(y) * pixels.width + size_t(x)]; };
    EXPECT_EQ(at(10, 20), 0xFF336699u);
    EXPECT_EQ(at(109, 69), 0xFF336699u);
    EXPECT_EQ(at(110, 69), 0x00000000u) << "right edge exclusive";
    EXPECT_EQ(at(9, 20), 0x00000000u);
}

// A device holding nothing but the renderer's reference to its back buffer:
// a reset fails while other objects of the default pool live (the draw
// buffers, the overlay font, the kept render targets).
TEST_F(DeviceTest, ResetTakesTheNewClientSizeAndTheBackBufferAgain)
{
    ASSERT_EQ(StartDirect3D(), gfx::RESULT_OK);
    // The 640 by 480 given here differs from the window on purpose of the next check: the back
    // buffer is expected at the client width, 320.
    ASSERT_EQ(CreateRenderDevice(window, false, 0, 640, 480), gfx::RESULT_OK);
    ASSERT_NE(renderer.device, nullptr);
    EXPECT_EQ(renderer.device->GetSurfaceDesc(GetBackBufferSurface()).width, 320u);
    SetClientSize(400, 300);
    ResetRenderDevice();
    // The surface is fetched again after the reset, since a back buffer pointer from before it
    // must not be kept.
    ASSERT_NE(GetBackBufferSurface(), nullptr);
    const gfx::SurfaceDesc backBuffer = renderer.device->GetSurfaceDesc(GetBackBufferSurface());
    EXPECT_EQ(backBuffer.width, 400u);
    EXPECT_EQ(backBuffer.height, 300u);
    EXPECT_EQ(renderer.backBufferWidth, 400);
    renderer.device->Clear(gfx::CLEAR_TARGET, 0xFF804020, 1.0f, 0);
    const gfx::Image pixels = BackBufferPixels();
    ASSERT_EQ(pixels.pixels.size(), 400u * 300u);
    EXPECT_EQ(pixels.pixels[0], 0xFF804020u);
    EXPECT_EQ(pixels.pixels.back(), 0xFF804020u);
    // The device is released before Direct3D is stopped. It leaves the pointer null, so TearDown
    // skips the GXClose that would have no matching GXOpen.
    ReleaseRenderDevice();
    StopDirect3D();
    EXPECT_EQ(renderer.device, nullptr);
}

TEST_F(DeviceTest, FrameDumpWritesTheBackBufferAsAnOpaquePng)
{
    ASSERT_EQ(GXOpen(), 1);
    ASSERT_NE(renderer.device, nullptr);
    const std::string folder = TempFolder("vostrel-dump-");
    // Set after GXOpen, because opening takes settings from the registry, as the multisample test
    // relies on.
    settings.DumpFrames = true;
    std::snprintf(settings.FrameDumpPath, sizeof settings.FrameDumpPath, "%s", folder.c_str());
    const std::string files[2] = {folder + "\\frame_00000.png", folder + "\\frame_00001.png"};
    // Removes leftovers of an earlier run with the same process id, which could otherwise be read
    // as this run's dumps.
    for (const std::string& file : files)
        DeleteFileA(file.c_str());

    // The alpha of 0x20 must come back as 0xFF in the file. The second frame has another colour,
    // so swapped or repeated dumps would fail.
    renderer.device->Clear(gfx::CLEAR_TARGET, 0x20C08040, 1.0f, 0);
    EndOfFrame();
    renderer.device->Clear(gfx::CLEAR_TARGET, 0xFF102030, 1.0f, 0);
    EndOfFrame();
    EXPECT_EQ(frameCount, 2);

    const uint32_t expected[2] = {0xFFC08040, 0xFF102030};
    for (int frame = 0; frame < 2; ++frame) {
        gfx::Image image;
        ASSERT_TRUE(ReadPngFile(files[frame], &image)) << files[frame];
        EXPECT_EQ(image.width, 320u);
        EXPECT_EQ(image.height, 240u);
        EXPECT_EQ(image.pixels.front(), expected[frame]) << "colour kept, alpha dropped: frame " << frame;
        EXPECT_EQ(image.pixels.back(), expected[frame]);
        DeleteFileA(files[frame].c_str());
    }
    RemoveDirectoryA(folder.c_str());
}

// A multisampled back buffer is resolved before it is read.
TEST_F(DeviceTest, MultisampledBackBufferIsReadThroughAResolve)
{
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\VostrelVideo", 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    auto storeMultisample = [&](const char* text) {
        RegSetValueExA(key, "Multisample", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), DWORD(std::strlen(text)));
    };
    storeMultisample("0x00000002");
    const int32_t opened = GXOpen();
    // Put back before the assertion on the open, so that a failure there cannot leave
    // multisampling on for later tests.
    storeMultisample("0x00000000");
    RegCloseKey(key);
    ASSERT_EQ(opened, 1);
    ASSERT_NE(renderer.device, nullptr);
    // The stored 2 is not the sample count itself: the surface reports type 4, which is four
    // samples.
    EXPECT_EQ(renderer.device->GetSurfaceDesc(GetBackBufferSurface()).multiSampleType, 4u);
    renderer.device->Clear(gfx::CLEAR_TARGET, 0xFF4080C0, 1.0f, 0);
    const gfx::Image pixels = BackBufferPixels();
    ASSERT_EQ(pixels.pixels.size(), 320u * 240u);
    EXPECT_EQ(pixels.pixels[0], 0xFF4080C0u);
    EXPECT_EQ(pixels.pixels.back(), 0xFF4080C0u);
}

TEST_F(DeviceTest, FrameDumpToAFolderTooLongOrMissingWritesNothing)
{
    ASSERT_EQ(GXOpen(), 1);
    ASSERT_NE(renderer.device, nullptr);
    const std::string folder = TempFolder("vostrel-long-");
    settings.DumpFrames = true;
    // 259 characters in all fit a Windows path; the dump's name here needs 260.
    std::string longFolder = folder + "\\";
    // The dump's name with its backslash has 16 characters, so the folder is filled up to 244 and
    // the whole path has 260. With a 40-character start, 204 letters are added. The subtraction is
    // unsigned, so the start must not exceed 244.
    longFolder += std::string(260 - std::strlen("\\frame_00000.png") - longFolder.size(), 'd');
    ASSERT_LT(longFolder.size(), size_t(kTexDumpPathSize));
    std::snprintf(settings.FrameDumpPath, sizeof settings.FrameDumpPath, "%s", longFolder.c_str());
    EndOfFrame();
    // The second case is a short path whose last folder is never created. A dump that made the
    // folder itself would be counted as an entry below.
    std::snprintf(settings.FrameDumpPath, sizeof settings.FrameDumpPath, "%s\\missing", folder.c_str());
    EndOfFrame();
    EXPECT_EQ(frameCount, 2) << "the frames are presented all the same";

    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    int entries = 0;
    if (search != INVALID_HANDLE_VALUE) {
        // FindFirstFileA has already delivered the first entry, so it is counted before the next
        // is asked for. The folder's own two dot entries add 0.
        do
            entries += std::strcmp(found.cFileName, ".") != 0 && std::strcmp(found.cFileName, "..") != 0;
        while (FindNextFileA(search, &found));
        FindClose(search);
    }
    EXPECT_EQ(entries, 0) << "nothing was written into " << folder;
    RemoveDirectoryA(folder.c_str());
}

}  // namespace
