// The statistics overlay: its 18 lines, and the text that the frame end
// draws, read back from the glyph quads, with the counts of the frame's
// stream.
#include "OverlayTestSupport.h"

#include "renderer/FrameEnd.h"
#include "renderer/TextOverlayStatistics.h"

namespace gxtest {
namespace {

constexpr uint32_t kDisplayCopy = 1u << 14;
constexpr uint32_t kListAddress = 0x10000;

class StatisticsOverlayTest : public GxTest {
protected:
    // The glyph draws of the last frame end: the draws with the font bound.
    std::vector<gfx::RecordingDevice::Draw> GlyphDraws() const
    {
        std::vector<gfx::RecordingDevice::Draw> glyphs;
        for (const auto& draw : device->Draws())
            if (draw.texture0 == textOverlay.fontTexture)
                glyphs.push_back(draw);
        return glyphs;
    }

    size_t IndexOfCall(const std::string& call) const
    {
        const auto& calls = device->Calls();
        return size_t(std::find(calls.begin(), calls.end(), call) - calls.begin());
    }

    size_t IndexOfLastCallStartingWith(const std::string& prefix) const
    {
        const auto& calls = device->Calls();
        for (size_t i = calls.size(); i-- > 0;)
            if (calls[i].compare(0, prefix.size(), prefix) == 0)
                return i;
        return calls.size();
    }
};

const char* const kNumberedText =
    "Num textures created: 1\n"
    "Num textures alive: 2\n"
    "Num pshaders created: 3\n"
    "Num pshaders alive: 4\n"
    "Num vshaders created: 5\n"
    "Num vshaders alive: 6\n"
    "Num dlists created: 7\n"
    "Num dlists alive: 8\n"
    "Num strip joins: 9\n"
    "Num primitives: 10\n"
    "Num primitives (DL): 11\n"
    "Num bad commands: 3!!!\n"
    "Num XF loads: 13\n"
    "Num XF loads (DL): 14\n"
    "Num CP loads: 15\n"
    "Num CP loads (DL): 16\n"
    "Num BP loads: 17\n"
    "Num BP loads (DL): 18\n";

void SetNumberedCounters()
{
    statistics = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 3, 13, 14, 15, 16, 17, 18};
}

TEST_F(StatisticsOverlayTest, EighteenLinesInOrderWithTheBadCommandMark)
{
    SetNumberedCounters();
    EXPECT_EQ(FormatStatisticsText(), kNumberedText);
    statistics.badCommands = 0;
    statistics.bpLoads = -2;
    const std::string text = FormatStatisticsText();
    EXPECT_NE(text.find("\nNum bad commands: 0\nNum XF loads: 13\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nNum BP loads: -2\n"), std::string::npos) << text;
}

TEST_F(StatisticsOverlayTest, FrameEndDrawsTheTextInCyanFromThirtyPixelsDownBeforePresenting)
{
    settings.OverlayStats = true;
    settings.DumpFrames = true;
    SetNumberedCounters();
    device->ClearCalls();
    device->ClearDraws();
    EndOfFrame();

    const auto glyphs = GlyphDraws();
    ASSERT_FALSE(glyphs.empty());
    std::string expected = kNumberedText;
    expected.pop_back();  // the last newline starts no quad
    EXPECT_EQ(TextOfGlyphQuads(glyphs), expected);
    const ScreenVertex first = VerticesOf(glyphs[0])[1];
    EXPECT_FLOAT_EQ(first.x, -0.5f);
    EXPECT_FLOAT_EQ(first.y, 29.5f);
    float bottom = 0;
    for (const auto& draw : glyphs)
        for (const ScreenVertex& vertex : VerticesOf(draw)) {
            EXPECT_EQ(vertex.color, 0xFF00FFFFu);
            bottom = std::max(bottom, vertex.y);
        }
    EXPECT_FLOAT_EQ(bottom, 29.5f + 18 * 20) << "18 lines of 20 pixels";
    // Drawn into the frame that is dumped and presented.
    EXPECT_LT(IndexOfLastCallStartingWith("DrawPrimitive("), IndexOfCall("ReadRenderTarget(surface)"));
    EXPECT_LT(IndexOfCall("ReadRenderTarget(surface)"), IndexOfCall("EndScene()"));
}

TEST_F(StatisticsOverlayTest, OffDrawsNothing)
{
    settings.OverlayStats = false;
    SetNumberedCounters();
    device->ClearCalls();
    device->ClearDraws();
    EndOfFrame();
    EXPECT_TRUE(device->Draws().empty());
    EXPECT_TRUE(CallsStartingWith("SetTexture").empty());
    EXPECT_EQ(CallsStartingWith("Present()").size(), 1u);
}

TEST_F(StatisticsOverlayTest, TheTextShowsTheCountsOfTheFramesStream)
{
    settings.OverlayStats = true;
    // A display list with one load of each kind and a draw.
    const Bytes list = Join({Bp(0x41, 0x18), Cp(0x60, 0), Xf(0x1009, {0}), Draw(0x90, 3, 6)});
    PokeBytes(kListAddress, list);
    const Bytes frame = Join({
        Cp(0x50, 1u << 9), Cp(0x60, 0), Cp(0x70, 0),                               // 3 CP loads
        XfFloats(0x0000, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}), Xf(0x1009, {0}),  // 2 XF loads
        Bp(0x40, 0x17), Bp(0x41, 0x18), Bp(0x49, 0), Bp(0x4A, 479u << 10 | 639u),   // 4 BP loads
        Draw(0x90, 3, 6), Draw(0x90, 3, 6),                                        // 2 primitives
        CallList(kListAddress, uint32_t(list.size())),
        {0x01},  // not a command
    });
    Run(frame);
    device->ClearDraws();
    Run(Bp(0x52, kDisplayCopy));
    const std::string expected =
        "Num textures created: 0\n"
        "Num textures alive: 0\n"
        "Num pshaders created: 1\n"
        "Num pshaders alive: 1\n"
        "Num vshaders created: 1\n"
        "Num vshaders alive: 1\n"
        "Num dlists created: 0\n"
        "Num dlists alive: 0\n"
        "Num strip joins: 0\n"
        "Num primitives: 2\n"
        "Num primitives (DL): 1\n"
        "Num bad commands: 1!!!\n"
        "Num XF loads: 2\n"
        "Num XF loads (DL): 1\n"
        "Num CP loads: 3\n"
        "Num CP loads (DL): 1\n"
        "Num BP loads: 4\n"
        "Num BP loads (DL): 1";
    EXPECT_EQ(TextOfGlyphQuads(GlyphDraws()), expected);

    // The next frame starts from zero: one draw, then the copy.
    Run(Draw(0x90, 3, 6));
    device->ClearDraws();
    Run(Bp(0x52, kDisplayCopy));
    const std::string next = TextOfGlyphQuads(GlyphDraws());
    EXPECT_NE(next.find("\nNum primitives: 1\nNum primitives (DL): 0\nNum bad commands: 0\nNum XF loads: 0\n"),
              std::string::npos)
        << next;
    EXPECT_NE(next.find("\nNum CP loads: 0\n"), std::string::npos) << next;
    // The copy that ended the last frame is counted once that frame's counts
    // are zeroed: it is this frame's one BP load.
    EXPECT_NE(next.find("\nNum BP loads: 1\nNum BP loads (DL): 0"), std::string::npos) << next;
}

}  // namespace
}  // namespace gxtest
