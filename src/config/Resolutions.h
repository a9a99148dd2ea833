// The ten screen resolutions that the FullscreenRes and WindowedRes settings
// index.
#pragma once

struct Resolution {
    int width;
    int height;
};

constexpr int kResolutionCount = 10;

constexpr Resolution kResolutions[kResolutionCount] = {
    {160, 120},  {320, 240},  {400, 300},   {512, 384},   {640, 480},
    {800, 600},  {1024, 768}, {1280, 960}, {1280, 1024}, {1600, 1200},
};
