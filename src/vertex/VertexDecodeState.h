// What the attribute readers of the draw being decoded share: the scale
// factors of the draw and the list they store into.
#pragma once

#include "vertex/DecodedVertexList.h"

#include <cstdint>

struct VertexDecodeState {
    float posScale = 1.0f;
    float texScaleS[8] = {};
    float texScaleT[8] = {};
    DecodedVertexList* currentList = nullptr;
};

extern VertexDecodeState vertexDecodeState;

// 1 / 2^i for the fraction bits 0 to 31 of fixed-point positions and texture
// coordinates.
extern float DequantScale[32];
void BuildDequantScale();
