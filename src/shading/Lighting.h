// The two colour channels: set up once per call from the XF channel
// registers and lights, then evaluated block by block from the transformed
// positions and normals. Colours are held as B, G, R and A, the byte order
// of a 0xAARRGGBB word in memory.
#pragma once

#include "shading/Float4.h"
#include "shading/VertexBlock.h"
#include "vertex/DecodedVertexList.h"

#include <cstdint>

constexpr int kLightCount = 8;

// Colour byte to float: byte times the single-precision 1/255.
constexpr float kByteToFloat = 0x1.010102p-8f;

// B, G, R and A of the vertices of a group of lanes, or one colour in all
// lanes.
template <typename L>
struct ComponentsOf {
    L b, g, r, a;
};
using Components = ComponentsOf<Float4>;

enum class Attenuation : uint8_t { kNone, kSpecular, kSpot };
constexpr int kAttenuationCount = 3;

// One light under one attenuation and diffuse function, each parameter in
// all four lanes. Its value, and the value times the light's colour, are
// computed once per vertex, however many controls use it.
struct LightTerm {
    Float4 position[3];
    Float4 direction[3];
    Float4 cosine[3];    // A0, A1, A2
    Float4 distance[3];  // K0, K1, K2
    Components color;
    // The least value the diffuse function lets through: 0 for function 2,
    // which clamps negative values, minus infinity for the others.
    Float4 floor;
};
// Each of the four controls names at most eight lights.
constexpr int kMaxLightTerms = 4 * kLightCount;

// The colour control (components B, G, R) or the alpha control (A) of a
// channel. A vertex source whose colour array is absent is folded into the
// fixed colours, so the flags mean "read the vertex colour".
struct ControlSetup {
    Components material;
    Components ambient;
    uint8_t lightTerm[kLightCount];  // the terms of the mask's lights, ascending
    uint8_t lightCount;
    bool lit;
    bool materialFromVertex;
    bool ambientFromVertex;
};

enum class ChannelMode : uint8_t {
    kWhite,  // not evaluated: the result stays (1, 1, 1, 1)
    // Both controls unlit: the result is the material, each byte times
    // 1/255, which packs back to the same byte, so the packed colour is
    // (vertex colour & vertexBits) | fixedBits.
    kPassThrough,
    kLit,       // colour and alpha controls alike and lit: one evaluation gives all four
    kLitApart,  // colour and alpha controls differ, at least one lit
};

struct ChannelSetup {
    ControlSetup color;
    ControlSetup alpha;
    const uint32_t* vertexColors;  // null when no control reads them
    ChannelMode mode;
    uint32_t vertexBits;
    uint32_t fixedBits;
};

struct LightingSetup {
    // The terms of each attenuation together: those of attenuation a end at
    // termsEnd[a] and start where the previous attenuation's end.
    LightTerm terms[kMaxLightTerms];
    int termsEnd[kAttenuationCount];
    int termCount;
    ChannelSetup channels[kMaxColorChannels];
    bool floatResultsUsed;  // texture generation reads the channel results
};

LightingSetup SetUpLighting(const DecodedVertexList& vertices, int channelCount, bool floatResultsUsed);

// Writes both colours of the block's records; with floatResultsUsed also
// the red and green results of evaluated channels into the block (those of
// channels that are not evaluated are left as they are). Lanes of type L:
// Float4, or Float8 where the processor runs AVX2 (LightingPass.h).
template <typename L>
void EvaluateChannels(const LightingSetup& setup, VertexBlock& block, VertexRecord* records);
