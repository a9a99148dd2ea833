// Shader selection at draws, the caches' hits and misses, and ageing,
// against the recording device.
#include "PluginFixture.h"
#include "VertexTestSupport.h"

#include "shading/ShaderCache.h"

#include <algorithm>

namespace gxtest {
namespace {

class ShaderCacheTest : public GxTest {
protected:
    // The caches are globals, so they are emptied after the base set-up to let every test count
    // from zero. The vertex layout is loaded once here, and clearing the log afterwards leaves
    // only the calls of the test itself.
    void SetUp() override
    {
        GxTest::SetUp();
        ReleaseShaderCaches();
        Run(Join({Cp(0x50, DescriptorLow(1)), Cp(0x70, VatA({1, 0, 0}))}));
        device->ClearCalls();
    }

    // Three vertices of three bytes each make the 9 bytes of data, which must match the layout
    // chosen in SetUp().
    void Draw() { Run(Join({DrawHeader(0x90, 3), Bytes(9, 1)})); }

    // The first token of a compiled shader is its version: 0xFFFF marks a pixel shader and 0xFFFE
    // a vertex shader, with major and minor number in the low two bytes.
    uint32_t PixelShaderVersionToken() const { return device->Tokens(device->CurrentPixelShader()).at(0); }
    uint32_t VertexShaderVersionToken() const { return device->Tokens(device->CurrentVertexShader()).at(0); }
};

TEST_F(ShaderCacheTest, DrawsBindCompiledShadersPixelShaderFirst)
{
    Draw();
    const auto shaderCalls = CallsStartingWith("Set");
    const auto pixel = std::find(shaderCalls.begin(), shaderCalls.end(), "SetPixelShader(shader)");
    const auto vertex = std::find(shaderCalls.begin(), shaderCalls.end(), "SetVertexShader(shader)");
    ASSERT_NE(pixel, shaderCalls.end());
    ASSERT_NE(vertex, shaderCalls.end());
    EXPECT_LT(pixel, vertex);
    EXPECT_EQ(PixelShaderVersionToken(), 0xFFFF0200u) << "pixel shader level 3 compiles for ps_2_0";
    EXPECT_EQ(VertexShaderVersionToken(), 0xFFFE0101u);
    EXPECT_EQ(pixelShaderCache.size(), 1u);
    EXPECT_EQ(vertexShaderCache.size(), 1u);
}

TEST_F(ShaderCacheTest, KnownStatesAreLookedUpAndNewOnesCompiled)
{
    Draw();
    // The counters are compared with their values at this point, so only what the later draws add
    // is measured.
    const int32_t pixelCreated = statistics.pixelShadersCreated;
    const int32_t vertexCreated = statistics.vertexShadersCreated;
    Draw();
    EXPECT_EQ(statistics.pixelShadersCreated, pixelCreated);
    EXPECT_EQ(statistics.vertexShadersCreated, vertexCreated);
    // Every draw tells the device, hits included.
    EXPECT_EQ(CallsStartingWith("SetPixelShader").size(), 2u);

    // Both registers change before a single draw, so that draw needs one new shader of each kind.
    // The old ones stay cached, which makes two alive.
    Run(Bp(0xC0, 0x08F0FA));  // another colour combiner
    Run(Bp(0x00, 1));          // one texture coordinate
    Draw();
    EXPECT_EQ(statistics.pixelShadersCreated, pixelCreated + 1);
    EXPECT_EQ(statistics.vertexShadersCreated, vertexCreated + 1);
    EXPECT_EQ(statistics.pixelShadersAlive, 2);
    EXPECT_EQ(statistics.vertexShadersAlive, 2);
}

TEST_F(ShaderCacheTest, WithoutPixelShadersNoPixelShaderIsTouched)
{
    settings.PShaderVersion = 0;
    const int32_t created = statistics.pixelShadersCreated;
    Draw();
    EXPECT_EQ(CallsStartingWith("SetPixelShader"), std::vector<std::string>{});
    EXPECT_EQ(statistics.pixelShadersCreated, created);
    EXPECT_TRUE(pixelShaderCache.empty());
}

TEST_F(ShaderCacheTest, StatesThatDoNotCompileAreTriedAgainAndNotStored)
{
    Run(Bp(0x28, 2 << 7));  // raster colour without a meaning: "ERROR" in the text
    const int32_t created = statistics.pixelShadersCreated;
    Draw();
    Draw();
    // The counter rises with each attempt, even a failed one. Two attempts for the same state show
    // that the failure was not remembered.
    EXPECT_EQ(statistics.pixelShadersCreated, created + 2);
    EXPECT_EQ(statistics.pixelShadersAlive, 0);
    EXPECT_EQ(CallsStartingWith("SetPixelShader"),
              (std::vector<std::string>{"SetPixelShader(null)", "SetPixelShader(null)"}));
    EXPECT_TRUE(platform::ShownMessages().empty()) << "errors are shown only with ShowShaderErrors";

    settings.ShowShaderErrors = true;
    // The state is the same as before, so the message can only appear because this draw compiles
    // again.
    Draw();
    ASSERT_EQ(platform::ShownMessages().size(), 1u);
    EXPECT_NE(platform::ShownMessages()[0].text.find("rastemp=ERROR.rrrr;"), std::string::npos);
    EXPECT_NE(platform::ShownMessages()[0].caption.find("error"), std::string::npos);
}

TEST_F(ShaderCacheTest, ShaderCreationFailureIsReportedWithTheCreationMessages)
{
    device->FailShaderCreation(true);
    settings.ShowShaderErrors = true;
    Draw();
    std::vector<std::string> captions;
    // Fifteen characters are just enough for "//Vertex Shader", the start of the shader's text,
    // and keep the rest out of the comparison.
    for (const auto& message : platform::ShownMessages())
        captions.push_back(message.caption + ": " + message.text.substr(0, 15));
    EXPECT_EQ(captions, (std::vector<std::string>{"error creating pixelshader: damn", "Error: //Vertex Shader"}));
    EXPECT_TRUE(pixelShaderCache.empty());
}

TEST_F(ShaderCacheTest, PixelShadersAgeOutAfterThirtyUnusedFrames)
{
    frameCount = 100;
    Draw();
    ASSERT_EQ(pixelShaderCache.size(), 1u);
    // The shader was last used in frame 100. At 130 it has been idle for 30 frames and stays; at
    // 131 it is 31 and goes.
    frameCount = 130;
    AgePixelShaders();
    EXPECT_EQ(pixelShaderCache.size(), 1u);
    frameCount = 131;
    AgePixelShaders();
    EXPECT_TRUE(pixelShaderCache.empty());
    EXPECT_EQ(statistics.pixelShadersAlive, 0);
    EXPECT_EQ(vertexShaderCache.size(), 1u) << "vertex shaders are never aged";
}

TEST_F(ShaderCacheTest, CachedShadersAreReleasedWithTheirDevice)
{
    Draw();
    const int liveBefore = device->LiveObjects();
    ReleaseShaderCaches();
    // One draw cached one pixel and one vertex shader, so exactly two objects must go.
    EXPECT_EQ(device->LiveObjects(), liveBefore - 2);
    EXPECT_TRUE(pixelShaderCache.empty());
    EXPECT_TRUE(vertexShaderCache.empty());
}

}  // namespace
}  // namespace gxtest
