/*
 * Evaluates one component of an IR instruction in float arithmetic; operands the opcode does not
 * use are ignored, and opcodes without a case give 0.
 */
#include "hlsl/ConstantFolding.h"

#include <cmath>

namespace hlsl {

float FoldComponent(IrOpcode op, float a, float b, float c)
{
    switch (op) {
    case IrOpcode::Mov: return a;
    case IrOpcode::Add: return a + b;
    case IrOpcode::Mul: return a * b;
    case IrOpcode::Mad: return a * b + c;
    case IrOpcode::Max: return a > b ? a : b;
    case IrOpcode::Min: return a < b ? a : b;
    case IrOpcode::Slt: return a < b ? 1.0f : 0.0f;
    case IrOpcode::Sge: return a >= b ? 1.0f : 0.0f;
    case IrOpcode::Cmp: return a >= 0 ? b : c;
    case IrOpcode::Lrp: return a * b + (1.0f - a) * c;
    case IrOpcode::Abs: return std::fabs(a);
    // Floor rounds down, so the result for -0.25 is 0.75.
    case IrOpcode::Frc: return a - std::floor(a);
    case IrOpcode::Rcp: return 1.0f / a;
    // The sign is dropped first: -4 gives 0.5.
    case IrOpcode::Rsq: return 1.0f / std::sqrt(std::fabs(a));
    default: return 0;
    }
}

}  // namespace hlsl
