// Constant folding: the value of an instruction whose operands are all
// literals, computed at compile time as the target would (in single
// precision).
#pragma once

#include "hlsl/Ir.h"

namespace hlsl {

// One component of a component-wise instruction (Mov, Add, Mul, Mad, Max,
// Min, Slt, Sge, Cmp, Lrp, Abs, Frc) or of Rcp and Rsq (a only).
float FoldComponent(IrOpcode op, float a, float b, float c);

}  // namespace hlsl
