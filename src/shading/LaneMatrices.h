// The matrices of the vertices of a group of lanes, for passes written once
// for a lane type L (Float4, or Float8 of EightLanes.h): the set-ups keep
// each current matrix with every element in four lanes, and indexed
// matrices are gathered four lanes at a time.
#pragma once

#include "shading/VertexBlock.h"
#include "shading/XfMatrices.h"

// A matrix the set-up keeps, in all L::kLanes lanes.
template <typename L>
LANES_INLINE typename L::Matrix WidenMatrix(const LaneMatrix& uniform)
{
    typename L::Matrix matrix;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c)
            matrix.m[r][c] = L::Widen(uniform.m[r][c]);
    }
    return matrix;
}

// The addresses that addressOf gives for the indices of the group's
// vertices; lanes without a vertex repeat lane 0.
template <int N, typename AddressOf>
LANES_INLINE void SelectedAddresses(const uint8_t* indices, int lanes, AddressOf addressOf, uint32_t (&addresses)[N])
{
    for (int k = 0; k < N; ++k)
        addresses[k] = addressOf(indices[k < lanes ? k : 0]);
}

// The 3 × 4 matrices at those addresses, one for each lane.
template <typename L, typename AddressOf>
LANES_INLINE typename L::Matrix GatherMatrices34(const uint8_t* indices, int lanes, AddressOf addressOf)
{
    uint32_t addresses[L::kLanes];
    SelectedAddresses(indices, lanes, addressOf, addresses);
    return FromHalves<L>([&](int h) LANES_INLINE_LAMBDA { return GatherLaneMatrices34(addresses + 4 * h); });
}

template <typename L, typename AddressOf>
LANES_INLINE typename L::Matrix GatherMatrices33(const uint8_t* indices, int lanes, AddressOf addressOf)
{
    uint32_t addresses[L::kLanes];
    SelectedAddresses(indices, lanes, addressOf, addresses);
    return FromHalves<L>([&](int h) LANES_INLINE_LAMBDA { return GatherLaneMatrices33(addresses + 4 * h); });
}
