// Lowers a checked shader to IR for one target: inlines every call into the
// entry point, unrolls loops, flattens run-time if statements into
// selections, resolves constant indices, binds uniforms, samplers, inputs
// and outputs to registers.
#pragma once

#include "hlsl/Diagnostics.h"
#include "hlsl/Ir.h"
#include "hlsl/Symbols.h"
#include "hlsl/TargetProfile.h"

namespace hlsl {

void Lower(const CheckedProgram& program, const TargetProfile& profile, IrProgram& ir, DiagnosticSink& diagnostics);

}  // namespace hlsl
