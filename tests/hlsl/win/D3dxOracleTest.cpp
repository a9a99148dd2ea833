// Wine's d3dx9_43.dll as an oracle of the token encoding: the compiler's
// listings D3DXDisassembleShader makes of the compiler's output hold the
// instructions the source asks for, and simple shaders encode to the same
// tokens as D3DXAssembleShader makes of the equivalent assembly.
#include "hlsl/HlslCompiler.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// The two D3DX entry points and the buffer interface, declared from their
// documented signatures. The interface has external linkage: in an
// anonymous namespace the compiler would know that nothing implements it
// and drop the calls.
struct D3dxBuffer {
    // Calls go through the vtable by position, so these five methods must keep this order: the
    // three of IUnknown first, then the two of the buffer. The calling convention has to match as
    // well.
    virtual HRESULT __stdcall QueryInterface(const GUID&, void**) = 0;
    virtual ULONG __stdcall AddRef() = 0;
    virtual ULONG __stdcall Release() = 0;
    virtual void* __stdcall GetBufferPointer() = 0;
    // The size is in bytes, not in tokens.
    virtual DWORD __stdcall GetBufferSize() = 0;
};

namespace {

using DisassembleShader = HRESULT(WINAPI*)(const DWORD* shader, BOOL colorCode, const char* comments, D3dxBuffer** text);
using AssembleShader = HRESULT(WINAPI*)(const char* source, UINT length, const void* defines, void* include, DWORD flags,
                                        D3dxBuffer** shader, D3dxBuffer** errors);

// Compiler output is checked in two ways: ExpectListing disassembles it and searches the text, and
// the encoding test compares its tokens with those from Assemble. The DLL handle and both entry
// points are static, so all tests share one load.
class D3dxOracle : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. Whatever cannot be loaded or found stays
    // null, and SetUp reports it.
    static void SetUpTestSuite()
    {
        library = LoadLibraryA("d3dx9_43.dll");
        if (library) {
            // GetProcAddress returns a generic function pointer; going through void* keeps GCC
            // from warning about a cast between incompatible function types.
            disassemble = reinterpret_cast<DisassembleShader>(reinterpret_cast<void*>(GetProcAddress(library, "D3DXDisassembleShader")));
            assemble = reinterpret_cast<AssembleShader>(reinterpret_cast<void*>(GetProcAddress(library, "D3DXAssembleShader")));
        }
    }

    // A fatal failure here makes the test framework skip the test body, so the helpers never call
    // through a null entry point.
    void SetUp() override
    {
        ASSERT_NE(library, nullptr) << "d3dx9_43.dll does not load";
        ASSERT_NE(disassemble, nullptr);
        ASSERT_NE(assemble, nullptr);
    }

    // A failed compile is recorded but does not stop the test, because the fatal ASSERT macros
    // cannot be used in a function that returns a value. Callers get whatever code holds, so they
    // must cope with an empty vector.
    static std::vector<uint32_t> Compile(const std::string& text, const char* profile)
    {
        std::vector<uint32_t> code;
        std::string messages;
        int result = hlsl::CompileShader(text.data(), text.size(), "main", profile, &code, &messages);
        EXPECT_EQ(result, 0) << messages;
        return code;
    }

    static std::string Disassemble(const std::vector<uint32_t>& code)
    {
        D3dxBuffer* buffer = nullptr;
        HRESULT hr = disassemble(reinterpret_cast<const DWORD*>(code.data()), FALSE, nullptr, &buffer);
        EXPECT_TRUE(SUCCEEDED(hr) && buffer) << std::hex << hr;
        // With no buffer the failure is already recorded, and the empty text makes later searches
        // fail instead of dereferencing null.
        if (!buffer)
            return std::string();
        // The text is NUL-terminated and belongs to the buffer, so it is copied before Release.
        std::string text(static_cast<const char*>(buffer->GetBufferPointer()));
        buffer->Release();
        return text;
    }

    // Returns the reference tokens for assembly text, or an empty vector after recording a failure
    // with the assembler's messages and the source.
    static std::vector<uint32_t> Assemble(const std::string& text)
    {
        D3dxBuffer* shader = nullptr;
        D3dxBuffer* errors = nullptr;
        HRESULT hr = assemble(text.data(), UINT(text.size()), nullptr, nullptr, 0, &shader, &errors);
        // The errors buffer may be null when there is nothing to report, and its text must be
        // copied out before the release below.
        std::string messages = errors ? static_cast<const char*>(errors->GetBufferPointer()) : "";
        if (errors)
            errors->Release();
        EXPECT_TRUE(SUCCEEDED(hr) && shader) << messages << "\n" << text;
        std::vector<uint32_t> code;
        if (!shader)
            return code;
        const uint32_t* tokens = static_cast<const uint32_t*>(shader->GetBufferPointer());
        code.assign(tokens, tokens + shader->GetBufferSize() / 4);
        shader->Release();
        // Only the assembler's side is stripped. Compile returns its tokens untouched, so a
        // comment in the compiler's output would show up as a difference.
        return WithoutComments(code);
    }

    // Drops comment tokens (0xFFFE with the length in bits 16-30).
    static std::vector<uint32_t> WithoutComments(const std::vector<uint32_t>& code)
    {
        std::vector<uint32_t> out;
        for (size_t i = 0; i < code.size(); ++i) {
            if (i > 0 && (code[i] & 0xFFFF) == 0xFFFE) {
                // Skips the comment's payload, and the loop's own increment skips the comment
                // token: for 0x0003FFFE at index 1, i becomes 4 and the next token looked at is 5.
                // The mask leaves out bit 31, which is not part of the length.
                i += (code[i] >> 16) & 0x7FFF;
                continue;
            }
            out.push_back(code[i]);
        }
        return out;
    }

    // Looks for each fragment anywhere in the listing, so neither order nor number of occurrences
    // is checked. Fragments may stop before a register number, which leaves the compiler's
    // register allocation open.
    void ExpectListing(const std::string& hlsl, const char* profile, const std::vector<const char*>& expectedLines)
    {
        SCOPED_TRACE(profile);
        std::vector<uint32_t> code = Compile(hlsl, profile);
        // Ends this helper only; the calling test goes on with its next profile.
        ASSERT_FALSE(code.empty());
        std::string listing = Disassemble(code);
        EXPECT_NE(listing.find(profile), std::string::npos) << listing;
        for (const char* line : expectedLines)
            EXPECT_NE(listing.find(line), std::string::npos) << line << " not in\n" << listing;
    }

    static HMODULE library;
    static DisassembleShader disassemble;
    static AssembleShader assemble;
};

// Static members need these definitions outside the class. Starting at null is what lets SetUp
// detect a failed load.
HMODULE D3dxOracle::library = nullptr;
DisassembleShader D3dxOracle::disassemble = nullptr;
AssembleShader D3dxOracle::assemble = nullptr;

// Of the eight samplers only samp[1] and samp[2] are read; with the array based at s0 they become
// s1 and s2. The source mixes a plain and a projected texture read, lerp, conditional selects and
// clip, so that the listing has a distinct instruction to show for each.
const char* const tevShader =
    "float4 k0 : register(c4);\nfloat4 color0 : register(c1);\nfloat constalpha : register(c8);\n"
    "float2 alphaRef : register(c9);\nsampler samp[8] : register(s0);\n"
    "float4 main(in float4 colors[2] : COLOR0, float4 uv[2] : TEXCOORD0) : COLOR\n{\n"
    "float4 c0=color0,prev=float4(0.0f,0.0f,0.0f,0.0f),textemp,rastemp,konsttemp;\n"
    "rastemp=colors[0].rgba;\ntextemp=tex2D(samp[1],uv[0]).rgba;\nkonsttemp=float4(k0.rgb,0.5);\n"
    "float4(prev.rgb,prev.a)=float4(\n   1*(float3(0,0,0)+(lerp(c0.rgb,textemp.rgb,rastemp.rgb))),\n"
    "   prev.a + ((c0.a > textemp.a) ? konsttemp.a : 0)\n);\n"
    "textemp=tex2Dproj(samp[2],uv[1]).abgr;\n"
    "float4(prev.rgb,prev.a)=float4(prev.rgb*textemp.rgb, abs(prev.a - textemp.a)<0.003922 ? 1 : prev.a);\n"
    "float res0,res1;\n  res0 = prev.a - alphaRef.x.x + 0.007843;\n  res1 = 0;\nres0=max(res0,0);\nres1=max(res1,0);\n"
    "clip(-(res0+res1)+0.003922);\n  return float4(prev.rgb,constalpha.x);\n}\n";

// The matrix is column-major by default, so mul(matrix, vector) becomes a sum of scaled columns,
// which is where mad comes from. The loop writes both colours.
const char* const vertexShader =
    "struct VS_INPUT { float4 pos : POSITION; float3 normal : NORMAL; float4 colors[2] : COLOR0; float3 uv[8] : TEXCOORD0; };\n"
    "struct VS_OUTPUT { float4 pos : POSITION; float4 colors[2] : COLOR0; float4 uv[2] : TEXCOORD0; };\n"
    "uniform matrix matWorldViewProj : register(c0);\n"
    "VS_OUTPUT main(const VS_INPUT input)\n{\n  VS_OUTPUT output;\n"
    "  output.pos = mul(matWorldViewProj, input.pos);\n"
    "  output.uv[0] = float4(input.uv[0].xy,0,input.uv[0].z);\n"
    "  output.uv[1] = float4(input.uv[1].xy,0,input.uv[1].z);\n"
    "  for (int i=0; i<2; i++)\n    output.colors[i] = input.colors[i];\nreturn output;\n}\n";

TEST_F(D3dxOracle, TevPixelShaderDecodesToItsInstructions)
{
    // The space in "texld r" matters: it keeps the fragment from matching "texldp r", so both
    // kinds of texture read must be present.
    ExpectListing(tevShader, "ps_2_0", {"dcl_2d s1", "dcl_2d s2", "texld r", "texldp r", "texkill", "cmp r", "lrp r", "mov oC0"});
    ExpectListing(tevShader, "ps_3_0", {"dcl_color v0", "dcl_texture1 v", "texldp r", "texkill", "mov oC0"});
}

TEST_F(D3dxOracle, VertexShaderDecodesToItsInstructions)
{
    // oD1 and oT1 are the second elements of the output arrays, so finding them shows that writes
    // go past element 0, including the loop's second pass.
    for (const char* profile : {"vs_1_1", "vs_2_0"})
        ExpectListing(vertexShader, profile, {"dcl_position0 v0", "dcl_texture1 v", "mad", "oPos", "oD1", "oT1"});
}

TEST_F(D3dxOracle, SimpleShadersEncodeAsTheReferenceAssembler)
{
    // The assembly must match the compiler's choice of registers and instruction order, not just
    // compute the same result. The ps_2_0 cases go through r0 because oC0 can be written only by
    // mov there. In the second case TEXCOORD1 gives t1, and float2 gives the .xy mask on its
    // declaration.
    struct Case {
        const char* profile;
        const char* hlsl;
        const char* assembly;
    } cases[] = {
        {"ps_2_0", "float4 c : register(c0); float4 main(float4 v : COLOR0) : COLOR { return v * c; }",
         "ps_2_0\ndcl v0\nmul r0, v0, c0\nmov oC0, r0\n"},
        {"ps_2_0", "sampler s : register(s3); float4 main(float2 t : TEXCOORD1) : COLOR { return tex2D(s, t); }",
         "ps_2_0\ndcl t1.xy\ndcl_2d s3\ntexld r0, t1, s3\nmov oC0, r0\n"},
        {"vs_1_1", "float4 c : register(c2); void main(float4 p : POSITION, out float4 o : POSITION) { o = p + c; }",
         "vs_1_1\ndcl_position v0\nadd r0, v0, c2\nmov oPos, r0\n"},
        {"vs_2_0", "void main(float4 p : POSITION, float4 d : COLOR0, out float4 o : POSITION, out float4 e : COLOR0) { o = p; e = d.wzyx; }",
         "vs_2_0\ndcl_position v0\ndcl_color v1\nmov oPos, v0\nmov oD0, v1.wzyx\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hlsl);
        // The streamed part is evaluated only on a mismatch, so the second compile and the
        // disassembly cost nothing when the tokens agree.
        EXPECT_EQ(Compile(c.hlsl, c.profile), Assemble(c.assembly)) << Disassemble(Compile(c.hlsl, c.profile));
    }
}

}  // namespace
