// The overlay font and the glow's surfaces over a whole device life, seen in
// the call log of the recording device from its creation to its release.
#include "OverlayTestSupport.h"

#include "platform/RecordingDirect3D.h"
#include "renderer/FrameEnd.h"
#include "renderer/PostProcess.h"

namespace gxtest {
namespace {

// Builds on HostTest rather than GxTest because recording must be on before the device exists;
// GxTest turns it on after opening and clears the log, losing the creation calls.
class OverlayLifeCycleTest : public HostTest {
protected:
    void SetUp() override
    {
        gfx::recordingPlatform = gfx::RecordingPlatformOptions{};
        gfx::recordingPlatform.keepCalls = true;
        // The report is global, so one left by an earlier test could otherwise pass for this
        // one's.
        gfx::lastReleasedDevice = gfx::ReleasedDeviceReport{};
        HostTest::SetUp();
    }

    void TearDown() override
    {
        // The base closes the device first, while the recording options still apply; only then do
        // the defaults return for other tests.
        HostTest::TearDown();
        gfx::recordingPlatform = gfx::RecordingPlatformOptions{};
    }

    static size_t Index(const std::vector<std::string>& calls, const std::string& call)
    {
        // A call that is not in the log gives calls.size(), which the order checks then reject.
        return size_t(std::find(calls.begin(), calls.end(), call) - calls.begin());
    }
};

TEST_F(OverlayLifeCycleTest, OpenMakesTheFontThenRemembersTheTargetsBeforeTheFirstScene)
{
    Open();
    auto* device = dynamic_cast<gfx::RecordingDevice*>(renderer.device);
    ASSERT_NE(device, nullptr);
    const auto& calls = device->Calls();
    const size_t texture = Index(calls, "CreateTexture(512, 512, 1, 0x0, 26, 1)");
    const size_t buffer = Index(calls, "CreateVertexBuffer(8400, 0x208, 0, 0)");
    const size_t remembered = Index(calls, "GetDepthStencilSurface()");
    const size_t firstScene = Index(calls, "BeginScene()");
    // This one bound is enough: the checks below place the other three positions before the first
    // scene, so a missing call fails one of them.
    ASSERT_LT(firstScene, calls.size());
    EXPECT_LT(texture, buffer);
    EXPECT_LT(buffer, remembered) << "the font comes before the starting state";
    EXPECT_EQ(calls.at(remembered - 1), "GetRenderTarget(0)");
    EXPECT_EQ(calls.at(remembered + 1), "SetRenderState(7, 1)") << "depth testing on, frames into the back buffer";
    EXPECT_EQ(calls.at(remembered + 2), "Clear(7, 0x00000000, 1, 0)");
    EXPECT_EQ(remembered + 3, firstScene);
}

TEST_F(OverlayLifeCycleTest, CloseReleasesTheFontTheTargetsAndTheSavedSurfacesBeforeTheDevice)
{
    Open();
    settings.Postprocess = 2;
    // The setting changed after opening, so this frame end is what makes the targets.
    EndOfFrame();
    ASSERT_TRUE(postProcess.targetsCreated);
    Close();
    ASSERT_TRUE(gfx::lastReleasedDevice.released);
    EXPECT_EQ(gfx::lastReleasedDevice.liveSurfaces, 0);
    EXPECT_EQ(gfx::lastReleasedDevice.liveObjects, 0);
    // The device is gone after Close, so its log is read from the report.
    const auto& calls = gfx::lastReleasedDevice.calls;
    // The last scene ends after the font is gone; the back buffer is put
    // back before the targets go.
    const size_t endScene = size_t(std::find(calls.rbegin(), calls.rend(), "EndScene()").base() - calls.begin()) - 1;
    // The reverse iterator's base() lies one past the last EndScene(), hence the 1 subtracted
    // above. The checks below read from two calls before it to four after it.
    ASSERT_GE(endScene, 2u);
    ASSERT_LT(endScene + 4, calls.size());
    EXPECT_EQ(calls[endScene - 2], "ReleaseVertexBuffer()");
    EXPECT_EQ(calls[endScene - 1], "ReleaseTexture()");
    EXPECT_EQ(calls[endScene + 1], "Present()");
    EXPECT_EQ(calls[endScene + 2], "SetRenderTarget(0, surface)");
    EXPECT_EQ(calls[endScene + 3], "SetDepthStencilSurface(surface)");
    EXPECT_EQ(calls[endScene + 4], "ReleaseTexture()");
    EXPECT_EQ(textOverlay.fontTexture, nullptr);
    EXPECT_FALSE(postProcess.targetsCreated);
    EXPECT_EQ(postProcess.savedRenderTarget, nullptr);
}

}  // namespace
}  // namespace gxtest
