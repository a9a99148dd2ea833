// Maps virtual temporaries to the target's r# registers by a linear scan
// over the straight-line instruction list: a register is taken at a
// temporary's first write and given back after its last read (never during
// the reading instruction, so no instruction writes a register it reads).
#pragma once

#include "hlsl/Diagnostics.h"
#include "hlsl/Ir.h"
#include "hlsl/TargetProfile.h"

namespace hlsl {

// Rewrites every Temp operand to its physical register; an error when the
// target has too few.
void AllocateRegisters(IrProgram& program, const TargetProfile& profile, SourceLocation location,
                       DiagnosticSink& diagnostics);

}  // namespace hlsl
