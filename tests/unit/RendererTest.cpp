// The renderer on the recording graphics system: device creation in the
// host's window, the starting state, scenes, resets and their error messages,
// the frame end and the frame dump names.
#include "PluginFixture.h"

#include "platform/ImageFile.h"
#include "platform/RecordingDirect3D.h"
#include "platform/SettingsStore.h"
#include "renderer/FrameDump.h"
#include "renderer/FrameEnd.h"
#include "vertex/DrawSubmission.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cstring>
#include <iterator>

using namespace gxtest;

namespace {

// Restores the recording graphics system's defaults around every test.
class RendererTest : public HostTest {
protected:
    // The platform options and the release report are globals that outlive a test, so both return
    // to their defaults before the base class sets up. A test changes the options after this and
    // before it opens the plugin.
    void SetUp() override
    {
        gfx::recordingPlatform = gfx::RecordingPlatformOptions{};
        gfx::lastReleasedDevice = gfx::ReleasedDeviceReport{};
        HostTest::SetUp();
    }

    // The base class goes first, so whatever it still has to do runs under the options the test
    // chose. The release report is left as it is, and the next SetUp() clears it.
    void TearDown() override
    {
        HostTest::TearDown();
        gfx::recordingPlatform = gfx::RecordingPlatformOptions{};
    }

    // Both casts give null when the renderer holds no object, which is why tests assert the
    // pointer before they look at its log.
    gfx::RecordingDirect3D* Direct3D() const { return dynamic_cast<gfx::RecordingDirect3D*>(renderer.direct3D); }
    gfx::RecordingDevice* Device() const { return dynamic_cast<gfx::RecordingDevice*>(renderer.device); }

    // Opens with the device's call log kept from its creation on.
    void OpenLogged()
    {
        // The option has to be set before Open(), because the device is created in there and its
        // first calls would otherwise not be kept.
        gfx::recordingPlatform.keepCalls = true;
        Open();
        ASSERT_NE(Device(), nullptr);
    }

    // Each message becomes one "caption: text" string, so a test can compare the whole list at
    // once and sees missing, extra and reordered messages. The style is not part of the string and
    // is checked separately where it matters.
    std::vector<std::string> MessageTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& message : platform::ShownMessages())
            texts.push_back(message.caption + ": " + message.text);
        return texts;
    }

    // The calls from the first one that starts with from, up to the end.
    static std::vector<std::string> CallsFrom(const std::vector<std::string>& calls, const std::string& from)
    {
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test. Without a match the range is empty and so is the result.
        const auto first = std::find_if(calls.begin(), calls.end(),
                                        [&](const std::string& call) { return call.rfind(from, 0) == 0; });
        return {first, calls.end()};
    }
};

// The settings go into the store before Open(), and the device must be created from them.
// FullscreenRes is set as well to show that it has no influence on a windowed device.
TEST_F(RendererTest, DeviceIsCreatedWindowedInTheHostWindowWithThePresentParameters)
{
    window = {800, 600};
    platform::WriteSettingValue("Adapter", "0x00000000");
    platform::WriteSettingValue("DevType", "0x00000002");
    platform::WriteSettingValue("FullscreenRes", "0x00000009");
    Open();
    ASSERT_NE(Direct3D(), nullptr);
    ASSERT_EQ(Direct3D()->Creations().size(), 1u);
    const auto& creation = Direct3D()->Creations()[0];
    EXPECT_EQ(creation.adapter, 0u);
    EXPECT_EQ(creation.deviceType, 2u) << "the DevType setting";
    EXPECT_EQ(creation.focusWindow, &window);
    EXPECT_EQ(creation.behaviorFlags, 0x24u) << "software vertex processing, multithreaded";
    const gfx::PresentParameters& parameters = creation.parameters;
    EXPECT_EQ(parameters.backBufferWidth, 800u) << "windowed: the client area, not FullscreenRes";
    EXPECT_EQ(parameters.backBufferHeight, 600u);
    EXPECT_EQ(parameters.backBufferFormat, 21u);
    EXPECT_EQ(parameters.backBufferCount, 0u);
    EXPECT_EQ(parameters.multiSampleType, 0u);
    EXPECT_EQ(parameters.multiSampleQuality, 0u);
    EXPECT_EQ(parameters.swapEffect, 1u);
    EXPECT_EQ(parameters.deviceWindow, &window);
    EXPECT_EQ(parameters.windowed, 1u);
    EXPECT_EQ(parameters.enableAutoDepthStencil, 1u);
    EXPECT_EQ(parameters.autoDepthStencilFormat, 75u);
    EXPECT_EQ(parameters.flags, 0u);
    EXPECT_EQ(parameters.fullScreenRefreshRateInHz, 0u);
    EXPECT_EQ(parameters.presentationInterval, 0x80000000u);

    // The size is kept twice: as whole numbers for the back buffer and as floats for the target.
    // Both must agree with the window after an open.
    EXPECT_EQ(renderer.backBufferWidth, 800);
    EXPECT_EQ(renderer.backBufferHeight, 600);
    EXPECT_EQ(renderer.targetWidth, 800.0f) << "from the device's viewport";
    EXPECT_EQ(renderer.targetHeight, 600.0f);
    // The scale is the target size over 640 by 480: 800 / 640 and 600 / 480 both give 1.25.
    EXPECT_FLOAT_EQ(renderer.efbScaleX, 1.25f);
    EXPECT_FLOAT_EQ(renderer.efbScaleY, 1.25f);
    EXPECT_FALSE(renderer.fullscreen);
    EXPECT_FALSE(renderer.requestedFullscreen);
    EXPECT_EQ(GetBackBufferSurface(), Device()->BackBuffer());
    EXPECT_TRUE(platform::ShownMessages().empty());
}

// The setting is a choice, not a sample count: 1, 2 and 3 select 2, 4 and 6 samples. Zero and the
// values outside that range, here 4 and 0xFFFFFFFF, select none. The type is fixed when the device
// is created, so every row opens and closes the plugin again.
TEST_F(RendererTest, MultisampleSettingSelectsTheSampleCount)
{
    const struct {
        const char* setting;
        uint32_t type;
    } cases[] = {{"0x00000000", 0}, {"0x00000001", 2}, {"0x00000002", 4}, {"0x00000003", 6}, {"0x00000004", 0},
                 {"0xFFFFFFFF", 0}};
    for (const auto& test : cases) {
        platform::WriteSettingValue("Multisample", test.setting);
        Open();
        ASSERT_NE(Direct3D(), nullptr);
        EXPECT_EQ(Direct3D()->Creations().back().parameters.multiSampleType, test.type) << test.setting;
        EXPECT_EQ(renderer.multisampleType, test.type) << test.setting;
        Close();
    }
}

// The level in use is the smaller of the setting and what the device allows. The rows show version
// 1.0 allowing level 0, 1.1 and 1.3 level 1, 1.4 level 2 and 2.0 level 3. So 0xFFFF0200 turns a
// setting of 4 into 3 but leaves a setting of 2 alone.
TEST_F(RendererTest, PixelShaderSettingIsLoweredToWhatTheDeviceSupports)
{
    const struct {
        uint32_t version;
        const char* setting;
        int32_t level;
    } cases[] = {
        {0xFFFF0104, "0x00000003", 2}, {0xFFFF0100, "0x00000003", 0}, {0xFFFF0103, "0x00000003", 1},
        {0xFFFF0101, "0x00000002", 1}, {0xFFFF0200, "0x00000004", 3}, {0xFFFF0200, "0x00000002", 2},
        {0xFFFF0300, "0x00000004", 4}, {0xFFFF0000, "0x00000001", 0}, {0xFFFF0104, "0x00000001", 1},
    };
    for (const auto& test : cases) {
        gfx::recordingPlatform.pixelShaderVersion = test.version;
        platform::WriteSettingValue("PShaderVersion", test.setting);
        Open();
        // The low byte of the version holds the minor number and the byte above it the major one:
        // 0xFFFF0104 is read as 1 and 4.
        EXPECT_EQ(renderer.pixelShaderMajor, int((test.version >> 8) & 0xFF));
        EXPECT_EQ(renderer.pixelShaderMinor, int(test.version & 0xFF));
        EXPECT_EQ(settings.PShaderVersion, test.level) << std::hex << test.version << " " << test.setting;
        Close();
        // Closing does not bring the chosen level back in memory. The stored text is read
        // separately to show that the lowered level was not saved.
        EXPECT_EQ(settings.PShaderVersion, test.level);
        char stored[platform::kSettingTextSize];
        ASSERT_TRUE(platform::ReadSettingValue("PShaderVersion", stored));
        EXPECT_STREQ(stored, test.setting) << "lowered in memory only";
    }
}

// The order of the calls is part of the check: the render target and depth surface are fetched
// before the first clear, and the clear comes before the scene begins.
TEST_F(RendererTest, OpenSetsTheStartingStateAndBeginsAClearedScene)
{
    platform::WriteSettingValue("Postprocess", "0x00000001");
    OpenLogged();
    const std::vector<std::string> expected = {
        "SetRenderState(137, 0)",
        "SetRenderState(9, 2)",
        "SetRenderState(27, 0)",
        "SetRenderState(28, 0)",
        "SetTransform(2, identity)",
        "SetTransform(256, identity)",
        // The render target and depth surface are kept, depth testing is on.
        "GetRenderTarget(0)",
        "GetDepthStencilSurface()",
        "SetRenderState(7, 1)",
        "Clear(7, 0x00000000, 1, 0)",
        "BeginScene()",
        // The draw buffers come later in the open; their creation binds them.
        "SetVertexDeclaration(null)",
        "SetStreamSource(0, null, 0, 128)",
        "CreateVertexBuffer(25165824, 0x208, 0, 0)",
    };
    const auto calls = CallsFrom(Device()->Calls(), "SetRenderState(137");
    // This guards the next line, which would otherwise step past the end of a shorter log. Only as
    // many calls as expected are compared, so further calls of the open may follow them.
    ASSERT_GE(calls.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + expected.size()), expected);
    EXPECT_TRUE(renderer.inScene);
    // The stored value is 1, yet the setting in memory is 0 after the open, while the text in the
    // store stays untouched.
    EXPECT_EQ(settings.Postprocess, 0) << "post-processing waits for the next load of the settings";
    char stored[platform::kSettingTextSize];
    ASSERT_TRUE(platform::ReadSettingValue("Postprocess", stored));
    EXPECT_STREQ(stored, "0x00000001");
}

// A failed device is no failure of the open: GXOpen() still returns 1, one message is shown, and
// the plugin has to accept commands and close normally with a null device.
TEST_F(RendererTest, FailedDeviceCreationIsReportedAndThePluginDrawsNothing)
{
    gfx::recordingPlatform.createDeviceResult = gfx::RESULT_INVALIDCALL;
    EXPECT_EQ(GXOpen(), 1);
    // GXOpen() is called directly here to check its result, so the fixture's flag has to be set by
    // hand.
    open = true;
    EXPECT_EQ(renderer.device, nullptr);
    ASSERT_EQ(platform::ShownMessages().size(), 1u);
    EXPECT_EQ(platform::ShownMessages()[0].caption, "D3D error");
    EXPECT_EQ(platform::ShownMessages()[0].text, "Direct3D Device creation failed!");
    EXPECT_EQ(platform::ShownMessages()[0].style, platform::kMessageIconError);

    // A frame with a clear, a draw and a display copy runs on without a device.
    const Bytes frame = Join({Cp(0x50, 1u << 9), Cp(0x70, 0x9), Bp(0x41, 0x18), Bp(0x40, 0x17),
                              Draw(0x90, 3, 36), Bp(0x52, (1u << 14) | (1u << 11)), {0x00}});
    // The stream holds a single display copy, the write to register 0x52, so the frame count must
    // go from 0 to 1 even though nothing can be drawn.
    GXWriteFifo(frame.data(), uint32_t(frame.size()));
    EXPECT_EQ(frameCount, 1);
    Close();
    EXPECT_EQ(pluginState.openCount, 0);
    EXPECT_EQ(renderer.direct3D, nullptr);
    // The count is still the one from the open: neither the frame nor the close may add a message
    // of its own.
    EXPECT_EQ(platform::ShownMessages().size(), 1u);
}

// Here the graphics system itself is missing, so both pointers stay null, but the user sees the
// same message as for a failed device.
TEST_F(RendererTest, WithoutTheGraphicsSystemOpenReportsTheDeviceAndRunsOn)
{
    gfx::recordingPlatform.available = false;
    EXPECT_EQ(GXOpen(), 1);
    open = true;
    EXPECT_EQ(renderer.direct3D, nullptr);
    EXPECT_EQ(renderer.device, nullptr);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"D3D error: Direct3D Device creation failed!"});
    const Bytes frame = Join({Bp(0x52, 1u << 14), Bp(0x52, 1u << 14), {0x00}});
    GXWriteFifo(frame.data(), uint32_t(frame.size()));
    // Two display copies count as two frames, so the frame count does not depend on a device.
    EXPECT_EQ(frameCount, 2);
    Close();
    EXPECT_EQ(pluginState.openCount, 0);
}

// Adapters are numbered from 0, so with two of them the number 2 is the first one outside. The
// setting is passed on unchanged and the creation call fails. The attempt is still recorded, which
// is how the test can read the adapter number.
TEST_F(RendererTest, AdapterOutsideTheSystemFailsCreation)
{
    gfx::recordingPlatform.adapterCount = 2;
    platform::WriteSettingValue("Adapter", "0x00000002");
    Open();
    EXPECT_EQ(renderer.device, nullptr);
    EXPECT_EQ(Direct3D()->Creations().at(0).adapter, 2u);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"D3D error: Direct3D Device creation failed!"});
}

// The renderer keeps the full number of adapters while the list stops at four: with six adapters
// the count is 6 and the list holds 0 to 3.
TEST_F(RendererTest, AdapterListHoldsTheFirstFour)
{
    const struct {
        uint32_t adapters;
        int listed;
    } cases[] = {{1, 1}, {2, 2}, {4, 4}, {6, 4}};
    for (const auto& test : cases) {
        gfx::recordingPlatform.adapterCount = test.adapters;
        Open();
        EXPECT_EQ(renderer.adapterCount, int(test.adapters));
        EXPECT_EQ(GetListedAdapterCount(), test.listed);
        for (int index = 0; index < test.listed; ++index) {
            ASSERT_NE(GetListedAdapter(index), nullptr);
            EXPECT_EQ(std::string(GetListedAdapter(index)->description), "Recording adapter " + std::to_string(index));
        }
        // An index just past the list and a negative one both give null, so callers can walk the
        // list until null.
        EXPECT_EQ(GetListedAdapter(test.listed), nullptr);
        EXPECT_EQ(GetListedAdapter(-1), nullptr);
        Close();
        EXPECT_EQ(GetListedAdapterCount(), 0) << "the list goes with the graphics system";
    }
}

// While closed, configuring must leave no graphics system and no open behind. While open, it has
// to work with the running one.
TEST_F(RendererTest, ConfigureWhileClosedStartsAndStopsTheGraphicsSystem)
{
    GXConfigure();
    EXPECT_EQ(renderer.direct3D, nullptr);
    EXPECT_EQ(pluginState.openCount, 0);
    Open();
    // The pointers are remembered because equal addresses afterwards show that configuring neither
    // replaced nor released the running objects.
    gfx::Direct3D* const running = renderer.direct3D;
    gfx::Device* const device = renderer.device;
    GXConfigure();
    EXPECT_EQ(renderer.direct3D, running);
    EXPECT_EQ(renderer.device, device);
    EXPECT_EQ(pluginState.openCount, 1);
}

// The open scene flag decides what both functions do. StartScene() returns false and ignores its
// arguments while a scene is open, and PresentScene() makes no device call when there is none.
TEST_F(RendererTest, SecondStartSceneDoesNothingAndPresentWithoutSceneDoesNothing)
{
    OpenLogged();
    Device()->ClearCalls();
    EXPECT_FALSE(StartScene(true, 0x11223344, 0.5f)) << "a scene is open since the device was set up";
    EXPECT_TRUE(Device()->Calls().empty());

    PresentScene();
    EXPECT_EQ(Device()->Calls(), (std::vector<std::string>{"EndScene()", "Present()"}));
    Device()->ClearCalls();
    // With a scene open this request would reset the device at the next present. Without one it
    // has to stay pending.
    renderer.requestedFullscreen = true;
    PresentScene();
    EXPECT_TRUE(Device()->Calls().empty()) << "no scene: not even the mode check";
    EXPECT_FALSE(renderer.fullscreen);

    EXPECT_TRUE(StartScene(true, 0x11223344, 0.5f));
    EXPECT_EQ(Device()->Calls(), (std::vector<std::string>{"Clear(7, 0x11223344, 0.5, 0)", "BeginScene()"}));
    // The request is withdrawn because closing presents the scene begun above, and a present is
    // where a mode change is taken up.
    renderer.requestedFullscreen = false;
}

// A requested mode change is carried out by PresentScene() after the present, never in the middle
// of a scene. Four of the failing results have a message of their own, while RESULT_FAIL passes
// silently.
TEST_F(RendererTest, ModeChangeResetsTheDeviceAndReportsItsErrors)
{
    const struct {
        int32_t result;
        const char* message;
    } cases[] = {
        {gfx::RESULT_OK, nullptr},
        {gfx::RESULT_OUTOFVIDEOMEMORY, "Out of vid mem"},
        {gfx::RESULT_DRIVERINTERNALERROR, "Driver Internal Error"},
        {gfx::RESULT_DEVICELOST, "Device Lost"},
        {gfx::RESULT_INVALIDCALL, "Invalid Call"},
        {gfx::RESULT_FAIL, nullptr},
    };
    platform::WriteSettingValue("FullscreenRes", "0x00000006");
    for (const auto& test : cases) {
        window = {640, 480};
        OpenLogged();
        // The result is set after the open, so the device is created normally and only the reset
        // fails.
        Device()->SetResetResult(test.result);
        // Direct3D 9 wants such surfaces released before a reset. Comparing the count before and
        // after shows that the old back buffer was let go and exactly one was taken again.
        const int surfacesBefore = Device()->LiveSurfaces();
        platform::ClearShownMessages();
        Device()->ClearCalls();
        renderer.requestedFullscreen = true;
        PresentScene();
        // The flag follows the request and not the result of the reset, so it is true in the
        // failing rows too.
        EXPECT_TRUE(renderer.fullscreen);
        // The calls are the same for every row: even after a failed reset the back buffer is
        // fetched again.
        EXPECT_EQ(Device()->Calls(),
                  (std::vector<std::string>{"EndScene()", "Present()", "Reset(640, 480, fullscreen)", "GetRenderTarget(0)"}));
        const gfx::PresentParameters& parameters = Device()->LastReset();
        EXPECT_EQ(parameters.windowed, 0u);
        EXPECT_EQ(parameters.presentationInterval, 0u) << "fullscreen presents at the default interval";
        EXPECT_EQ(parameters.deviceWindow, &window);
        if (test.message) {
            ASSERT_EQ(platform::ShownMessages().size(), 1u) << test.message;
            EXPECT_EQ(platform::ShownMessages()[0].caption, "ERROR");
            EXPECT_EQ(platform::ShownMessages()[0].text, test.message);
            EXPECT_EQ(platform::ShownMessages()[0].style, platform::kMessageOk);
        } else {
            EXPECT_TRUE(platform::ShownMessages().empty()) << std::hex << test.result;
        }
        EXPECT_EQ(Device()->LiveSurfaces(), surfacesBefore) << "the back buffer is taken again after the reset";
        EXPECT_EQ(GetBackBufferSurface(), Device()->BackBuffer());
        Close();
    }
}

// The window shrinks while the device is running. A direct reset must read the client area anew
// instead of using the 640 by 480 from the open.
TEST_F(RendererTest, WindowedResetTakesTheClientAreaAgain)
{
    window = {640, 480};
    OpenLogged();
    window = {320, 200};
    ResetRenderDevice();
    EXPECT_EQ(Device()->LastReset().backBufferWidth, 320u);
    EXPECT_EQ(Device()->LastReset().backBufferHeight, 200u);
    EXPECT_EQ(Device()->LastReset().windowed, 1u);
    EXPECT_EQ(renderer.backBufferWidth, 320);
}

// EndOfFrame() closes one scene and leaves the next one open, with viewport, scissor, depth
// testing and vertex source set up again. There is no clear among the calls, because clearing
// belongs to the display copy.
TEST_F(RendererTest, FrameEndPresentsCountsResetsAndBeginsTheNextScene)
{
    window = {1280, 960};
    OpenLogged();
    // Every counter starts from a known value other than zero, so a zero afterwards shows a reset
    // and the 5 shows a counter that was spared.
    statistics = Statistics{};
    statistics.bpLoads = 4;
    statistics.primitives = 2;
    statistics.badCommands = 3;
    statistics.stripJoinCount = 5;
    Device()->ClearCalls();
    // Starting at 10 shows that the count is raised by one and not set to a fixed number.
    frameCount = 10;

    EndOfFrame();
    const std::vector<std::string> expected = {
        "EndScene()",
        "Present()",
        "SetViewport(0, 0, 1280, 960, 0, 0)",
        "SetScissorRect(0, 0, 1280, 960)",
        "BeginScene()",
        "SetRenderState(7, 1)",
        "SetVertexDeclaration(declaration)",
        "SetStreamSource(0, buffer, 0, 128)",
    };
    EXPECT_EQ(Device()->Calls(), expected);
    EXPECT_EQ(frameCount, 11);
    EXPECT_TRUE(renderer.inScene);
    EXPECT_EQ(statistics.bpLoads, 0);
    EXPECT_EQ(statistics.primitives, 0);
    EXPECT_EQ(statistics.badCommands, 0);
    EXPECT_EQ(statistics.stripJoinCount, 5) << "cumulative counters stay";

    Device()->ClearCalls();
    // The calls must be exactly the same again, so nothing may be skipped because the state was
    // already set or the frame was empty.
    EndOfFrame();
    EXPECT_EQ(Device()->Calls(), expected) << "a frame with no draws is presented all the same";
    EXPECT_EQ(frameCount, 12);
}

TEST_F(RendererTest, DisplayCopyEndsTheFrameBeforeItClears)
{
    OpenLogged();
    Device()->ClearCalls();
    // The area is packed as last row and last column: (479 << 10) | 639 becomes the fill to 639,
    // 479. The low byte of 0x4F is red and the two bytes of 0x50 are green and blue, so 0x0000FF
    // and 0x002040 make 0x00ff2040. The depth 0x800000 is half of the 24-bit range and becomes
    // 0.5.
    const Bytes copy = Join({Bp(0x4A, (479u << 10) | 639u), Bp(0x4F, 0x0000FF), Bp(0x50, 0x002040),
                             Bp(0x41, 0x18), Bp(0x40, 0x17), Bp(0x51, 0x800000), Bp(0x52, (1u << 14) | (1u << 11)),
                             {0x00}});
    GXWriteFifo(copy.data(), uint32_t(copy.size()));
    const auto& calls = Device()->Calls();
    // A call that is not in the log gives the size of the log as its position.
    auto position = [&](const std::string& call) { return std::find(calls.begin(), calls.end(), call) - calls.begin(); };
    const auto present = position("Present()"), begin = position("BeginScene()");
    const auto fill = position("ColorFill(surface, 0, 0, 639, 479, 0x00ff2040)");
    const auto depth = position("Clear(6, 0x00000000, 0.5, 0)");
    // This makes the rest of the chain sound. Once the depth clear is known to exist, the
    // comparisons below place the fill, the scene start and the present before it, so none of them
    // can be missing.
    ASSERT_LT(depth, std::ptrdiff_t(calls.size())) << "the depth is cleared";
    EXPECT_EQ(position("EndScene()") + 1, present);
    EXPECT_LT(present, begin);
    EXPECT_LT(begin, fill) << "the clear is for the next frame";
    EXPECT_EQ(fill + 1, depth);
}

TEST_F(RendererTest, CloseEndsTheSceneAndReleasesEverythingBeforeTheDevice)
{
    OpenLogged();
    Close();
    // The device is gone by now, so its counts and its log are read from the report left behind at
    // its release.
    ASSERT_TRUE(gfx::lastReleasedDevice.released);
    EXPECT_EQ(gfx::lastReleasedDevice.liveSurfaces, 0);
    EXPECT_EQ(gfx::lastReleasedDevice.liveObjects, 0) << "draw buffers and shaders go first";
    const auto& calls = gfx::lastReleasedDevice.calls;
    // No frame was ended in this test, so the first EndScene() in the log is the one made by
    // Close(), and the tail holds everything after it.
    const auto tail = CallsFrom(calls, "EndScene");
    EXPECT_EQ(tail, (std::vector<std::string>{"EndScene()", "Present()", "SetPixelShader(null)",
                                              "SetVertexShader(null)"}))
        << "the last scene is presented, then the cached shaders go";
    // The tail compared above does not contain this call, so finding it in the full log means that
    // it came before the scene was ended.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "ReleaseVertexDeclaration()"), calls.end())
        << "the draw buffers went before";
    EXPECT_EQ(renderer.device, nullptr);
    EXPECT_EQ(renderer.backBufferSurface, nullptr);
    EXPECT_FALSE(renderer.inScene);
}

// The window is 320, 384 and 448 wide in turn, so a size left over from the cycle before would be
// noticed.
TEST_F(RendererTest, OpenCloseCyclesMakeAFreshDeviceEachTime)
{
    for (int cycle = 0; cycle < 3; ++cycle) {
        window = {320 + 64 * cycle, 240};
        Open();
        ASSERT_NE(Device(), nullptr);
        EXPECT_EQ(renderer.backBufferWidth, 320 + 64 * cycle);
        EXPECT_EQ(Direct3D()->Creations().size(), 1u) << "a new graphics system per open";
        EXPECT_TRUE(renderer.inScene);
        Close();
        EXPECT_EQ(gfx::lastReleasedDevice.liveSurfaces, 0);
        EXPECT_EQ(renderer.direct3D, nullptr);
    }
    EXPECT_TRUE(platform::ShownMessages().empty());
}

// A backslash is added only when the folder does not already end in a slash of either kind, and an
// empty folder gives the bare file name. The frame number is padded to five digits but never cut,
// as 123456 shows.
TEST_F(RendererTest, FrameDumpNames)
{
    const struct {
        const char* folder;
        int32_t frame;
        const char* name;
    } cases[] = {
        {"C:\\frames", 0, "C:\\frames\\frame_00000.png"},
        {"C:\\frames\\", 42, "C:\\frames\\frame_00042.png"},
        {"Z:/tmp/out/", 99999, "Z:/tmp/out/frame_99999.png"},
        {"D:\\x", 123456, "D:\\x\\frame_123456.png"},
        {"", 7, "frame_00007.png"},
    };
    for (const auto& test : cases) {
        char name[260];
        ASSERT_TRUE(FrameDumpFileName(test.folder, test.frame, name, sizeof name)) << test.folder;
        EXPECT_STREQ(name, test.name);
    }
    // 259 characters fit with the terminator; one more does not.
    const std::string fits(259 - std::strlen("\\frame_00000.png"), 'a');
    // The separator and file name take 16 characters, so the folder has 243. Together they make
    // 259, and the terminator fills the last of the 260 bytes.
    char name[260];
    EXPECT_TRUE(FrameDumpFileName(fits.c_str(), 0, name, sizeof name));
    EXPECT_EQ(std::strlen(name), 259u);
    const std::string tooLong = fits + "b";
    // The buffer is filled with another character first, so the zero found in its last byte must
    // have been written by the failing call.
    std::memset(name, 'x', sizeof name);
    EXPECT_FALSE(FrameDumpFileName(tooLong.c_str(), 0, name, sizeof name));
    EXPECT_EQ(name[259], '\0') << "nothing written past the buffer";
}

// The picture has to be read while the scene is still open, before the present can change the back
// buffer. No dump is made when it is switched off or when no file name can be built.
TEST_F(RendererTest, FrameDumpReadsTheBackBufferBeforePresenting)
{
    const struct {
        const char* dump;
        std::string path;
        bool read;
    } cases[] = {
        {"0x00000001", "C:\\frames", true},
        {"0x00000000", "C:\\frames", false},
        {"0x00000001", std::string(250, 'p'), false},
    };
    // In the last row the folder alone has 250 characters and the name needs 16 more. That is over
    // the limit of 259, so the back buffer is not even read.
    for (const auto& test : cases) {
        platform::WriteSettingValue("DumpFrames", test.dump);
        platform::WriteSettingValue("FrameDumpPath", test.path.c_str());
        OpenLogged();
        Device()->ClearCalls();
        EndOfFrame();
        const auto& calls = Device()->Calls();
        if (test.read) {
            ASSERT_GE(calls.size(), 2u);
            EXPECT_EQ(calls[0], "ReadRenderTarget(surface)");
            EXPECT_EQ(calls[1], "EndScene()");
        } else {
            EXPECT_EQ(std::count(calls.begin(), calls.end(), "ReadRenderTarget(surface)"), 0) << test.dump;
        }
        Close();
    }
}

TEST(PngFileTest, WritesTheColourChannelsOpaque)
{
    // The process number keeps test runs at the same time from writing to the same file.
    const auto path = std::filesystem::temp_directory_path() / ("vostrel-png-" + std::to_string(::getpid()) + ".png");
    gfx::Image image;
    image.width = 3;
    image.height = 2;
    // Each pixel is alpha, red, green and blue from the high byte down: 0x12345678 must come back
    // as 0x34, 0x56, 0x78 with the 0x12 dropped.
    image.pixels = {0x00FF0000, 0x8000FF00, 0xFF0000FF, 0x12345678, 0xFFFFFFFF, 0x00000000};
    ASSERT_TRUE(platform::WritePngFile(path.c_str(), image));
    int width = 0, height = 0, channels = 0;
    // The final 0 asks for the channels as stored, so the count of 3 below describes the file
    // itself and not a conversion.
    unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 0);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(channels, 3) << "no alpha channel: the screen ignores it";
    const std::vector<unsigned char> expected = {255, 0, 0, 0, 255, 0, 0, 0, 255, 0x34, 0x56, 0x78, 255, 255, 255, 0, 0, 0};
    // Three columns, two rows and three channels make 18 bytes, with no padding between the rows.
    EXPECT_EQ(std::vector<unsigned char>(pixels, pixels + 18), expected);
    stbi_image_free(pixels);
    std::filesystem::remove(path);

    // An image without pixels and a folder that does not exist must both be reported by the return
    // value.
    gfx::Image empty;
    EXPECT_FALSE(platform::WritePngFile(path.c_str(), empty));
    EXPECT_FALSE(platform::WritePngFile("/no/such/folder/frame.png", image));
}

}  // namespace
