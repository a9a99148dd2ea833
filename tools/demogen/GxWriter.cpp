/*
 * Translates scene settings and vertices into a GX command stream. The setters pack their
 * arguments into CP, XF or BP register words and append them to commands_ in call order, so state
 * has to be set before the draw or copy that depends on it. Vertex data takes a separate path: it
 * gathers in vertexBytes_ between Begin and End, and End appends it as one draw. Some BP registers
 * are shared by two TEV stages, and tevOrders_ and konstSelects_ remember their contents so that
 * one half can change without losing the other. Take hands out the finished bytes and starts a new
 * list.
 */
#include "GxWriter.h"

#include <cstring>
#include <stdexcept>

namespace gxdemo {

namespace {

// CP registers.
constexpr uint8_t kCpMatrixIndexA = 0x30;
// The descriptor says which attributes a vertex carries, while the three VAT registers below give
// their formats. The VAT addresses are those of vertex format 0, the only one written here.
constexpr uint8_t kCpVertexDescriptorLow = 0x50;
constexpr uint8_t kCpVertexDescriptorHigh = 0x60;
constexpr uint8_t kCpVatA = 0x70;
constexpr uint8_t kCpVatB = 0x80;
constexpr uint8_t kCpVatC = 0x90;

// XF addresses.
constexpr uint16_t kXfNormalMatrices = 0x400;
constexpr uint16_t kXfPostMatrices = 0x500;
// Each light takes 16 words from here, so light 1 starts at 0x610.
constexpr uint16_t kXfLights = 0x600;
constexpr uint16_t kXfAmbient = 0x100A;
constexpr uint16_t kXfMaterial = 0x100C;
constexpr uint16_t kXfColorControl = 0x100E;
constexpr uint16_t kXfAlphaControl = 0x1010;
constexpr uint16_t kXfMatrixIndexA = 0x1018;
constexpr uint16_t kXfViewport = 0x101A;
constexpr uint16_t kXfProjection = 0x1020;
constexpr uint16_t kXfTexGenCount = 0x103F;
constexpr uint16_t kXfTexMatrixInfo = 0x1040;
constexpr uint16_t kXfPostMatrixInfo = 0x1050;

// BP registers.
constexpr uint8_t kBpGenMode = 0x00;
constexpr uint8_t kBpScissorTopLeft = 0x20;
constexpr uint8_t kBpScissorBottomRight = 0x21;
constexpr uint8_t kBpTevOrder = 0x28;
constexpr uint8_t kBpTextureMode = 0x80;
constexpr uint8_t kBpTextureImage0 = 0x88;
constexpr uint8_t kBpTextureImage3 = 0x94;
constexpr uint8_t kBpZMode = 0x40;
constexpr uint8_t kBpBlendMode = 0x41;
constexpr uint8_t kBpDrawDone = 0x45;
constexpr uint8_t kBpToken = 0x47;
constexpr uint8_t kBpCopySource = 0x49;
constexpr uint8_t kBpCopySize = 0x4A;
constexpr uint8_t kBpCopyDestination = 0x4B;
constexpr uint8_t kBpClearColorAR = 0x4F;
constexpr uint8_t kBpClearColorGB = 0x50;
constexpr uint8_t kBpClearDepth = 0x51;
constexpr uint8_t kBpEfbCopy = 0x52;
constexpr uint8_t kBpScissorOffset = 0x59;
// Colour and alpha combiners alternate, which puts stage n at the base plus 2 * n: stage 2 uses
// 0xC4 and 0xC5.
constexpr uint8_t kBpColorCombiner = 0xC0;
constexpr uint8_t kBpAlphaCombiner = 0xC1;
constexpr uint8_t kBpTevRegisterLow = 0xE0;
constexpr uint8_t kBpTevRegisterHigh = 0xE1;
constexpr uint8_t kBpAlphaCompare = 0xF3;
constexpr uint8_t kBpKonstSelect = 0xF6;

// EFB coordinates of the scissor and the XF viewport are offset by this much.
constexpr float kEfbOffset = 342.0f;
// 2^24 - 1, the largest 24-bit depth; a float holds it exactly.
constexpr float kDepthMax = 16777215.0f;

// Red ends up in the top byte: {16, 24, 64, 255} becomes 0x101840FF.
uint32_t PackRgba(Rgba color)
{
    return uint32_t(color.r) << 24 | uint32_t(color.g) << 16 | uint32_t(color.b) << 8 | color.a;
}

// Copies the bit pattern instead of converting the number, so 1.0f becomes 0x3F800000. memcpy does
// this without breaking the aliasing rules.
uint32_t FloatWord(float value)
{
    uint32_t word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

// The light mask is split in the register: lights 0 to 3 sit at bits 2 to 5 and lights 4 to 7 at
// bits 11 to 14. Vertex material, lighting and a mask of 1 contribute 1 + 2 + 4 = 7.
uint32_t ControlWord(const Channel& channel)
{
    return uint32_t(channel.materialFromVertex) | uint32_t(channel.lighting) << 1 |
           uint32_t(channel.lightMask & 0xF) << 2 | uint32_t(channel.ambientFromVertex) << 6 |
           (channel.diffuse & 3) << 7 | (channel.attenuation & 3) << 9 | uint32_t(channel.lightMask >> 4) << 11;
}

// Keeps the low 11 bits in two's complement, so -1 becomes 0x7FF. Values from -1024 to 1023
// survive; others lose their upper bits.
uint32_t Tev11(int16_t value)
{
    return uint32_t(value) & 0x7FF;
}

}  // namespace

GxWriter::GxWriter()
{
    // The copies always cover the whole 640 x 480 EFB unless told otherwise.
    SetCopyRectangle(0, 0, 640, 480);
}

std::vector<uint8_t> GxWriter::Take()
{
    // The two counts are equal between primitives, as End resets neither. They differ while a
    // primitive still lacks positions.
    if (vertices_ != expectedVertices_)
        throw std::logic_error("Begin without a matching End");
    std::vector<uint8_t> bytes = commands_.Bytes();
    // Only the command list starts afresh. The remembered TEV registers keep their values, and the
    // copy rectangle written by the constructor is not repeated in the next stream.
    commands_ = gxs::GxCommandList{};
    return bytes;
}

void GxWriter::LoadBp(uint8_t reg, uint32_t value)
{
    commands_.LoadBp(reg, value);
}

void GxWriter::SetVertexFormat(const VertexFormat& format)
{
    format_ = format;
    constexpr uint32_t kDirect = 1;
    // Position is always present; the other attributes depend on the flags. Callers must then
    // write exactly the enabled attributes for every vertex, in the order matrix index, position,
    // normal, colour, texture coordinate, because the stream carries no marks between them.
    const uint32_t low = uint32_t(format.matrixIndex) | kDirect << 9 | (format.normal ? kDirect << 11 : 0) |
                         (format.color ? kDirect << 13 : 0);
    const uint32_t high = format.texCoord ? kDirect : 0;
    // Position xyz float, normal xyz float, colour 0 RGBA8888, texture
    // coordinate 0 s and t float.
    const uint32_t vatA = 1u << 0 | 4u << 1 | 0u << 9 | 4u << 10 | 1u << 13 | 5u << 14 | 1u << 21 | 4u << 22;
    commands_.LoadCp(kCpVertexDescriptorLow, low)
        .LoadCp(kCpVertexDescriptorHigh, high)
        .LoadCp(kCpVatA, vatA)
        .LoadCp(kCpVatB, 0)
        .LoadCp(kCpVatC, 0);
}

void GxWriter::Begin(Primitive primitive, uint16_t vertexCount)
{
    // Throws when the previous primitive is still short of positions, or has too many.
    if (vertices_ != expectedVertices_)
        throw std::logic_error("Begin inside Begin");
    primitive_ = primitive;
    expectedVertices_ = vertexCount;
    vertices_ = 0;
    // Drops the bytes of the previous primitive, which End leaves in place.
    vertexBytes_.clear();
}

void GxWriter::MatrixIndex(uint8_t row)
{
    vertexBytes_.push_back(row);
}

void GxWriter::Position(float x, float y, float z)
{
    gxs::AppendFloat(vertexBytes_, x);
    gxs::AppendFloat(vertexBytes_, y);
    gxs::AppendFloat(vertexBytes_, z);
    // Attributes go in the order of the vertex format, position first after
    // the matrix index; a vertex is counted at its position.
    ++vertices_;
}

void GxWriter::Normal(float x, float y, float z)
{
    gxs::AppendFloat(vertexBytes_, x);
    gxs::AppendFloat(vertexBytes_, y);
    gxs::AppendFloat(vertexBytes_, z);
}

void GxWriter::Color(Rgba color)
{
    gxs::AppendBigEndian32(vertexBytes_, PackRgba(color));
}

void GxWriter::TexCoord(float s, float t)
{
    gxs::AppendFloat(vertexBytes_, s);
    gxs::AppendFloat(vertexBytes_, t);
}

void GxWriter::End()
{
    if (vertices_ != expectedVertices_)
        throw std::logic_error("End after a different number of vertices than Begin gave");
    // The 0 selects vertex format 0, the one SetVertexFormat describes.
    commands_.Draw(primitive_, 0, expectedVertices_, vertexBytes_);
}

void GxWriter::LoadPositionMatrix(uint32_t row, const Mtx34& matrix)
{
    // A matrix row takes 4 words and a matrix fills 3 rows, so the next free matrix after row 0 is
    // at row 3, address 12.
    commands_.LoadXfFloats(uint16_t(4 * row), std::vector<float>(matrix.begin(), matrix.end()));
}

void GxWriter::LoadNormalMatrix(uint32_t row, const Mtx33& matrix)
{
    // Normal matrix rows have 3 words: row 3 starts at 0x409.
    commands_.LoadXfFloats(uint16_t(kXfNormalMatrices + 3 * row), std::vector<float>(matrix.begin(), matrix.end()));
}

void GxWriter::LoadPostMatrix(uint32_t row, const Mtx34& matrix)
{
    commands_.LoadXfFloats(uint16_t(kXfPostMatrices + 4 * row), std::vector<float>(matrix.begin(), matrix.end()));
}

void GxWriter::SetCurrentMatrix(uint32_t row)
{
    // Also sets the four texture rows to 0, so a call to SetMatrixRows that should keep them has
    // to come later.
    SetMatrixRows(row, {0, 0, 0, 0});
}

void GxWriter::SetMatrixRows(uint32_t positionRow, const uint32_t (&texRows)[4])
{
    // Five 6-bit fields: the position row at bit 0 and the texture rows at bits 6, 12, 18 and 24.
    uint32_t value = positionRow & 0x3F;
    for (int k = 0; k < 4; ++k)
        value |= (texRows[k] & 0x3F) << (6 + 6 * k);
    // CP and XF each hold a copy of the indices, and both get the same value so that they agree.
    commands_.LoadCp(kCpMatrixIndexA, value);
    commands_.LoadXf(kXfMatrixIndexA, {value});
}

void GxWriter::SetViewport(float x, float y, float width, float height, float nearZ, float farZ)
{
    // The height scale is negative because clip space points up while EFB lines count down. For
    // 640 x 480 at 0, 0 the scales are 320 and -240 and the centre is 662, 582 with the offset.
    // Projected depth runs from -1 to 0, which this maps to nearZ and farZ times the depth
    // maximum.
    commands_.LoadXfFloats(kXfViewport, {width / 2, -height / 2, (farZ - nearZ) * kDepthMax,
                                         x + width / 2 + kEfbOffset, y + height / 2 + kEfbOffset, farZ * kDepthMax});
}

void GxWriter::SetPerspective(float fovYDegrees, float aspect, float nearZ, float farZ)
{
    const float halfAngle = fovYDegrees * 0.5f * kPi / 180.0f;
    const float cotangent = Cosine(halfAngle) / Sine(halfAngle);
    const float range = farZ - nearZ;
    // Near and far planes land on depth -1 and 0. With 1 and 100 the last two factors are -1/99
    // and -100/99: z = -1 gives (1 - 100) / 99 = -1 and z = -100 gives 0. The final word 0 marks a
    // perspective projection. nearZ and farZ must differ, and the angle must not be 0.
    commands_.LoadXf(kXfProjection, {FloatWord(cotangent / aspect), FloatWord(0.0f), FloatWord(cotangent),
                                     FloatWord(0.0f), FloatWord(-nearZ / range), FloatWord(-farZ * nearZ / range),
                                     0});
}

void GxWriter::SetOrthographic(float top, float bottom, float left, float right, float nearZ, float farZ)
{
    const float range = farZ - nearZ;
    // Depth again runs from -1 at the near plane to 0 at the far one, so SetViewport serves both
    // projections. The final word 1 marks this one as orthographic; opposite edges must differ to
    // avoid a division by zero.
    commands_.LoadXf(kXfProjection,
                     {FloatWord(2.0f / (right - left)), FloatWord(-(right + left) / (right - left)),
                      FloatWord(2.0f / (top - bottom)), FloatWord(-(top + bottom) / (top - bottom)),
                      FloatWord(-1.0f / range), FloatWord(-farZ / range), 1});
}

void GxWriter::SetChannel(uint32_t channel, const Channel& colorAndAlpha)
{
    // Colour and alpha have separate control registers; both receive the same word here.
    const uint32_t control = ControlWord(colorAndAlpha);
    commands_.LoadXf(uint16_t(kXfColorControl + channel), {control});
    commands_.LoadXf(uint16_t(kXfAlphaControl + channel), {control});
}

void GxWriter::SetMaterialColor(uint32_t channel, Rgba color)
{
    commands_.LoadXf(uint16_t(kXfMaterial + channel), {PackRgba(color)});
}

void GxWriter::SetAmbientColor(uint32_t channel, Rgba color)
{
    commands_.LoadXf(uint16_t(kXfAmbient + channel), {PackRgba(color)});
}

void GxWriter::SetLight(uint32_t light, const Light& values)
{
    // The first three words of a light are unused and stay 0, so the colour starts at index 3.
    // Each group of three that follows must keep its place, as the hardware tells them apart by
    // address alone.
    std::vector<uint32_t> words(16, 0);
    words[3] = PackRgba(values.color);
    for (int i = 0; i < 3; ++i) {
        words[4 + i] = FloatWord(values.cosine[i]);
        words[7 + i] = FloatWord(values.distance[i]);
        words[10 + i] = FloatWord(values.position[i]);
        words[13 + i] = FloatWord(values.direction[i]);
    }
    commands_.LoadXf(uint16_t(kXfLights + 16 * light), words);
}

void GxWriter::SetGenMode(uint32_t texCoords, uint32_t channels, uint32_t tevStages, CullMode cull)
{
    // The register holds the stage count minus one, so tevStages runs from 1 to 16; 0 would wrap
    // round and read as 16.
    LoadBp(kBpGenMode, (texCoords & 0xF) | (channels & 0x1F) << 4 | ((tevStages - 1) & 0xF) << 10 | uint32_t(cull) << 14);
    // XF keeps its own texture coordinate count, which has to agree with the BP one.
    commands_.LoadXf(kXfTexGenCount, {texCoords});
}

void GxWriter::SetTexCoordGen(uint32_t generator, uint32_t type, uint32_t sourceRow, bool projection,
                              uint32_t postRow)
{
    // Only generators below the count given to SetGenMode take part.
    commands_.LoadXf(uint16_t(kXfTexMatrixInfo + generator), {uint32_t(projection) << 1 | (type & 7) << 4 |
                                                               (sourceRow & 0x1F) << 7});
    commands_.LoadXf(uint16_t(kXfPostMatrixInfo + generator), {postRow & 0xFF});
}

void GxWriter::StoreTevOrderField(uint32_t stage, uint32_t field)
{
    // One register serves two stages and a write replaces all of it, so the other stage's half
    // comes from the remembered value. Stage 3 changes bits 12 to 23 of register 0x29 and leaves
    // stage 2 alone. The field must fit in 12 bits; SetTevOrder uses 10.
    uint32_t& pair = tevOrders_[stage / 2];
    const uint32_t shift = stage % 2 ? 12 : 0;
    pair = (pair & ~(0xFFFu << shift)) | field << shift;
    LoadBp(uint8_t(kBpTevOrder + stage / 2), pair);
}

void GxWriter::SetTevOrder(uint32_t stage, uint32_t texCoord, uint32_t texMap, bool textureEnabled, uint32_t channel)
{
    StoreTevOrderField(stage, (texMap & 7) | (texCoord & 7) << 3 | uint32_t(textureEnabled) << 6 | (channel & 7) << 7);
}

void GxWriter::SetTevColor(uint32_t stage, const Combiner& combiner)
{
    // Bit 19 is set for every stage, which clamps the result to 0 to 255 before the next stage
    // reads it.
    LoadBp(uint8_t(kBpColorCombiner + 2 * stage), (combiner.d & 0xF) | (combiner.c & 0xF) << 4 |
                                                      (combiner.b & 0xF) << 8 | (combiner.a & 0xF) << 12 |
                                                      (combiner.bias & 3) << 16 | uint32_t(combiner.subtract) << 18 |
                                                      1u << 19 | (combiner.scale & 3) << 20 |
                                                      (combiner.destination & 3) << 22);
}

void GxWriter::SetTevAlpha(uint32_t stage, const Combiner& combiner)
{
    // Alpha inputs are 3 bits wide and start at bit 4. Bits 0 to 3 stay 0, so both swap selections
    // name table 0.
    LoadBp(uint8_t(kBpAlphaCombiner + 2 * stage), (combiner.d & 7) << 4 | (combiner.c & 7) << 7 |
                                                      (combiner.b & 7) << 10 | (combiner.a & 7) << 13 |
                                                      (combiner.bias & 3) << 16 | uint32_t(combiner.subtract) << 18 |
                                                      1u << 19 | (combiner.scale & 3) << 20 |
                                                      (combiner.destination & 3) << 22);
}

void GxWriter::SetTevKonstSelect(uint32_t stage, uint32_t colorSelect, uint32_t alphaSelect)
{
    // Two stages share a register with 4 bits of swap table below them, and the mask preserves
    // both neighbours. For stage 2 with colour select 13, register 0xF7 gets 13 << 4 = 0xD0 in its
    // lower half.
    uint32_t& pair = konstSelects_[stage / 2];
    const uint32_t shift = stage % 2 ? 14 : 4;
    pair = (pair & ~(0x3FFu << shift)) | ((colorSelect & 0x1F) | (alphaSelect & 0x1F) << 5) << shift;
    LoadBp(uint8_t(kBpKonstSelect + stage / 2), pair);
}

void GxWriter::SetTevSwapTable(uint32_t table, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha)
{
    // A table is spread over the low 4 bits of two registers: red and green in the first, blue and
    // alpha in the second. The identity order 0, 1, 2, 3 gives 4 and 14. The konstant selections
    // above those bits are kept, so the two setters may be called in either order.
    uint32_t& first = konstSelects_[2 * table];
    uint32_t& second = konstSelects_[2 * table + 1];
    first = (first & ~0xFu) | (red & 3) | (green & 3) << 2;
    second = (second & ~0xFu) | (blue & 3) | (alpha & 3) << 2;
    LoadBp(uint8_t(kBpKonstSelect + 2 * table), first);
    LoadBp(uint8_t(kBpKonstSelect + 2 * table + 1), second);
}

void GxWriter::SetTevRegister(uint32_t reg, int16_t r, int16_t g, int16_t b, int16_t a)
{
    LoadBp(uint8_t(kBpTevRegisterLow + 2 * reg), Tev11(r) | Tev11(a) << 12);
    LoadBp(uint8_t(kBpTevRegisterHigh + 2 * reg), Tev11(b) | Tev11(g) << 12);
}

void GxWriter::SetTevKonstColor(uint32_t reg, Rgba color)
{
    LoadBp(uint8_t(kBpTevRegisterLow + 2 * reg), uint32_t(color.r) | uint32_t(color.a) << 12);
    LoadBp(uint8_t(kBpTevRegisterHigh + 2 * reg), uint32_t(color.b) | uint32_t(color.g) << 12 | 1u << 23);
}

void GxWriter::SetAlphaCompare(Compare compare0, uint8_t ref0, AlphaLogic logic, Compare compare1, uint8_t ref1)
{
    LoadBp(kBpAlphaCompare, uint32_t(ref0) | uint32_t(ref1) << 8 | uint32_t(compare0) << 16 |
                                uint32_t(compare1) << 19 | uint32_t(logic) << 22);
}

void GxWriter::SetTexture(uint32_t map, uint32_t address, uint32_t width, uint32_t height, uint32_t format)
{
    // Sizes are stored minus one in 10 bits each, so width and height run from 1 to 1024. Neither
    // is masked: a larger width would spill into the height.
    LoadBp(uint8_t(kBpTextureImage0 + map), (width - 1) | (height - 1) << 10 | (format & 0xF) << 20);
    // Addresses are stored in units of 32 bytes, so the texture must be 32-byte aligned; a
    // remainder is lost.
    LoadBp(uint8_t(kBpTextureImage3 + map), address / 32);
}

void GxWriter::SetTextureMode(uint32_t map, uint32_t mode)
{
    LoadBp(uint8_t(kBpTextureMode + map), mode);
}

void GxWriter::SetZMode(bool enable, Compare compare, bool update)
{
    LoadBp(kBpZMode, uint32_t(enable) | uint32_t(compare) << 1 | uint32_t(update) << 4);
}

void GxWriter::SetBlendMode(bool blend, BlendFactor source, BlendFactor destination, bool subtract, bool colorUpdate,
                            bool alphaUpdate)
{
    // One register holds the factors and both update flags, so every call must restate all of
    // them.
    LoadBp(kBpBlendMode, uint32_t(blend) | uint32_t(colorUpdate) << 3 | uint32_t(alphaUpdate) << 4 |
                             uint32_t(destination) << 5 | uint32_t(source) << 8 | uint32_t(subtract) << 11);
}

void GxWriter::SetScissor(uint32_t left, uint32_t top, uint32_t width, uint32_t height)
{
    const uint32_t offset = uint32_t(kEfbOffset);
    LoadBp(kBpScissorTopLeft, (top + offset) | (left + offset) << 12);
    // The lower right corner is inclusive, hence the -1: 640 x 480 at 0, 0 ends at 981, 821 with
    // the offset.
    LoadBp(kBpScissorBottomRight, (top + height - 1 + offset) | (left + width - 1 + offset) << 12);
}

void GxWriter::SetScissorOffset(int32_t x, int32_t y)
{
    // The register holds half the offset plus 171, in 10-bit fields.
    const uint32_t ox = uint32_t((x + 342) / 2) & 0x3FF, oy = uint32_t((y + 342) / 2) & 0x3FF;
    LoadBp(kBpScissorOffset, ox | oy << 10);
}

void GxWriter::SetCopyClear(Rgba color, uint32_t depth)
{
    // The clear values take effect in a copy made with clear set, so they have to be written
    // before it.
    LoadBp(kBpClearColorAR, uint32_t(color.a) << 8 | color.r);
    LoadBp(kBpClearColorGB, uint32_t(color.g) << 8 | color.b);
    LoadBp(kBpClearDepth, depth & 0xFFFFFF);
}

void GxWriter::SetCopyRectangle(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    LoadBp(kBpCopySource, x | y << 10);
    LoadBp(kBpCopySize, (width - 1) | (height - 1) << 10);
}

void GxWriter::CopyToDisplay(bool clear)
{
    // Writing this register starts the copy, so the rectangle and clear values must already be in
    // place. Bit 14 sends it to the display instead of a texture.
    LoadBp(kBpEfbCopy, 1u << 14 | uint32_t(clear) << 11);
}

void GxWriter::CopyToTexture(uint32_t address, bool clear)
{
    // The destination goes first because the next write starts the copy. It too counts in 32-byte
    // units.
    LoadBp(kBpCopyDestination, address / 32);
    LoadBp(kBpEfbCopy, uint32_t(clear) << 11);
}

void GxWriter::DrawDone()
{
    LoadBp(kBpDrawDone, 2);
}

void GxWriter::Nop()
{
    commands_.Nop();
}

void GxWriter::Token(uint16_t token)
{
    LoadBp(kBpToken, token);
}

}  // namespace gxdemo
