// The two colour channels: set up once per call from the XF channel
// registers and lights, evaluated per vertex from the transformed position
// and normal.
#pragma once

#include "shading/TransformFields.h"
#include "shading/VectorMath.h"
#include "vertex/DecodedVertexList.h"

#include <cstdint>

constexpr int kLightCount = 8;
constexpr int kMaxColorChannels = 2;

// Colour byte to float: byte times the single-precision 1/255.
constexpr float kByteToFloat = 0x1.010102p-8f;

// R, G, B, A.
struct Rgba {
    float c[4];
};

// Clamping to 0..1 leaves a NaN as it is.
inline float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

enum class Attenuation : uint8_t { kNone, kSpecular, kSpot };

struct Light {
    Rgba color;
    float cosineAttenuation[3];    // A0, A1, A2
    float distanceAttenuation[3];  // K0, K1, K2
    Vec3 position;
    Vec3 direction;
};

// One light under one attenuation function: its value is computed once per
// vertex, however many controls use it.
struct LightTerm {
    uint8_t light;
    Attenuation attenuation;
};
constexpr int kMaxLightTerms = kLightCount * 3;

// The colour control (components R, G, B) or the alpha control (A) of a
// channel. A vertex source whose colour array is absent is folded into the
// fixed colours here, so the flags below mean "read the vertex colour".
struct ControlSetup {
    bool lit;
    bool materialFromVertex;
    bool ambientFromVertex;
    bool clampNegative;  // diffuse function 2
    Rgba material;
    Rgba ambient;
    uint8_t lightCount;
    uint8_t lights[kLightCount];  // light numbers, ascending
    uint8_t terms[kLightCount];   // each light's entry in the vertex's term values
};

struct ChannelSetup {
    const uint32_t* vertexColors;  // null when no control reads them
    ControlSetup color;
    ControlSetup alpha;
};

struct LightingSetup {
    Light lights[kLightCount];
    LightTerm terms[kMaxLightTerms];
    int termCount;
    ChannelSetup channels[kMaxColorChannels];
    int channelCount;
};

LightingSetup SetUpLighting(const DecodedVertexList& vertices, int channelCount);

inline float Polynomial(const float coefficients[3], float x)
{
    return coefficients[0] + coefficients[1] * x + coefficients[2] * x * x;
}

inline float ClampNegative(float value)
{
    return value < 0.0f ? 0.0f : value;
}

// Value of a light at position p with normal n, before the diffuse function.
inline float LightValue(const Light& light, Attenuation attenuation, const Vec3& p, const Vec3& n)
{
    switch (attenuation) {
    case Attenuation::kSpecular: {
        if (!(Dot(light.position, n) > 0.0f))
            return 0.0f;
        const float d = Dot(light.direction, n);
        return ClampNegative(d) * ClampNegative(Polynomial(light.cosineAttenuation, d)) /
               Polynomial(light.distanceAttenuation, d);
    }
    case Attenuation::kSpot: {
        const Vec3 toLight = light.position - p;
        const float distance = Length(toLight);
        const Vec3 l = toLight / distance;
        const float cosine = Dot(l, light.direction);
        return Dot(l, n) * ClampNegative(Polynomial(light.cosineAttenuation, cosine)) /
               Polynomial(light.distanceAttenuation, distance);
    }
    case Attenuation::kNone:
        break;
    }
    const Vec3 toLight = light.position - p;
    return Dot(toLight / Length(toLight), n);
}

// Components First to First + Count - 1 of a channel result.
template <int First, int Count>
void EvaluateControl(const ControlSetup& control, const Rgba& vertexColor, const float* termValues,
                     const Light* lights, Rgba& result)
{
    const Rgba& material = control.materialFromVertex ? vertexColor : control.material;
    float sum[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (control.lit) {
        const Rgba& ambient = control.ambientFromVertex ? vertexColor : control.ambient;
        for (int k = First; k < First + Count; ++k)
            sum[k] = ambient.c[k];
        for (int l = 0; l < control.lightCount; ++l) {
            float value = termValues[control.terms[l]];
            if (control.clampNegative)
                value = ClampNegative(value);
            const Rgba& color = lights[control.lights[l]].color;
            for (int k = First; k < First + Count; ++k)
                sum[k] += value * color.c[k];
        }
    }
    for (int k = First; k < First + Count; ++k)
        result.c[k] = Clamp01(sum[k] * material.c[k]);
}

// A decoded vertex colour, 0xAARRGGBB, as floats.
inline Rgba UnpackArgb(uint32_t word)
{
    return {{float(ArgbWord::Red(word)) * kByteToFloat, float(ArgbWord::Green(word)) * kByteToFloat,
             float(ArgbWord::Blue(word)) * kByteToFloat, float(ArgbWord::Alpha(word)) * kByteToFloat}};
}

// Channel results of one vertex, each component clamped to 0..1. Channels
// from setup.channelCount on are left as they are.
inline void EvaluateChannels(const LightingSetup& setup, uint32_t v, const Vec3& p, const Vec3& n,
                             Rgba results[kMaxColorChannels])
{
    float termValues[kMaxLightTerms];
    for (int t = 0; t < setup.termCount; ++t)
        termValues[t] = LightValue(setup.lights[setup.terms[t].light], setup.terms[t].attenuation, p, n);
    for (int c = 0; c < setup.channelCount; ++c) {
        const ChannelSetup& channel = setup.channels[c];
        const Rgba vertexColor = channel.vertexColors ? UnpackArgb(channel.vertexColors[v]) : Rgba{};
        EvaluateControl<0, 3>(channel.color, vertexColor, termValues, setup.lights, results[c]);
        EvaluateControl<3, 1>(channel.alpha, vertexColor, termValues, setup.lights, results[c]);
    }
}
