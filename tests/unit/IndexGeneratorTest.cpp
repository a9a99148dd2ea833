// Indices and counts for every GX primitive type.
#include "vertex/IndexGenerator.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One primitive and what it must produce. `primitives` counts triangles or line segments, so it
// stays 0 for points. `vertices` includes leftovers that form no primitive: six quad vertices give
// two triangles but count as 6, because the records behind them still move on.
struct IndexCase {
    const char* name;
    uint32_t type, n;
    std::vector<uint16_t> indices;
    int32_t primitives, vertices;
};

class IndexGeneratorTest : public ::testing::TestWithParam<IndexCase> {};

TEST_P(IndexGeneratorTest, WritesTheListIndicesOfThePrimitive)
{
    const IndexCase& c = GetParam();
    // The longest case writes 12 indices, so the entry after the expected ones lies within the 64
    // and still holds 0xEEEE unless the generator wrote too far.
    std::vector<uint16_t> buffer(64, 0xEEEE);
    IndexGenerator generator;
    generator.Start(buffer.data());
    generator.AddPrimitive(c.type, c.n);
    EXPECT_EQ(std::vector<uint16_t>(buffer.begin(), buffer.begin() + long(c.indices.size())), c.indices);
    EXPECT_EQ(buffer[c.indices.size()], 0xEEEE) << "wrote past its indices";
    EXPECT_EQ(IndexCount(c.type, c.n), c.indices.size()) << "the lock would not fit the indices";
    EXPECT_EQ(generator.primitiveCount, c.primitives);
    EXPECT_EQ(generator.vertexCount, c.vertices);
}

// In a strip every second triangle swaps its last two indices, 1, 3, 2 rather than 1, 2, 3, so
// that all keep the same winding. Primitives that are too short and types without a primitive add
// no vertices either.
INSTANTIATE_TEST_SUITE_P(
    AllTypes, IndexGeneratorTest,
    ::testing::Values(IndexCase{"Quad", 0, 4, {0, 1, 3, 1, 2, 3}, 2, 4},
                      IndexCase{"QuadWithLeftovers", 0, 6, {0, 1, 3, 1, 2, 3}, 2, 6},
                      IndexCase{"TwoQuads", 0, 8, {0, 1, 3, 1, 2, 3, 4, 5, 7, 5, 6, 7}, 4, 8},
                      IndexCase{"QuadTooShort", 0, 3, {}, 0, 0},
                      IndexCase{"TypeOne", 1, 6, {}, 0, 0},
                      IndexCase{"Triangles", 2, 7, {0, 1, 2, 3, 4, 5}, 2, 7},
                      IndexCase{"TrianglesTooShort", 2, 2, {}, 0, 0},
                      IndexCase{"Strip", 3, 5, {0, 1, 2, 1, 3, 2, 2, 3, 4}, 3, 5},
                      IndexCase{"StripTooShort", 3, 2, {}, 0, 0},
                      IndexCase{"Fan", 4, 5, {0, 1, 2, 0, 2, 3, 0, 3, 4}, 3, 5},
                      IndexCase{"Lines", 5, 5, {0, 1, 2, 3}, 2, 5},
                      IndexCase{"LinesTooShort", 5, 1, {}, 0, 0},
                      IndexCase{"LineStrip", 6, 4, {0, 1, 1, 2, 2, 3}, 3, 4},
                      IndexCase{"Points", 7, 7, {}, 0, 7},
                      IndexCase{"TypeEight", 8, 6, {}, 0, 0},
                      IndexCase{"TypeFifteen", 15, 6, {}, 0, 0}),
    [](const ::testing::TestParamInfo<IndexCase>& info) { return std::string(info.param.name); });

TEST(IndexGeneratorJoinTest, LaterPrimitivesStartAfterTheVerticesAlreadyAdded)
{
    std::vector<uint16_t> buffer(16);
    IndexGenerator generator;
    generator.Start(buffer.data());
    // Points write no index and add no primitive, but their 10 vertices still shift what follows,
    // so the triangle gets 10, 11, 12.
    generator.AddPrimitive(kPoints, 10);
    generator.AddPrimitive(kTriangles, 3);
    EXPECT_EQ(buffer[0], 10);
    EXPECT_EQ(buffer[1], 11);
    EXPECT_EQ(buffer[2], 12);
    EXPECT_EQ(generator.vertexCount, 13);
    EXPECT_EQ(generator.primitiveCount, 1);
}

TEST(IndexGeneratorJoinTest, StartResetsTheCounters)
{
    std::vector<uint16_t> buffer(16);
    IndexGenerator generator;
    generator.Start(buffer.data());
    generator.AddPrimitive(kLines, 4);
    // The four line vertices moved the cursor by four indices; a new start must rewind it along
    // with both counts, or the next batch would begin with stale offsets.
    generator.Start(buffer.data());
    EXPECT_EQ(generator.vertexCount, 0);
    EXPECT_EQ(generator.primitiveCount, 0);
    EXPECT_EQ(generator.cursor, buffer.data());
}

}  // namespace
