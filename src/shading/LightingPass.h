// The colour channel pass over a block, written once for a lane type L:
// Float4, instantiated in Lighting.cpp, and Float8, instantiated for
// processors with AVX2 in EightLanePasses.cpp.
#pragma once

#include "shading/Lighting.h"

#include <cstddef>

namespace lighting_pass {

constexpr uint32_t kWhite = 0xFFFFFFFF;

// A colour the set-up keeps, in all L::kLanes lanes.
template <typename L>
LANES_INLINE ComponentsOf<L> Widen(const Components& c)
{
    return {L::Widen(c.b), L::Widen(c.g), L::Widen(c.r), L::Widen(c.a)};
}

template <typename L>
LANES_INLINE L Polynomial(const Float4 c[3], L x)
{
    return L::Widen(c[0]) + L::Widen(c[1]) * x + L::Widen(c[2]) * (x * x);
}

// Value of the term's light for the group's vertices, before the diffuse
// function.
template <typename L, Attenuation kAttenuation>
LANES_INLINE L AttenuatedValues(const LightTerm& term, const Vec3Lanes<L>& p, const Vec3Lanes<L>& n)
{
    const L position[3] = {L::Widen(term.position[0]), L::Widen(term.position[1]), L::Widen(term.position[2])};
    const L direction[3] = {L::Widen(term.direction[0]), L::Widen(term.direction[1]), L::Widen(term.direction[2])};
    if constexpr (kAttenuation == Attenuation::kSpecular) {
        // Zero unless dot(light position, N) > 0; the position and direction
        // are used as they are.
        const L facing = position[0] * n.x + position[1] * n.y + position[2] * n.z;
        const L d = direction[0] * n.x + direction[1] * n.y + direction[2] * n.z;
        const L value = ClampNegative(d) * ClampNegative(Polynomial(term.cosine, d)) / Polynomial(term.distance, d);
        return KeepWhereGreater(value, facing, L::Zero());
    } else {
        const L dx = position[0] - p.x;
        const L dy = position[1] - p.y;
        const L dz = position[2] - p.z;
        const L distance = Sqrt(dx * dx + dy * dy + dz * dz);
        if constexpr (kAttenuation == Attenuation::kNone) {
            // The direction to the light normalised as a normal is: times the
            // reciprocal of its length.
            const L scale = L::Splat(1.0f) / distance;
            return dx * scale * n.x + dy * scale * n.y + dz * scale * n.z;
        } else {
            // Spot: L = D / dist.
            const L lx = dx / distance;
            const L ly = dy / distance;
            const L lz = dz / distance;
            const L value = lx * n.x + ly * n.y + lz * n.z;
            const L cosine = lx * direction[0] + ly * direction[1] + lz * direction[2];
            return value * ClampNegative(Polynomial(term.cosine, cosine)) / Polynomial(term.distance, distance);
        }
    }
}

// The weighted light colours of every term for the vertices of a block:
// each term's light value through its diffuse function, times its light's
// colour. This is what each control that names the term adds to its sum,
// computed once however many controls name it.
// The terms of a group lie together, those of the next group right after
// them: the draw's terms alone, however few, so that the block's values
// take as few cache lines as they can, in consecutive sets of the cache.
template <typename L>
struct BlockLights {
    explicit BlockLights(int termCount) : termCount(termCount) {}

    // The terms of the group of vertices from j.
    LANES_INLINE ComponentsOf<L>* Group(int j) { return weighted + j / L::kLanes * termCount; }
    LANES_INLINE const ComponentsOf<L>* Group(int j) const { return weighted + j / L::kLanes * termCount; }

    int termCount;
    ComponentsOf<L> weighted[kBlockSize / L::kLanes * kMaxLightTerms];
};

// Terms first to end - 1, all of one attenuation, one term at a time over
// the whole block. A group's value is computed a few groups before it is
// weighed and stored: its square root and divisions then run while the
// arithmetic of the groups in between goes on, instead of the values'
// consumers waiting for them in the same iteration.
template <typename L, Attenuation kAttenuation>
void WeighTerms(const LightingSetup& setup, int first, int end, const VertexBlock& block, BlockLights<L>& lights)
{
    constexpr int kAhead = 3;
    constexpr int kRing = 4;  // a power of two above kAhead
    const int groups = (block.count + L::kLanes - 1) / L::kLanes;
    for (int t = first; t < end; ++t) {
        // A copy that the stores of the loop cannot touch, so that its
        // parameters stay in registers.
        const LightTerm term = setup.terms[t];
        const ComponentsOf<L> color = Widen<L>(term.color);
        const L floor = L::Widen(term.floor);
        const auto valueAt = [&](int g) LANES_INLINE_LAMBDA {
            const int j = g * L::kLanes;
            const L value = AttenuatedValues<L, kAttenuation>(term, block.position.LoadGroup<L>(j),
                                                              block.normal.LoadGroup<L>(j));
            return AtLeast(floor, value);
        };
        L values[kRing];
        for (int g = 0; g < kAhead && g < groups; ++g)
            values[g] = valueAt(g);
        for (int g = 0; g < groups; ++g) {
            if (g + kAhead < groups)
                values[(g + kAhead) % kRing] = valueAt(g + kAhead);
            const L value = values[g % kRing];
            lights.Group(g * L::kLanes)[t] = {value * color.b, value * color.g, value * color.r, value * color.a};
        }
    }
}

template <typename L>
void WeighLightColors(const LightingSetup& setup, const VertexBlock& block, BlockLights<L>& lights)
{
    const int* const end = setup.termsEnd;
    WeighTerms<L, Attenuation::kNone>(setup, 0, end[int(Attenuation::kNone)], block, lights);
    WeighTerms<L, Attenuation::kSpecular>(setup, end[int(Attenuation::kNone)], end[int(Attenuation::kSpecular)],
                                          block, lights);
    WeighTerms<L, Attenuation::kSpot>(setup, end[int(Attenuation::kSpecular)], end[int(Attenuation::kSpot)], block,
                                      lights);
}

// A lit control's result for the group's vertices, all four components,
// before the clamp to 0..1.
template <typename L>
LANES_INLINE ComponentsOf<L> EvaluateLitControl(const ControlSetup& control, const ComponentsOf<L>& vertexColor,
                                                const ComponentsOf<L>* groupLights)
{
    const ComponentsOf<L> material = control.materialFromVertex ? vertexColor : Widen<L>(control.material);
    ComponentsOf<L> sum = control.ambientFromVertex ? vertexColor : Widen<L>(control.ambient);
    for (int l = 0; l < control.lightCount; ++l) {
        const ComponentsOf<L>& light = groupLights[control.lightTerm[l]];
        sum = {sum.b + light.b, sum.g + light.g, sum.r + light.r, sum.a + light.a};
    }
    return {sum.b * material.b, sum.g * material.g, sum.r * material.r, sum.a * material.a};
}

// An unlit control's result is its material, whose bytes / 255 lie in 0..1.
template <typename L>
LANES_INLINE ComponentsOf<L> EvaluateControl(const ControlSetup& control, const ComponentsOf<L>& vertexColor,
                                             const ComponentsOf<L>* groupLights)
{
    if (!control.lit)
        return control.materialFromVertex ? vertexColor : Widen<L>(control.material);
    return EvaluateLitControl(control, vertexColor, groupLights);
}

template <typename W>
LANES_INLINE auto BytesToFloats(W bytes)
{
    using L = decltype(ToFloats(bytes));
    return ToFloats(bytes) * L::Splat(kByteToFloat);
}

template <typename W>
LANES_INLINE auto ByteLane(W words, int shift)
{
    return BytesToFloats(ShiftRight(words, shift) & W::Splat(0xFF));
}

// 0xAARRGGBB words.
template <typename L>
LANES_INLINE ComponentsOf<L> UnpackArgbLanes(typename L::Words words)
{
    return {ByteLane(words, 0), ByteLane(words, 8), ByteLane(words, 16), BytesToFloats(ShiftRight(words, 24))};
}

// A component clamped to 0..1, times 255 and truncated toward zero, for
// the saturating packs below: clamped to at most 1 here, it comes to at
// most 255; a negative value or a NaN (which converts to 0x80000000) comes
// to a negative integer, which the packs take to 0, as clamping to 0 first
// would.
template <typename L>
LANES_INLINE typename L::Words ToByteRange(L component)
{
    return TruncateToWords(AtMost(L::Splat(1.0f), component) * L::Splat(255.0f));
}

// 0xAARRGGBB words of the components, each clamped to 0..1 first.
template <typename L>
LANES_INLINE typename L::Words PackArgbLanes(const ComponentsOf<L>& c)
{
    // Bytes b0-b3, g0-g3, r0-r3, a0-a3 (of each four lanes), then
    // interleaved twice to vertex order.
    const auto planes = PackToBytes(PackToShorts(ToByteRange(c.b), ToByteRange(c.g)),
                                    PackToShorts(ToByteRange(c.r), ToByteRange(c.a)));
    const auto blueRed = InterleaveLowBytes(planes, HighEightBytes(planes));
    return InterleaveLowBytes(blueRed, HighEightBytes(blueRed));
}

// Colours 0 and 1 of four records, one 8-byte store each.
LANES_INLINE void StoreColorLanes(VertexRecord* records, Words4 color0, Words4 color1, int lanes)
{
    static_assert(offsetof(VertexRecord, color) == 24, "the two colours lie side by side");
    const __m128 vertices01 = _mm_castsi128_ps(_mm_unpacklo_epi32(color0.v, color1.v));
    const __m128 vertices23 = _mm_castsi128_ps(_mm_unpackhi_epi32(color0.v, color1.v));
    _mm_storel_pi(reinterpret_cast<__m64*>(records[0].color), vertices01);
    if (lanes > 1)
        _mm_storeh_pi(reinterpret_cast<__m64*>(records[1].color), vertices01);
    if (lanes > 2)
        _mm_storel_pi(reinterpret_cast<__m64*>(records[2].color), vertices23);
    if (lanes > 3)
        _mm_storeh_pi(reinterpret_cast<__m64*>(records[3].color), vertices23);
}

// The packed colours of one channel for the group of vertices at j.
template <typename L, ChannelMode kMode>
LANES_INLINE typename L::Words ChannelWords(const ChannelSetup& channel, int c, bool floatResultsUsed,
                                            const ComponentsOf<L>* groupLights, VertexBlock& block, int j,
                                            int lanes)
{
    using Words = typename L::Words;
    if constexpr (kMode == ChannelMode::kWhite) {
        return Words::Splat(kWhite);
    } else {
        const Words vertexWords =
            channel.vertexColors ? LoadWordLanes<L>(channel.vertexColors + block.first + j, lanes) : Words::Zero();
        if constexpr (kMode == ChannelMode::kPassThrough) {
            const Words words = (vertexWords & Words::Splat(channel.vertexBits)) | Words::Splat(channel.fixedBits);
            if (floatResultsUsed) {
                Store(&block.channelRed[c][j], ByteLane(words, 16));
                Store(&block.channelGreen[c][j], ByteLane(words, 8));
            }
            return words;
        } else {
            const ComponentsOf<L> vertexColor =
                channel.vertexColors ? UnpackArgbLanes<L>(vertexWords) : ComponentsOf<L>{};
            ComponentsOf<L> result;
            if constexpr (kMode == ChannelMode::kLit) {
                result = EvaluateLitControl(channel.color, vertexColor, groupLights);
            } else {
                result = EvaluateControl(channel.color, vertexColor, groupLights);
                result.a = EvaluateControl(channel.alpha, vertexColor, groupLights).a;
            }
            if (floatResultsUsed) {
                Store(&block.channelRed[c][j], Clamp01(result.r));
                Store(&block.channelGreen[c][j], Clamp01(result.g));
            }
            return PackArgbLanes(result);
        }
    }
}

// Both colours of the block. There is one loop for each pair of channel
// modes, so that the loop tests neither per vertex.
template <typename L, ChannelMode kMode0, ChannelMode kMode1>
void EvaluateChannelPair(const LightingSetup& setup, const BlockLights<L>& lights, VertexBlock& block,
                         VertexRecord* records)
{
    // Copies that the stores of the loop cannot touch, so that they are not
    // read again after every store.
    const bool floats = setup.floatResultsUsed;
    const ChannelSetup channel0 = setup.channels[0];
    const ChannelSetup channel1 = setup.channels[1];
    ForEachGroup<L>(0, block.count, [&](int j, int lanes) LANES_INLINE_LAMBDA {
        const ComponentsOf<L>* const groupLights = lights.Group(j);
        const auto color0 = ChannelWords<L, kMode0>(channel0, 0, floats, groupLights, block, j, lanes);
        const auto color1 = ChannelWords<L, kMode1>(channel1, 1, floats, groupLights, block, j, lanes);
        ForEachHalf<L>(lanes, [&](int h, int halfLanes) LANES_INLINE_LAMBDA {
            StoreColorLanes(records + j + 4 * h, HalfOf(color0, h), HalfOf(color1, h), halfLanes);
        });
    });
}

template <typename L>
using ChannelPairLoop = void (*)(const LightingSetup&, const BlockLights<L>&, VertexBlock&, VertexRecord*);

template <typename L, ChannelMode kMode0>
ChannelPairLoop<L> LoopForSecond(ChannelMode mode1)
{
    switch (mode1) {
    case ChannelMode::kWhite:
        return EvaluateChannelPair<L, kMode0, ChannelMode::kWhite>;
    case ChannelMode::kPassThrough:
        return EvaluateChannelPair<L, kMode0, ChannelMode::kPassThrough>;
    case ChannelMode::kLit:
        return EvaluateChannelPair<L, kMode0, ChannelMode::kLit>;
    case ChannelMode::kLitApart:
        break;
    }
    return EvaluateChannelPair<L, kMode0, ChannelMode::kLitApart>;
}

template <typename L>
ChannelPairLoop<L> LoopFor(const LightingSetup& setup)
{
    switch (setup.channels[0].mode) {
    case ChannelMode::kWhite:
        return LoopForSecond<L, ChannelMode::kWhite>(setup.channels[1].mode);
    case ChannelMode::kPassThrough:
        return LoopForSecond<L, ChannelMode::kPassThrough>(setup.channels[1].mode);
    case ChannelMode::kLit:
        return LoopForSecond<L, ChannelMode::kLit>(setup.channels[1].mode);
    case ChannelMode::kLitApart:
        break;
    }
    return LoopForSecond<L, ChannelMode::kLitApart>(setup.channels[1].mode);
}

}  // namespace lighting_pass

template <typename L>
void EvaluateChannels(const LightingSetup& setup, VertexBlock& block, VertexRecord* records)
{
    lighting_pass::BlockLights<L> lights(setup.termCount);
    lighting_pass::WeighLightColors(setup, block, lights);
    lighting_pass::LoopFor<L>(setup)(setup, lights, block, records);
}
