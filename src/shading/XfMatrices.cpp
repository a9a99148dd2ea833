/*
 * Copies one matrix out of XF memory with each element repeated across four lanes, for vertices
 * that share it. Both loaders use the same row loop and differ in row stride.
 */
#include "shading/XfMatrices.h"

namespace {

LaneMatrix LoadLaneMatrix(uint32_t address, uint32_t rowStride)
{
    const float* const words = reinterpret_cast<const float*>(xfMemory.words);
    LaneMatrix matrix;
    for (uint32_t r = 0; r < 3; ++r) {
        // Unaligned, since rows 3 words apart cannot all start on 16-byte boundaries.
        const __m128 row = _mm_loadu_ps(words + address + r * rowStride);
        matrix.m[r][0] = {_mm_shuffle_ps(row, row, _MM_SHUFFLE(0, 0, 0, 0))};
        matrix.m[r][1] = {_mm_shuffle_ps(row, row, _MM_SHUFFLE(1, 1, 1, 1))};
        matrix.m[r][2] = {_mm_shuffle_ps(row, row, _MM_SHUFFLE(2, 2, 2, 2))};
        matrix.m[r][3] = {_mm_shuffle_ps(row, row, _MM_SHUFFLE(3, 3, 3, 3))};
    }
    return matrix;
}

}  // namespace

LaneMatrix LoadLaneMatrix34(uint32_t address)
{
    return LoadLaneMatrix(address, 4);
}

LaneMatrix LoadLaneMatrix33(uint32_t address)
{
    LaneMatrix matrix = LoadLaneMatrix(address, 3);
    // With stride 3 the fourth word loaded belongs to the next row, so it is cleared.
    for (auto& row : matrix.m)
        row[3] = Float4::Zero();
    return matrix;
}
