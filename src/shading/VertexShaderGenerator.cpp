/*
 * Writes the HLSL text of a pass-through vertex shader and turns it into a device shader. The
 * texture coordinate count in GENMODE is the only state that shapes the text, and the key is
 * derived from that same count, so anything else that comes to vary the text must enter the key
 * too. Generation builds the text, compiles it, then hands the bytecode to the device.
 */
#include "shading/VertexShaderGenerator.h"

#include "config/Settings.h"
#include "platform/MessageBox.h"
#include "registers/BpRegisters.h"
#include "renderer/RendererState.h"
#include "shading/ShaderCompiler.h"

#include <string>
#include <vector>

namespace {

constexpr int kInputTexCoords = 8;
constexpr int kColors = 2;

uint32_t OutputTexCoords()
{
    return GenMode::TexCoordCount(bpRegisters.regs[BpReg::GenMode]);
}

ShaderText vertexShaderText;

}  // namespace

uint32_t VertexShaderKey()
{
    // Distinct counts give distinct keys: 0 gives 0, 3 gives 408.
    return OutputTexCoords() * 136;
}

void BuildVertexShaderText(ShaderText& text)
{
    const int n = int(OutputTexCoords());
    text.Clear();
    text.Append("//Vertex Shader\n");
    text.Append("//%i uv->%i texgens, %i colors\n", kInputTexCoords, n, kColors);
    text.Append("\n");
    text.Append("struct VS_INPUT {\n");
    text.Append("  float4 pos : POSITION;\n");
    text.Append("  float3 normal : NORMAL;\n");
    text.Append("  float4 colors[%i] : COLOR0;\n", kColors);
    text.Append("  float3 uv[%i] : TEXCOORD0;\n", kInputTexCoords);
    text.Append("};\n");
    text.Append("\n");
    text.Append("struct VS_OUTPUT {\n");
    text.Append("  float4 pos : POSITION;\n");
    text.Append("  float4 colors[%i] : COLOR0;\n", kColors);
    // HLSL has no zero-length arrays, so with no texture coordinates the member is left out.
    if (n != 0)
        text.Append("  float4 uv[%i] : TEXCOORD0;\n", n);
    text.Append("};\n");
    text.Append("\n");
    text.Append("uniform matrix matWorldViewProj : register(c0);\n");
    text.Append("\n");
    text.Append("VS_OUTPUT main(const VS_INPUT input)\n");
    text.Append("{\n");
    text.Append("  VS_OUTPUT output;");
    text.Append("\n");
    text.Append("  output.pos = mul(matWorldViewProj, input.pos);\n");
    // The third input component moves to w, where a projective lookup finds its divisor; z is
    // filled with 0.
    for (int i = 0; i < n; ++i)
        text.Append("  output.uv[%i] = float4(input.uv[%i].xy,0,input.uv[%i].z);\n", i, i, i);
    // The literal 2 in this loop must stay equal to kColors, which sizes both colour arrays.
    text.Append("  for (int i=0; i<2; i++)\n    output.colors[i] = input.colors[i];\n");
    text.Append("return output;\n");
    text.Append("}\n");
}

gfx::VertexShader* GenerateVertexShader()
{
    ShaderText& text = vertexShaderText;
    BuildVertexShaderText(text);
    std::vector<uint32_t> code;
    // The second compile runs only if the first fails, so null is returned only when both profiles
    // reject the text.
    std::string messages;
    // The smallest profile first; vs_2_0 has room for more instructions.
    if (!CompileHlsl(text, "vs_1_1", code, messages) && !CompileHlsl(text, "vs_2_0", code, messages)) {
        if (settings.ShowShaderErrors)
            platform::ShowMessage(nullptr, messages.c_str(), "VS compilation error", platform::kMessageIconError);
        return nullptr;
    }
    gfx::VertexShader* shader = renderer.device ? renderer.device->CreateVertexShader(code.data()) : nullptr;
    // Here compilation has succeeded, so the box shows the shader text, with any compiler messages
    // as its caption.
    if (!shader && settings.ShowShaderErrors)
        platform::ShowMessage(nullptr, text.Text(), messages.empty() ? nullptr : messages.c_str(),
                              platform::kMessageIconError);
    return shader;
}
