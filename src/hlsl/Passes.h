// The passes between lowering and register allocation, run in this order by
// the compiler. Each works on the whole instruction list.
#pragma once

#include "hlsl/Diagnostics.h"
#include "hlsl/Ir.h"
#include "hlsl/TargetProfile.h"

namespace hlsl {

// Reads of a temporary that a plain mov copied from another register read
// that register instead (negation folded into the reader's modifier).
void PropagateCopies(IrProgram& program);

// Drops instructions whose results are never read and narrows write masks
// of component-wise instructions to the components that are read.
void RemoveDeadCode(IrProgram& program);

// Rewrites operands the target cannot encode: too many constant or input
// registers in one instruction, texture coordinates and texkill operands
// that are not a plain register, swizzles that ps_2_0 does not allow.
void LegalizeOperands(IrProgram& program, const TargetProfile& profile);

// Checks the instruction slot counts and the dependent-read depth of the
// target; errors at the location of the shader's entry point.
void CheckLimits(const IrProgram& program, const TargetProfile& profile, SourceLocation location,
                 DiagnosticSink& diagnostics);

}  // namespace hlsl
