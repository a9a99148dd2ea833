/*
 * Turns operations on values, which are lists of slots naming a literal or one register component,
 * into IR instructions appended to the program. An operation first tries to fold or simplify, then
 * turns its values into sources through Operand, checks Budget, and emits into a new temporary
 * whose components become the resulting slots. Operand and Gather join slots from several
 * registers with masked movs, while LiteralSource shares constants in the program's literal pool.
 * Once the instruction limit is hit, operations report one error and hand back placeholder values
 * of the right size, so lowering can go on without special cases.
 */
#include "hlsl/IrBuilder.h"

#include "hlsl/ConstantFolding.h"

#include <cstring>

namespace hlsl {
namespace {

// Bits 0 to size - 1: a size of 3 gives (1 << 3) - 1 = 0x7.
uint8_t MaskOf(size_t size) { return uint8_t((1u << size) - 1); }

// Comparing bits keeps 0 and -0 as separate pool entries and lets a NaN match an identical one,
// which == would refuse.
bool SameBits(float a, float b) { return memcmp(&a, &b, sizeof(float)) == 0; }

}  // namespace

// The three references are kept, so their objects must outlive the builder. literalUsed starts
// empty and is indexed in step with program.literals, so the program must come without literals,
// and only LiteralSource may add them while the builder is in use.
IrBuilder::IrBuilder(IrProgram& program, const TargetProfile& profile, DiagnosticSink& diagnostics)
    : program(program), profile(profile), diagnostics(diagnostics)
{
}

// Callers ask this just before Emit, which does not check the limit itself, and give up their
// instruction on false. overBudget keeps the error to a single report, however many operations are
// refused afterwards.
bool IrBuilder::Budget()
{
    if (program.instructions.size() < maxIrInstructions)
        return true;
    if (!overBudget)
        diagnostics.Error(current, "shader is too large (more than %u instructions)", unsigned(maxIrInstructions));
    overBudget = true;
    return false;
}

// The reference points into the instruction vector and dies with the next push_back. Callers
// therefore build all their sources first, since Operand may emit movs of its own, and fill in the
// returned instruction at once.
IrInstruction& IrBuilder::Emit(IrOpcode op, IrRegister dst, uint8_t writeMask)
{
    IrInstruction instruction;
    instruction.op = op;
    instruction.dst = dst;
    instruction.writeMask = writeMask;
    instruction.location = current;
    program.instructions.push_back(instruction);
    return program.instructions.back();
}

Value IrBuilder::Result(IrRegister reg, size_t size)
{
    Value value;
    for (size_t i = 0; i < size; ++i)
        value.push_back(Slot::Of(reg, uint8_t(i)));
    return value;
}

// Finds or adds a pool entry that supplies values[p] at each position p in the mask; other
// positions are ignored. The mask must not be empty, or the search for the first position would
// not end properly. A single repeated value can come from any used component through a replicate,
// while differing values need a register that holds them at their own positions, because they are
// read with the identity swizzle.
IrSource IrBuilder::LiteralSource(const float values[4], uint8_t positions)
{
    int first = 0;
    while (!(positions & (1 << first)))
        ++first;
    bool uniform = true;
    for (int p = 0; p < 4; ++p) {
        if ((positions & (1 << p)) && !SameBits(values[p], values[first]))
            uniform = false;
    }
    auto& literals = program.literals;
    if (uniform) {
        for (size_t r = 0; r < literals.size(); ++r) {
            for (uint8_t c = 0; c < 4; ++c) {
                if ((literalUsed[r] & (1 << c)) && SameBits(literals[r][c], values[first]))
                    return Replicate({IrFile::Literal, uint32_t(r)}, c);
            }
        }
        // Single values are packed four to a register: 2, 3 and 5 in turn take x, y and z of the
        // open register, and a new one is opened only after w is filled.
        if (openScalarRegister < 0 || literalUsed[size_t(openScalarRegister)] == fullMask) {
            openScalarRegister = int(literals.size());
            literals.push_back({0, 0, 0, 0});
            literalUsed.push_back(0);
        }
        size_t r = size_t(openScalarRegister);
        uint8_t c = 0;
        while (literalUsed[r] & (1 << c))
            ++c;
        literals[r][c] = values[first];
        literalUsed[r] |= uint8_t(1 << c);
        return Replicate({IrFile::Literal, uint32_t(r)}, c);
    }
    for (size_t r = 0; r < literals.size(); ++r) {
        // The used bits are tested first because unused components hold a filler 0, which must not
        // pass for a real constant: the open register may still write another value there.
        bool match = (literalUsed[r] & positions) == positions;
        for (int p = 0; p < 4 && match; ++p) {
            if ((positions & (1 << p)) && !SameBits(literals[r][p], values[p]))
                match = false;
        }
        if (match)
            return Direct({IrFile::Literal, uint32_t(r)});
    }
    std::array<float, 4> entry = {0, 0, 0, 0};
    for (int p = 0; p < 4; ++p) {
        if (positions & (1 << p))
            entry[p] = values[p];
    }
    // Only the requested positions are marked as used. The rest of this register stays empty,
    // since single values go to the open scalar register alone.
    literals.push_back(entry);
    literalUsed.push_back(positions);
    return Direct({IrFile::Literal, uint32_t(literals.size() - 1)});
}

// Takes each position not yet moved and collects the later ones that share its register, or that
// are literals too, into one masked mov. For {r1.x, 2.0, r1.z, r3.y} this gives three movs, with
// masks 0x5 from r1, 0x2 from the literal pool and 0x8 from r3. Slots keep their position, so the
// value may have four at most.
void IrBuilder::Gather(IrRegister dst, const Value& value)
{
    uint8_t done = 0;
    for (size_t p = 0; p < value.size(); ++p) {
        if (done & (1 << p))
            continue;
        const Slot& first = value[p];
        uint8_t mask = 0;
        IrSource source;
        float literals[4] = {0, 0, 0, 0};
        for (size_t q = p; q < value.size(); ++q) {
            const Slot& slot = value[q];
            bool sameGroup = first.IsLiteral() ? slot.IsLiteral() : (!slot.IsLiteral() && slot.reg == first.reg);
            if (!sameGroup || (done & (1 << q)))
                continue;
            mask |= uint8_t(1 << q);
            source.swizzle[q] = slot.component;
            literals[q] = slot.literal;
        }
        done |= mask;
        if (first.IsLiteral()) {
            source = LiteralSource(literals, mask);
        } else {
            source.reg = first.reg;
            // Positions outside the mask repeat the group's first component, so a group of one
            // slot becomes a plain replicate: r3.y above is read as y, y, y, y.
            for (int q = 0; q < 4; ++q) {
                if (!(mask & (1 << q)))
                    source.swizzle[q] = first.component;
            }
        }
        if (!Budget())
            return;
        IrInstruction& move = Emit(IrOpcode::Mov, dst, mask);
        move.sourceCount = 1;
        move.sources[0] = source;
    }
}

// Needs one to four slots. Slots from one register cost no instruction, as the swizzle alone
// expresses them: {r2.z, r2.x} becomes r2 with z, x, x, x. A mix of registers, or of registers and
// literals, goes through a new temporary, so this call may emit movs.
IrSource IrBuilder::Operand(const Value& value)
{
    size_t size = value.size();
    if (AllLiteral(value)) {
        float literals[4];
        for (size_t p = 0; p < 4; ++p)
            literals[p] = value[p < size ? p : size - 1].literal;
        return LiteralSource(literals, MaskOf(size));
    }
    bool oneRegister = true;
    for (const Slot& slot : value) {
        if (slot.IsLiteral() || slot.reg != value[0].reg)
            oneRegister = false;
    }
    IrSource source;
    if (oneRegister) {
        source.reg = value[0].reg;
        for (size_t p = 0; p < 4; ++p)
            source.swizzle[p] = value[p < size ? p : size - 1].component;
        return source;
    }
    IrRegister temp = program.NewTemp();
    Gather(temp, value);
    source.reg = temp;
    // The temporary was written only in its first size components, so later positions must point
    // back at the last of them rather than at undefined ones.
    for (size_t p = size; p < 4; ++p)
        source.swizzle[p] = uint8_t(size - 1);
    return source;
}

Value IrBuilder::Unary(IrOpcode op, const Value& a)
{
    if (AllLiteral(a)) {
        Value result;
        for (const Slot& slot : a)
            result.push_back(Slot::Of(FoldComponent(op, slot.literal, 0, 0)));
        return result;
    }
    if (op == IrOpcode::Rcp || op == IrOpcode::Rsq) {
        // Scalar instructions: one per distinct component, each reading a replicate.
        Value result;
        for (size_t i = 0; i < a.size(); ++i) {
            const Slot& slot = a[i];
            if (slot.IsLiteral()) {
                result.push_back(Slot::Of(FoldComponent(op, slot.literal, 0, 0)));
                continue;
            }
            // Looks for an earlier equal slot and shares its result: {r1.x, r1.y, r1.x} emits two
            // instructions, and the third slot reuses the first result.
            size_t same = 0;
            while (same < i && !a[same].SameAs(slot))
                ++same;
            if (same < i) {
                result.push_back(result[same]);
                continue;
            }
            // The results gathered so far are dropped for a full set of zeros, so that the caller
            // still gets one slot for each of a's.
            if (!Budget())
                return Value(a.size(), Slot::Of(0.0f));
            IrRegister temp = program.NewTemp();
            IrInstruction& instruction = Emit(op, temp, 0x1);
            instruction.sourceCount = 1;
            instruction.sources[0] = Replicate(slot.reg, slot.component);
            result.push_back(Slot::Of(temp, 0));
        }
        return result;
    }
    IrSource source = Operand(a);
    if (!Budget())
        return Value(a.size(), Slot::Of(0.0f));
    IrRegister temp = program.NewTemp();
    IrInstruction& instruction = Emit(op, temp, MaskOf(a.size()));
    instruction.sourceCount = 1;
    instruction.sources[0] = source;
    return Result(temp, a.size());
}

Value IrBuilder::Binary(IrOpcode op, const Value& a, const Value& b)
{
    return Ternary(op, a, b, Value());
}

// An empty c marks a two-operand instruction, which is how Binary comes through here. The other
// operands must have as many slots as a, since folding indexes them all by a's size.
Value IrBuilder::Ternary(IrOpcode op, const Value& a, const Value& b, const Value& c)
{
    const Value* operands[3] = {&a, &b, &c};
    int count = c.empty() ? 2 : 3;
    bool literal = AllLiteral(a) && AllLiteral(b) && (count == 2 || AllLiteral(c));
    if (literal) {
        Value result;
        for (size_t i = 0; i < a.size(); ++i)
            result.push_back(Slot::Of(FoldComponent(op, a[i].literal, b[i].literal, count == 3 ? c[i].literal : 0)));
        return result;
    }
    IrSource sources[3];
    // The sources are complete before the budget check and Emit, because the movs that gather them
    // have to come earlier in the list than the instruction reading them.
    for (int i = 0; i < count; ++i)
        sources[i] = Operand(*operands[i]);
    if (!Budget())
        return Value(a.size(), Slot::Of(0.0f));
    IrRegister temp = program.NewTemp();
    IrInstruction& instruction = Emit(op, temp, MaskOf(a.size()));
    instruction.sourceCount = uint8_t(count);
    for (int i = 0; i < count; ++i)
        instruction.sources[i] = sources[i];
    return Result(temp, a.size());
}

Value IrBuilder::Negate(const Value& a)
{
    if (AllLiteral(a)) {
        Value result;
        for (const Slot& slot : a)
            result.push_back(Slot::Of(-slot.literal));
        return result;
    }
    IrSource source = Operand(a);
    // No opcode negates, so this is a mov whose source carries the negate flag.
    source.negate = true;
    if (!Budget())
        return a;
    IrRegister temp = program.NewTemp();
    IrInstruction& instruction = Emit(IrOpcode::Mov, temp, MaskOf(a.size()));
    instruction.sourceCount = 1;
    instruction.sources[0] = source;
    return Result(temp, a.size());
}

Value IrBuilder::Add(const Value& a, const Value& b)
{
    if (AllEqualTo(a, 0))
        return b;
    if (AllEqualTo(b, 0))
        return a;
    return Binary(IrOpcode::Add, a, b);
}

// Multiplying by 0 gives 0 whatever the other operand, as the reference
// compiler assumes too (it would differ only for infinities and NaNs).
Value IrBuilder::Multiply(const Value& a, const Value& b)
{
    if (AllEqualTo(a, 1))
        return b;
    if (AllEqualTo(b, 1))
        return a;
    if (AllEqualTo(a, 0) || AllEqualTo(b, 0))
        return Value(a.size(), Slot::Of(0.0f));
    return Binary(IrOpcode::Mul, a, b);
}

// Uses mad only when both the product and the sum are real work. With a = 2 and b = 3 the product
// folds to 6 and a single add remains; with c = 0 a single mul remains.
Value IrBuilder::MultiplyAdd(const Value& a, const Value& b, const Value& c)
{
    if (AllEqualTo(a, 0) || AllEqualTo(b, 0))
        return c;
    if (AllEqualTo(c, 0) || AllEqualTo(a, 1) || AllEqualTo(b, 1) || (AllLiteral(a) && AllLiteral(b)))
        return Add(Multiply(a, b), c);
    return Ternary(IrOpcode::Mad, a, b, c);
}

Value IrBuilder::Absolute(const Value& a)
{
    if (profile.hasAbs || AllLiteral(a))
        return Unary(IrOpcode::Abs, a);
    // The larger of a and -a: for -3 that is max(-3, 3) = 3.
    return Binary(IrOpcode::Max, a, Negate(a));
}

Value IrBuilder::Saturate(const Value& a)
{
    // Literals take this path on each target because Binary folds them: 1.5 becomes min(1.5, 1) =
    // 1, then max(1, 0) = 1, with nothing emitted.
    if (!profile.hasSaturate || AllLiteral(a)) {
        Value zero(a.size(), Slot::Of(0.0f));
        Value one(a.size(), Slot::Of(1.0f));
        return Binary(IrOpcode::Max, Binary(IrOpcode::Min, a, one), zero);
    }
    IrSource source = Operand(a);
    if (!Budget())
        return a;
    IrRegister temp = program.NewTemp();
    IrInstruction& move = Emit(IrOpcode::Mov, temp, MaskOf(a.size()));
    move.sourceCount = 1;
    move.sources[0] = source;
    move.saturate = true;
    return Result(temp, a.size());
}

Value IrBuilder::Lerp(const Value& a, const Value& b, const Value& weight)
{
    if (AllEqualTo(weight, 0))
        return a;
    if (AllEqualTo(weight, 1))
        return b;
    if (AllEqualTo(a, 0))
        return Multiply(weight, b);
    // Lrp computes src0 * src1 + (1 - src0) * src2, hence the order weight, b, a. For a = 2, b = 6
    // and weight 0.25 it gives 1.5 + 1.5 = 3, the same as 2 + 0.25 * 4 from the fallback.
    if (profile.hasLrp && !(AllLiteral(a) && AllLiteral(b) && AllLiteral(weight)))
        return Ternary(IrOpcode::Lrp, weight, b, a);
    return MultiplyAdd(weight, Subtract(b, a), a);
}

Value IrBuilder::Dot(const Value& a, const Value& b)
{
    size_t size = a.size();
    // Going through Multiply and Add folds literal operands completely: (1, 2, 3) and (4, 5, 6)
    // give 4, 10 and 18, summed to 32.
    if (size == 1 || (AllLiteral(a) && AllLiteral(b))) {
        Value products = Multiply(a, b);
        Value sum = {products[0]};
        for (size_t i = 1; i < size; ++i)
            sum = Add(sum, {products[i]});
        return sum;
    }
    // The IR has dot products for three and four components only, so two take a mul for x and a
    // mad that adds the y product.
    if (size == 2) {
        Value first = Multiply({a[0]}, {b[0]});
        return MultiplyAdd({a[1]}, {b[1]}, first);
    }
    IrSource sa = Operand(a);
    IrSource sb = Operand(b);
    if (!Budget())
        return {Slot::Of(0.0f)};
    IrRegister temp = program.NewTemp();
    IrInstruction& instruction = Emit(size == 3 ? IrOpcode::Dp3 : IrOpcode::Dp4, temp, 0x1);
    instruction.sourceCount = 2;
    instruction.sources[0] = sa;
    instruction.sources[1] = sb;
    return Result(temp, 1);
}

// When both compared values are literal, each component's choice is made here by copying a slot of
// x or y. Those may still be registers, and no instruction is emitted for them.
Value IrBuilder::Select(Comparison comparison, const Value& a, const Value& b, const Value& x, const Value& y)
{
    if (AllLiteral(a) && AllLiteral(b)) {
        Value result;
        for (size_t i = 0; i < x.size(); ++i) {
            float l = a[i].literal, r = b[i].literal;
            bool holds = false;
            switch (comparison) {
            case Comparison::Less: holds = l < r; break;
            case Comparison::Greater: holds = l > r; break;
            case Comparison::LessEqual: holds = l <= r; break;
            case Comparison::GreaterEqual: holds = l >= r; break;
            case Comparison::Equal: holds = l == r; break;
            case Comparison::NotEqual: holds = l != r; break;
            }
            result.push_back(holds ? x[i] : y[i]);
        }
        return result;
    }
    if (profile.hasCmp)
        return SelectWithCmp(comparison, a, b, x, y);
    return SelectWithMasks(comparison, a, b, x, y);
}

// cmp picks its second operand where the first is >= 0.
Value IrBuilder::SelectWithCmp(Comparison comparison, const Value& a, const Value& b, const Value& x, const Value& y)
{
    // Each comparison becomes a test of a difference against 0, with x and y swapped where the
    // test holds for the opposite case. a < b is the failure of a - b >= 0, so y stands in the
    // place chosen when the test passes. With a = 1 and b = 3 the difference is -2, and cmp takes
    // the last operand, x.
    switch (comparison) {
    case Comparison::GreaterEqual: return Ternary(IrOpcode::Cmp, Subtract(a, b), x, y);
    case Comparison::Less: return Ternary(IrOpcode::Cmp, Subtract(a, b), y, x);
    case Comparison::Greater: return Ternary(IrOpcode::Cmp, Subtract(b, a), y, x);
    case Comparison::LessEqual: return Ternary(IrOpcode::Cmp, Subtract(b, a), x, y);
    // -|a - b| is 0 when the two are equal and negative otherwise, so >= 0 holds only for
    // equality.
    case Comparison::Equal: return Ternary(IrOpcode::Cmp, Negate(Absolute(Subtract(a, b))), x, y);
    case Comparison::NotEqual: return Ternary(IrOpcode::Cmp, Negate(Absolute(Subtract(a, b))), y, x);
    }
    return x;
}

// Without cmp: masks of 1 and 0 from slt/sge, then x * holds + y * fails,
// which is exact for finite x and y.
Value IrBuilder::SelectWithMasks(Comparison comparison, const Value& a, const Value& b, const Value& x, const Value& y)
{
    Value holds, fails;
    switch (comparison) {
    case Comparison::GreaterEqual:
        holds = Binary(IrOpcode::Sge, a, b);
        fails = Binary(IrOpcode::Slt, a, b);
        break;
    case Comparison::Less:
        holds = Binary(IrOpcode::Slt, a, b);
        fails = Binary(IrOpcode::Sge, a, b);
        break;
    case Comparison::Greater:
        holds = Binary(IrOpcode::Slt, b, a);
        fails = Binary(IrOpcode::Sge, b, a);
        break;
    case Comparison::LessEqual:
        holds = Binary(IrOpcode::Sge, b, a);
        fails = Binary(IrOpcode::Slt, b, a);
        break;
    case Comparison::Equal:
    case Comparison::NotEqual: {
        // No opcode tests equality, so it is built from both directions: equal needs a >= b and b
        // >= a, where min acts as the and; unequal needs either a < b or b < a, where max acts as
        // the or.
        Value equal = Binary(IrOpcode::Min, Binary(IrOpcode::Sge, a, b), Binary(IrOpcode::Sge, b, a));
        Value unequal = Binary(IrOpcode::Max, Binary(IrOpcode::Slt, a, b), Binary(IrOpcode::Slt, b, a));
        holds = comparison == Comparison::Equal ? equal : unequal;
        fails = comparison == Comparison::Equal ? unequal : equal;
        break;
    }
    }
    // A choice between 1 and 0 is already one of the masks, which saves the multiplications.
    if (AllEqualTo(x, 1) && AllEqualTo(y, 0))
        return holds;
    if (AllEqualTo(x, 0) && AllEqualTo(y, 1))
        return fails;
    // For 3 > 1 with x = 5 and y = 2, holds is 1 and fails is 0, so the sum is 2 * 0 + 5 * 1 = 5.
    return MultiplyAdd(y, fails, Multiply(x, holds));
}

Value IrBuilder::Sample(IrOpcode op, const Value& coordinates, const Slot& sampler)
{
    IrSource source = Operand(coordinates);
    if (!Budget())
        return Value(4, Slot::Of(0.0f));
    IrRegister temp = program.NewTemp();
    IrInstruction& instruction = Emit(op, temp, fullMask);
    instruction.sourceCount = 2;
    instruction.sources[0] = source;
    instruction.sources[1] = Direct(sampler.reg);
    // One bit per sampler register, so the index must be below 32.
    program.samplerMask |= 1u << sampler.reg.index;
    return Result(temp, 4);
}

void IrBuilder::Kill(const Value& value)
{
    // Which components texkill tests differs between targets (x, y, z or
    // all four); every component tested holds one of the value's.
    Value padded;
    // Two slots x, y become x, y, y, y, which adds no test that the value itself did not ask for.
    for (size_t p = 0; p < 4; ++p)
        padded.push_back(value[p < value.size() ? p : value.size() - 1]);
    IrSource source = Operand(padded);
    if (!Budget())
        return;
    IrInstruction& instruction = Emit(IrOpcode::Texkill, IrRegister(), fullMask);
    instruction.sourceCount = 1;
    instruction.sources[0] = source;
    // On a target that tests only x, y and z, the fourth slot would go unnoticed, so it gets a
    // texkill of its own, spread over every position. That call has one slot, so the recursion
    // stops there.
    if (value.size() == 4)
        Kill({value[3]});
}

void IrBuilder::WriteOutput(uint32_t output, const Value& value)
{
    IrRegister dst = {IrFile::Output, output};
    // Vertex outputs may be written in parts, so Gather moves straight into the output register,
    // with one mov per source register and no temporary between.
    if (profile.stage == ShaderStage::Vertex) {
        Gather(dst, value);
        return;
    }
    // Pixel shader outputs are written whole, by one mov.
    IrSource source = Operand(value);
    if (!Budget())
        return;
    IrInstruction& move = Emit(IrOpcode::Mov, dst, MaskOf(value.size()));
    move.sourceCount = 1;
    move.sources[0] = source;
}

}  // namespace hlsl
