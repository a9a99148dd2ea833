/*
 * Writes the GX command streams of the effect tests and walks such streams to count their loads.
 * The bytes of SceneSetUp have to run first, because FrameOfBoxes sets only the viewport and
 * relies on the projection and vertex format already in force. The counter must know the length of
 * each command to find the next one, so a new kind of command in a scene needs a branch there too.
 */
#include "EffectScenes.h"

#include "SceneSetUp.h"

#include <stdexcept>

namespace effects {

namespace {

constexpr uint8_t kOpNop = 0x00;
constexpr uint8_t kOpCp = 0x08;
constexpr uint8_t kOpXf = 0x10;
constexpr uint8_t kOpBp = 0x61;
constexpr uint8_t kOpFirstDraw = 0x80;
constexpr uint8_t kBpEfbCopy = 0x52;
constexpr uint32_t kCopyToDisplay = 1u << 14;

// Uses at(), so a command cut off at the end of the stream throws instead of reading past it.
uint32_t BigEndian32(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes.at(at)) << 24 | uint32_t(bytes.at(at + 1)) << 16 | uint32_t(bytes.at(at + 2)) << 8 |
           bytes.at(at + 3);
}

}  // namespace

std::vector<uint8_t> SceneSetUp()
{
    gxdemo::GxWriter gx;
    gxdemo::SetUpPassThroughScene(gx, {kBackground.r, kBackground.g, kBackground.b, 255});
    gxdemo::SetScreenProjection(gx);
    gx.SetVertexFormat({false, false, true, false});
    gxdemo::ClearEfb(gx);
    gx.Nop();
    return gx.Take();
}

std::vector<uint8_t> FrameOfBoxes(const std::vector<ColoredBox>& boxes, uint16_t token)
{
    gxdemo::GxWriter gx;
    gx.SetViewport(0, 0, 640, 480, 0, 1);
    for (const ColoredBox& colored : boxes) {
        const Box& b = colored.box;
        const float corners[4][2] = {{float(b.left), float(b.top)},
                                     {float(b.right), float(b.top)},
                                     {float(b.right), float(b.bottom)},
                                     {float(b.left), float(b.bottom)}};
        gx.Begin(gxdemo::kQuads, 4);
        for (const auto& corner : corners) {
            gx.Position(corner[0], corner[1], -0.5f);
            gx.Color({colored.color.r, colored.color.g, colored.color.b, 255});
        }
        gx.End();
    }
    gxdemo::EndFrame(gx, token);
    return gx.Take();
}

LoadCounts CountLoadsBeforeDisplayCopy(const std::vector<uint8_t>& commands, size_t vertexSize)
{
    LoadCounts counts;
    size_t at = 0;
    while (at < commands.size()) {
        const uint8_t opcode = commands[at];
        if (opcode == kOpNop) {
            at += 1;
        } else if (opcode == kOpCp) {
            // An opcode byte, a register byte and a 4-byte value make 6 bytes.
            ++counts.cp;
            at += 6;
        } else if (opcode == kOpXf) {
            ++counts.xf;
            // The low four bits of the upper half hold the number of values less one: a header of
            // 0x00051000 means 6 values, so the command takes 5 + 4 * 6 = 29 bytes.
            at += 5 + 4 * (((BigEndian32(commands, at + 1) >> 16) & 0xF) + 1);
        } else if (opcode == kOpBp) {
            const uint32_t word = BigEndian32(commands, at + 1);
            // The top byte names the register. A copy without the display bit counts as an
            // ordinary load; the display copy returns before the count goes up.
            if (word >> 24 == kBpEfbCopy && (word & kCopyToDisplay))
                return counts;
            ++counts.bp;
            at += 5;
        } else if (opcode >= kOpFirstDraw) {
            ++counts.primitives;
            // The opcode is followed by a 16-bit vertex count: a quad of 16-byte vertices takes 3
            // + 4 * 16 = 67 bytes.
            at += 3 + (size_t(commands.at(at + 1)) << 8 | commands.at(at + 2)) * vertexSize;
        } else {
            throw std::invalid_argument("a command the effect scenes do not write");
        }
    }
    return counts;
}

}  // namespace effects
