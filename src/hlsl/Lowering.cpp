/*
 * Executes the entry function at compile time, with the current slots of each variable kept in
 * storage, where a slot is unset, a literal or a register component. Uniforms and inputs fill that
 * map first, statics follow, then the body is walked statement by statement, and the final slots
 * of out parameters and of the return value become outputs. Errors do not unwind: they go to the
 * diagnostic sink, which the steps test in order to stop. A run-time if works on copies of the map
 * and merges them, and a loop repeats its body while its condition stays literal.
 */
#include "hlsl/LoweringContext.h"

#include <algorithm>

namespace hlsl {
namespace {

// Constant registers a uniform takes: a column-major matrix one per column,
// a row-major one one per row; arrays and struct members start a new
// register per element.
uint32_t RegisterCount(const Type* type, bool rowMajor)
{
    // Struct members add up without packing: a float followed by a column-major float4x3 takes 1 +
    // 3 = 4 registers. BindUniforms reserves this many and LayoutUniform steps by the same count,
    // so the two must change together.
    switch (type->kind) {
    case TypeKind::Numeric: return type->IsMatrix() ? (rowMajor ? type->rows : type->columns) : 1;
    case TypeKind::Array: return type->arraySize * RegisterCount(type->element, rowMajor);
    case TypeKind::Struct: {
        uint32_t count = 0;
        for (const StructMember& member : type->structInfo->members)
            count += RegisterCount(member.type, rowMajor);
        return count;
    }
    case TypeKind::Sampler: return 1;
    case TypeKind::Void: break;
    }
    return 0;
}

// Appends one slot per component in row-by-row order, whatever the register layout, so later code
// can index a matrix without knowing how it is stored. In a float2x3 based at register 4, element
// [1][2] is slot 5 in both layouts; column-major storage finds it in register 6, component 1, and
// row-major storage in register 5, component 2.
void LayoutUniform(const Type* type, bool rowMajor, IrFile file, uint32_t base, Value& value)
{
    switch (type->kind) {
    case TypeKind::Numeric:
        for (uint32_t i = 0; i < type->rows; ++i) {
            for (uint32_t j = 0; j < type->columns; ++j) {
                if (!type->IsMatrix())
                    value.push_back(Slot::Of({file, base}, uint8_t(j)));
                else if (rowMajor)
                    value.push_back(Slot::Of({file, base + i}, uint8_t(j)));
                else
                    value.push_back(Slot::Of({file, base + j}, uint8_t(i)));
            }
        }
        break;
    // With four registers per element and a base of 10, element 2 starts at 10 + 2 * 4 = 18.
    case TypeKind::Array:
        for (uint32_t k = 0; k < type->arraySize; ++k)
            LayoutUniform(type->element, rowMajor, file, base + k * RegisterCount(type->element, rowMajor), value);
        break;
    case TypeKind::Struct:
        for (const StructMember& member : type->structInfo->members) {
            LayoutUniform(member.type, rowMajor, file, base, value);
            base += RegisterCount(member.type, rowMajor);
        }
        break;
    case TypeKind::Sampler: value.push_back(Slot::Of({IrFile::Sampler, base}, 0)); break;
    case TypeKind::Void: break;
    }
}

bool IsSamplerType(const Type* type)
{
    return type->kind == TypeKind::Sampler || (type->kind == TypeKind::Array && type->element->kind == TypeKind::Sampler);
}

}  // namespace

// Must visit components in the same order as LayoutUniform, because InitialValue matches these
// kinds with slots by position. A struct of a float2 and an int[2] gives Float, Float, Int, Int.
void LeafKinds(const Type* type, std::vector<ScalarKind>& kinds)
{
    switch (type->kind) {
    case TypeKind::Numeric: kinds.insert(kinds.end(), type->componentCount, type->scalar); break;
    case TypeKind::Array:
        for (uint32_t k = 0; k < type->arraySize; ++k)
            LeafKinds(type->element, kinds);
        break;
    case TypeKind::Struct:
        for (const StructMember& member : type->structInfo->members)
            LeafKinds(member.type, kinds);
        break;
    case TypeKind::Sampler: kinds.push_back(ScalarKind::Float); break;
    case TypeKind::Void: break;
    }
}

Lowerer::Lowerer(const CheckedProgram& program, const TargetProfile& profile, IrProgram& ir, DiagnosticSink& diagnostics)
    : program(program), profile(profile), ir(ir), diagnostics(diagnostics), builder(ir, profile, diagnostics)
{
}

// The order of the steps matters: registers are bound before code that reads them is lowered, and
// outputs are written after the body, when the slots have their final values. The checks in
// between keep later stages from running on incomplete bindings.
void Lowerer::Run()
{
    const FunctionSymbol& entry = *program.entryPoint;
    builder.SetLocation(entry.location);
    BindUniforms();
    if (diagnostics.HasErrors())
        return;
    // The entry frame has to exist before any statement is lowered, because Stopped reads
    // frames.back().
    Frame frame;
    frame.function = &entry;
    frames.push_back(frame);
    for (const VariableSymbol* parameter : entry.parameters) {
        // The slots start unset, so an out parameter that the body does not fill is caught later
        // by WriteOutputs.
        Value value(parameter->type->componentCount);
        if (parameter->isIn)
            BindInputs(parameter->type, parameter->semantic, parameter->location, value);
        storage[parameter] = value;
    }
    if (diagnostics.HasErrors())
        return;
    InitializeStatics();
    LowerStatement(*entry.body);
    if (diagnostics.HasErrors())
        return;
    if (entry.returnType->kind != TypeKind::Void && !frames.back().returned) {
        diagnostics.Error(entry.location, "'%s' does not return a value", entry.name.c_str());
        return;
    }
    builder.SetLocation(entry.location);
    for (const VariableSymbol* parameter : entry.parameters) {
        if (parameter->isOut)
            WriteOutputs(parameter->type, parameter->semantic, parameter->location, storage[parameter], parameter->name.c_str());
    }
    if (entry.returnType->kind != TypeKind::Void)
        WriteOutputs(entry.returnType, entry.returnSemantic, entry.location, frames.back().returnValue, "the return value");
    if (diagnostics.HasErrors())
        return;
    // Only POSITION with index 0 satisfies a vertex shader, while a colour output of any index
    // satisfies a pixel shader.
    bool writesPosition = false, writesColor = false;
    for (const IrOutput& output : ir.outputs) {
        writesPosition |= output.semantic == Semantic{SemanticUsage::Position, 0};
        writesColor |= output.semantic.usage == SemanticUsage::Color;
    }
    if (profile.stage == ShaderStage::Vertex && !writesPosition)
        diagnostics.Error(entry.location, "vertex shader does not write POSITION");
    if (profile.stage == ShaderStage::Pixel && !writesColor)
        diagnostics.Error(entry.location, "pixel shader does not write COLOR");
}

// Explicit bindings keep their registers; the others take the lowest free
// ones. Literals go above every register a uniform binds.
void Lowerer::BindUniforms()
{
    std::vector<bool> usedConstants(profile.constantRegisters, false);
    std::vector<bool> usedSamplers(profile.samplerRegisters, false);
    // Marks the whole range or nothing: the loop tests each register before std::fill runs, so a
    // refused uniform leaves the table unchanged. Errors point at the binding when it has a
    // location, otherwise at the uniform.
    auto claim = [&](std::vector<bool>& used, const VariableSymbol& uniform, uint32_t base, uint32_t count) {
        for (uint32_t r = base; r < base + count; ++r) {
            if (r >= used.size()) {
                diagnostics.Error(uniform.binding.location.line ? uniform.binding.location : uniform.location,
                                  "'%s' needs registers beyond the %u that %s has", uniform.name.c_str(),
                                  unsigned(used.size()), profile.name);
                return false;
            }
            if (used[r]) {
                diagnostics.Error(uniform.binding.location.line ? uniform.binding.location : uniform.location,
                                  "register of '%s' is already bound", uniform.name.c_str());
                return false;
            }
        }
        std::fill(used.begin() + base, used.begin() + base + count, true);
        return true;
    };
    std::vector<std::pair<const VariableSymbol*, uint32_t>> bases;
    // Bound uniforms first, then the others in declaration order.
    for (int pass = 0; pass < 2; ++pass) {
        for (const VariableSymbol* uniform : program.uniforms) {
            // ParseRegister sets file to 'c' or 's', so zero means that the source gave no
            // register.
            bool bound = uniform->binding.file != 0;
            if (bound != (pass == 0))
                continue;
            bool sampler = IsSamplerType(uniform->type);
            std::vector<bool>& used = sampler ? usedSamplers : usedConstants;
            uint32_t count = RegisterCount(uniform->type, uniform->isRowMajor);
            uint32_t base = uniform->binding.index;
            if (!bound) {
                base = 0;
                // First fit over consecutive registers: with 0 and 2 taken and a count of 2, bases
                // 0, 1 and 2 fail and 3 is chosen. If no gap fits, the loop ends with a range that
                // runs past the table, which claim refuses.
                while (base + count <= used.size() && std::find(used.begin() + base, used.begin() + base + count, true) != used.begin() + base + count)
                    ++base;
            }
            // Targets without samplers (vertex shaders) only refuse reading one.
            bool claimable = !sampler || profile.samplerRegisters != 0;
            if (claimable && !claim(used, *uniform, base, count))
                return;
            bases.push_back({uniform, base});
            // One past the highest constant register in use; base 4 with count 3 gives 7. The
            // maximum is needed because an unbound uniform can land in a gap below a bound one.
            if (!sampler)
                ir.uniformRegisterEnd = std::max(ir.uniformRegisterEnd, base + count);
        }
    }
    for (const auto& [uniform, base] : bases) {
        Value value;
        IrFile file = IsSamplerType(uniform->type) ? IrFile::Sampler : IrFile::Uniform;
        LayoutUniform(uniform->type, uniform->isRowMajor, file, base, value);
        storage[uniform] = value;
    }
}

// Inputs and outputs are scalars or vectors, alone or in arrays (one
// semantic index per element) or as struct members with semantics of their own.
bool Lowerer::CollectLeaves(const Type* type, const std::string& semantic, SourceLocation location, uint32_t offset,
                            std::vector<Leaf>& leaves)
{
    // The semantic passed in for a struct is ignored. The offset moves on by each member's
    // component count, so that leaves point into the flat Value of the whole variable.
    if (type->kind == TypeKind::Struct) {
        for (const StructMember& member : type->structInfo->members) {
            if (!CollectLeaves(member.type, member.semantic, member.location, offset, leaves))
                return false;
            offset += member.type->componentCount;
        }
        return true;
    }
    const Type* element = type->kind == TypeKind::Array ? type->element : type;
    uint32_t count = type->kind == TypeKind::Array ? type->arraySize : 1;
    if (!element->IsScalarOrVector()) {
        diagnostics.Error(location, "inputs and outputs of type %s are not supported", TypeName(type).c_str());
        return false;
    }
    Semantic parsed;
    if (semantic.empty()) {
        diagnostics.Error(location, "missing semantic");
        return false;
    }
    if (!ParseSemantic(semantic, parsed)) {
        diagnostics.Error(location, "unknown semantic '%s'", semantic.c_str());
        return false;
    }
    for (uint32_t k = 0; k < count; ++k) {
        // A float2 array of three with semantic index 1 at offset 4 yields indices 1, 2 and 3 at
        // offsets 4, 6 and 8.
        leaves.push_back({element, {parsed.usage, parsed.index + k}, offset, location});
        offset += element->componentCount;
    }
    return true;
}

// The value must already have one slot per component of the type, because slots are assigned by
// offset and not appended. The position of an entry in ir.inputs is also the register index its
// slots use, so entries must not be reordered afterwards.
void Lowerer::BindInputs(const Type* type, const std::string& semantic, SourceLocation location, Value& value)
{
    std::vector<Leaf> leaves;
    if (!CollectLeaves(type, semantic, location, 0, leaves))
        return;
    for (const Leaf& leaf : leaves) {
        // The list grows with each leaf, so this finds repeats within one parameter as well as
        // across parameters.
        for (const IrInput& input : ir.inputs) {
            if (input.semantic == leaf.semantic) {
                diagnostics.Error(leaf.location, "input semantic %s is used twice", SemanticName(leaf.semantic).c_str());
                return;
            }
        }
        uint32_t index = uint32_t(ir.inputs.size());
        ir.inputs.push_back({leaf.semantic, leaf.type->componentCount, leaf.location});
        for (uint32_t c = 0; c < leaf.type->componentCount; ++c)
            value[leaf.offset + c] = Slot::Of({IrFile::Input, index}, uint8_t(c));
    }
}

void Lowerer::WriteOutputs(const Type* type, const std::string& semantic, SourceLocation location, const Value& value,
                           const char* what)
{
    std::vector<Leaf> leaves;
    if (!CollectLeaves(type, semantic, location, 0, leaves))
        return;
    for (const Leaf& leaf : leaves) {
        for (const IrOutput& output : ir.outputs) {
            if (output.semantic == leaf.semantic) {
                diagnostics.Error(leaf.location, "output semantic %s is used twice", SemanticName(leaf.semantic).c_str());
                return;
            }
        }
        Value part(value.begin() + leaf.offset, value.begin() + leaf.offset + leaf.type->componentCount);
        // One missing component is enough to refuse the output: a float4 with only xyz assigned
        // fails here.
        for (const Slot& slot : part) {
            if (slot.kind == Slot::Kind::Unset) {
                diagnostics.Error(location, "%s is not completely written (%s)", what, SemanticName(leaf.semantic).c_str());
                return;
            }
        }
        if (profile.stage == ShaderStage::Pixel && leaf.semantic.usage == SemanticUsage::Color && part.size() != 4) {
            diagnostics.Error(leaf.location, "pixel shader colour output must be float4");
            return;
        }
        uint32_t index = uint32_t(ir.outputs.size());
        ir.outputs.push_back({leaf.semantic, leaf.type->componentCount, leaf.location});
        builder.WriteOutput(index, part);
    }
}

void Lowerer::InitializeStatics()
{
    // Each static is stored before the next one is evaluated, so the order of this list decides
    // what an initializer can see.
    for (const VariableSymbol* variable : program.statics) {
        const Declarator& declarator = *variable->declarator;
        builder.SetLocation(declarator.location);
        Value value = InitialValue(declarator, variable->type);
        // Statics without an initial value start at zero.
        for (Slot& slot : value) {
            if (slot.kind == Slot::Kind::Unset)
                slot = Slot::Of(0.0f);
        }
        storage[variable] = value;
    }
}

// A return ends only the innermost frame, whereas an error stops the whole lowering. The frame
// list must not be empty.
bool Lowerer::Stopped() const
{
    return diagnostics.HasErrors() || frames.back().returned;
}

bool Lowerer::RequirePixelShader(SourceLocation location, const char* what)
{
    if (profile.stage == ShaderStage::Pixel)
        return true;
    diagnostics.Error(location, "%s is not available in %s", what, profile.name);
    return false;
}

// A flattened if executes both branches, so a return or discard could not be confined to the
// branch it stands in. An if on a literal does not raise runtimeIfDepth and may contain them.
bool Lowerer::RequireUnconditional(SourceLocation location, const char* what)
{
    if (runtimeIfDepth == 0)
        return true;
    diagnostics.Error(location, "%s inside an if on a run-time condition is not supported", what);
    return false;
}

void Lowerer::LowerStatement(const Stmt& stmt)
{
    if (Stopped())
        return;
    builder.SetLocation(stmt.location);
    switch (stmt.kind) {
    case StmtKind::Block:
        for (const auto& child : stmt.children) {
            LowerStatement(*child);
            if (Stopped())
                break;
        }
        break;
    case StmtKind::Declaration: LowerDeclarators(*stmt.declaration); break;
    case StmtKind::Expression: Evaluate(*stmt.expr); break;
    case StmtKind::Return:
        if (!RequireUnconditional(stmt.location, "return"))
            break;
        if (stmt.expr)
            frames.back().returnValue = EvaluateAs(*stmt.expr, frames.back().function->returnType);
        frames.back().returned = true;
        break;
    case StmtKind::For: LowerFor(stmt); break;
    case StmtKind::If: LowerIf(stmt); break;
    case StmtKind::Discard:
        if (RequirePixelShader(stmt.location, "discard") && RequireUnconditional(stmt.location, "discard"))
            builder.Kill({Slot::Of(-1.0f)});
        break;
    case StmtKind::Empty: break;
    }
}

// Yields the slots of a declared variable from its initializer, its braced list or neither. With
// neither, the slots stay unset and the caller decides what that means: InitializeStatics turns
// them into zeros, LowerDeclarators keeps them.
Value Lowerer::InitialValue(const Declarator& declarator, const Type* type)
{
    if (declarator.initializer)
        return EvaluateAs(*declarator.initializer, type);
    if (!declarator.hasInitializerList)
        return Value(type->componentCount);
    Value components;
    std::vector<ScalarKind> from;
    // The items are joined into one flat list with their kinds kept in step. For a float4 set from
    // {uv, 0, 1} with a float2 uv, the parts give 2 + 1 + 1 = 4 components of kinds Float, Float,
    // Int, Int, to be converted to four Floats.
    for (const auto& item : declarator.initializerList) {
        Value part = Evaluate(*item);
        components.insert(components.end(), part.begin(), part.end());
        LeafKinds(item->type, from);
    }
    std::vector<ScalarKind> to;
    LeafKinds(type, to);
    return ConvertKinds(components, from, to, declarator.location);
}

void Lowerer::LowerDeclarators(const Declaration& declaration)
{
    for (const Declarator& declarator : declaration.declarators) {
        builder.SetLocation(declarator.location);
        Value value = InitialValue(declarator, declarator.symbol->type);
        // Stored before the next declarator is evaluated, so b can read a in float a = 1, b = a.
        // In an unrolled loop the declaration runs again on each pass and replaces the old slots.
        storage[declarator.symbol] = value;
        if (diagnostics.HasErrors())
            return;
    }
}

// Relies on the shape ParseFor builds: child 0 is the initialisation, child 1 the body. The
// condition is evaluated again before each pass and has to come out literal every time.
void Lowerer::LowerFor(const Stmt& stmt)
{
    LowerStatement(*stmt.children[0]);
    const Type* boolType = program.types.Scalar(ScalarKind::Bool);
    while (!Stopped()) {
        if (stmt.expr) {
            Value condition = EvaluateAs(*stmt.expr, boolType);
            if (diagnostics.HasErrors())
                return;
            if (!condition[0].IsLiteral()) {
                diagnostics.Error(stmt.expr->location, "loop condition must be known at compile time (loops are unrolled)");
                return;
            }
            if (condition[0].literal == 0)
                return;
        }
        // The counter belongs to the whole lowering, so nested loops add up: 64 outer passes with
        // 64 inner ones each count 64 + 4096 = 4160 and are refused. It also ends a loop that has
        // no condition.
        if (++loopIterations > maxLoopIterations) {
            diagnostics.Error(stmt.location, "loops run more than %u iterations", unsigned(maxLoopIterations));
            return;
        }
        LowerStatement(*stmt.children[1]);
        if (Stopped())
            return;
        if (stmt.step) {
            builder.SetLocation(stmt.step->location);
            Evaluate(*stmt.step);
        }
    }
}

// An if on a literal condition runs one branch. On a run-time condition both
// branches run, each on its own copy of the variables, and every component
// they leave different is selected by the condition.
void Lowerer::LowerIf(const Stmt& stmt)
{
    Value condition = EvaluateAs(*stmt.expr, program.types.Scalar(ScalarKind::Bool));
    if (diagnostics.HasErrors())
        return;
    if (condition[0].IsLiteral()) {
        if (condition[0].literal != 0)
            LowerStatement(*stmt.children[0]);
        else if (stmt.children.size() > 1)
            LowerStatement(*stmt.children[1]);
        return;
    }
    // Charges the cost before any copy is made. Fifty variables of four components add 2 * 50 + 2
    // * 200 = 500. The sum grows over the entire lowering, so an if inside an unrolled loop is
    // charged on each pass.
    flattenWork += 2 * storage.size();
    for (const auto& entry : storage)
        flattenWork += 2 * entry.second.size();
    if (flattenWork > maxFlattenWork) {
        diagnostics.Error(stmt.location, "too many if statements on run-time conditions");
        return;
    }
    auto before = storage;
    ++runtimeIfDepth;
    LowerStatement(*stmt.children[0]);
    // The result of the first branch is set aside and the saved state put back, so the else branch
    // starts from the same values.
    auto thenStorage = std::move(storage);
    storage = std::move(before);
    if (stmt.children.size() > 1)
        LowerStatement(*stmt.children[1]);
    --runtimeIfDepth;
    if (!diagnostics.HasErrors()) {
        builder.SetLocation(stmt.location);
        MergeBranches(condition, thenStorage);
    }
}

// On entry storage holds the state after the else branch, or the state before the if when there is
// none; on return it holds the merged state.
void Lowerer::MergeBranches(const Value& condition, std::unordered_map<const VariableSymbol*, Value>& thenStorage)
{
    for (auto& [variable, elseValue] : storage) {
        auto found = thenStorage.find(variable);
        // First stored in the else branch, so it is local to that branch. Variables first stored
        // in the other branch are not visited and vanish with thenStorage.
        if (found == thenStorage.end())
            continue;
        const Value& thenValue = found->second;
        // Differing components, four at a time.
        std::vector<size_t> differing;
        for (size_t i = 0; i < elseValue.size(); ++i) {
            if (!thenValue[i].SameAs(elseValue[i])) {
                if (thenValue[i].kind == Slot::Kind::Unset)
                    continue;
                if (elseValue[i].kind == Slot::Kind::Unset)
                    elseValue[i] = thenValue[i];  // reading it where the branch did not run is undefined anyway
                else
                    differing.push_back(i);
            }
        }
        // Six differing components become one selection of four and one of two.
        for (size_t start = 0; start < differing.size(); start += 4) {
            size_t count = std::min<size_t>(4, differing.size() - start);
            Value x, y;
            for (size_t k = 0; k < count; ++k) {
                x.push_back(thenValue[differing[start + k]]);
                y.push_back(elseValue[differing[start + k]]);
            }
            // x carries the values for a condition that is not zero and y the others; the single
            // condition slot is repeated to match their width.
            Value merged = builder.Select(Comparison::NotEqual, Broadcast(condition, count), Zeros(count), x, y);
            for (size_t k = 0; k < count; ++k)
                elseValue[differing[start + k]] = merged[k];
        }
    }
}

void Lower(const CheckedProgram& program, const TargetProfile& profile, IrProgram& ir, DiagnosticSink& diagnostics)
{
    Lowerer(program, profile, ir, diagnostics).Run();
}

}  // namespace hlsl
