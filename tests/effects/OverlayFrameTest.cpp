// The statistics overlay in dumped frames: a two-frame stream with the
// OverlayStats setting given in a SETT record, played by gxhost.exe with
// --dump-frames. Checked against the same stream played with the overlay off
// (only the text region changes, towards cyan, with opaque cyan in the
// strokes), against the text the stream's own counts give drawn with the
// plugin's font on the same background, and against golden images.
#include "EffectHost.h"
#include "EffectScenes.h"
#include "FrameImages.h"

#include "StreamWriter.h"
#include "renderer/RendererState.h"
#include "renderer/TextOverlay.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>

namespace effects {
namespace {

// Where the overlay's 18 lines of 20 pixels may draw: from 30 pixels down,
// and well left of the boxes.
constexpr Box kTextRegion = {0, 29, 320, 391};
constexpr uint32_t kCyan = 0xFF00FFFF;
constexpr int kTolerance = 2;
constexpr int kGoldenTolerance = 3;

const std::vector<ColoredBox> kFirstFrame = {{{400, 80, 600, 200}, {200, 60, 60}}};
const std::vector<ColoredBox> kSecondFrame = {
    {{400, 80, 600, 200}, {60, 200, 60}}, {{420, 260, 560, 330}, {60, 60, 200}}, {{340, 380, 620, 460}, {160, 160, 40}}};

bool InBox(const Box& box, int x, int y)
{
    return x >= box.left && x < box.right && y >= box.top && y < box.bottom;
}

// The overlay of a frame of this suite's streams: one texture (the EFB clear
// of the set-up copies into one), one pixel and one vertex shader (one TEV
// and one vertex state), no display lists, no strip joins, no bad commands.
std::string OverlayText(const LoadCounts& counts)
{
    return "Num textures created: 1\nNum textures alive: 1\n"
           "Num pshaders created: 1\nNum pshaders alive: 1\n"
           "Num vshaders created: 1\nNum vshaders alive: 1\n"
           "Num dlists created: 0\nNum dlists alive: 0\nNum strip joins: 0\n"
           "Num primitives: " + std::to_string(counts.primitives) + "\nNum primitives (DL): 0\n"
           "Num bad commands: 0\n"
           "Num XF loads: " + std::to_string(counts.xf) + "\nNum XF loads (DL): 0\n"
           "Num CP loads: " + std::to_string(counts.cp) + "\nNum CP loads (DL): 0\n"
           "Num BP loads: " + std::to_string(counts.bp) + "\nNum BP loads (DL): 0\n";
}

// The loads that each frame's overlay counts. The first frame's include the
// set-up; the copy that ends a frame is counted once its frame's counts are
// zeroed, so it is the next frame's first BP load.
std::vector<LoadCounts> FrameCounts()
{
    std::vector<uint8_t> first = SceneSetUp();
    const std::vector<uint8_t> firstFrame = FrameOfBoxes(kFirstFrame, 1);
    first.insert(first.end(), firstFrame.begin(), firstFrame.end());
    LoadCounts second = CountLoadsBeforeDisplayCopy(FrameOfBoxes(kSecondFrame, 2), kBoxVertexSize);
    ++second.bp;
    return {CountLoadsBeforeDisplayCopy(first, kBoxVertexSize), second};
}

std::string WriteStream(const std::string& folder, bool overlay)
{
    gxs::StreamWriter stream;
    stream.Setting("OverlayStats", overlay ? "0x00000001" : "0x00000000")
        .Window(640, 480)
        .Open()
        .Fifo(SceneSetUp())
        .Fifo(FrameOfBoxes(kFirstFrame, 1))
        .Fifo(FrameOfBoxes(kSecondFrame, 2))
        .Close()
        // Later plays in this Wine prefix start without the overlay.
        .Setting("OverlayStats", "0x00000000");
    const std::string path = folder + "\\stream.gxs";
    EXPECT_TRUE(gxs::SaveFile(path, stream.Bytes()));
    return path;
}

// Plays the stream with gxhost.exe, dumping its frames into the folder.
void PlayWithDumps(const std::string& stream, const std::string& folder)
{
    std::string commandLine =
        "\"" + WindowsPath(GXHOST_PATH) + "\" --dump-frames \"" + folder + "\" \"" + stream + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process))
        << commandLine;
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 120000), WAIT_OBJECT_0) << "gxhost did not finish";
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(status, 0u) << commandLine;
}

std::vector<gfx::Image> DumpedFrames(bool overlay, const std::string& name)
{
    const std::string folder = FreshWorkFolder(name);
    PlayWithDumps(WriteStream(folder, overlay), folder);
    std::vector<gfx::Image> frames(2);
    for (int frame = 0; frame < 2; ++frame)
        EXPECT_TRUE(ReadPngFile(DumpedFrame(folder, frame), &frames[size_t(frame)])) << name << " frame " << frame;
    return frames;
}

// The text drawn with the plugin's font and states over the background.
gfx::Image ReferenceText(const std::string& text)
{
    EffectHost host;
    gfx::Device* device = renderer.device;
    EXPECT_NE(device, nullptr);
    if (!device)
        return {};
    device->Clear(gfx::CLEAR_TARGET, 0xFF000000u | uint32_t(kBackground.r) << 16 | uint32_t(kBackground.g) << 8 |
                                         kBackground.b,
                  1.0f, 0);
    DrawOverlayText(0, 30, 20, 20, 0, kCyan, text.c_str(), false);
    return host.ReadBackBuffer();
}

class OverlayFrameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        withOverlay = DumpedFrames(true, "overlay_on");
        withoutOverlay = DumpedFrames(false, "overlay_off");
    }

    static std::vector<gfx::Image> withOverlay;
    static std::vector<gfx::Image> withoutOverlay;
};

std::vector<gfx::Image> OverlayFrameTest::withOverlay;
std::vector<gfx::Image> OverlayFrameTest::withoutOverlay;

TEST_F(OverlayFrameTest, OnlyTheTextRegionChangesAndOnlyTowardsCyan)
{
    for (size_t frame = 0; frame < 2; ++frame) {
        const gfx::Image& on = withOverlay.at(frame);
        const gfx::Image& off = withoutOverlay.at(frame);
        ASSERT_EQ(on.width, 640u);
        ASSERT_EQ(off.width, 640u);
        int textPixels = 0, opaqueCyan = 0;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                const Channels a = PixelAt(on, x, y), b = PixelAt(off, x, y);
                if (a.r == b.r && a.g == b.g && a.b == b.b)
                    continue;
                ASSERT_TRUE(InBox(kTextRegion, x, y)) << "frame " << frame << " changed outside the text at " << x
                                                      << ", " << y;
                // Cyan blended over the background: less red, more green and blue.
                ASSERT_LE(a.r, b.r) << x << ", " << y;
                ASSERT_GE(a.g, b.g) << x << ", " << y;
                ASSERT_GE(a.b, b.b) << x << ", " << y;
                ++textPixels;
                if (a.r <= 4 && a.g >= 251 && a.b >= 251)
                    ++opaqueCyan;
            }
        }
        EXPECT_GT(textPixels, 3000) << "frame " << frame;
        EXPECT_GT(opaqueCyan, 200) << "frame " << frame << ": the strokes are opaque cyan";
    }
    // The text starts at the left edge, 30 pixels down, and has 18 lines.
    int top = 480, bottom = 0, left = 640;
    const gfx::Image& on = withOverlay[0];
    const gfx::Image& off = withoutOverlay[0];
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (on.pixels[size_t(y) * 640 + size_t(x)] != off.pixels[size_t(y) * 640 + size_t(x)]) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
            }
    EXPECT_LE(left, 3) << "the first glyph starts at the left edge";
    EXPECT_GE(top, 30);
    EXPECT_LE(top, 36);
    EXPECT_GE(bottom, 30 + 17 * 20 + 10) << "the last line is there";
}

TEST_F(OverlayFrameTest, TheNumbersAreTheFramesCounts)
{
    const std::vector<LoadCounts> counts = FrameCounts();
    for (size_t frame = 0; frame < 2; ++frame) {
        const gfx::Image reference = ReferenceText(OverlayText(counts[frame]));
        ASSERT_EQ(reference.width, 640u);
        const gfx::Image& on = withOverlay.at(frame);
        int differing = 0;
        for (int y = kTextRegion.top; y < kTextRegion.bottom; ++y)
            for (int x = kTextRegion.left; x < kTextRegion.right; ++x) {
                const Channels a = PixelAt(on, x, y), b = PixelAt(reference, x, y);
                if (std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > kTolerance)
                    ++differing;
            }
        EXPECT_EQ(differing, 0) << "frame " << frame << " does not show\n" << OverlayText(counts[frame]);
    }
    // The two frames' counts differ, and so do their texts.
    EXPECT_NE(counts[0].primitives, counts[1].primitives);
    EXPECT_NE(withOverlay[0].pixels, withOverlay[1].pixels);
}

TEST_F(OverlayFrameTest, FramesMatchTheirGoldens)
{
    EXPECT_EQ(CompareWithGolden(withOverlay.at(0), "overlay_frame0", kGoldenTolerance), "");
    EXPECT_EQ(CompareWithGolden(withOverlay.at(1), "overlay_frame1", kGoldenTolerance), "");
}

}  // namespace
}  // namespace effects
