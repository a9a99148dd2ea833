// Counters shown by the statistics overlay. The cumulative ones live as long
// as the library; the per-frame ones are zeroed at every frame end.
#pragma once

#include <cstdint>

struct Statistics {
    int32_t texturesCreated = 0;
    int32_t texturesAlive = 0;
    int32_t pixelShadersCreated = 0;
    int32_t pixelShadersAlive = 0;
    int32_t vertexShadersCreated = 0;
    int32_t vertexShadersAlive = 0;
    int32_t displayListsCreated = 0;
    int32_t displayListsAlive = 0;
    int32_t stripJoinCount = 0;
    // Per frame:
    int32_t primitives = 0;
    int32_t primitivesInLists = 0;
    int32_t badCommands = 0;
    int32_t xfLoads = 0;
    int32_t xfLoadsInLists = 0;
    int32_t cpLoads = 0;
    int32_t cpLoadsInLists = 0;
    int32_t bpLoads = 0;
    int32_t bpLoadsInLists = 0;
};

extern Statistics statistics;

void ResetFrameStatistics();
