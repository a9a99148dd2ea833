// The bundled demo, demo/triangle.gxs: one coloured triangle over three
// frames, each ending with a draw done, a token and a display copy.
#pragma once

#include <cstdint>
#include <vector>

std::vector<uint8_t> TriangleDemoStream();
