#include "DemoStream.h"

#include "GxCommandList.h"
#include "StreamWriter.h"

using gxs::GxCommandList;

namespace {

constexpr int kFrames = 3;

// CP vertex descriptor: position and colour 0 given directly.
constexpr uint32_t kPositionDirect = 1u << 9;
constexpr uint32_t kColor0Direct = 1u << 13;
// VAT group A of slot 0: three float coordinates, RGBA8888 colour; a vertex
// is then 12 + 4 = 16 bytes.
constexpr uint32_t kPositionXyz = 1u << 0;
constexpr uint32_t kPositionFloat = 4u << 1;
constexpr uint32_t kColor0Rgba = 1u << 13;
constexpr uint32_t kColor0Rgba8888 = 5u << 14;

constexpr uint16_t kXfPositionMatrix0 = 0x0000;
constexpr uint16_t kXfViewport = 0x101A;
constexpr uint16_t kXfProjection = 0x1020;

constexpr uint8_t kBpGenMode = 0x00;
constexpr uint8_t kBpZMode = 0x40;
constexpr uint8_t kBpBlendMode = 0x41;
constexpr uint8_t kBpDrawDone = 0x45;
constexpr uint8_t kBpToken = 0x47;
constexpr uint8_t kBpCopySource = 0x49;
constexpr uint8_t kBpCopySize = 0x4A;
constexpr uint8_t kBpCopyClearColorAR = 0x4F;
constexpr uint8_t kBpCopyClearColorGB = 0x50;
constexpr uint8_t kBpEfbCopy = 0x52;
constexpr uint32_t kDrawDoneValue = 2;
// EFB copy: clear (bit 11) and copy to the display (bit 14).
constexpr uint32_t kCopyClear = 1u << 11;
constexpr uint32_t kCopyToDisplay = 1u << 14;

struct DemoVertex {
    float x, y, z;
    uint32_t rgba;
};

GxCommandList SetUp()
{
    GxCommandList commands;
    commands.LoadCp(0x50, kPositionDirect | kColor0Direct)
        .LoadCp(0x60, 0)
        .LoadCp(0x70, kPositionXyz | kPositionFloat | kColor0Rgba | kColor0Rgba8888)
        // Identity position matrix, 640 x 480 viewport, orthographic projection
        // of x in [0, 640] and y in [0, 480].
        .LoadXfFloats(kXfPositionMatrix0, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0})
        .LoadXfFloats(kXfViewport, {320.0f, -240.0f, 16777215.0f, 662.0f, 582.0f, 16777215.0f})
        // p0 to p5, then the projection type: non-zero is orthographic.
        .LoadXfFloats(kXfProjection, {2.0f / 640.0f, -1.0f, -2.0f / 480.0f, 1.0f, 0.0f, 1.0f, 1.0f})
        .LoadBp(kBpGenMode, 0x000000)
        .LoadBp(kBpZMode, 0x000017)        // depth test less-equal, with update
        .LoadBp(kBpBlendMode, 0x000018)    // blending off, colour and alpha update
        .LoadBp(kBpCopySource, 0x000000)   // x 0, y 0
        .LoadBp(kBpCopySize, (479u << 10) | 639u)
        .LoadBp(kBpCopyClearColorAR, 0x0000FF)
        .LoadBp(kBpCopyClearColorGB, 0x002040);
    return commands;
}

GxCommandList Frame(int frame)
{
    // The triangle turns a little from frame to frame.
    const float shift = 40.0f * float(frame);
    const DemoVertex vertices[3] = {
        {320.0f + shift, 80.0f, 0.5f, 0xFF2020FF},
        {520.0f, 400.0f - shift, 0.5f, 0x20FF20FF},
        {120.0f, 400.0f, 0.5f, 0x2020FFFF},
    };
    std::vector<uint8_t> vertexBytes;
    for (const DemoVertex& vertex : vertices) {
        gxs::AppendFloat(vertexBytes, vertex.x);
        gxs::AppendFloat(vertexBytes, vertex.y);
        gxs::AppendFloat(vertexBytes, vertex.z);
        gxs::AppendBigEndian32(vertexBytes, vertex.rgba);
    }
    GxCommandList commands;
    commands.Draw(gxs::kTriangles, 0, 3, vertexBytes)
        .LoadBp(kBpDrawDone, kDrawDoneValue)
        .LoadBp(kBpToken, uint32_t(frame + 1))
        .LoadBp(kBpEfbCopy, kCopyToDisplay | kCopyClear)
        // A command runs once a further byte has arrived.
        .Nop();
    return commands;
}

}  // namespace

std::vector<uint8_t> TriangleDemoStream()
{
    gxs::StreamWriter stream;
    stream.Window(640, 480).Open().Fifo(SetUp().Bytes());
    for (int frame = 0; frame < kFrames; ++frame)
        stream.Fifo(Frame(frame).Bytes());
    stream.Close();
    return stream.Bytes();
}
