/*
 * Generates GX command streams for the frame tests, together with probes: pixels whose colour can
 * be worked out beforehand. A scene function computes its expected colours on the CPU, where
 * needed with small models of depth test, blending, lighting and TEV, and writes the matching
 * drawing commands. The scenes drawn here go through SceneBuilder, except ReopenScene, which
 * drives the stream itself. GX state lasts from one command to the next, so what a scene leaves
 * set matters to its later draws, its later frames and the copy that ends a frame. FrameScenes
 * collects these scenes and adds the bundled demos.
 */
#include "FrameScenes.h"

#include "DemoScenes.h"
#include "SceneSetUp.h"
#include "StreamWriter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

using namespace gxdemo;

namespace {

constexpr Rgba kClear = {30, 40, 70, 255};

// Depth of an EFB clear to the farthest value, as the viewport maps it.
constexpr float kFarthest = 16777215.0f / 16777216.0f;

struct Point {
    float x, y;
};

// A scene whose frames start from kClear in a 640 x 480 EFB, with the
// pass-through TEV stage, an orthographic projection in EFB pixels and
// position plus colour vertices.
class SceneBuilder {
public:
    // The window size affects the back buffer that the probes look at; the projection stays in EFB
    // pixels. Set-up goes into gx here, ahead of what a scene adds, so a scene may write further
    // state of its own between construction and Finish, as TexGenScene does.
    explicit SceneBuilder(std::string name, uint32_t windowWidth = 640, uint32_t windowHeight = 480)
        : windowWidth_(windowWidth), windowHeight_(windowHeight)
    {
        scene_.name = std::move(name);
        scene_.width = int(windowWidth);
        scene_.height = int(windowHeight);
        SetUpPassThroughScene(gx, kClear);
        SetScreenProjection(gx);
        // The flags, going by their use below, switch on matrix index, normal, colour and texture
        // coordinate. A vertex must then supply exactly these: the index before its position, the
        // others after it in this order.
        gx.SetVertexFormat({false, false, true, false});
        ClearEfb(gx);
    }

    // The back-buffer pixel (x, y) of the frame must show the colour.
    void Expect(int frame, int x, int y, Rgba color, const std::string& what)
    {
        scene_.probes.push_back({frame, x, y, color.r, color.g, color.b, what});
    }

    // drawFrame gets the frame number and must write to this same gx. Probes have to be added
    // before Finish, since the returned scene is a copy.
    FrameScene Finish(int frames, const std::function<void(int)>& drawFrame,
                      const std::vector<MemoryBlock>& memory = {})
    {
        scene_.stream = StreamOfFrames(gx, frames, drawFrame, windowWidth_, windowHeight_, memory);
        return scene_;
    }

    GxWriter gx;

private:
    FrameScene scene_;
    uint32_t windowWidth_, windowHeight_;
};

// EFB pixel coordinates, depth 0 (near) to 1 (far) under SetScreenProjection.
void FlatQuad(GxWriter& gx, float left, float top, float right, float bottom, float depth, Rgba color)
{
    // The corners run clockwise on the screen, from the top left. The count given to Begin has to
    // equal the number of vertices that follow.
    gx.Begin(kQuads, 4);
    const Point corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    for (const Point& corner : corners) {
        // Visible points have negative z, so a depth of 0.5 is written as z = -0.5.
        gx.Position(corner.x, corner.y, -depth);
        gx.Color(color);
    }
    gx.End();
}

void FlatTriangle(GxWriter& gx, Point a, Point b, Point c, Rgba color)
{
    // The corners keep the caller's order, which CullScene needs for its two windings.
    gx.Begin(kTriangles, 3);
    for (const Point& corner : {a, b, c}) {
        gx.Position(corner.x, corner.y, -0.5f);
        gx.Color(color);
    }
    gx.End();
}

Point Centroid(Point a, Point b, Point c)
{
    return {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3};
}

// Clockwise as seen on the screen, whose y axis points down.
bool Clockwise(Point a, Point b, Point c)
{
    // A cross product: for (100, 100), (260, 100), (180, 300) it is 160 * 200 - 80 * 0 = 32000, so
    // clockwise. Corners on one line give 0 and count as not clockwise.
    return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y) > 0;
}

// Clamps before it scales, so sums above 1 and negative differences end at 255 and 0, then rounds
// to nearest: 0.5 gives 127.5 and so 128.
uint8_t ToByte(float value)
{
    return uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

float Unit(uint8_t value)
{
    return float(value) / 255.0f;
}

// Models the depth test: the new fragment's depth stands left of the comparison, the stored one
// right. With kLess, 0.25 over 0.5 passes and 0.5 over 0.5 does not.
bool Passes(Compare compare, float incoming, float stored)
{
    switch (compare) {
    case kNever:
        return false;
    case kLess:
        return incoming < stored;
    case kEqual:
        return incoming == stored;
    case kLessEqual:
        return incoming <= stored;
    case kGreater:
        return incoming > stored;
    case kNotEqual:
        return incoming != stored;
    case kGreaterEqual:
        return incoming >= stored;
    case kAlways:
        return true;
    }
    return false;
}

// The copy that ends a frame also clears the EFB, so a clear colour set during frame n shows in
// frame n + 1. No primitive is drawn: the frames show just the clears.
FrameScene ClearScene()
{
    SceneBuilder scene("clear");
    const Rgba second = {200, 180, 20, 255}, third = {10, 150, 90, 255};
    for (const Point& at : {Point{5, 5}, Point{320, 240}, Point{630, 470}})
        scene.Expect(0, int(at.x), int(at.y), kClear, "the clear before the first frame");
    scene.Expect(1, 5, 5, second, "the clear colour set before the copy");
    scene.Expect(1, 630, 470, second, "the clear colour set before the copy");
    // The rectangle starts at (100, 100) and is 200 x 100, so it covers x 100 to 299 and y 100 to
    // 199. Outside it frame 2 still shows what frame 1 held.
    scene.Expect(2, 100, 100, third, "top left corner of the cleared rectangle");
    scene.Expect(2, 250, 150, third, "inside the cleared rectangle");
    scene.Expect(2, 99, 150, second, "left of the cleared rectangle");
    scene.Expect(2, 250, 99, second, "above the cleared rectangle");
    scene.Expect(2, 350, 150, second, "right of the cleared rectangle");
    return scene.Finish(3, [&](int frame) {
        if (frame == 0)
            scene.gx.SetCopyClear(second, 0xFFFFFF);
        if (frame == 1) {
            // Only a rectangle of the EFB is cleared for the next frame.
            scene.gx.SetCopyClear(third, 0xFFFFFF);
            scene.gx.SetCopyRectangle(100, 100, 200, 100);
        }
    });
}

FrameScene FlatTriangleScene()
{
    SceneBuilder scene("flat_triangle");
    const Rgba color = {200, 30, 90, 255};
    const Point a = {100, 80}, b = {500, 120}, c = {260, 400};
    const Point middle = Centroid(a, b, c);
    scene.Expect(0, int(middle.x), int(middle.y), color, "inside the triangle");
    scene.Expect(0, 110, 86, color, "near its first corner");
    scene.Expect(0, 50, 50, kClear, "outside the triangle");
    scene.Expect(0, 500, 300, kClear, "outside the triangle");
    return scene.Finish(1, [&](int) { FlatTriangle(scene.gx, a, b, c, color); });
}

FrameScene WindowSizeScene()
{
    // The back buffer takes the window's 320 x 240; the clears of the EFB
    // are scaled to it (the viewport is not: the triangle is drawn at EFB size).
    SceneBuilder scene("window_size", 320, 240);
    const Rgba second = {200, 180, 20, 255};
    // These three points lie outside the triangle at its EFB size, so they show the clear in both
    // frames.
    for (const Point& at : {Point{5, 5}, Point{20, 200}, Point{300, 20}}) {
        scene.Expect(0, int(at.x), int(at.y), kClear, "the first clear, scaled");
        scene.Expect(1, int(at.x), int(at.y), second, "the second clear, scaled");
    }
    return scene.Finish(2, [&](int frame) {
        FlatTriangle(scene.gx, {100, 80}, {500, 120}, {260, 400}, {40, 220, 120, 255});
        if (frame == 0)
            scene.gx.SetCopyClear(second, 0xFFFFFF);
    });
}

// Draws one batch for each primitive type. Probes in the gaps and in the far part of a strip tell
// a wrong assembly of the vertices from the right one.
FrameScene PrimitivesScene()
{
    SceneBuilder scene("primitives");
    const Rgba quad = {250, 60, 60, 255}, triangles = {60, 250, 60, 255}, strip = {80, 120, 250, 255},
               fan = {250, 220, 60, 255}, lines = {250, 250, 250, 255}, lineStrip = {250, 120, 250, 255},
               points = {60, 250, 250, 255};
    scene.Expect(0, 90, 90, quad, "quad");
    scene.Expect(0, 230, 70, triangles, "first of two triangles");
    scene.Expect(0, 230, 120, kClear, "between the two triangles");
    // The strip's diagonal runs from (420, 40) to (320, 140), where x + y = 460. The probe (370,
    // 60) sums to 430 and belongs to the first triangle, (370, 130) sums to 500 and belongs to the
    // second.
    scene.Expect(0, 370, 60, strip, "first triangle of the strip");
    scene.Expect(0, 370, 130, strip, "last triangle of the strip");
    scene.Expect(0, 530, 90, fan, "fan");
    scene.Expect(0, 320, 300, kClear, "no primitive here");
    // Lines and points are one pixel wide, on the pixels of their EFB coordinates.
    scene.Expect(0, 320, 220, lines, "first line");
    scene.Expect(0, 320, 221, kClear, "below the first line");
    scene.Expect(0, 320, 260, lines, "second line");
    scene.Expect(0, 170, 300, lineStrip, "line strip, first segment");
    scene.Expect(0, 300, 350, lineStrip, "line strip, second segment");
    scene.Expect(0, 301, 350, kClear, "right of the line strip");
    scene.Expect(0, 400, 360, points, "first point");
    scene.Expect(0, 401, 360, kClear, "beside the first point");
    scene.Expect(0, 560, 360, points, "last point");
    return scene.Finish(1, [&](int) {
        GxWriter& gx = scene.gx;
        FlatQuad(gx, 40, 40, 140, 140, 0.5f, quad);
        gx.Begin(kTriangles, 6);
        for (const Point& corner :
             {Point{180, 40}, Point{280, 40}, Point{230, 100}, Point{180, 140}, Point{230, 140}, Point{180, 180}}) {
            gx.Position(corner.x, corner.y, -0.5f);
            gx.Color(triangles);
        }
        gx.End();
        gx.Begin(kTriangleStrip, 4);
        for (const Point& corner : {Point{320, 40}, Point{420, 40}, Point{320, 140}, Point{420, 140}}) {
            gx.Position(corner.x, corner.y, -0.5f);
            gx.Color(strip);
        }
        gx.End();
        // A pentagon: the rim closes on its first vertex.
        gx.Begin(kTriangleFan, 7);
        gx.Position(530, 90, -0.5f);
        gx.Color(fan);
        // 1.2566371 is a fifth of a full turn in radians. Step 5 comes back to the angle of step
        // 0, so the centre and six rim vertices make the 7 announced and close five triangles.
        for (int i = 0; i <= 5; ++i) {
            const float angle = 1.2566371f * float(i);
            gx.Position(530 + 50 * Cosine(angle), 90 + 50 * Sine(angle), -0.5f);
            gx.Color(fan);
        }
        gx.End();
        gx.Begin(kLines, 4);
        for (const Point& end : {Point{40, 220}, Point{600, 220}, Point{40, 260}, Point{600, 260}}) {
            gx.Position(end.x, end.y, -0.5f);
            gx.Color(lines);
        }
        gx.End();
        gx.Begin(kLineStrip, 4);
        for (const Point& corner : {Point{40, 300}, Point{300, 300}, Point{300, 420}, Point{40, 420}}) {
            gx.Position(corner.x, corner.y, -0.5f);
            gx.Color(lineStrip);
        }
        gx.End();
        gx.Begin(kPoints, 5);
        for (int i = 0; i < 5; ++i) {
            gx.Position(400.0f + 40.0f * float(i), 360, -0.5f);
            gx.Color(points);
        }
        gx.End();
    });
}

// Draws the same two triangles in four frames, one cull mode each. The expected colour of a culled
// triangle is the clear behind it.
FrameScene CullScene()
{
    SceneBuilder scene("cull");
    const Rgba clockwiseColor = {240, 90, 40, 255}, counterColor = {40, 200, 240, 255};
    const Point cw[3] = {{100, 100}, {260, 100}, {180, 300}};
    const Point ccw[3] = {{380, 100}, {460, 300}, {540, 100}};
    const CullMode modes[4] = {kCullNone, kCullFront, kCullBack, kCullAll};
    for (int frame = 0; frame < 4; ++frame) {
        const CullMode mode = modes[frame];
        // Culling mode 1 removes counter-clockwise triangles, 2 clockwise
        // ones; mode 3 turns colour writes off.
        const bool showClockwise = mode == kCullNone || mode == kCullFront;
        const bool showCounter = mode == kCullNone || mode == kCullBack;
        const Point a = Centroid(cw[0], cw[1], cw[2]), b = Centroid(ccw[0], ccw[1], ccw[2]);
        scene.Expect(frame, int(a.x), int(a.y), showClockwise ? clockwiseColor : kClear,
                     "clockwise triangle, cull mode " + std::to_string(mode));
        scene.Expect(frame, int(b.x), int(b.y), showCounter ? counterColor : kClear,
                     "counter-clockwise triangle, cull mode " + std::to_string(mode));
    }
    return scene.Finish(4, [&](int frame) {
        scene.gx.SetGenMode(0, 1, 1, modes[frame]);
        // The expectations depend on these windings. A corner edited the wrong way stops the
        // generation with an exception instead of giving probes that test the opposite case.
        if (!Clockwise(cw[0], cw[1], cw[2]) || Clockwise(ccw[0], ccw[1], ccw[2]))
            throw std::logic_error("cull scene windings");
        FlatTriangle(scene.gx, cw[0], cw[1], cw[2], clockwiseColor);
        FlatTriangle(scene.gx, ccw[0], ccw[1], ccw[2], counterColor);
    });
}

// Tries the compare functions against three depths side by side. In each column the first quad
// covers y 100 to 300 and the second y 200 to 400, so y 150 shows the first alone, 250 the overlap
// and 350 the second over the cleared depth.
FrameScene DepthScene()
{
    SceneBuilder scene("depth");
    const Rgba first = {220, 60, 60, 255}, second = {60, 220, 90, 255};
    const float firstDepth = 0.5f;
    const float secondDepths[3] = {0.25f, 0.5f, 0.75f};
    // Frames 0 to 7: compare functions 0 to 7; frame 8: depth test off.
    const int frames = 9;
    for (int frame = 0; frame < frames; ++frame) {
        const bool enabled = frame < 8;
        // With the test off a fragment passes whatever its depth, which kAlways models.
        const Compare compare = enabled ? Compare(frame) : kAlways;
        for (int region = 0; region < 3; ++region) {
            const int middle = 120 + 200 * region;
            const float depth = secondDepths[region];
            const std::string what = "compare " + std::to_string(frame) + ", depth " + std::to_string(depth);
            scene.Expect(frame, middle, 150, first, "first quad alone, " + what);
            // For kLess over the stored 0.5, the column with 0.25 shows the second colour, while
            // those with 0.5 and 0.75 keep the first. These depths are exact binary fractions, so
            // kEqual and kNotEqual get a true tie at 0.5.
            scene.Expect(frame, middle, 250, Passes(compare, depth, firstDepth) ? second : first,
                         "second quad over the first, " + what);
            scene.Expect(frame, middle, 350, Passes(compare, depth, kFarthest) ? second : kClear,
                         "second quad over the cleared depth, " + what);
        }
    }
    return scene.Finish(frames, [&](int frame) {
        GxWriter& gx = scene.gx;
        // The first quads must land and store their 0.5 whatever the previous frame set, so that
        // the compare function under test meets a known depth.
        gx.SetZMode(true, kAlways, true);
        for (int region = 0; region < 3; ++region)
            FlatQuad(gx, 40.0f + 200 * float(region), 100, 200.0f + 200 * float(region), 300, firstDepth, first);
        gx.SetZMode(frame < 8, frame < 8 ? Compare(frame) : kAlways, true);
        for (int region = 0; region < 3; ++region)
            FlatQuad(gx, 40.0f + 200 * float(region), 200, 200.0f + 200 * float(region), 400, secondDepths[region],
                     second);
        gx.SetZMode(true, kLessEqual, true);
    });
}

// Blended colour of source s over destination d with the GX factors.
struct BlendCase {
    // Factors for the two terms of source * factor + destination * factor; with subtract the
    // destination term is taken away instead.
    BlendFactor source, destination;
    bool subtract;
};

// One channel's weight for the source term. kSourceColor and kInverseSourceColor stand for the
// other operand here, hence the parameter d and no s.
float SourceFactor(BlendFactor factor, float sa, float d, float da)
{
    switch (factor) {
    case kZero:
        return 0;
    case kOne:
        return 1;
    case kSourceColor:  // source factor 2 is the destination colour
        return d;
    case kInverseSourceColor:
        return 1 - d;
    case kSourceAlpha:
        return sa;
    case kInverseSourceAlpha:
        return 1 - sa;
    case kDestinationAlpha:
        return da;
    case kInverseDestinationAlpha:
        return 1 - da;
    }
    return 0;
}

// The counterpart for the destination term, where the colour factors take the source's channel s.
float DestinationFactor(BlendFactor factor, float s, float sa, float da)
{
    switch (factor) {
    case kZero:
        return 0;
    case kOne:
        return 1;
    case kSourceColor:
        return s;
    case kInverseSourceColor:
        return 1 - s;
    case kSourceAlpha:
        return sa;
    case kInverseSourceAlpha:
        return 1 - sa;
    case kDestinationAlpha:
        return da;
    case kInverseDestinationAlpha:
        return 1 - da;
    }
    return 0;
}

Rgba Blend(const BlendCase& blend, Rgba source, Rgba destination)
{
    const float sa = Unit(source.a), da = Unit(destination.a);
    auto channel = [&](uint8_t sourceByte, uint8_t destinationByte) {
        const float s = Unit(sourceByte), d = Unit(destinationByte);
        const float fromSource = s * SourceFactor(blend.source, sa, d, da);
        const float fromDestination = d * DestinationFactor(blend.destination, s, sa, da);
        return ToByte(blend.subtract ? fromSource - fromDestination : fromSource + fromDestination);
    };
    return {channel(source.r, destination.r), channel(source.g, destination.g), channel(source.b, destination.b), 255};
}

FrameScene BlendScene()
{
    SceneBuilder scene("blend");
    const Rgba background = {40, 120, 200, 96}, source = {220, 100, 40, 160};
    std::vector<BlendCase> cases;
    // Eight cases vary the source factor with no destination term, the next eight the destination
    // factor with no source term, so a wrong factor shows alone. The last two cover subtraction
    // and ordinary transparency.
    for (uint32_t factor = 0; factor < 8; ++factor)
        cases.push_back({BlendFactor(factor), kZero, false});
    for (uint32_t factor = 0; factor < 8; ++factor)
        cases.push_back({kZero, BlendFactor(factor), false});
    cases.push_back({kOne, kOne, true});
    cases.push_back({kSourceAlpha, kInverseSourceAlpha, false});
    // Probes and drawing take the box from the same function. The boxes are 80 pixels wide on a
    // grid of 100, six in a row: case 17 is at (520, 220), probed at (560, 260).
    auto boxOf = [](size_t index) { return Point{20.0f + 100.0f * float(index % 6), 20.0f + 100.0f * float(index / 6)}; };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Point box = boxOf(i);
        scene.Expect(0, int(box.x + 40), int(box.y + 40), Blend(cases[i], source, background),
                     "source factor " + std::to_string(cases[i].source) + ", destination factor " +
                         std::to_string(cases[i].destination) + (cases[i].subtract ? ", subtract" : ""));
    }
    return scene.Finish(1, [&](int) {
        GxWriter& gx = scene.gx;
        // The background's alpha of 96 must be stored in the EFB, because the destination alpha
        // factors read it.
        FlatQuad(gx, 0, 0, 639, 479, 0.5f, background);
        gx.SetZMode(false, kAlways, false);
        for (size_t i = 0; i < cases.size(); ++i) {
            gx.SetBlendMode(true, cases[i].source, cases[i].destination, cases[i].subtract, true, true);
            const Point box = boxOf(i);
            FlatQuad(gx, box.x, box.y, box.x + 80, box.y + 80, 0.4f, source);
        }
        gx.SetBlendMode(false, kOne, kZero, false, true, true);
        // Depth writes come back on before the frame ends, since the closing copy obeys the update
        // bits too, as EfbClearScene shows.
        gx.SetZMode(true, kLessEqual, true);
    });
}

FrameScene ColorWriteScene()
{
    // Four boxes, one for each way of masking writes: colour off, alpha off, blending off, cull
    // mode 3. They start at x = 20, 160, 300 and 440 and cover y 20 to 200. The source alpha 160
    // differs from the background's 96, so the lower probes can tell them apart.
    SceneBuilder scene("colour_write");
    const Rgba background = {40, 120, 200, 96}, source = {220, 100, 40, 160};
    // Upper halves show the colour channels, lower halves the alpha the
    // boxes left behind, drawn as grey through a destination-alpha blend.
    scene.Expect(0, 60, 60, background, "colour update off: the colour stays");
    scene.Expect(0, 60, 160, {source.a, source.a, source.a, 255}, "colour update off: alpha is written");
    scene.Expect(0, 200, 60, source, "alpha update off: the colour is written");
    scene.Expect(0, 200, 160, {background.a, background.a, background.a, 255}, "alpha update off: alpha stays");
    scene.Expect(0, 340, 60, source, "blending off writes everything whatever the update bits say");
    scene.Expect(0, 340, 160, {source.a, source.a, source.a, 255}, "blending off writes alpha too");
    scene.Expect(0, 480, 60, background, "cull mode 3 writes no colour");
    scene.Expect(0, 480, 160, {background.a, background.a, background.a, 255}, "cull mode 3 writes no alpha");
    return scene.Finish(1, [&](int) {
        GxWriter& gx = scene.gx;
        FlatQuad(gx, 0, 0, 639, 479, 0.5f, background);
        gx.SetZMode(false, kAlways, false);
        // The last two arguments are the colour and the alpha update. With factors kOne and kZero
        // the blend itself replaces the pixel, so what stays unchanged is due to the mask.
        gx.SetBlendMode(true, kOne, kZero, false, false, true);
        FlatQuad(gx, 20, 20, 100, 200, 0.4f, source);
        gx.SetBlendMode(true, kOne, kZero, false, true, false);
        FlatQuad(gx, 160, 20, 240, 200, 0.4f, source);
        gx.SetBlendMode(false, kOne, kZero, false, false, false);
        FlatQuad(gx, 300, 20, 380, 200, 0.4f, source);
        // Both updates are on again here, so that the box left undrawn is due to the cull mode
        // alone.
        gx.SetBlendMode(false, kOne, kZero, false, true, true);
        gx.SetGenMode(0, 1, 1, kCullAll);
        FlatQuad(gx, 440, 20, 520, 200, 0.4f, source);
        gx.SetGenMode(0, 1, 1, kCullNone);
        // White times the destination alpha over the lower halves.
        gx.SetBlendMode(true, kDestinationAlpha, kZero, false, true, true);
        for (int box = 0; box < 4; ++box)
            FlatQuad(gx, 20.0f + 140 * float(box), 120, 100.0f + 140 * float(box), 200, 0.3f, {255, 255, 255, 255});
        gx.SetBlendMode(false, kOne, kZero, false, true, true);
        gx.SetZMode(true, kLessEqual, true);
    });
}

// A quad over the whole EFB is cut down by the scissor, so the edges seen are the rectangle's.
// Probes sit on both sides of each edge, one pixel apart.
FrameScene ScissorScene()
{
    SceneBuilder scene("scissor");
    const Rgba color = {250, 200, 40, 255};
    const int left = 100, top = 80, width = 200, height = 150;
    const int offsets[2][2] = {{0, 0}, {20, 10}};
    for (int frame = 0; frame < 2; ++frame) {
        // The offset moves the rectangle by its own amount.
        const int x0 = left + offsets[frame][0], y0 = top + offsets[frame][1];
        // These are the last pixels inside. In frame 1 the rectangle runs from (120, 90) to (319,
        // 239), so (320, 239) must show the clear.
        const int x1 = x0 + width - 1, y1 = y0 + height - 1;
        const std::string what = frame ? " (offset 20, 10)" : "";
        scene.Expect(frame, x0, y0, color, "top left inside" + what);
        scene.Expect(frame, x0 - 1, y0, kClear, "left of the rectangle" + what);
        scene.Expect(frame, x0, y0 - 1, kClear, "above the rectangle" + what);
        scene.Expect(frame, x1, y1, color, "bottom right inside" + what);
        scene.Expect(frame, x1 + 1, y1, kClear, "right of the rectangle" + what);
        scene.Expect(frame, x1, y1 + 1, kClear, "below the rectangle" + what);
    }
    return scene.Finish(2, [&](int frame) {
        scene.gx.SetScissorOffset(offsets[frame][0], offsets[frame][1]);
        scene.gx.SetScissor(left, top, width, height);
        FlatQuad(scene.gx, 0, 0, 640, 480, 0.5f, color);
        scene.gx.SetScissorOffset(0, 0);
        scene.gx.SetScissor(0, 0, 640, 480);
    });
}

FrameScene ViewportScene()
{
    SceneBuilder scene("viewport");
    const Rgba orthographic = {230, 80, 200, 255}, perspective = {90, 230, 120, 255};
    // Frame 0: the whole orthographic range into the lower right quarter.
    scene.Expect(0, 330, 250, orthographic, "inside the quarter viewport");
    scene.Expect(0, 630, 470, orthographic, "inside the quarter viewport");
    scene.Expect(0, 310, 250, kClear, "left of the viewport");
    scene.Expect(0, 330, 230, kClear, "above the viewport");
    // Frame 1: a 2 x 2 square 2 units in front of a 90 degree perspective.
    const float fov = 90, aspect = 640.0f / 480.0f, z = -2;
    const float cotangent = Cosine(fov * 0.5f * kPi / 180.0f) / Sine(fov * 0.5f * kPi / 180.0f);
    // Projects by hand: divides by the distance -z, then maps -1 to 1 onto the pixels, with y
    // turned over. The cotangent is 1 at 90 degrees, so the corner (-1, 1) has ndc (-0.375, 0.5)
    // and lands on (200, 120), the corner (1, -1) on (440, 360). Probes stay 3 pixels off the
    // edges to allow for rounding.
    auto toPixel = [&](float x, float y) {
        const float ndcX = cotangent / aspect * x / -z, ndcY = cotangent * y / -z;
        return Point{(ndcX + 1) * 320, (1 - ndcY) * 240};
    };
    const Point topLeft = toPixel(-1, 1), bottomRight = toPixel(1, -1);
    scene.Expect(1, int(topLeft.x) + 3, int(topLeft.y) + 3, perspective, "inside the top left corner");
    scene.Expect(1, int(bottomRight.x) - 3, int(bottomRight.y) - 3, perspective, "inside the bottom right corner");
    scene.Expect(1, int(topLeft.x) - 3, 240, kClear, "left of the square");
    scene.Expect(1, int(bottomRight.x) + 3, 240, kClear, "right of the square");
    scene.Expect(1, 320, int(topLeft.y) - 3, kClear, "above the square");
    return scene.Finish(2, [&](int frame) {
        GxWriter& gx = scene.gx;
        if (frame == 0) {
            // The projection still spans 640 x 480, so the full-size quad shrinks into the quarter
            // that starts at (320, 240).
            gx.SetViewport(320, 240, 320, 240, 0, 1);
            FlatQuad(gx, 0, 0, 640, 480, 0.5f, orthographic);
            gx.SetViewport(0, 0, 640, 480, 0, 1);
            return;
        }
        gx.SetPerspective(fov, aspect, 1, 10);
        gx.Begin(kQuads, 4);
        for (const Point& corner : {Point{-1, 1}, Point{1, 1}, Point{1, -1}, Point{-1, -1}}) {
            gx.Position(corner.x, corner.y, z);
            gx.Color(perspective);
        }
        gx.End();
        // The perspective replaced the builder's pixel projection, so that one is loaded again.
        SetScreenProjection(gx);
    });
}

FrameScene EfbClearScene()
{
    SceneBuilder scene("efb_clear");
    const Rgba near = {240, 240, 80, 255}, far = {200, 60, 60, 255}, late = {80, 200, 240, 255};
    // The copy after frame 0 clears depth to 0.3.
    scene.Expect(1, 150, 200, kClear, "behind the cleared depth");
    scene.Expect(1, 450, 200, near, "in front of the cleared depth");
    // The copy after frame 1 has colour and depth updates off: nothing is cleared.
    scene.Expect(2, 450, 100, near, "colour kept: the copy's colour update was off");
    scene.Expect(2, 150, 300, late, "in front of the kept depth 0.3");
    scene.Expect(2, 450, 300, near, "behind the kept depth 0.2");
    return scene.Finish(3, [&](int frame) {
        GxWriter& gx = scene.gx;
        if (frame == 0) {
            // 0x4CCCCD of 0x1000000 is 0.3. With kLess in frame 1, the quad at 0.5 is then hidden
            // and the one at 0.2 is seen.
            gx.SetCopyClear(kClear, 0x4CCCCD);
            return;
        }
        gx.SetZMode(true, kLess, true);
        if (frame == 1) {
            FlatQuad(gx, 40, 40, 300, 400, 0.5f, far);
            FlatQuad(gx, 340, 40, 600, 400, 0.2f, near);
            // These two lines come after the quads, which need both writes on; they are meant for
            // the copy that ends the frame.
            gx.SetZMode(true, kLess, false);
            gx.SetBlendMode(false, kOne, kZero, false, false, true);
            return;
        }
        gx.SetBlendMode(false, kOne, kZero, false, true, true);
        // The quad crosses both halves at 0.25: it passes over the kept 0.3 on the left and fails
        // against 0.2 on the right.
        FlatQuad(gx, 40, 250, 600, 400, 0.25f, late);
    });
}

FrameScene MatrixIndexScene()
{
    SceneBuilder scene("matrix_index");
    const Rgba colors[3] = {{240, 80, 80, 255}, {80, 240, 80, 255}, {240, 240, 240, 255}};
    const Point shape[3] = {{50, 50}, {150, 50}, {100, 120}};
    // Position matrix rows and the translations loaded there.
    const uint8_t rows[5] = {0, 3, 6, 9, 12};
    const Point offsets[5] = {{0, 0}, {300, 150}, {100, 250}, {400, 250}, {250, 300}};
    // Triangles 0 and 1 take rows 0 and 3 at every corner; triangle 2 takes
    // rows 6, 9 and 12, one per corner.
    auto rowOf = [](int triangle, int corner) { return triangle < 2 ? triangle : 2 + corner; };
    // Gives an index into rows and offsets, not a row. For triangle 2 the corners become (150,
    // 300), (550, 300) and (350, 420), with the centroid (350, 340); with one matrix for all its
    // corners the triangle would miss that pixel.
    for (int t = 0; t < 3; ++t) {
        Point corners[3];
        for (int corner = 0; corner < 3; ++corner) {
            const Point offset = offsets[rowOf(t, corner)];
            corners[corner] = {shape[corner].x + offset.x, shape[corner].y + offset.y};
        }
        const Point middle = Centroid(corners[0], corners[1], corners[2]);
        scene.Expect(0, int(middle.x), int(middle.y), colors[t],
                     t < 2 ? "triangle through matrix row " + std::to_string(rows[t]) : "a matrix per corner");
    }
    scene.Expect(0, 100, 200, kClear, "where row 0 would have put the other triangles");
    return scene.Finish(1, [&](int) {
        GxWriter& gx = scene.gx;
        gx.SetVertexFormat({true, false, true, false});
        for (int m = 0; m < 5; ++m)
            gx.LoadPositionMatrix(rows[m], Translation(offsets[m].x, offsets[m].y, 0));
        for (int t = 0; t < 3; ++t) {
            gx.Begin(kTriangles, 3);
            for (int corner = 0; corner < 3; ++corner) {
                gx.MatrixIndex(rows[rowOf(t, corner)]);
                gx.Position(shape[corner].x, shape[corner].y, -0.5f);
                gx.Color(colors[t]);
            }
            gx.End();
        }
        gx.SetVertexFormat({false, false, true, false});
    });
}

// Lit colour of one channel: (ambient + value x light) x material, clamped.
Rgba LitColor(Rgba ambient, Rgba light, Rgba material, float value)
{
    // In green, the plain light gives (30 + 200) / 255 * 220 / 255 = 0.778, so 198.
    auto channel = [&](uint8_t a, uint8_t l, uint8_t m) {
        return ToByte((Unit(a) + value * Unit(l)) * Unit(m));
    };
    return {channel(ambient.r, light.r, material.r), channel(ambient.g, light.g, material.g),
            channel(ambient.b, light.b, material.b), 255};
}

// Light is computed at the vertices and interpolated between them. The expected value is therefore
// the one at the corners of a quad, which the scene keeps equal for all four, and a probe at the
// centre shows it.
FrameScene LightingScene()
{
    SceneBuilder scene("lighting");
    const Rgba ambient = {40, 30, 20, 255}, material = {200, 220, 255, 255}, lightColor = {255, 200, 100, 255};
    // Three quads facing the viewer, lit by lights 0 (no attenuation, far
    // away in front), 1 (specular) and 2 (spot), one light each.
    const Light plain = {lightColor, {0, 0, 1e6f}, {0, 0, -1}, {1, 0, 0}, {1, 0, 0}};
    const Light specular = {lightColor, {0, 0, 1}, {0, 0, 0.8f}, {0.2f, 0.5f, 0}, {1, 0, 0.5f}};
    const Point spotCentre = {520, 240};
    const float spotHeight = 100;
    // The quads lie at z = -0.5; the spot shines down on the third one. Its
    // direction is stored pointing back up, as the GX library stores it.
    const Light spot = {lightColor, {spotCentre.x, spotCentre.y, spotHeight - 0.5f}, {0, 0, 1}, {-1, 2, 0},
                        {0.5f, 0.005f, 0}};

    const float specularD = 0.8f;
    // The direction (0, 0, 0.8) against the normal (0, 0, 1) gives 0.8, and the coefficients
    // repeat those of specular: 0.8 * (0.2 + 0.4) / (1 + 0.32) = 0.364.
    const float specularValue = specularD * std::max(0.2f + 0.5f * specularD, 0.0f) / (1 + 0.5f * specularD * specularD);
    // Every corner of the spot quad is 60 pixels from the centre in x and y.
    const float half = 60;
    const float dist = std::sqrt(2 * half * half + spotHeight * spotHeight);
    const float cosine = spotHeight / dist;  // dot(L, N), and dot(L, direction)
    // The distance is sqrt(17200) = 131.1 and the cosine 0.762, so the value is 0.762 * 0.525 /
    // 1.156 = 0.346. Straight under the light it would be 1, but no vertex is there. The
    // coefficients are repeated by hand from spot and must change with it.
    const float spotValue = cosine * std::max(-1 + 2 * cosine, 0.0f) / (0.5f + 0.005f * dist);

    scene.Expect(0, 120, 240, LitColor(ambient, lightColor, material, 1.0f), "plain light, straight on");
    scene.Expect(0, 320, 240, LitColor(ambient, lightColor, material, specularValue), "specular attenuation");
    scene.Expect(0, int(spotCentre.x), int(spotCentre.y), LitColor(ambient, lightColor, material, spotValue),
                 "spot attenuation");
    return scene.Finish(1, [&](int) {
        GxWriter& gx = scene.gx;
        gx.LoadNormalMatrix(0, RotationPart(kIdentity34));
        gx.SetVertexFormat({false, true, false, false});
        gx.SetAmbientColor(0, ambient);
        gx.SetMaterialColor(0, material);
        gx.SetLight(0, plain);
        gx.SetLight(1, specular);
        gx.SetLight(2, spot);
        const float lefts[3] = {60, 260, spotCentre.x - half};
        const uint32_t attenuations[3] = {0, 1, 3};  // none, specular, spot
        for (uint32_t light = 0; light < 3; ++light) {
            Channel channel;
            channel.lighting = true;
            // The vertices carry no colour here, so the material comes from the register set
            // above.
            channel.materialFromVertex = false;
            channel.lightMask = uint8_t(1u << light);
            channel.attenuation = attenuations[light];
            gx.SetChannel(0, channel);
            const float left = lefts[light], top = spotCentre.y - half;
            gx.Begin(kQuads, 4);
            for (const Point& corner :
                 {Point{left, top}, Point{left + 2 * half, top}, Point{left + 2 * half, top + 2 * half},
                  Point{left, top + 2 * half}}) {
                gx.Position(corner.x, corner.y, -0.5f);
                gx.Normal(0, 0, 1);
            }
            gx.End();
        }
        gx.SetChannel(0, Channel{});
        gx.SetVertexFormat({false, false, true, false});
    });
}

// TEV value of one colour channel through the three stages of the scene.
float TevChannel(float raster, float konst0, float register0, float konst1)
{
    // For red, 200 * 255 / 255 = 200, plus half of 100 is 250, and the mean with 20 is 135. Blue
    // has a negative register value: 47.1 - 30 = 17.1, and the mean with 100 is 58.5, so 59. The
    // values between stages stay within 0 to 1, so the model needs no clamp there.
    const float stage0 = raster * konst0;
    const float stage1 = stage0 + 0.5f * register0;
    return stage1 * 0.5f + konst1 * 0.5f;
}

FrameScene TevScene()
{
    SceneBuilder scene("tev");
    const Rgba vertex = {200, 120, 60, 255}, konst0 = {255, 128, 200, 255}, konst1 = {20, 255, 100, 255};
    const int16_t register0[3] = {100, 40, -60};
    const Rgba expected = {
        ToByte(TevChannel(Unit(vertex.r), Unit(konst0.r), float(register0[0]) / 255, Unit(konst1.r))),
        ToByte(TevChannel(Unit(vertex.g), Unit(konst0.g), float(register0[1]) / 255, Unit(konst1.g))),
        ToByte(TevChannel(Unit(vertex.b), Unit(konst0.b), float(register0[2]) / 255, Unit(konst1.b))), 255};
    scene.Expect(0, 120, 240, expected, "three stages, alpha 150 passes both comparisons");
    scene.Expect(0, 320, 240, kClear, "alpha 90 fails the first comparison (greater than 100)");
    scene.Expect(0, 520, 240, kClear, "alpha 220 fails the second comparison (less than 200)");
    const uint8_t alphas[3] = {150, 90, 220};
    return scene.Finish(1, [&](int) {
        GxWriter& gx = scene.gx;
        gx.SetGenMode(0, 1, 3, kCullNone);
        gx.SetTevKonstSelect(0, 12, 0);
        // A TEV stage computes d + (1 - c) * a + c * b from its inputs a, b, c, d. Here that is
        // raster * konst; stage 1 adds half of C0 to the previous result, and stage 2 mixes that
        // result evenly with its konst colour, just as TevChannel does.
        gx.SetTevColor(0, {colorIn::kZero, colorIn::kRaster, colorIn::kKonst, colorIn::kZero});
        // Alpha goes through the three stages unchanged, so the alpha compare sees the vertex
        // alpha.
        gx.SetTevAlpha(0, {alphaIn::kZero, alphaIn::kZero, alphaIn::kZero, alphaIn::kRaster});
        gx.SetTevOrder(1, 0, 0, false, 0);
        gx.SetTevColor(1, {colorIn::kZero, colorIn::kC0, colorIn::kHalf, colorIn::kPrev});
        gx.SetTevAlpha(1, {alphaIn::kZero, alphaIn::kZero, alphaIn::kZero, alphaIn::kPrev});
        gx.SetTevOrder(2, 0, 0, false, 0);
        gx.SetTevKonstSelect(2, 13, 0);
        gx.SetTevColor(2, {colorIn::kPrev, colorIn::kKonst, colorIn::kHalf, colorIn::kZero});
        gx.SetTevAlpha(2, {alphaIn::kZero, alphaIn::kZero, alphaIn::kZero, alphaIn::kPrev});
        // Register 1 is what the stages read as kC0. It is signed, which the blue value of -60
        // exercises.
        gx.SetTevRegister(1, register0[0], register0[1], register0[2], 0);
        gx.SetTevKonstColor(0, konst0);
        gx.SetTevKonstColor(1, konst1);
        gx.SetAlphaCompare(kGreater, 100, kAnd, kLess, 200);
        for (int quad = 0; quad < 3; ++quad) {
            Rgba color = vertex;
            color.a = alphas[quad];
            FlatQuad(gx, 40.0f + 200 * float(quad), 160, 200.0f + 200 * float(quad), 320, 0.5f, color);
        }
        gx.SetAlphaCompare(kAlways, 0, kAnd, kAlways, 0);
        gx.SetGenMode(0, 1, 1, kCullNone);
    });
}

// A 4 x 4 RGB565 texture (GX format 4: one tile of 4 x 4 big-endian texels)
// whose 2 x 2 quadrants are red, green (top right), blue (bottom left) and
// white.
constexpr uint32_t kTextureFormatRgb565 = 4;
const Rgba kQuadrantColors[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};

// Gives 16 texels of 2 bytes, high byte first. The texture is a single tile, so row order is also
// tile order; a larger one would have to be written tile by tile.
std::vector<uint8_t> QuadrantTexture()
{
    const uint16_t texels[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    std::vector<uint8_t> bytes;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint16_t texel = texels[(y / 2) * 2 + x / 2];
            bytes.push_back(uint8_t(texel >> 8));
            bytes.push_back(uint8_t(texel));
        }
    return bytes;
}

// The quadrant colour that texture coordinates (s, t) in 0..1 sample.
Rgba QuadrantAt(float s, float t)
{
    // (0.75, 0.25) gives 0 + 1, green. Exactly 0.5 counts as the right or lower half; the scene's
    // samples keep well away from it.
    return kQuadrantColors[(t >= 0.5f ? 2 : 0) + (s >= 0.5f ? 1 : 0)];
}

FrameScene TexGenScene()
{
    // Each frame feeds the generator from another vertex attribute, and the quadrant sampled tells
    // which. Constant sources colour the whole screen alike: green in frame 0, blue in 2, green in
    // 3 and red in 4. The position in frame 1 spreads the four quadrants over the screen.
    SceneBuilder scene("texgen");
    constexpr uint32_t kTextureAddress = 0x00100000;
    // Texture coordinate generator 0 from a source row per frame, through
    // texture matrix row 30 and the identity post matrix 0.
    struct Source {
        uint32_t type, row;
        Mtx34 matrix;
        const char* name;
    };
    const Source sources[5] = {
        {0, 5, kIdentity34, "texture coordinate 0"},
        {0, 0, Scale(1.0f / 640, 1.0f / 480, 1), "position, scaled to the screen"},
        {0, 1, kIdentity34, "normal"},
        {2, 0, kIdentity34, "colour channel 0"},
        {0, 3, kIdentity34, "binormal row, which is zero"},
    };
    // Every vertex carries all of them.
    const float texCoord[2] = {0.75f, 0.25f}, normal[3] = {0.25f, 0.75f, 0};
    const Rgba color = {191, 64, 0, 255};
    // Red and green become s and t: 191 / 255 = 0.749 and 64 / 255 = 0.251, the green quadrant.
    const float colorST[2] = {Unit(color.r), Unit(color.g)};
    const Point samples[4] = {{160, 120}, {480, 120}, {160, 360}, {480, 360}};
    for (int frame = 0; frame < 5; ++frame)
        for (const Point& at : samples) {
            Rgba expected = QuadrantAt(texCoord[0], texCoord[1]);
            if (frame == 1)
                expected = QuadrantAt(at.x / 640, at.y / 480);
            if (frame == 2)
                expected = QuadrantAt(normal[0], normal[1]);
            if (frame == 3)
                expected = QuadrantAt(colorST[0], colorST[1]);
            if (frame == 4)
                expected = QuadrantAt(0, 0);
            scene.Expect(frame, int(at.x), int(at.y), expected, std::string("texture coordinates from ") + sources[frame].name);
        }
    GxWriter& gx = scene.gx;
    // State that holds for the five frames is written once, before Finish.
    gx.SetVertexFormat({false, true, true, true});
    gx.LoadNormalMatrix(0, RotationPart(kIdentity34));
    gx.SetGenMode(1, 1, 1, kCullNone);
    gx.SetTexture(0, kTextureAddress, 4, 4, kTextureFormatRgb565);
    gx.SetTextureMode(0, 0);
    gx.SetTevOrder(0, 0, 0, true, 0);
    gx.SetTevColor(0, {colorIn::kZero, colorIn::kZero, colorIn::kZero, colorIn::kTexture});
    gx.LoadPostMatrix(0, kIdentity34);
    gx.SetMatrixRows(0, {30, 0, 0, 0});
    return scene.Finish(
        5,
        [&](int frame) {
            const Source& source = sources[frame];
            // Row 30 is in the same matrix memory as the position matrices, so the same call loads
            // it; positions go on using row 0.
            gx.LoadPositionMatrix(30, source.matrix);
            gx.SetTexCoordGen(0, source.type, source.row, false, 0);
            gx.Begin(kQuads, 4);
            for (const Point& corner : {Point{0, 0}, Point{640, 0}, Point{640, 480}, Point{0, 480}}) {
                gx.Position(corner.x, corner.y, -0.5f);
                gx.Normal(normal[0], normal[1], normal[2]);
                gx.Color(color);
                gx.TexCoord(texCoord[0], texCoord[1]);
            }
            gx.End();
        },
        {{kTextureAddress, QuadrantTexture()}});
}

FrameScene ReopenScene()
{
    // Three runs of the plugin, of 3, 1 and 2 frames, each with a clear
    // colour of its own. Every open starts the frame numbers at 0 again, so
    // the last run's frames replace the first run's first two.
    const Rgba clears[3] = {{200, 60, 60, 255}, {60, 200, 60, 255}, {60, 60, 200, 255}};
    const int frames[3] = {3, 1, 2};
    const Rgba triangle = {240, 240, 240, 255};
    FrameScene scene;
    scene.name = "reopen";
    gxs::StreamWriter stream;
    stream.Window(640, 480);
    for (int run = 0; run < 3; ++run) {
        // A new writer for each run writes the whole set-up again, so that no run counts on state
        // from the one before.
        GxWriter gx;
        SetUpPassThroughScene(gx, clears[run]);
        SetScreenProjection(gx);
        gx.SetVertexFormat({false, false, true, false});
        ClearEfb(gx);
        gx.Nop();
        stream.Open().Fifo(gx.Take());
        for (int frame = 0; frame < frames[run]; ++frame) {
            gx.SetViewport(0, 0, 640, 480, 0, 1);
            FlatTriangle(gx, {100, 100}, {300, 100}, {200, 300}, triangle);
            EndFrame(gx, uint16_t(frame + 1));
            stream.Fifo(gx.Take());
        }
        stream.Close();
    }
    scene.stream = stream.Bytes();
    // What remains is frames 0 and 1 from the last run, with the clear (60, 60, 200), and frame 2
    // from the first, with (200, 60, 60). The single frame of the middle run is replaced, so its
    // green clear must not show.
    for (int frame = 0; frame < 2; ++frame) {
        scene.probes.push_back({frame, 400, 400, clears[2].r, clears[2].g, clears[2].b, "the last run's clear"});
        scene.probes.push_back({frame, 200, 150, triangle.r, triangle.g, triangle.b, "the last run's triangle"});
    }
    scene.probes.push_back({2, 400, 400, clears[0].r, clears[0].g, clears[0].b, "the first run's third frame"});
    return scene;
}

// The bundled demos, with the pixels that can be worked out for them.
std::vector<FrameScene> DemoScenes()
{
    std::vector<FrameScene> scenes;
    for (DemoStream& demo : AllDemos()) {
        FrameScene scene;
        // Cuts the four characters of the file name's extension, so a name must be at least that
        // long.
        scene.name = "demo_" + demo.fileName.substr(0, demo.fileName.size() - 4);
        scene.stream = std::move(demo.bytes);
        scenes.push_back(std::move(scene));
    }
    // The colour triangle: at its centroid the three corner colours weigh a
    // third each; the background is navy.
    const Point a = {kColourTriangle[0].x, kColourTriangle[0].y}, b = {kColourTriangle[1].x, kColourTriangle[1].y},
                c = {kColourTriangle[2].x, kColourTriangle[2].y};
    const Point middle = Centroid(a, b, c);
    // The division rounds down, which is less than 1 off and within the tolerance of framecompare.
    auto third = [](uint8_t x, uint8_t y, uint8_t z) { return uint8_t((int(x) + int(y) + int(z)) / 3); };
    const Rgba mixed = {third(kColourTriangle[0].color.r, kColourTriangle[1].color.r, kColourTriangle[2].color.r),
                        third(kColourTriangle[0].color.g, kColourTriangle[1].color.g, kColourTriangle[2].color.g),
                        third(kColourTriangle[0].color.b, kColourTriangle[1].color.b, kColourTriangle[2].color.b), 255};
    for (int frame = 0; frame < 3; ++frame) {
        // scenes[0] has to be the colour triangle, so that demo must stay first in AllDemos, and
        // it needs at least three frames that show the triangle unmoved.
        scenes[0].probes.push_back({frame, int(middle.x), int(middle.y), mixed.r, mixed.g, mixed.b, "centroid"});
        scenes[0].probes.push_back({frame, 10, 10, kDemoBackground.r, kDemoBackground.g, kDemoBackground.b,
                                    "background"});
    }
    return scenes;
}

}  // namespace

std::vector<FrameScene> FrameScenes()
{
    // A new scene takes part by being listed here. The demos follow; apart from the first, they
    // come without probes.
    std::vector<FrameScene> scenes = {ClearScene(),     FlatTriangleScene(), WindowSizeScene(), PrimitivesScene(),
                                      CullScene(),      DepthScene(),        BlendScene(),      ColorWriteScene(),
                                      ScissorScene(),   ViewportScene(),     EfbClearScene(),   MatrixIndexScene(),
                                      LightingScene(),  TevScene(),          TexGenScene(),     ReopenScene()};
    for (FrameScene& demo : DemoScenes())
        scenes.push_back(std::move(demo));
    return scenes;
}
