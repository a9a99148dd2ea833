// Texts in the exact formats of the plugin's two shader generators (the
// TEV pixel shader and the vertex shader), built from register-like
// settings, and what each text computes, evaluated in C++ from the same
// settings: the expected results for the interpreter.
#pragma once

#include "ShaderVm.h"

#include <string>
#include <vector>

namespace shadertest {

struct TevStage {
    // Colour combiner fields.
    int colorA = 15, colorB = 15, colorC = 15, colorD = 15;
    int colorBias = 0, colorSubtract = 0, colorScale = 0, colorDest = 0;
    // Alpha combiner fields.
    int alphaA = 7, alphaB = 7, alphaC = 7, alphaD = 7;
    int alphaBias = 0, alphaSubtract = 0, alphaScale = 0, alphaDest = 0;
    int rasterSwap = 0, textureSwap = 0;
    // Order and konstant fields.
    bool textureEnable = false;
    int textureMap = 0, textureCoordinate = 0;
    int rasterChannel = 0;
    int konstColor = 0, konstAlpha = 0;
    bool projected = false;
};

struct TevSetup {
    std::vector<TevStage> stages;
    int texCoordCount = 1;
    std::string swap[4] = {"rgba", "rgba", "rgba", "rgba"};
    bool alphaTest = false;  // PShaderVersion 3 or more
    int compare0 = 7, compare1 = 7, logic = 0;
    bool constantAlpha = false;
};

// The text the pixel shader generator writes for these settings.
std::string TevShaderText(const TevSetup& setup);

// Values the shader reads.
struct TevInputs {
    Float4 colors[2];
    Float4 uv[8];
    Float4 registers[3];  // color0 .. color2 (c1 .. c3)
    Float4 konst[4];      // k0 .. k3 (c4 .. c7)
    float constAlpha = 0; // c8.x
    float alphaRef[2] = {0, 0};  // c9.xy
};

Float4 SampleTexture(uint32_t map, float u, float v);
VmInputs TevVmInputs(const TevInputs& inputs);

struct TevOutcome {
    bool killed = false;
    Float4 color;
};

TevOutcome EvaluateTev(const TevSetup& setup, const TevInputs& inputs);

// The vertex shader generator's text for N texture coordinates.
std::string VertexShaderText(int texCoordCount);

}  // namespace shadertest
