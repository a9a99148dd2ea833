#include "shading/XfMatrices.h"

namespace {

LaneMatrix LoadLaneMatrix(uint32_t address, uint32_t rowStride, uint32_t columns)
{
    LaneMatrix matrix;
    for (uint32_t r = 0; r < 3; ++r) {
        for (uint32_t c = 0; c < 4; ++c)
            matrix.m[r][c] = c < columns ? Splat(XfFloat(address + r * rowStride + c)) : Zero4();
    }
    return matrix;
}

}  // namespace

LaneMatrix LoadLaneMatrix34(uint32_t address)
{
    return LoadLaneMatrix(address, 4, 4);
}

LaneMatrix LoadLaneMatrix33(uint32_t address)
{
    return LoadLaneMatrix(address, 3, 3);
}
