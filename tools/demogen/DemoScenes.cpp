/*
 * Builds the demo command streams, each with a GxWriter of its own, so no register state passes
 * from one demo to the next. A demo first applies the common pass-through setup, then overrides
 * the parts it needs, clears the EFB and hands StreamOfFrames a frame count and a lambda that
 * draws one frame. State that changes between frames, such as matrices or a konstant colour, is
 * written inside the lambda ahead of the vertices that use it. The resulting bytes travel in a
 * DemoStream with a file name and a description.
 */
#include "DemoScenes.h"

#include "SceneSetUp.h"

namespace gxdemo {

// The extern declaration in DemoScenes.h gives this constant external linkage; a namespace-scope
// const would otherwise be private to this file.
const ColouredCorner kColourTriangle[3] = {
    {320, 60, {255, 0, 0, 255}}, {560, 420, {0, 255, 0, 255}}, {80, 420, {0, 0, 255, 255}}};
const Rgba kDemoBackground = {16, 24, 64, 255};

namespace {

// Normal and colour are held once per face and repeated for its four corners, so neither varies
// across a face.
struct Face {
    float normal[3];
    float corners[4][3];
    Rgba color;
};

// Counter-clockwise seen from outside the unit cube.
const Face kCubeFaces[6] = {
    {{0, 0, 1}, {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}, {230, 60, 50, 255}},
    {{0, 0, -1}, {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}}, {60, 200, 80, 255}},
    {{1, 0, 0}, {{1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}}, {60, 90, 230, 255}},
    {{-1, 0, 0}, {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}}, {240, 200, 40, 255}},
    {{0, 1, 0}, {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}}, {200, 70, 210, 255}},
    {{0, -1, 0}, {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}, {70, 210, 210, 255}},
};

}  // namespace

DemoStream ColourTriangleDemo()
{
    GxWriter gx;
    SetUpPassThroughScene(gx, kDemoBackground);
    SetScreenProjection(gx);
    // The format has to match what the lambda writes for each vertex: here a position and a
    // colour.
    gx.SetVertexFormat({false, false, true, false});
    ClearEfb(gx);
    auto bytes = StreamOfFrames(gx, 3, [&](int) {
        gx.Begin(kTriangles, 3);
        for (const ColouredCorner& corner : kColourTriangle) {
            gx.Position(corner.x, corner.y, -0.5f);
            gx.Color(corner.color);
        }
        gx.End();
    });
    return {"colour_triangle.gxs", "a triangle with a red, a green and a blue corner", bytes};
}

DemoStream LitCubeDemo()
{
    GxWriter gx;
    SetUpPassThroughScene(gx, kDemoBackground);
    gx.SetPerspective(60, 640.0f / 480.0f, 1, 100);
    // Culling relies on every row of kCubeFaces having the same winding; a face listed the other
    // way round would vanish from outside.
    gx.SetGenMode(0, 1, 1, kCullBack);
    gx.SetVertexFormat({false, true, true, false});
    Channel lit;
    lit.lighting = true;
    lit.materialFromVertex = true;
    // Bit 0 of the mask stands for light 0, the one set below.
    lit.lightMask = 1;
    gx.SetChannel(0, lit);
    gx.SetAmbientColor(0, {50, 50, 50, 255});
    // A white light far up, left and in front of the viewer, in eye space.
    gx.SetLight(0, {{255, 255, 255, 255}, {-10000, 10000, 10000}, {0, 0, -1}, {1, 0, 0}, {1, 0, 0}});
    ClearEfb(gx);
    auto bytes = StreamOfFrames(gx, 30, [&](int frame) {
        const float angle = 0.12f * float(frame);
        // The rightmost matrix acts first: tilt about x, turn about y, then move 5 units away from
        // the eye. In the last frame, 29, angle is 3.48, so the cube has turned about 199 degrees
        // and its tilt has gone from 0.6 to 2.34 radians.
        const Mtx34 modelView = Multiply(Translation(0, 0, -5), Multiply(RotationY(angle), RotationX(0.6f + 0.5f * angle)));
        gx.LoadPositionMatrix(0, modelView);
        // The rotation part serves as normal matrix only because modelView contains no scale.
        gx.LoadNormalMatrix(0, RotationPart(modelView));
        // 6 faces of 4 corners make 24; End throws if the count differs.
        gx.Begin(kQuads, 24);
        for (const Face& face : kCubeFaces)
            for (const auto& corner : face.corners) {
                gx.Position(corner[0], corner[1], corner[2]);
                gx.Normal(face.normal[0], face.normal[1], face.normal[2]);
                gx.Color(face.color);
            }
        gx.End();
    });
    return {"lit_cube.gxs", "a cube turning over 30 frames, lit by one white light and an ambient colour", bytes};
}

DemoStream TevDemo()
{
    GxWriter gx;
    SetUpPassThroughScene(gx, {40, 40, 40, 255});
    SetScreenProjection(gx);
    gx.SetVertexFormat({false, false, true, false});
    gx.SetGenMode(0, 1, 3, kCullNone);
    // Stage 0: vertex colour times konstant colour 0.
    gx.SetTevOrder(0, 0, 0, false, 0);
    gx.SetTevKonstSelect(0, 12, 0);
    // A stage computes d + (1 - c) * a + c * b, with the inputs listed as a, b, c, d. In frame 0,
    // konstant colour 0 is (255, 120, 135), so the first quad's (255, 80, 80) becomes about (255,
    // 38, 42). Stage 1 adds (30, 0, 45) and clamps to (255, 38, 87); stage 2 averages that with
    // white to about (255, 146, 171).
    gx.SetTevColor(0, {colorIn::kZero, colorIn::kRaster, colorIn::kKonst, colorIn::kZero});
    gx.SetTevAlpha(0, {alphaIn::kZero, alphaIn::kZero, alphaIn::kZero, alphaIn::kRaster});
    // Stage 1: plus half of colour register 0.
    gx.SetTevOrder(1, 0, 0, false, 0);
    gx.SetTevColor(1, {colorIn::kZero, colorIn::kC0, colorIn::kHalf, colorIn::kPrev});
    gx.SetTevAlpha(1, {alphaIn::kZero, alphaIn::kZero, alphaIn::kZero, alphaIn::kPrev});
    // Stage 2: half way to konstant colour 1.
    gx.SetTevOrder(2, 0, 0, false, 0);
    gx.SetTevKonstSelect(2, 13, 0);
    gx.SetTevColor(2, {colorIn::kPrev, colorIn::kKonst, colorIn::kHalf, colorIn::kZero});
    gx.SetTevAlpha(2, {alphaIn::kZero, alphaIn::kZero, alphaIn::kZero, alphaIn::kPrev});
    // Index 1 is the register that stage 1 reads as kC0; index 0 is the one behind kPrev.
    gx.SetTevRegister(1, 60, 0, 90, 0);
    gx.SetTevKonstColor(1, {255, 255, 255, 255});
    // Keep only what has an alpha above 100.
    gx.SetAlphaCompare(kGreater, 100, kAnd, kAlways, 0);
    ClearEfb(gx);
    auto bytes = StreamOfFrames(gx, 4, [&](int frame) {
        // Gives 120, 165, 210 and 255 for frames 0 to 3. A fifth frame would reach 300 and wrap to
        // 44 in eight bits.
        const uint8_t pulse = uint8_t(120 + 45 * frame);
        gx.SetTevKonstColor(0, {255, pulse, uint8_t(255 - pulse), 255});
        // Four quads whose alpha runs from 0 at the left to 255 at the right.
        const Rgba colors[4] = {{255, 80, 80, 0}, {80, 255, 80, 0}, {80, 80, 255, 0}, {255, 255, 80, 0}};
        for (int quad = 0; quad < 4; ++quad) {
            // The tops are 40, 145, 250 and 355, and the last bottom is 445, inside the 480 lines.
            const float top = 40.0f + 105.0f * float(quad), bottom = top + 90.0f;
            Rgba left = colors[quad], right = colors[quad];
            left.a = 0;
            right.a = 255;
            gx.Begin(kQuads, 4);
            gx.Position(40, top, -0.5f);
            gx.Color(left);
            gx.Position(600, top, -0.5f);
            gx.Color(right);
            gx.Position(600, bottom, -0.5f);
            gx.Color(right);
            gx.Position(40, bottom, -0.5f);
            gx.Color(left);
            gx.End();
        }
    });
    return {"tev_stages.gxs",
            "three TEV stages (konstant colours, a colour register) over vertex colours; the alpha test cuts each "
            "quad where its alpha is 100 or less",
            bytes};
}

std::vector<DemoStream> AllDemos()
{
    // A new demo must be added to this list to reach callers that ask for all of them.
    return {ColourTriangleDemo(), LitCubeDemo(), TevDemo()};
}

}  // namespace gxdemo
