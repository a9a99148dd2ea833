// Compiling a 16-stage TEV pixel shader for ps_3_0, the largest text the
// plugin generates (goal: under 1 ms).
#include "hlsl/HlslCompiler.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Sixteen stages in the generator's format: every stage samples a texture
// and combines it with the raster colour, the konstant and the registers.
std::string SixteenStageShader()
{
    std::string text =
        "float4 k0 : register(c4);\nfloat4 k1 : register(c5);\nfloat4 k2 : register(c6);\nfloat4 k3 : register(c7);\n"
        "float4 color0 : register(c1);\nfloat4 color1 : register(c2);\nfloat4 color2 : register(c3);\n"
        "float constalpha : register(c8);\nfloat2 alphaRef : register(c9);\n\nsampler samp[8] : register(s0);\n\n"
        "float4 main(in float4 colors[2] : COLOR0, float4 uv[8] : TEXCOORD0) : COLOR\n{\n"
        "float4 c0=color0,c1=color1,c2=color2,prev=float4(0.0f,0.0f,0.0f,0.0f),textemp,rastemp,konsttemp;\n\n";
    const char* dests[] = {"prev", "c0", "c1", "c2"};
    for (int s = 0; s < 16; ++s) {
        char stage[1024];
        // The index patterns make neighbouring stages differ. Stage 5, for example, reads
        // colors[1], samp[5] and uv[0] through tex2D, takes k1.rgb with k2.a, and writes c0;
        // stages divisible by three use tex2Dproj instead.
        snprintf(stage, sizeof(stage),
                 "rastemp=colors[%d].rgba;\ntextemp=%s(samp[%d],uv[%d]).abgr;\nkonsttemp=float4(k%d.rgb,k%d.a);\n"
                 "float4(%s.rgb,%s.a)=float4(\n   2*(prev.rgb+(lerp(textemp.rgb,rastemp.rgb,konsttemp.rgb)+0.5)),\n"
                 "   prev.a + ((c0.a > textemp.a) ? konsttemp.a : 0)\n);\n",
                 s % 2, s % 3 ? "tex2D" : "tex2Dproj", s % 8, (s + 3) % 8, s % 4, (s + 1) % 4, dests[s % 4], dests[s % 4]);
        text += stage;
    }
    // An alpha test closes the shader: res0 stays 0 only while prev.a is at least 0.007843 below
    // alphaRef.x, and clip discards the pixel once res0 + res1 exceeds 0.003922.
    text += "float res0,res1;\n  res0 = prev.a - alphaRef.x.x + 0.007843;\n  res1 = alphaRef.y - prev.a;\n"
            "res0=max(res0,0);\nres1=max(res1,0);\nclip(-(res0+res1)+0.003922);\n  return prev;\n}\n";
    return text;
}

void CompileSixteenStageTev(benchmark::State& state)
{
    // Built once before the loop, so the timing covers compilation and not the string formatting.
    std::string text = SixteenStageShader();
    std::vector<uint32_t> code;
    std::string messages;
    for (auto _ : state) {
        int result = hlsl::CompileShader(text.data(), text.size(), "main", "ps_3_0", &code, &messages);
        // SkipWithError only marks the run as failed; the break is what leaves the loop.
        if (result != hlsl::compileOk) {
            state.SkipWithError(messages.c_str());
            break;
        }
        benchmark::DoNotOptimize(code.data());
    }
    // Size of the last compiled shader in 32-bit words, a plain value that is not divided by time
    // or iterations.
    state.counters["tokens"] = double(code.size());
}
BENCHMARK(CompileSixteenStageTev)->Unit(benchmark::kMicrosecond);

}  // namespace
