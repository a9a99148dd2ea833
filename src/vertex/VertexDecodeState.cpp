/*
 * Defines the shared decode state and fills the scale table by repeated halving, which floats
 * represent exactly.
 */
#include "vertex/VertexDecodeState.h"

VertexDecodeState vertexDecodeState;

float DequantScale[32];

void BuildDequantScale()
{
    float scale = 1.0f;
    for (float& entry : DequantScale) {
        entry = scale;
        scale *= 0.5f;
    }
}
