// The bundled demo streams.
#pragma once

#include "GxWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gxdemo {

struct DemoStream {
    std::string fileName;
    std::string description;
    std::vector<uint8_t> bytes;
};

struct ColouredCorner {
    float x, y;
    Rgba color;
};

// The colour triangle's corners, in EFB pixels, and the demos' background.
extern const ColouredCorner kColourTriangle[3];
extern const Rgba kDemoBackground;

// A triangle with a red, a green and a blue corner.
DemoStream ColourTriangleDemo();
// A cube turning over 30 frames, lit by a white light with an ambient part.
DemoStream LitCubeDemo();
// Three TEV stages with konstant colours and a colour register over vertex
// colours, and an alpha test that cuts the quads where their alpha is low.
DemoStream TevDemo();

std::vector<DemoStream> AllDemos();

}  // namespace gxdemo
