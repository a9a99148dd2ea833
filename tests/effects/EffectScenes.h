// The scenes of the effect tests as GX command bytes: the set-up every scene
// starts from (a dark EFB clear colour, vertex colours passed through), and
// frames of flat quads ended by a copy to the display; and the loads that a
// stretch of commands makes, counted from its bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace effects {

struct Rgb {
    uint8_t r, g, b;
};

// EFB pixels; right and bottom are exclusive.
struct Box {
    int left, top, right, bottom;
};

struct ColoredBox {
    Box box;
    Rgb color;
};

// Every channel at most 160: no glow comes from it.
constexpr Rgb kBackground = {40, 60, 80};

std::vector<uint8_t> SceneSetUp();
// Loads the viewport, draws each box as a quad, then ends the frame with a
// draw done, a token and a display copy that clears the EFB.
std::vector<uint8_t> FrameOfBoxes(const std::vector<ColoredBox>& boxes, uint16_t token);

struct LoadCounts {
    int bp = 0;
    int cp = 0;
    int xf = 0;
    int primitives = 0;
};

// The loads of the commands up to the first copy to the display, which is
// left out. Draws have vertexSize bytes per vertex.
LoadCounts CountLoadsBeforeDisplayCopy(const std::vector<uint8_t>& commands, size_t vertexSize);
// Bytes of one vertex of FrameOfBoxes: position as three floats, RGBA8 colour.
constexpr size_t kBoxVertexSize = 16;

}  // namespace effects
