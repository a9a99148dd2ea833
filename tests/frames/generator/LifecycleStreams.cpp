/*
 * Records the GX set-up and two one-triangle frames as FIFO chunks between the Open and Close of a
 * single stream, with the Adapter setting around them.
 */
#include "LifecycleStreams.h"

#include "SceneSetUp.h"
#include "StreamWriter.h"

using namespace gxdemo;

std::vector<uint8_t> DeviceFailureStream()
{
    GxWriter gx;
    SetUpPassThroughScene(gx, {30, 40, 70, 255});
    SetScreenProjection(gx);
    gx.SetVertexFormat({false, false, true, false});
    ClearEfb(gx);
    gx.Nop();
    gxs::StreamWriter stream;
    // The setting goes into the stream ahead of Open, so it is already in place when the set-up
    // commands play.
    stream.Window(640, 480).Setting("Adapter", "0x00000009").Open().Fifo(gx.Take());
    for (int frame = 0; frame < 2; ++frame) {
        gx.Begin(kTriangles, 3);
        for (float x : {100.0f, 300.0f, 200.0f}) {
            gx.Position(x, x == 200.0f ? 300.0f : 100.0f, -0.5f);
            gx.Color({200, 100, 50, 255});
        }
        gx.End();
        EndFrame(gx, uint16_t(frame + 1));
        stream.Fifo(gx.Take());
    }
    stream.Close().Setting("Adapter", "0x00000000");
    return stream.Bytes();
}
