// Emits IR instructions for the operations of lowered expressions. Every
// operation folds when its operands are literals and drops identities
// (x + 0, x * 1, lerp with a weight of 0 or 1); results go to fresh
// temporaries. Operations the target lacks are built from the ones it has:
// comparisons become cmp in pixel shaders and slt/sge in vertex shaders,
// lerp without lrp becomes add and mad, abs without abs becomes max.
#pragma once

#include "hlsl/Diagnostics.h"
#include "hlsl/Ir.h"
#include "hlsl/TargetProfile.h"
#include "hlsl/Value.h"

namespace hlsl {

enum class Comparison : uint8_t { Less, Greater, LessEqual, GreaterEqual, Equal, NotEqual };

// An IR list is refused beyond this many instructions, long before any
// target's limit would be checked, so that no input makes the compiler work
// without bound.
constexpr size_t maxIrInstructions = 16384;

class IrBuilder {
public:
    IrBuilder(IrProgram& program, const TargetProfile& profile, DiagnosticSink& diagnostics);

    // Location given to the instructions emitted from now on.
    void SetLocation(SourceLocation at) { current = at; }

    // Component-wise operations; operands have the same number of slots.
    Value Unary(IrOpcode op, const Value& a);  // Mov, Abs, Frc; Rcp, Rsq per component
    Value Binary(IrOpcode op, const Value& a, const Value& b);
    Value Ternary(IrOpcode op, const Value& a, const Value& b, const Value& c);

    Value Negate(const Value& a);
    Value Add(const Value& a, const Value& b);
    Value Subtract(const Value& a, const Value& b) { return Add(a, Negate(b)); }
    Value Multiply(const Value& a, const Value& b);
    Value MultiplyAdd(const Value& a, const Value& b, const Value& c);
    Value Absolute(const Value& a);
    Value Saturate(const Value& a);
    // lerp(a, b, weight) = a + weight * (b - a)
    Value Lerp(const Value& a, const Value& b, const Value& weight);
    Value Dot(const Value& a, const Value& b);
    // Per component: (a compare b) ? x : y.
    Value Select(Comparison comparison, const Value& a, const Value& b, const Value& x, const Value& y);
    // A texture sample: coordinates (2 slots for Texld, 4 for Texldp), one sampler slot.
    Value Sample(IrOpcode op, const Value& coordinates, const Slot& sampler);
    // Discards the pixel when a component is negative.
    void Kill(const Value& value);
    // Writes the slots to an output register.
    void WriteOutput(uint32_t output, const Value& value);

    // A source reading the slots at positions 0 .. size-1 (later positions
    // repeat the last slot), gathered into a temporary when they are in
    // several registers.
    IrSource Operand(const Value& value);

private:
    bool Budget();
    IrInstruction& Emit(IrOpcode op, IrRegister dst, uint8_t writeMask);
    Value Result(IrRegister reg, size_t size);
    IrSource LiteralSource(const float values[4], uint8_t positions);
    // Moves slots (position p of the value to component p of dst) in as
    // few writemasked movs as there are source registers.
    void Gather(IrRegister dst, const Value& value);
    Value SelectWithCmp(Comparison comparison, const Value& a, const Value& b, const Value& x, const Value& y);
    Value SelectWithMasks(Comparison comparison, const Value& a, const Value& b, const Value& x, const Value& y);

    IrProgram& program;
    const TargetProfile& profile;
    DiagnosticSink& diagnostics;
    SourceLocation current;
    // Components of each literal register that hold a value, and the
    // register that is being filled with single values.
    std::vector<uint8_t> literalUsed;
    int openScalarRegister = -1;
    bool overBudget = false;
};

}  // namespace hlsl
