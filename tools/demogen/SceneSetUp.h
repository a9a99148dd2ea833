// The state every demo and test scene starts from: the whole 640 x 480 EFB as
// viewport and scissor, depth test on, blending off, one TEV stage that
// passes the vertex colour through, the alpha test passing everything.
#pragma once

#include "GxWriter.h"

#include <functional>
#include <vector>

namespace gxdemo {

void SetUpPassThroughScene(GxWriter& gx, Rgba clearColor);
// Orthographic projection of x in 0..640 and y in 0..480 (down), z in 0..-1.
void SetScreenProjection(GxWriter& gx);
// Clears the EFB to the copy clear colour and depth without ending the frame
// (a copy to a texture at an address nothing reads).
void ClearEfb(GxWriter& gx);
// Ends a frame as programs do: draw done, a token, the display copy with a clear.
void EndFrame(GxWriter& gx, uint16_t token);

// A stream file: the window's client size, the open, what gx holds so far as
// the set-up, then one FIFO record per frame with what drawFrame(frame)
// writes, each ended with EndFrame, and the close.
// Blocks of emulated memory (textures, vertex arrays) go in before the open.
struct MemoryBlock {
    uint32_t address;
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> StreamOfFrames(GxWriter& gx, int frames, const std::function<void(int)>& drawFrame,
                                    uint32_t windowWidth = 640, uint32_t windowHeight = 480,
                                    const std::vector<MemoryBlock>& memory = {});

// TEV operand numbers.
namespace colorIn {
constexpr uint32_t kPrev = 0, kC0 = 2, kC1 = 4, kC2 = 6, kTexture = 8, kRaster = 10, kOne = 12, kHalf = 13,
                   kKonst = 14, kZero = 15;
}
namespace alphaIn {
constexpr uint32_t kPrev = 0, kC0 = 1, kC1 = 2, kC2 = 3, kTexture = 4, kRaster = 5, kKonst = 6, kZero = 7;
}

}  // namespace gxdemo
