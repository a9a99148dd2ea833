/*
 * Puts a GxWriter into a known starting state, ends frames and packs finished frames into a stream
 * file. The helpers append commands to the writer's one list, and StreamOfFrames empties that list
 * with Take, once for the set-up and once per frame. Whatever a caller has written before
 * StreamOfFrames therefore becomes the set-up record.
 */
#include "SceneSetUp.h"

#include "StreamWriter.h"

namespace gxdemo {

void SetUpPassThroughScene(GxWriter& gx, Rgba clearColor)
{
    gx.SetCurrentMatrix(0);
    gx.LoadPositionMatrix(0, kIdentity34);
    gx.SetViewport(0, 0, 640, 480, 0, 1);
    gx.SetScissorOffset(0, 0);
    gx.SetScissor(0, 0, 640, 480);
    gx.SetGenMode(0, 1, 1, kCullNone);
    gx.SetChannel(0, Channel{});
    // Swap tables as the GX library sets them up: channels in their places.
    for (uint32_t table = 0; table < 4; ++table)
        gx.SetTevSwapTable(table, 0, 1, 2, 3);
    gx.SetTevOrder(0, 0, 0, false, 0);
    // With a, b and c zero, d + (a (1 - c) + b c) leaves only d, so the rasterised colour passes
    // unchanged.
    gx.SetTevColor(0, {colorIn::kZero, colorIn::kZero, colorIn::kZero, colorIn::kRaster});
    gx.SetTevAlpha(0, {alphaIn::kZero, alphaIn::kZero, alphaIn::kZero, alphaIn::kRaster});
    gx.SetAlphaCompare(kAlways, 0, kAnd, kAlways, 0);
    gx.SetZMode(true, kLessEqual, true);
    gx.SetBlendMode(false, kOne, kZero, false, true, true);
    gx.SetCopyClear(clearColor, 0xFFFFFF);
}

void SetScreenProjection(GxWriter& gx)
{
    gx.SetOrthographic(0, 480, 0, 640, 0, 1);
}

void ClearEfb(GxWriter& gx)
{
    constexpr uint32_t kScratchTexture = 0x00F00000;
    gx.CopyToTexture(kScratchTexture, true);
}

void EndFrame(GxWriter& gx, uint16_t token)
{
    gx.DrawDone();
    gx.Token(token);
    gx.CopyToDisplay(true);
    gx.Nop();
}

std::vector<uint8_t> StreamOfFrames(GxWriter& gx, int frames, const std::function<void(int)>& drawFrame,
                                    uint32_t windowWidth, uint32_t windowHeight,
                                    const std::vector<MemoryBlock>& memory)
{
    gxs::StreamWriter stream;
    // A command runs once a further byte has come, so this lets the last set-up command run within
    // the set-up record.
    gx.Nop();
    stream.Window(windowWidth, windowHeight);
    for (const MemoryBlock& block : memory)
        stream.MemoryWrite(block.address, block.bytes);
    stream.Open().Fifo(gx.Take());
    for (int frame = 0; frame < frames; ++frame) {
        // Every frame loads its viewport, as programs do: the frame end
        // leaves one whose depth range is 0 to 0.
        gx.SetViewport(0, 0, 640, 480, 0, 1);
        drawFrame(frame);
        // Frame 0 sends token 1; the 16-bit value wraps to 0 at frame 65535.
        EndFrame(gx, uint16_t(frame + 1));
        stream.Fifo(gx.Take());
    }
    stream.Close();
    return stream.Bytes();
}

}  // namespace gxdemo
