// The passes over eight lanes, for processors with AVX2. This file alone is
// compiled for AVX2 (without FMA, so that every product is rounded as in the
// four-lane passes); the transform calls it only where the processor runs
// AVX2. Everything it instantiates is either keyed by Float8 or inlined, so
// no out-of-line copy compiled for AVX2 can stand in for one that other
// processors run.
#include "shading/EightLanes.h"
#include "shading/GeometryPass.h"
#include "shading/LightingPass.h"
#include "shading/TexGenPass.h"

template void TransformGeometry<Float8>(const GeometrySetup& setup, VertexBlock& block, VertexRecord* records);
template void EvaluateChannels<Float8>(const LightingSetup& setup, VertexBlock& block, VertexRecord* records);
template void GenerateTexCoords<Float8>(const TexGenSetup& setup, const VertexBlock& block, int outputCount,
                                       TexGenState& state, VertexRecord* records);
