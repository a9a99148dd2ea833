// Decoding a 1024 x 1024 texture of each format, with the plain and the SIMD
// decoders that this processor takes (and, where those are AVX2 code, the
// ones of processors without AVX2), and the memcpy
// bandwidth of the machine over the same 4 MiB of output for comparison.
// Bytes per second count the pixels written. Texels and palettes are random
// bytes, the hardest case for the decoders that branch; RGB5A3 is measured
// on textures of both kinds.
#include "plugin/ExpansionTables.h"
#include "textures/TextureDecoder.h"
#include "textures/TlutMemory.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr uint32_t kSize = 1024;
constexpr uint32_t kOutputBytes = kSize * kSize * 4;

const std::vector<uint8_t>& RandomTexels()
{
    static const std::vector<uint8_t> texels = [] {
        std::vector<uint8_t> bytes(kOutputBytes);
        std::mt19937 random(3);
        for (uint8_t& byte : bytes)
            byte = uint8_t(random());
        return bytes;
    }();
    return texels;
}

void BM_MemcpyOutputSize(benchmark::State& state)
{
    std::vector<uint8_t> source(kOutputBytes, 1), destination(kOutputBytes);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), source.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kOutputBytes);
}

// RGB5A3 texels of random colours, opaque in the top half of the texture and
// translucent in the bottom half, as textures with alpha mostly are: random
// bytes mix both readings from texel to texel.
const std::vector<uint8_t>& Rgb5a3HalvesTexels()
{
    static const std::vector<uint8_t> texels = [] {
        std::vector<uint8_t> bytes(RandomTexels().begin(), RandomTexels().begin() + kSize * kSize * 2);
        for (size_t texel = 0; texel < kSize * kSize; ++texel) {
            const bool topHalf = texel < kSize * kSize / 2;
            bytes[2 * texel] = uint8_t(topHalf ? bytes[2 * texel] | 0x80 : bytes[2 * texel] & 0x7F);
        }
        return bytes;
    }();
    return texels;
}

void DecodeRepeatedly(benchmark::State& state, DecoderSet set, const std::vector<uint8_t>& texels, uint32_t format,
                      uint32_t paletteFormat)
{
    FillExpansionTables();
    std::memcpy(tlutMemory, RandomTexels().data(), kTlutMemorySize);
    std::vector<uint32_t> pixels(kSize * kSize);
    for (auto _ : state) {
        DecodeTextureWith(set, pixels.data(), texels.data(), kSize, kSize, format, 0, paletteFormat);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kOutputBytes);
}

// Arguments: GX format, palette format, 1 for the SIMD decoders.
void BM_Decode1024(benchmark::State& state)
{
    DecodeRepeatedly(state, DecoderSetFor(state.range(2) != 0), RandomTexels(), uint32_t(state.range(0)),
                     uint32_t(state.range(1)));
}

// Argument: 1 for the SIMD decoders.
void BM_DecodeRgb5a3Halves1024(benchmark::State& state)
{
    DecodeRepeatedly(state, DecoderSetFor(state.range(0) != 0), Rgb5a3HalvesTexels(), TexFormat::RGB5A3, 0);
}

// The plain and SSE2 decoders of the formats that have AVX2 ones, which
// processors without AVX2 run. Arguments: GX format, 1 for the RGB5A3 texels
// of opaque and translucent halves, 1 for the SSE2 decoders.
void BM_DecodeWithoutAvx21024(benchmark::State& state)
{
    DecodeRepeatedly(state, state.range(2) ? DecoderSet::Sse2 : DecoderSet::Plain,
                     state.range(1) ? Rgb5a3HalvesTexels() : RandomTexels(), uint32_t(state.range(0)), 0);
}

void Formats(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"format", "palette", "simd"});
    for (int64_t simd : {0, 1}) {
        for (int64_t format : {TexFormat::RGBA8, TexFormat::RGB565, TexFormat::RGB5A3, TexFormat::I8, TexFormat::IA8,
                               TexFormat::I4, TexFormat::IA4, TexFormat::CMPR})
            benchmark->Args({format, 0, simd});
        for (int64_t format : {TexFormat::C4, TexFormat::C8, TexFormat::C14X2})
            for (int64_t palette : {PaletteFormat::IA8, PaletteFormat::RGB565, PaletteFormat::RGB5A3})
                benchmark->Args({format, palette, simd});
    }
}

}  // namespace

BENCHMARK(BM_MemcpyOutputSize);
BENCHMARK(BM_Decode1024)->Apply(Formats);
BENCHMARK(BM_DecodeRgb5a3Halves1024)->ArgName("simd")->Arg(0)->Arg(1);
BENCHMARK(BM_DecodeWithoutAvx21024)
    ->ArgNames({"format", "halves", "simd"})
    ->ArgsProduct({{TexFormat::RGB5A3}, {0, 1}, {0, 1}})
    ->Args({TexFormat::CMPR, 0, 1});
