// Helpers of the overlay and post-processing tests: the screen vertices of a
// recorded draw, and the text that recorded glyph quads spell.
#pragma once

#include "PluginFixture.h"

#include "platform/RecordingDirect3D.h"
#include "renderer/TextOverlay.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace gxtest {

inline std::vector<ScreenVertex> VerticesOf(const gfx::RecordingDevice::Draw& draw)
{
    EXPECT_EQ(draw.stride, sizeof(ScreenVertex));
    std::vector<ScreenVertex> vertices(draw.vertices.size() / sizeof(ScreenVertex));
    if (!vertices.empty())
        std::memcpy(vertices.data(), draw.vertices.data(), vertices.size() * sizeof(ScreenVertex));
    return vertices;
}

inline void ExpectVertex(const ScreenVertex& actual, const ScreenVertex& expected, const std::string& what)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
    EXPECT_EQ(actual.z, 0.0f) << what;
    EXPECT_EQ(actual.rhw, 1.0f) << what;
    EXPECT_EQ(actual.color, expected.color) << what;
    EXPECT_FLOAT_EQ(actual.u, expected.u) << what;
    EXPECT_FLOAT_EQ(actual.v, expected.v) << what;
}

// The characters that the glyph quads of the draws show, found by their
// atlas rectangles, with a newline wherever a quad starts lower than the one
// before it; "?" for a quad that matches no glyph.
inline std::string TextOfGlyphQuads(const std::vector<gfx::RecordingDevice::Draw>& draws)
{
    std::string text;
    float lineTop = 0;
    bool first = true;
    for (const auto& draw : draws) {
        const std::vector<ScreenVertex> vertices = VerticesOf(draw);
        for (size_t quad = 0; quad + 6 <= vertices.size(); quad += 6) {
            const ScreenVertex& topLeft = vertices[quad + 1];
            if (!first && topLeft.y > lineTop)
                text += '\n';
            first = false;
            lineTop = topLeft.y;
            char found = '?';
            for (int code = kFirstGlyph; code <= kLastGlyph; ++code) {
                const GlyphRect& glyph = textOverlay.glyphs[code - kFirstGlyph];
                if (glyph.uMin == topLeft.u && glyph.vMin == topLeft.v && glyph.uMax == vertices[quad + 3].u)
                    found = char(code);
            }
            text += found;
        }
    }
    return text;
}

}  // namespace gxtest
