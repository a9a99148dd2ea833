// Draw buffers, batches and draw calls against the recording device.
#include "PluginFixture.h"
#include "VertexTestSupport.h"

#include "vertex/DrawSubmission.h"
#include "vertex/IndexGenerator.h"

#include <cstring>

namespace gxtest {
namespace {

// Draws reach the device here by two routes. DrawCommand sends GX bytes through the command
// parser, while SubmitPrimitive with FlushBatch hands over decoded vertices directly, which allows
// sizes and batch joins that one command cannot give. Results are read back from the recorded call
// strings and from the contents of the recorded buffers.
class DrawSubmissionTest : public GxTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the register loads below need the plugin and
        // device it sets up.
        GxTest::SetUp();
        // Slot 0: direct u8 x, y, z; position matrix 0 the identity.
        Run(Join({Cp(0x50, DescriptorLow(1)), Cp(0x60, 0), Cp(0x70, VatA({1, 0, 0})),
                  XfFloats(0, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0})}));
        // Drops the calls made during set-up, so that a test sees only what its own draws cause.
        device->ClearCalls();
    }

    // count vertices at (i, 2i, 3i).
    static Bytes Vertices(uint16_t count, uint8_t first = 0)
    {
        Bytes bytes(3 * size_t(count));
        for (uint16_t i = 0; i < count; ++i) {
            // The coordinates are bytes and wrap at 256: with first = 0, z is exact up to vertex
            // 85 (3 x 85 = 255), and vertex 86 would get 2. The tests use a few vertices, well
            // below that.
            const uint8_t v = uint8_t(first + i);
            bytes[3 * i] = v;
            bytes[3 * i + 1] = uint8_t(2 * v);
            bytes[3 * i + 2] = uint8_t(3 * v);
        }
        return bytes;
    }

    // The payload is three bytes per vertex, which matches the position format loaded in SetUp.
    // Another vertex format would make the parser take a different number of bytes and lose its
    // place in the stream.
    void DrawCommand(uint8_t opcode, uint16_t count) { Run(Join({DrawHeader(opcode, count), Vertices(count)})); }

    // Reads from the start of the index buffer, not from the latest batch, so a test with several
    // batches sees their indices one after another.
    std::vector<uint16_t> Indices(size_t count) const
    {
        const auto& bytes = device->Bytes(drawBuffers.indexBuffer);
        std::vector<uint16_t> indices(count);
        std::memcpy(indices.data(), bytes.data(), count * sizeof(uint16_t));
        return indices;
    }

    // The index counts records from the start of the vertex buffer. For a batch that starts at
    // record 3, its vertex 5 is Record(3 + 5).
    VertexRecord Record(size_t index) const
    {
        VertexRecord record;
        std::memcpy(&record, device->Bytes(drawBuffers.vertexBuffer).data() + index * sizeof record, sizeof record);
        return record;
    }

    // The calls that draw or lock: what a batch did.
    std::vector<std::string> BatchCalls() const
    {
        std::vector<std::string> calls;
        for (const auto& call : device->Calls())
            for (const char* prefix : {"Lock", "Unlock", "SetIndices", "Draw", "SetRenderState(8,"})
                if (call.rfind(prefix, 0) == 0)
                    calls.push_back(call);
        return calls;
    }
};

TEST_F(DrawSubmissionTest, OpenCreatesTheBuffersAndTheDeclaration)
{
    ASSERT_NE(drawBuffers.vertexBuffer, nullptr);
    ASSERT_NE(drawBuffers.indexBuffer, nullptr);
    ASSERT_NE(drawBuffers.vertexDeclaration, nullptr);
    // At 128 bytes a record and 2 bytes an index, both buffers hold 196608 entries. The wrap tests
    // below depend on that number.
    EXPECT_EQ(device->Bytes(drawBuffers.vertexBuffer).size(), 0x1800000u);
    EXPECT_EQ(device->Bytes(drawBuffers.indexBuffer).size(), 0x60000u);

    const auto& elements = device->Elements(drawBuffers.vertexDeclaration);
    // An assertion rather than an expectation, since the loop below indexes twelve elements. The
    // last one starts at 116 and takes 12 bytes, so the elements end exactly at the 128-byte
    // stride.
    ASSERT_EQ(elements.size(), 12u);
    // Offset, type, usage and usage index of each element.
    const uint8_t expected[12][4] = {
        {0, 2, 0, 0}, {12, 2, 3, 0}, {24, 4, 10, 0}, {28, 4, 10, 1},
        {32, 2, 5, 0}, {44, 2, 5, 1}, {56, 2, 5, 2}, {68, 2, 5, 3},
        {80, 2, 5, 4}, {92, 2, 5, 5}, {104, 2, 5, 6}, {116, 2, 5, 7},
    };
    for (size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(elements[i].stream, 0);
        EXPECT_EQ(elements[i].offset, expected[i][0]);
        EXPECT_EQ(elements[i].type, expected[i][1]);
        EXPECT_EQ(elements[i].method, 0);
        EXPECT_EQ(elements[i].usage, expected[i][2]);
        EXPECT_EQ(elements[i].usageIndex, expected[i][3]);
    }
}

TEST_F(DrawSubmissionTest, BuffersAreReleasedAndTheStreamBoundWhenMade)
{
    // Besides the three draw buffers the device holds the overlay's font.
    const int withBuffers = device->LiveObjects();
    ReleaseDrawBuffers();
    EXPECT_EQ(device->LiveObjects(), withBuffers - 3);
    EXPECT_EQ(drawBuffers.vertexBuffer, nullptr);
    CreateDrawBuffers();
    EXPECT_EQ(device->LiveObjects(), withBuffers);
    const auto& calls = device->Calls();
    // Guards the size() - 2 below, which would wrap round to a huge unsigned index if fewer than
    // two calls were recorded.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "SetVertexDeclaration(declaration)");
    EXPECT_EQ(calls.back(), "SetStreamSource(0, buffer, 0, 128)");
}

TEST_F(DrawSubmissionTest, FailedDeclarationIsReportedAndDrawingGoesOn)
{
    // The buffers from set-up must go first, and the failure must be armed before
    // CreateDrawBuffers, so that it hits the declaration made here.
    ReleaseDrawBuffers();
    device->FailNextDeclaration();
    CreateDrawBuffers();
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"sdfsd: Failed to create vertex declaration"});
    EXPECT_EQ(drawBuffers.vertexDeclaration, nullptr);
    device->ClearCalls();
    DrawCommand(0x90, 3);
    EXPECT_EQ(CallsStartingWith("DrawIndexedPrimitive").size(), 1u);
}

TEST_F(DrawSubmissionTest, QuadsBecomeOneTriangleListDraw)
{
    // Four quad vertices become two triangles with six indices: 12 bytes of indices and 4 x 128 =
    // 512 bytes of records. The draw arguments are primitive type, base vertex, lowest index,
    // vertex count, start index and primitive count. Lock flag 0x2000 is Direct3D's discard, and
    // 0x1000 its promise not to overwrite data already in use.
    DrawCommand(0x80, 4);
    EXPECT_EQ(BatchCalls(), (std::vector<std::string>{
                                "LockIndexBuffer(0, 12, 0x2000)", "LockVertexBuffer(0, 512, 0x2000)",
                                "UnlockVertexBuffer()", "UnlockIndexBuffer()", "SetRenderState(8, 3)",
                                "SetIndices(buffer)", "DrawIndexedPrimitive(4, 0, 0, 4, 0, 2)"}));
    EXPECT_EQ(Indices(6), (std::vector<uint16_t>{0, 1, 3, 1, 2, 3}));
    EXPECT_EQ(Record(3).position[0], 3.0f);
    EXPECT_EQ(Record(3).position[2], 9.0f);
}

TEST_F(DrawSubmissionTest, LineTypesDrawLineLists)
{
    // Four vertices give two separate lines with four indices, then a strip of three lines with
    // six. The second draw therefore has base vertex 4 and start index 4, and its own indices
    // begin at 0 again. Record 6 is vertex 2 of the strip.
    DrawCommand(0xA8, 4);
    DrawCommand(0xB0, 4);
    // The second batch follows the first in both buffers.
    EXPECT_EQ(CallsStartingWith("DrawIndexedPrimitive"),
              (std::vector<std::string>{"DrawIndexedPrimitive(2, 0, 0, 4, 0, 2)",
                                        "DrawIndexedPrimitive(2, 4, 0, 4, 4, 3)"}));
    EXPECT_EQ(Indices(10), (std::vector<uint16_t>{0, 1, 2, 3, 0, 1, 1, 2, 2, 3}));
    EXPECT_EQ(Record(6).position[0], 2.0f);
}

TEST_F(DrawSubmissionTest, PointsDrawWithoutIndices)
{
    // Points need no index lock, only 5 x 128 = 640 bytes of records, and the index buffer is
    // unbound before the non-indexed draw.
    DrawCommand(0xB8, 5);
    EXPECT_EQ(BatchCalls(), (std::vector<std::string>{"LockVertexBuffer(0, 640, 0x2000)", "UnlockVertexBuffer()",
                                                      "SetRenderState(8, 3)", "SetIndices(null)",
                                                      "DrawPrimitive(1, 0, 5)"}));
}

TEST_F(DrawSubmissionTest, WireframeSetsTheFillMode)
{
    // The setting is read when the batch is drawn: state 8 gets 2 here and 3 in the tests that
    // leave wireframe off.
    settings.wireframe = true;
    DrawCommand(0x90, 3);
    EXPECT_EQ(CallsStartingWith("SetRenderState(8,"), std::vector<std::string>{"SetRenderState(8, 2)"});
}

TEST_F(DrawSubmissionTest, DrawsWithoutAPrimitiveLockNothingOrDrawNothing)
{
    // Count 0 and type 1 lock nothing; types 8 to 15 consume their bytes and
    // draw nothing; a two-vertex triangle list locks but draws nothing.
    Run(DrawHeader(0x90, 0));
    DrawCommand(0x88, 3);
    DrawCommand(0xC0, 3);
    DrawCommand(0xF8, 2);
    // Checked before the two-vertex draw, so that the calls listed further down belong to that
    // draw alone.
    EXPECT_EQ(BatchCalls(), std::vector<std::string>{});
    DrawCommand(0x90, 2);
    // A lock of size 0 would be the whole buffer: the primitive takes one index.
    EXPECT_EQ(BatchCalls(), (std::vector<std::string>{"LockIndexBuffer(0, 2, 0x2000)",
                                                      "LockVertexBuffer(0, 256, 0x2000)", "UnlockVertexBuffer()",
                                                      "UnlockIndexBuffer()"}));
}

TEST_F(DrawSubmissionTest, WithoutADecodedListDrawsConsumeTheirBytesAndDrawNothing)
{
    // The second draw is decoded correctly only if the first one used up exactly its own vertex
    // bytes; leftovers would be taken for opcodes.
    decodedVertexList.Release();
    DrawCommand(0x90, 3);
    EXPECT_EQ(BatchCalls(), std::vector<std::string>{});
    decodedVertexList.Allocate(kDecodedListCapacity);
    DrawCommand(0x90, 3);
    EXPECT_EQ(CallsStartingWith("DrawIndexedPrimitive").size(), 1u);
}

TEST_F(DrawSubmissionTest, PrimitivesSubmittedTogetherShareOneBatch)
{
    DecodedVertexList& list = decodedVertexList;
    for (int i = 0; i < 6; ++i)
        list.positions[i] = {float(i), 0, 0};
    // The counter is compared with its earlier value. The first primitive opens the batch and does
    // not count; only the second one joins.
    const int32_t joinsBefore = statistics.stripJoinCount;
    SubmitPrimitive(kTriangles, 6, list);
    for (int i = 0; i < 3; ++i)
        list.positions[i] = {float(100 + i), 0, 0};
    SubmitPrimitive(kTriangles, 3, list);
    // SubmitPrimitive leaves the batch open, so the draw appears only now: 6 + 3 vertices in one
    // call with three triangles. The second primitive's indices go on from 6, and its first vertex
    // lands in record 6.
    FlushBatch();
    EXPECT_EQ(statistics.stripJoinCount, joinsBefore + 1);
    EXPECT_EQ(CallsStartingWith("Draw"), std::vector<std::string>{"DrawIndexedPrimitive(4, 0, 0, 9, 0, 3)"});
    EXPECT_EQ(Indices(9), (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Record(5).position[0], 5.0f);
    EXPECT_EQ(Record(6).position[0], 100.0f);
}

TEST_F(DrawSubmissionTest, ABatchIsCutAfterTenThousandVerticesAndBeforeSixteenBitIndicesOverflow)
{
    // Two limits cut a batch: more than 10000 vertices already pending, or a sum too large for
    // 16-bit indices. A single primitive may itself exceed 10000, as this one does. Each new batch
    // starts behind the last: 10001, then 10001 + 60005 = 70006.
    SubmitPrimitive(kPoints, 10001, decodedVertexList);
    SubmitPrimitive(kPoints, 5, decodedVertexList);  // more than 10000 pending: drawn first
    SubmitPrimitive(kPoints, 60000, decodedVertexList);  // 5 + 60000 still fits
    SubmitPrimitive(kPoints, 10000, decodedVertexList);  // 70005 would not
    FlushBatch();
    EXPECT_EQ(CallsStartingWith("Draw"), (std::vector<std::string>{"DrawPrimitive(1, 0, 10001)",
                                                                   "DrawPrimitive(1, 10001, 60005)",
                                                                   "DrawPrimitive(1, 70006, 10000)"}));
    // 9999 pending vertices stay under the first limit, so only the index range can cut here: 9999
    // + 60000 = 69999 is beyond 16 bits.
    SubmitPrimitive(kTriangles, 9999, decodedVertexList);
    SubmitPrimitive(kTriangleStrip, 60000, decodedVertexList);
    FlushBatch();
    // FlushBatch leaves the count of the last batch in place, so it can be read here; a joined
    // batch would show 69999.
    EXPECT_EQ(indexGenerator.vertexCount, 60000) << "the strip started a batch of its own";
}

TEST_F(DrawSubmissionTest, BatchesAppendBehindEarlierDrawsAndDiscardOnlyWhenFull)
{
    // 3 x 60000 points fill 180000 of the 196608 records; 20000 more do not
    // fit behind them and start a discarded buffer.
    for (int32_t n : {60000, 60000, 60000, 20000}) {
        // Flushing each time makes every primitive a batch of its own. The offsets are record
        // numbers times 128: 60000 x 128 = 7680000. An append uses 0x1000, while a return to
        // offset 0 uses 0x2000.
        SubmitPrimitive(kPoints, n, decodedVertexList);
        FlushBatch();
    }
    EXPECT_EQ(CallsStartingWith("LockVertexBuffer"),
              (std::vector<std::string>{"LockVertexBuffer(0, 7680000, 0x2000)",
                                        "LockVertexBuffer(7680000, 7680000, 0x1000)",
                                        "LockVertexBuffer(15360000, 7680000, 0x1000)",
                                        "LockVertexBuffer(0, 2560000, 0x2000)"}));
    EXPECT_EQ(CallsStartingWith("Draw"),
              (std::vector<std::string>{"DrawPrimitive(1, 0, 60000)", "DrawPrimitive(1, 60000, 60000)",
                                        "DrawPrimitive(1, 120000, 60000)", "DrawPrimitive(1, 0, 20000)"}));

    // The index buffer keeps its own cursor: 3 x 65535 triangle-list indices
    // leave 3 of its 196608, too few for the last primitive's 6, while the
    // records wrap at the third.
    device->ClearCalls();
    // The records start behind the 20000 points: 20000, then 85535. The third batch would start at
    // 151070 and end at 216605, past 196608, so it goes to record 0 while its indices still append
    // at 65535 x 2 = 131070. The fourth wraps only the indices and keeps base vertex 65535.
    for (int32_t n : {65535, 65535, 65535, 6}) {
        SubmitPrimitive(kTriangles, n, decodedVertexList);
        FlushBatch();
    }
    EXPECT_EQ(CallsStartingWith("LockIndexBuffer"),
              (std::vector<std::string>{"LockIndexBuffer(0, 131070, 0x2000)",
                                        "LockIndexBuffer(131070, 131070, 0x1000)",
                                        "LockIndexBuffer(262140, 131070, 0x1000)",
                                        "LockIndexBuffer(0, 12, 0x2000)"}));
    EXPECT_EQ(CallsStartingWith("Draw"), (std::vector<std::string>{
                                             "DrawIndexedPrimitive(4, 20000, 0, 65535, 0, 21845)",
                                             "DrawIndexedPrimitive(4, 85535, 0, 65535, 65535, 21845)",
                                             "DrawIndexedPrimitive(4, 0, 0, 65535, 131070, 21845)",
                                             "DrawIndexedPrimitive(4, 65535, 0, 6, 0, 2)"}));

    // New buffers start over with a discard.
    ReleaseDrawBuffers();
    // The cursors have to be reset with the buffers. Otherwise this draw would append behind the
    // records of the buffer that was released.
    CreateDrawBuffers();
    device->ClearCalls();
    DrawCommand(0xB8, 2);
    EXPECT_EQ(CallsStartingWith("LockVertexBuffer"), std::vector<std::string>{"LockVertexBuffer(0, 256, 0x2000)"});
}

TEST_F(DrawSubmissionTest, AJoinedPrimitiveIsLockedBehindTheBatchAndDrawnWithIt)
{
    DrawCommand(0x90, 3);  // records 0-2, indices 0-2
    DecodedVertexList& list = decodedVertexList;
    for (int i = 0; i < 6; ++i)
        list.positions[i] = {float(i), 0, 0};
    device->ClearCalls();
    // The open batch begins at record 3 and index 3, hence the byte offsets 3 x 128 = 384 and 3 x
    // 2 = 6. The fan is locked behind these six vertices, at (3 + 6) x 128 = 1152 and (3 + 6) x 2
    // = 18. Both primitives share one draw of 10 vertices and 2 + 2 triangles.
    SubmitPrimitive(kTriangles, 6, list);
    for (int i = 0; i < 4; ++i)
        list.positions[i] = {float(100 + i), 0, 0};
    SubmitPrimitive(kTriangleFan, 4, list);
    FlushBatch();
    EXPECT_EQ(BatchCalls(), (std::vector<std::string>{
                                "LockIndexBuffer(6, 12, 0x1000)", "LockVertexBuffer(384, 768, 0x1000)",
                                "UnlockVertexBuffer()", "UnlockIndexBuffer()", "LockIndexBuffer(18, 12, 0x1000)",
                                "LockVertexBuffer(1152, 512, 0x1000)", "UnlockVertexBuffer()",
                                "UnlockIndexBuffer()", "SetRenderState(8, 3)", "SetIndices(buffer)",
                                "DrawIndexedPrimitive(4, 3, 0, 10, 3, 4)"}));
    // Indices count from the batch's first record.
    EXPECT_EQ(Indices(15), (std::vector<uint16_t>{0, 1, 2, 0, 1, 2, 3, 4, 5, 6, 7, 8, 6, 8, 9}));
    EXPECT_EQ(Record(3 + 5).position[0], 5.0f);
    EXPECT_EQ(Record(3 + 6).position[0], 100.0f);
    EXPECT_EQ(Record(3 + 9).position[0], 103.0f);
}

TEST_F(DrawSubmissionTest, AJoinThatDoesNotFitBehindTheBatchStartsADiscardedOne)
{
    for (int i = 0; i < 3; ++i) {
        SubmitPrimitive(kPoints, 60000, decodedVertexList);
        FlushBatch();
    }
    // 10000 pending is not more than 10000, and 17000 vertices fit 16-bit indices, so only the
    // room in the buffer can prevent the join: 190000 + 7000 = 197000. The pending batch is drawn
    // from the old contents before the discard, and the 7000 records start at 0.
    SubmitPrimitive(kPoints, 10000, decodedVertexList);  // records 180000-189999
    SubmitPrimitive(kPoints, 7000, decodedVertexList);   // would pass 196608
    FlushBatch();
    EXPECT_EQ(CallsStartingWith("Draw"),
              (std::vector<std::string>{"DrawPrimitive(1, 0, 60000)", "DrawPrimitive(1, 60000, 60000)",
                                        "DrawPrimitive(1, 120000, 60000)", "DrawPrimitive(1, 180000, 10000)",
                                        "DrawPrimitive(1, 0, 7000)"}));
    EXPECT_EQ(CallsStartingWith("LockVertexBuffer").back(), "LockVertexBuffer(0, 896000, 0x2000)");
}

}  // namespace
}  // namespace gxtest
