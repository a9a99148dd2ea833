// Writes an allocated IR program as Direct3D 9 shader tokens: the version,
// declarations of the inputs and samplers read, definitions of the
// literals, the instructions, the end token. Inputs, outputs and literal
// registers get their target registers here; an error when one does not
// exist on the target.
#pragma once

#include "hlsl/Diagnostics.h"
#include "hlsl/Ir.h"
#include "hlsl/TargetProfile.h"

#include <vector>

namespace hlsl {

void WriteBytecode(const IrProgram& program, const TargetProfile& profile, std::vector<uint32_t>& code,
                   DiagnosticSink& diagnostics);

}  // namespace hlsl
