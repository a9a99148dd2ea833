// The scenes of the frame tests: each is a stream for gxhost and the pixels
// that its frames must show, worked out here from the GX state the scene
// sets (clear colours, flat vertex colours, scissor edges, depth tests,
// blending, lighting), independently of the plugin's code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Probe {
    int frame;
    int x, y;  // back-buffer pixels
    uint8_t r, g, b;
    std::string what;
};

struct FrameScene {
    std::string name;
    // The back buffer's size: the window's client size.
    int width = 640;
    int height = 480;
    std::vector<uint8_t> stream;
    std::vector<Probe> probes;
};

std::vector<FrameScene> FrameScenes();
