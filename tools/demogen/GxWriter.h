// A GX-style drawing interface that writes the command bytes an emulated
// program would put into the FIFO: vertex formats, begin / vertex data / end,
// matrices, viewport and projection, lighting channels, TEV stages, pixel
// tests and the copy to the display. Every call appends to one command list;
// Take() hands the bytes over and starts a new list.
#pragma once

#include "GxCommandList.h"
#include "GxMath.h"

#include <cstdint>
#include <vector>

namespace gxdemo {

struct Rgba {
    uint8_t r, g, b, a;
};

// The attributes of the vertex format in VAT slot 0. Each is sent directly in
// the vertex: position as three floats, normal as three floats, colour 0 as
// RGBA8, texture coordinate 0 as two floats, the matrix index as one byte.
struct VertexFormat {
    bool matrixIndex = false;
    bool normal = false;
    bool color = false;
    bool texCoord = false;
};

// The draw opcodes of VAT slot 0, as the command list writes them.
using Primitive = gxs::DrawPrimitive;
using gxs::kLines;
using gxs::kLineStrip;
using gxs::kPoints;
using gxs::kQuads;
using gxs::kTriangleFan;
using gxs::kTriangles;
using gxs::kTriangleStrip;

enum Compare : uint32_t { kNever, kLess, kEqual, kLessEqual, kGreater, kNotEqual, kGreaterEqual, kAlways };
enum CullMode : uint32_t { kCullNone, kCullFront, kCullBack, kCullAll };
enum BlendFactor : uint32_t {
    kZero, kOne, kSourceColor, kInverseSourceColor, kSourceAlpha, kInverseSourceAlpha, kDestinationAlpha,
    kInverseDestinationAlpha
};
enum AlphaLogic : uint32_t { kAnd, kOr, kXor, kXnor };

// Colour channel set-up: where material and ambient colours come from and
// which lights shine, with their diffuse and attenuation functions.
struct Channel {
    bool lighting = false;
    bool materialFromVertex = true;
    bool ambientFromVertex = false;
    uint8_t lightMask = 0;
    uint32_t diffuse = 2;      // 0 none, 1 signed, 2 clamped
    uint32_t attenuation = 0;  // 0 none, 1 specular, 3 spot
};

struct Light {
    Rgba color;
    float position[3];
    float direction[3];
    float cosine[3];    // A0, A1, A2
    float distance[3];  // K0, K1, K2
};

// One TEV combiner: d + (a (1 - c) + b c) scaled, with the operand numbers
// of the GX (colour: 0 prev .. 15 zero; alpha: 0 prev .. 7 zero).
struct Combiner {
    uint32_t a, b, c, d;
    uint32_t destination = 0;
    bool subtract = false;
    uint32_t bias = 0;
    uint32_t scale = 0;
};

class GxWriter {
public:
    GxWriter();

    // Bytes written since the last Take.
    std::vector<uint8_t> Take();

    void SetVertexFormat(const VertexFormat& format);
    void Begin(Primitive primitive, uint16_t vertexCount);
    void MatrixIndex(uint8_t row);
    void Position(float x, float y, float z);
    void Normal(float x, float y, float z);
    void Color(Rgba color);
    void TexCoord(float s, float t);
    void End();

    // Matrices by row number: position matrix rows 0, 3, 6, ... with the
    // normal matrix of the same number.
    void LoadPositionMatrix(uint32_t row, const Mtx34& matrix);
    void LoadNormalMatrix(uint32_t row, const Mtx33& matrix);
    void SetCurrentMatrix(uint32_t row);

    // In EFB pixels, depth from nearZ to farZ in 0..1.
    void SetViewport(float x, float y, float width, float height, float nearZ, float farZ);
    void SetPerspective(float fovYDegrees, float aspect, float nearZ, float farZ);
    void SetOrthographic(float top, float bottom, float left, float right, float nearZ, float farZ);

    void SetChannel(uint32_t channel, const Channel& colorAndAlpha);
    void SetMaterialColor(uint32_t channel, Rgba color);
    void SetAmbientColor(uint32_t channel, Rgba color);
    void SetLight(uint32_t light, const Light& values);

    // GENMODE: texture coordinates, channels, TEV stages and culling.
    void SetGenMode(uint32_t texCoords, uint32_t channels, uint32_t tevStages, CullMode cull);
    // Generator n: type 0 matrix product of the source row (0 position, 1
    // normal, 5 + k texture coordinate k), 2 and 3 colour channel 0 and 1;
    // the post matrix at postRow (loaded as identity by the caller or not).
    void SetTexCoordGen(uint32_t generator, uint32_t type, uint32_t sourceRow, bool projection, uint32_t postRow);
    // Texture matrix rows of generators 0 to 3 and the position matrix row.
    void SetMatrixRows(uint32_t positionRow, const uint32_t (&texRows)[4]);
    void LoadPostMatrix(uint32_t row, const Mtx34& matrix);
    void SetTevOrder(uint32_t stage, uint32_t texCoord, uint32_t texMap, bool textureEnabled, uint32_t channel);
    void SetTevColor(uint32_t stage, const Combiner& combiner);
    void SetTevAlpha(uint32_t stage, const Combiner& combiner);
    void SetTevKonstSelect(uint32_t stage, uint32_t colorSelect, uint32_t alphaSelect);
    // Swap table 0 to 3: the channel (0 red .. 3 alpha) read as red, green,
    // blue and alpha. They share their registers with the konstant selects.
    void SetTevSwapTable(uint32_t table, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha);
    // Colour registers 0 to 3 (c0 is the stage output prev); konstant colours 0 to 3.
    void SetTevRegister(uint32_t reg, int16_t r, int16_t g, int16_t b, int16_t a);
    void SetTevKonstColor(uint32_t reg, Rgba color);
    void SetAlphaCompare(Compare compare0, uint8_t ref0, AlphaLogic logic, Compare compare1, uint8_t ref1);

    // Texture map 0 to 3: the image at an emulated address (a multiple of
    // 32) of a GX texture format, and its mode (wrap and filter bits; 0
    // clamps and samples the nearest texel).
    void SetTexture(uint32_t map, uint32_t address, uint32_t width, uint32_t height, uint32_t format);
    void SetTextureMode(uint32_t map, uint32_t mode);

    void SetZMode(bool enable, Compare compare, bool update);
    void SetBlendMode(bool blend, BlendFactor source, BlendFactor destination, bool subtract, bool colorUpdate,
                      bool alphaUpdate);
    // A colour-write mask with blending off writes everything: masking needs blend on.
    void SetScissor(uint32_t left, uint32_t top, uint32_t width, uint32_t height);
    void SetScissorOffset(int32_t x, int32_t y);

    void SetCopyClear(Rgba color, uint32_t depth);
    // Copies (and optionally clears) the whole 640 x 480 EFB; a display copy ends the frame.
    void CopyToDisplay(bool clear);
    void CopyToTexture(uint32_t address, bool clear);
    void SetCopyRectangle(uint32_t x, uint32_t y, uint32_t width, uint32_t height);
    void DrawDone();
    void Token(uint16_t token);
    // The FIFO runs a command once a further byte has come: a no-operation
    // after the last command of a block lets that command run at once.
    void Nop();

private:
    void LoadBp(uint8_t reg, uint32_t value);
    void StoreTevOrderField(uint32_t stage, uint32_t field);

    gxs::GxCommandList commands_;
    VertexFormat format_;
    Primitive primitive_ = kTriangles;
    uint16_t expectedVertices_ = 0;
    uint16_t vertices_ = 0;
    std::vector<uint8_t> vertexBytes_;
    uint32_t tevOrders_[8] = {};
    uint32_t konstSelects_[8] = {};
};

}  // namespace gxdemo
