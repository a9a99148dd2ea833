/*
 * Lowers typed expression trees to instructions, working on values that are lists of slots, one
 * per component, such as literals, registers or Unset. Evaluate dispatches on the expression kind
 * and recurses; operands mostly come through EvaluateAs, which converts them to the type the
 * operator works in, before the builder combines them. Variables live as slot lists in the shared
 * storage: Access reads them, LValue yields pointers into them and Store writes through those.
 * Errors don't unwind: methods record them in diagnostics and return placeholders, so callers test
 * HasErrors before relying on a result.
 */
#include "hlsl/Intrinsics.h"
#include "hlsl/LoweringContext.h"

#include <cmath>

namespace hlsl {
namespace {

// Meant for operators that IsComparison accepts; NotEqual shares the default branch with
// everything else.
Comparison ComparisonOf(BinaryOp op)
{
    switch (op) {
    case BinaryOp::Less: return Comparison::Less;
    case BinaryOp::Greater: return Comparison::Greater;
    case BinaryOp::LessEqual: return Comparison::LessEqual;
    case BinaryOp::GreaterEqual: return Comparison::GreaterEqual;
    case BinaryOp::Equal: return Comparison::Equal;
    default: return Comparison::NotEqual;
    }
}

// Depends on the comparison operators being declared side by side in BinaryOp, from Less to
// NotEqual.
bool IsComparison(const Expr& e)
{
    return e.kind == ExprKind::Binary && e.binaryOp >= BinaryOp::Less && e.binaryOp <= BinaryOp::NotEqual;
}

// The variable an access expression (name, member, index) starts from.
const VariableSymbol* RootVariable(const Expr& e)
{
    const Expr* p = &e;
    while (p->kind == ExprKind::Member || p->kind == ExprKind::Index)
        p = p->operands[0].get();
    return p->kind == ExprKind::Name ? p->variable : nullptr;
}

// "input.uv" for messages; the type's name for other expressions.
std::string AccessName(const Expr& e)
{
    if (e.kind == ExprKind::Name)
        return e.name;
    if (e.kind == ExprKind::Member && e.swizzleLength == 0)
        return AccessName(*e.operands[0]) + "." + e.name;
    return TypeName(e.type);
}

// True when every slot is a register slot with the same reg; one literal is enough to make it
// false. MatrixTimesVector uses it to pick its form.
bool InOneRegister(const Value& value)
{
    for (const Slot& slot : value) {
        if (slot.kind != Slot::Kind::Register || slot.reg != value[0].reg)
            return false;
    }
    return true;
}

Value Slice(const Value& value, size_t start, size_t count)
{
    return Value(value.begin() + start, value.begin() + start + count);
}

// Offset of a struct member's first slot.
uint32_t MemberOffset(const Type* type, int member)
{
    // For struct { float2 uv; float4 color; } member 0 starts at slot 0 and member 1 at slot 2.
    uint32_t offset = 0;
    for (int i = 0; i < member; ++i)
        offset += type->structInfo->members[size_t(i)].type->componentCount;
    return offset;
}

}  // namespace

Value Lowerer::Evaluate(const Expr& e)
{
    // Evaluating operands moves the builder's location to them, which is why the operator methods
    // set it again before they emit.
    builder.SetLocation(e.location);
    switch (e.kind) {
    case ExprKind::Literal: return {Slot::Of(e.literalValue)};
    case ExprKind::Name:
    case ExprKind::Member:
    case ExprKind::Index: {
        Value value = Access(e);
        for (const Slot& slot : value) {
            // Tests only the slots this access picked. An earlier error mutes the message, since
            // it may have prevented the assignment.
            if (slot.kind == Slot::Kind::Unset && !diagnostics.HasErrors()) {
                const VariableSymbol* root = RootVariable(e);
                diagnostics.Error(e.location, "'%s' is used before it is assigned", root ? root->name.c_str() : "value");
                break;
            }
        }
        return value;
    }
    case ExprKind::Call:
        return e.function ? CallFunction(e) : EvaluateIntrinsic(e);
    case ExprKind::Constructor: return EvaluateConstructor(e);
    case ExprKind::Cast: return EvaluateAs(*e.operands[0], e.type);
    case ExprKind::Unary: return EvaluateUnary(e);
    case ExprKind::Binary: return EvaluateBinary(e);
    case ExprKind::Conditional: return EvaluateConditional(e);
    case ExprKind::Assign: return EvaluateAssign(e);
    }
    return Value(e.type->componentCount, Slot::Of(0.0f));
}

// On errors this returns zeros in the size of the requested type, so that callers can still index
// the result.
Value Lowerer::EvaluateAs(const Expr& e, const Type* type)
{
    Value value = Evaluate(e);
    if (diagnostics.HasErrors())
        return Value(type->componentCount, Slot::Of(0.0f));
    return Convert(value, e.type, type, e.location);
}

// ---- conversions

Value Lowerer::ToBool(const Value& value, ScalarKind from, SourceLocation location)
{
    if (from == ScalarKind::Bool)
        return value;
    builder.SetLocation(location);
    // Yields 1 for each component that differs from zero and 0 otherwise; the logical operators
    // count on exactly these two values.
    return builder.Select(Comparison::NotEqual, value, Zeros(value.size()), Ones(value.size()), Zeros(value.size()));
}

// Both kind lists hold one entry per slot. Conversions to float, or from bool to int, change
// nothing, because literals are stored as floats and bools are already 0 or 1.
Value Lowerer::ConvertKinds(const Value& value, const std::vector<ScalarKind>& from, const std::vector<ScalarKind>& to,
                            SourceLocation location)
{
    Value result = value;
    for (size_t i = 0; i < result.size(); ++i) {
        Slot& slot = result[i];
        // Unset slots pass through unconverted; the error belongs to a later read.
        if (from[i] == to[i] || to[i] == ScalarKind::Float || slot.kind == Slot::Kind::Unset)
            continue;
        if (to[i] == ScalarKind::Bool) {
            slot = ToBool({slot}, from[i], location)[0];
        } else if (from[i] == ScalarKind::Float) {  // to int
            if (!slot.IsLiteral()) {
                diagnostics.Error(location, "conversion of a run-time float to int is not supported");
                return result;
            }
            // Cuts toward zero: 2.7 becomes 2 and -2.7 becomes -2.
            slot.literal = std::trunc(slot.literal);
        }
    }
    return result;
}

// Adjusts the shape first and the scalar kind second, so no conversion is made for components that
// the shape change drops. Equal types and non-numeric ones pass through unchanged.
Value Lowerer::Convert(const Value& value, const Type* from, const Type* to, SourceLocation location)
{
    if (from == to || !from->IsNumeric() || !to->IsNumeric())
        return value;
    Value shaped;
    if (from->IsScalar()) {
        shaped = Value(to->componentCount, value[0]);
    } else if (to->IsScalar()) {
        shaped = {value[0]};
    } else if (from->IsMatrix()) {
        // Matrices are stored row by row, and the target takes the upper left corner: float4x4 to
        // float3x3 picks slots 0, 1, 2, 4, 5, 6, 8, 9 and 10.
        for (uint32_t i = 0; i < to->rows; ++i) {
            for (uint32_t j = 0; j < to->columns; ++j)
                shaped.push_back(value[i * from->columns + j]);
        }
    } else {
        shaped = Slice(value, 0, to->componentCount);
    }
    if (from->scalar == to->scalar)
        return shaped;
    return ConvertKinds(shaped, std::vector<ScalarKind>(shaped.size(), from->scalar),
                        std::vector<ScalarKind>(shaped.size(), to->scalar), location);
}

// ---- variables, members, indices

bool Lowerer::ConstantIndex(const Expr& indexExpr, uint32_t count, const Expr& base, uint32_t& index)
{
    Value value = EvaluateAs(indexExpr, program.types.Scalar(ScalarKind::Int));
    if (diagnostics.HasErrors())
        return false;
    if (!value[0].IsLiteral()) {
        diagnostics.Error(indexExpr.location, "index must be known at compile time");
        return false;
    }
    float i = value[0].literal;
    // Written as a negated range test so that NaN fails too. With count 4 the indices 0 to 3 pass.
    if (!(i >= 0 && i < float(count))) {
        diagnostics.Error(indexExpr.location, "index %.0f is out of range for '%s' of %u elements", double(i),
                          AccessName(base).c_str(), unsigned(count));
        return false;
    }
    index = uint32_t(i);
    return true;
}

// Reads an access chain without testing for Unset slots. Bases that are themselves accesses are
// read through Access for that reason: Evaluate would reject v.x as soon as any other part of v
// was unassigned.
Value Lowerer::Access(const Expr& e)
{
    if (e.kind == ExprKind::Name) {
        auto found = storage.find(e.variable);
        if (found == storage.end())
            return Value(e.type->componentCount);
        return found->second;
    }
    if (e.kind != ExprKind::Member && e.kind != ExprKind::Index)
        return Evaluate(e);
    const Expr& base = *e.operands[0];
    Value value = (base.kind == ExprKind::Name || base.kind == ExprKind::Member || base.kind == ExprKind::Index)
                      ? Access(base)
                      : Evaluate(base);
    if (diagnostics.HasErrors())
        return Value(e.type->componentCount, Slot::Of(0.0f));
    if (e.kind == ExprKind::Member) {
        if (e.swizzleLength == 0)
            return Slice(value, MemberOffset(base.type, e.memberIndex), e.type->componentCount);
        Value picked;
        for (int i = 0; i < e.swizzleLength; ++i)
            picked.push_back(value[e.swizzle[i]]);
        return picked;
    }
    const Type* type = base.type;
    // What an index steps over depends on the base: array elements, matrix rows or vector
    // components. The element size comes from the result type, so m[2] of a float4x4 takes slots 8
    // to 11.
    uint32_t count = type->kind == TypeKind::Array ? type->arraySize : (type->IsMatrix() ? type->rows : type->columns);
    uint32_t index = 0;
    if (!ConstantIndex(*e.operands[1], count, base, index))
        return Value(e.type->componentCount, Slot::Of(0.0f));
    uint32_t size = e.type->componentCount;
    return Slice(value, index * size, size);
}

// Returns pointers to the stored slots that the expression names, in component order, or an empty
// list on failure. They point into the vectors in storage, so they must be used before those
// vectors are resized or replaced.
std::vector<Slot*> Lowerer::LValue(const Expr& e)
{
    std::vector<Slot*> refs;
    switch (e.kind) {
    case ExprKind::Name: {
        Value& value = storage[e.variable];
        // Gives a variable its full set of slots on first write, so that single components can be
        // assigned one at a time.
        if (value.size() != e.type->componentCount)
            value = Value(e.type->componentCount);
        for (Slot& slot : value)
            refs.push_back(&slot);
        return refs;
    }
    case ExprKind::Member: {
        std::vector<Slot*> base = LValue(*e.operands[0]);
        if (base.empty())
            return refs;
        if (e.swizzleLength == 0) {
            uint32_t offset = MemberOffset(e.operands[0]->type, e.memberIndex);
            return std::vector<Slot*>(base.begin() + offset, base.begin() + offset + e.type->componentCount);
        }
        for (int i = 0; i < e.swizzleLength; ++i)
            refs.push_back(base[e.swizzle[i]]);
        return refs;
    }
    case ExprKind::Index: {
        const Expr& baseExpr = *e.operands[0];
        const Type* type = baseExpr.type;
        uint32_t count = type->kind == TypeKind::Array ? type->arraySize : (type->IsMatrix() ? type->rows : type->columns);
        uint32_t index = 0;
        // The index is evaluated before any pointers are taken, because evaluating it can itself
        // change storage, for instance through a function call.
        if (!ConstantIndex(*e.operands[1], count, baseExpr, index))
            return refs;
        std::vector<Slot*> base = LValue(baseExpr);
        if (base.empty())
            return refs;
        uint32_t size = e.type->componentCount;
        return std::vector<Slot*>(base.begin() + index * size, base.begin() + (index + 1) * size);
    }
    default: return refs;
    }
}

// value has the target's type already.
void Lowerer::Store(const Expr& target, const Value& value)
{
    if (target.kind == ExprKind::Constructor) {
        // float4(a.rgb, b.a) = v assigns v's components in order.
        size_t offset = 0;
        for (const auto& operand : target.operands) {
            size_t size = operand->type->componentCount;
            Value part = Slice(value, offset, size);
            offset += size;
            // A part may differ in scalar kind from the whole, so it is converted before the
            // recursive store. A component named twice keeps the last part written to it.
            part = ConvertKinds(part, std::vector<ScalarKind>(size, target.type->scalar),
                                std::vector<ScalarKind>(size, operand->type->scalar), operand->location);
            Store(*operand, part);
        }
        return;
    }
    std::vector<Slot*> refs = LValue(target);
    if (refs.size() != value.size())
        return;  // an error has been recorded
    for (size_t i = 0; i < refs.size(); ++i)
        *refs[i] = value[i];
}

// ---- operators

Value Lowerer::EvaluateUnary(const Expr& e)
{
    const Expr& operand = *e.operands[0];
    switch (e.unaryOp) {
    case UnaryOp::Plus: return EvaluateAs(operand, e.type);
    case UnaryOp::Negate: {
        Value value = EvaluateAs(operand, e.type);
        builder.SetLocation(e.location);
        return builder.Negate(value);
    }
    case UnaryOp::Not: {
        // Needs no conversion to bool: comparing with zero gives 0 or 1 for any numeric kind.
        Value value = Evaluate(operand);
        builder.SetLocation(e.location);
        size_t n = value.size();
        return builder.Select(Comparison::Equal, value, Zeros(n), Ones(n), Zeros(n));
    }
    default: break;
    }
    // Increment and decrement. old is a copy, so Store can't alter it: with x = 3, x++ stores 4
    // and yields 3, while ++x yields 4.
    Value old = Evaluate(operand);
    if (diagnostics.HasErrors())
        return old;
    builder.SetLocation(e.location);
    bool increment = e.unaryOp == UnaryOp::PreIncrement || e.unaryOp == UnaryOp::PostIncrement;
    Value updated = builder.Add(old, Value(old.size(), Slot::Of(increment ? 1.0f : -1.0f)));
    Store(operand, updated);
    bool pre = e.unaryOp == UnaryOp::PreIncrement || e.unaryOp == UnaryOp::PreDecrement;
    return pre ? updated : old;
}

Value Lowerer::Arithmetic(BinaryOp op, const Value& a, const Value& b, const Type* type, SourceLocation location)
{
    builder.SetLocation(location);
    switch (op) {
    case BinaryOp::Add: return builder.Add(a, b);
    case BinaryOp::Subtract: return builder.Subtract(a, b);
    case BinaryOp::Multiply: return builder.Multiply(a, b);
    case BinaryOp::Divide:
    case BinaryOp::Modulo: {
        bool integer = type->scalar != ScalarKind::Float;
        if (AllLiteral(a) && AllLiteral(b)) {
            Value result;
            for (size_t i = 0; i < a.size(); ++i) {
                float x = a[i].literal, y = b[i].literal;
                if (integer && y == 0) {
                    diagnostics.Error(location, "integer division by zero");
                    return a;
                }
                // Integers are held as floats, so the quotient is cut back: 7 / 2 gives 3.5 and
                // then 3, and -7 % 2 gives -1. Float division by zero is not reported and follows
                // floating-point rules.
                float r = op == BinaryOp::Divide ? x / y : std::fmod(x, y);
                result.push_back(Slot::Of(integer ? std::trunc(r) : r));
            }
            return result;
        }
        // Run-time division exists only for floats, as the multiplication by a reciprocal below.
        // The other cases are reported, and a is returned merely as a value of the right size.
        if (integer || op == BinaryOp::Modulo) {
            diagnostics.Error(location, "%s of run-time values is not supported",
                              op == BinaryOp::Modulo ? "the % operator" : "integer division");
            return a;
        }
        return builder.Multiply(a, builder.Unary(IrOpcode::Rcp, b));
    }
    default: break;
    }
    return a;
}

Value Lowerer::EvaluateBinary(const Expr& e)
{
    // Both sides are always evaluated, so && and || do not skip the side effects of the right one.
    Value a = EvaluateAs(*e.operands[0], e.operandType);
    Value b = EvaluateAs(*e.operands[1], e.operandType);
    if (diagnostics.HasErrors())
        return Value(e.type->componentCount, Slot::Of(0.0f));
    size_t n = a.size();
    builder.SetLocation(e.location);
    switch (e.binaryOp) {
    // With operands of 0 and 1, min is 1 only if both are, and max is 1 if either is.
    case BinaryOp::LogicalAnd: return builder.Binary(IrOpcode::Min, a, b);
    case BinaryOp::LogicalOr: return builder.Binary(IrOpcode::Max, a, b);
    default: break;
    }
    if (IsComparison(e))
        return builder.Select(ComparisonOf(e.binaryOp), a, b, Ones(n), Zeros(n));
    return Arithmetic(e.binaryOp, a, b, e.operandType, e.location);
}

Value Lowerer::EvaluateConditional(const Expr& e)
{
    const Expr& condition = *e.operands[0];
    const Type* type = e.operandType;
    // Non-numeric values are not passed to Select, so the choice must be known while compiling.
    // Only the chosen side is evaluated here, whereas for numeric types both are.
    if (!type->IsNumeric()) {
        Value c = EvaluateAs(condition, program.types.Scalar(ScalarKind::Bool));
        if (diagnostics.HasErrors())
            return Value(type->componentCount, Slot::Of(0.0f));
        if (!c[0].IsLiteral()) {
            diagnostics.Error(e.location, "run-time selection between values of type %s is not supported", TypeName(type).c_str());
            return Value(type->componentCount, Slot::Of(0.0f));
        }
        return Evaluate(*e.operands[c[0].literal != 0 ? 1 : 2]);
    }
    size_t n = type->componentCount;
    // The condition's own comparison picks the branch, without a 1/0 mask in between.
    Value a, b;
    Comparison comparison = Comparison::NotEqual;
    // (p < q) ? x : y becomes one Select with Less on p and q. Any other condition is turned into
    // bools and compared with zero by NotEqual.
    if (IsComparison(condition)) {
        a = EvaluateAs(*condition.operands[0], condition.operandType);
        b = EvaluateAs(*condition.operands[1], condition.operandType);
        comparison = ComparisonOf(condition.binaryOp);
    } else {
        a = EvaluateAs(condition, program.types.WithScalar(condition.type, ScalarKind::Bool));
        b = Zeros(a.size());
    }
    Value x = EvaluateAs(*e.operands[1], type);
    Value y = EvaluateAs(*e.operands[2], type);
    if (diagnostics.HasErrors())
        return Value(n, Slot::Of(0.0f));
    // A scalar condition applies to all n components; a vector condition picks per component and
    // is cut to n if longer.
    a = a.size() == 1 ? Broadcast(a, n) : Slice(a, 0, n);
    b = b.size() == 1 ? Broadcast(b, n) : Slice(b, 0, n);
    builder.SetLocation(e.location);
    return builder.Select(comparison, a, b, x, y);
}

Value Lowerer::EvaluateAssign(const Expr& e)
{
    const Expr& target = *e.operands[0];
    Value value;
    if (e.assignOp == AssignOp::Assign) {
        value = EvaluateAs(*e.operands[1], target.type);
    } else {
        // Reading the target through EvaluateAs also reports a compound assignment to a variable
        // that has no value yet.
        Value old = EvaluateAs(target, e.operandType);
        Value operand = EvaluateAs(*e.operands[1], e.operandType);
        if (diagnostics.HasErrors())
            return old;
        static const BinaryOp ops[] = {BinaryOp::Add, BinaryOp::Add, BinaryOp::Subtract, BinaryOp::Multiply, BinaryOp::Divide};
        // The table is indexed by the numeric value of AssignOp and has to change together with
        // that enum.
        value = Arithmetic(ops[int(e.assignOp)], old, operand, e.operandType, e.location);
        value = Convert(value, e.operandType, target.type, e.location);
    }
    if (diagnostics.HasErrors())
        return value;
    Store(target, value);
    return value;
}

Value Lowerer::EvaluateConstructor(const Expr& e)
{
    Value value;
    for (const auto& operand : e.operands) {
        Value part = Evaluate(*operand);
        if (diagnostics.HasErrors())
            return Value(e.type->componentCount, Slot::Of(0.0f));
        // Only the scalar kind is converted; operands keep their sizes and are strung together, so
        // float4(v.xy, 0, 1) collects 2 + 1 + 1 components.
        part = ConvertKinds(part, std::vector<ScalarKind>(part.size(), operand->type->scalar),
                            std::vector<ScalarKind>(part.size(), e.type->scalar), operand->location);
        value.insert(value.end(), part.begin(), part.end());
    }
    return Broadcast(value, e.type->componentCount);
}

// ---- calls

Value Lowerer::CallFunction(const Expr& e)
{
    // Calls are inlined: the body is lowered anew for each call, with the parameters as ordinary
    // variables in storage.
    const FunctionSymbol& function = *e.function;
    std::vector<Value> arguments;
    for (size_t i = 0; i < e.operands.size(); ++i) {
        const VariableSymbol& parameter = *function.parameters[i];
        arguments.push_back(parameter.isIn ? EvaluateAs(*e.operands[i], parameter.type) : Value(parameter.type->componentCount));
    }
    if (diagnostics.HasErrors())
        return Value(function.returnType->componentCount, Slot::Of(0.0f));
    // Parameters are stored only after all arguments are evaluated. In f(1, f(2, 3)) the inner
    // call writes the same parameter storage and would overwrite the outer 1 if that were stored
    // early.
    for (size_t i = 0; i < arguments.size(); ++i)
        storage[function.parameters[i]] = arguments[i];
    Frame frame;
    frame.function = &function;
    frames.push_back(frame);
    LowerStatement(*function.body);
    // frames holds its own copy of the frame, and lowering the body records the return there, so
    // it must be read back before the pop.
    frame = frames.back();
    frames.pop_back();
    if (diagnostics.HasErrors())
        return Value(function.returnType->componentCount, Slot::Of(0.0f));
    if (function.returnType->kind != TypeKind::Void && !frame.returned) {
        diagnostics.Error(e.location, "'%s' does not return a value", function.name.c_str());
        return Value(function.returnType->componentCount, Slot::Of(0.0f));
    }
    for (size_t i = 0; i < e.operands.size(); ++i) {
        const VariableSymbol& parameter = *function.parameters[i];
        // Results are copied back only after the body, in parameter order; if one variable is
        // passed for two out parameters, the later one wins.
        if (parameter.isOut)
            Store(*e.operands[i], Convert(storage[&parameter], parameter.type, e.operands[i]->type, e.operands[i]->location));
    }
    return frame.returnValue;
}

Value Lowerer::EvaluateIntrinsic(const Expr& e)
{
    std::vector<Value> args;
    for (const auto& operand : e.operands) {
        // EvaluateMul evaluates its own operands; doing it here as well would repeat their code
        // and side effects.
        if (e.intrinsic == Intrinsic::Mul)
            break;
        bool sampler = operand->type->kind == TypeKind::Sampler;
        args.push_back(sampler || !e.operandType ? Evaluate(*operand) : EvaluateAs(*operand, e.operandType));
    }
    if (e.intrinsic == Intrinsic::Mul)
        return EvaluateMul(e);
    if (diagnostics.HasErrors())
        return Value(e.type->componentCount, Slot::Of(0.0f));
    builder.SetLocation(e.location);
    size_t n = args[0].size();
    switch (e.intrinsic) {
    case Intrinsic::Abs: return builder.Absolute(args[0]);
    // The upper bound is applied last and wins when the bounds cross: clamp(5, 8, 6) gives 8 from
    // max, then 6 from min.
    case Intrinsic::Clamp: return builder.Binary(IrOpcode::Min, builder.Binary(IrOpcode::Max, args[0], args[1]), args[2]);
    case Intrinsic::Clip:
        if (RequirePixelShader(e.location, "clip") && RequireUnconditional(e.location, "clip"))
            builder.Kill(args[0]);
        return {};
    case Intrinsic::Dot: return builder.Dot(args[0], args[1]);
    case Intrinsic::Frac:
        if (!profile.hasFrc && !AllLiteral(args[0])) {
            diagnostics.Error(e.location, "frac is not supported on %s", profile.name);
            return args[0];
        }
        return builder.Unary(IrOpcode::Frc, args[0]);
    // Built from the reciprocal square root: for (3, 4) the dot is 25, rsq gives 0.2 and rcp gives
    // 5.
    case Intrinsic::Length: return builder.Unary(IrOpcode::Rcp, builder.Unary(IrOpcode::Rsq, builder.Dot(args[0], args[0])));
    case Intrinsic::Lerp: return builder.Lerp(args[0], args[1], args[2]);
    case Intrinsic::Max: return builder.Binary(IrOpcode::Max, args[0], args[1]);
    case Intrinsic::Min: return builder.Binary(IrOpcode::Min, args[0], args[1]);
    case Intrinsic::Normalize: {
        Value scale = builder.Unary(IrOpcode::Rsq, builder.Dot(args[0], args[0]));
        return builder.Multiply(args[0], Broadcast(scale, n));
    }
    case Intrinsic::Rcp: return builder.Unary(IrOpcode::Rcp, args[0]);
    case Intrinsic::Rsqrt: return builder.Unary(IrOpcode::Rsq, args[0]);
    case Intrinsic::Saturate: return builder.Saturate(args[0]);
    case Intrinsic::Sqrt: return builder.Unary(IrOpcode::Rcp, builder.Unary(IrOpcode::Rsq, args[0]));
    // The operands are swapped because step(edge, x) tests x >= edge; step(2, 3) is 1.
    case Intrinsic::Step: return builder.Select(Comparison::GreaterEqual, args[1], args[0], Ones(n), Zeros(n));
    case Intrinsic::Tex2D:
    case Intrinsic::Tex2DProj: {
        if (!RequirePixelShader(e.location, "texture sampling"))
            return Zeros(4);
        const Slot& sampler = args[0][0];
        if (sampler.reg.index >= profile.samplerRegisters) {
            diagnostics.Error(e.operands[0]->location, "sampler s%u is beyond the %u of %s", unsigned(sampler.reg.index),
                              unsigned(profile.samplerRegisters), profile.name);
            return Zeros(4);
        }
        return builder.Sample(e.intrinsic == Intrinsic::Tex2D ? IrOpcode::Texld : IrOpcode::Texldp, args[1], sampler);
    }
    default: break;
    }
    return Zeros(e.type->componentCount);
}

// Rows of a matrix times a column vector. When the rows lie in registers of
// their own this is one dot product per row; when the columns do (a
// column-major uniform) it is a sum of columns scaled by the vector's
// components (mul, then mad).
Value Lowerer::MatrixTimesVector(const std::vector<Value>& rows, const Value& vector)
{
    size_t rowCount = rows.size();
    size_t n = vector.size();
    std::vector<Value> columns(n);
    for (size_t j = 0; j < n; ++j) {
        for (size_t i = 0; i < rowCount; ++i)
            columns[j].push_back(rows[i][j]);
    }
    bool rowsInRegisters = true, columnsInRegisters = true;
    for (const Value& row : rows)
        rowsInRegisters &= InOneRegister(row);
    for (const Value& column : columns)
        columnsInRegisters &= InOneRegister(column);
    // The column form is used only when the rows are scattered and the columns are not; if neither
    // fits, dot products still work. Both agree: rows (1, 2) and (3, 4) times (5, 6) give 17 and
    // 39, as dots or as 5 * (1, 3) + 6 * (2, 4).
    if (!rowsInRegisters && columnsInRegisters) {
        Value sum = builder.Multiply(columns[0], Broadcast({vector[0]}, rowCount));
        for (size_t j = 1; j < n; ++j)
            sum = builder.MultiplyAdd(columns[j], Broadcast({vector[j]}, rowCount), sum);
        return sum;
    }
    Value result;
    for (const Value& row : rows)
        result.push_back(builder.Dot(row, vector)[0]);
    return result;
}

// Picks the product from the operand shapes. Where inner sizes differ, both sides are cut to the
// smaller one, so a float4x4 times a float3 uses the matrix's first three columns and still yields
// four components.
Value Lowerer::EvaluateMul(const Expr& e)
{
    const Expr& left = *e.operands[0];
    const Expr& right = *e.operands[1];
    if (e.operandType) {  // a scalar operand
        Value a = EvaluateAs(left, e.operandType);
        Value b = EvaluateAs(right, e.operandType);
        builder.SetLocation(e.location);
        return diagnostics.HasErrors() ? a : builder.Multiply(a, b);
    }
    Value a = Evaluate(left);
    Value b = Evaluate(right);
    if (diagnostics.HasErrors())
        return Zeros(e.type->componentCount);
    builder.SetLocation(e.location);
    const Type* ta = left.type;
    const Type* tb = right.type;
    auto rowOf = [](const Value& m, const Type* t, size_t i, size_t n) { return Slice(m, i * t->columns, n); };
    // Columns are gathered with a stride: column 1 of a four-column matrix is slots 1, 5, 9 and so
    // on.
    auto columnOf = [](const Value& m, const Type* t, size_t j, size_t n) {
        Value column;
        for (size_t i = 0; i < n; ++i)
            column.push_back(m[i * t->columns + j]);
        return column;
    };
    if (ta->IsVector() && tb->IsVector()) {
        size_t n = std::min(a.size(), b.size());
        return builder.Dot(Slice(a, 0, n), Slice(b, 0, n));
    }
    if (ta->IsMatrix() && tb->IsVector()) {
        size_t n = std::min<size_t>(ta->columns, b.size());
        std::vector<Value> rows;
        for (size_t i = 0; i < ta->rows; ++i)
            rows.push_back(rowOf(a, ta, i, n));
        return MatrixTimesVector(rows, Slice(b, 0, n));
    }
    if (ta->IsVector() && tb->IsMatrix()) {
        size_t n = std::min<size_t>(tb->rows, a.size());
        // A row vector times a matrix equals the transposed matrix times that vector, so the
        // columns are passed in place of the rows.
        std::vector<Value> columns;
        for (size_t j = 0; j < tb->columns; ++j)
            columns.push_back(columnOf(b, tb, j, n));
        return MatrixTimesVector(columns, Slice(a, 0, n));
    }
    // Matrix × matrix: each row of the left one times the right one.
    size_t n = std::min<size_t>(ta->columns, tb->rows);
    std::vector<Value> columns;
    for (size_t j = 0; j < tb->columns; ++j)
        columns.push_back(columnOf(b, tb, j, n));
    Value result;
    for (size_t i = 0; i < ta->rows; ++i) {
        // Row i of the product is row i of the left matrix times the right one, and appending the
        // rows keeps the row-by-row storage order.
        Value row = MatrixTimesVector(columns, rowOf(a, ta, i, n));
        result.insert(result.end(), row.begin(), row.end());
    }
    return result;
}

}  // namespace hlsl
