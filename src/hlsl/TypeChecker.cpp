/*
 * Checks a parsed translation unit in one pass in source order and fills a CheckedProgram with the
 * symbols it finds. Declarations go into scopes or into the struct and function tables, and
 * function bodies are walked statement by statement down to their expressions, where types are
 * worked out from the operands upward and written into the tree. Since names are entered as they
 * are met, a use must follow its declaration. Errors go to the diagnostic sink and a failed
 * expression gets a null type, which callers take as a sign to stop without a second message. The
 * entry point is looked up last, once the sink holds no errors.
 */
#include "hlsl/TypeChecker.h"

#include "hlsl/Intrinsics.h"

#include <algorithm>
#include <map>

namespace hlsl {

// Implicit conversion rule, also used for casts, assignments, arguments and returns. It looks at
// shape alone: the scalar kind is not compared, so int3 to float3 and float3 to int3 both pass.
// Sizes may shrink but not grow: float4 to float3 is accepted, float3 to float4 is not.
bool CanConvert(const Type* from, const Type* to)
{
    // Types are compared by address, so this relies on the TypeTable handing out one object per
    // type. The test has to come first: it is the sole way for structs, arrays and samplers to
    // convert, as the next test turns non-numeric types away.
    if (from == to)
        return true;
    if (!from->IsNumeric() || !to->IsNumeric())
        return false;
    // A scalar spreads over the components of the target, whether that is a vector or a matrix.
    if (from->IsScalar())
        return true;
    if (to->IsScalar())
        return true;  // the first component
    if (from->IsVector() && to->IsVector())
        return to->columns <= from->columns;
    // Both dimensions must fit: float4x4 to float3x3 drops a row and a column, while float2x4 to
    // float3x3 fails on the rows even though it has columns to spare.
    if (from->IsMatrix() && to->IsMatrix())
        return to->rows <= from->rows && to->columns <= from->columns;
    return false;
}

namespace {

// Turns a member name into component indices, and returns false when it is not a swizzle of a
// value with the given number of components. "bgr" on a float3 gives 2, 1, 0 and length 3; "z" on
// a float2 fails because index 2 is not below 2. length is written on success alone, but swizzle
// may hold partial results after a failure.
bool ParseSwizzle(const std::string& name, uint32_t available, uint8_t swizzle[4], uint8_t& length)
{
    if (name.empty() || name.size() > 4)
        return false;
    const char* sets[] = {"xyzw", "rgba"};
    // The name has to match within a single set, so "xg" fails in both. Entries written during a
    // failed attempt are overwritten when the next set succeeds, as it starts again from index 0.
    for (const char* set : sets) {
        bool ok = true;
        for (size_t i = 0; i < name.size() && ok; ++i) {
            // The search is bounded to the four letters, so the terminating zero of the set is not
            // matched.
            const char* p = std::char_traits<char>::find(set, 4, name[i]);
            if (!p || uint32_t(p - set) >= available)
                ok = false;
            else
                swizzle[i] = uint8_t(p - set);
        }
        if (ok) {
            length = uint8_t(name.size());
            return true;
        }
    }
    return false;
}

// Holds the state of one checking pass. Run opens the global scope and leaves it open, so an
// instance is meant for a single Run. Symbols are owned by the CheckedProgram and types by its
// TypeTable; the maps here hold plain pointers to them and can go away with the checker.
class Checker {
public:
    Checker(CheckedProgram& program, DiagnosticSink& diagnostics)
        : program(program), types(program.types), diagnostics(diagnostics)
    {
    }

    void Run(TranslationUnit& unit, const char* entryPoint)
    {
        // This first scope is the global one. NameTaken recognises it by the scope count being 1,
        // so the scopes pushed for functions and statements must be popped again before the next
        // top-level item.
        scopes.emplace_back();
        for (TopLevelItem& item : unit.items) {
            if (item.structDecl)
                CheckStruct(*item.structDecl);
            else if (item.global)
                CheckGlobal(*item.global);
            else if (item.function)
                CheckFunction(*item.function);
        }
        // Declarations are checked to the end even after an error, so one run reports as much as
        // it can. With errors present the entry point is not assigned here, and no message about a
        // missing one is added to them.
        if (diagnostics.HasErrors())
            return;
        auto found = functions.find(entryPoint);
        if (found == functions.end()) {
            // There is no source position for a function that was not found, so the start of the
            // source is given.
            diagnostics.Error({1, 1}, "entry point '%s' not found", entryPoint);
            return;
        }
        program.entryPoint = found->second;
    }

private:
    // ---- scopes

    struct Scope {
        std::map<std::string, const VariableSymbol*> variables;
    };

    // Searches from the innermost scope outward, so a local hides a parameter or global of the
    // same name. Returns null without a message; CheckName chooses the wording.
    const VariableSymbol* FindVariable(const std::string& name) const
    {
        for (auto scope = scopes.rbegin(); scope != scopes.rend(); ++scope) {
            auto found = scope->variables.find(name);
            if (found != scope->variables.end())
                return found->second;
        }
        return nullptr;
    }

    // Tests the current scope alone, which is what permits shadowing. At global level variables,
    // functions and structs share one set of names; inside a function a local may reuse the name
    // of a function or struct.
    bool NameTaken(const std::string& name) const
    {
        return scopes.back().variables.count(name) || (scopes.size() == 1 && (functions.count(name) || structs.count(name)));
    }

    // Enters a variable into the innermost scope, or reports a redefinition and returns null. The
    // caller fills in the remaining fields, such as isConst and semantic, through the returned
    // pointer.
    VariableSymbol* Declare(const std::string& name, SourceLocation location, const Type* type, StorageClass storage)
    {
        if (NameTaken(name)) {
            diagnostics.Error(location, "redefinition of '%s'", name.c_str());
            return nullptr;
        }
        auto symbol = std::make_unique<VariableSymbol>();
        symbol->name = name;
        symbol->location = location;
        symbol->type = type;
        symbol->storage = storage;
        // The address is taken before ownership moves to program.variables. The symbol is a
        // separate heap object, so the pointer stays valid when that list grows and after the
        // scope has been popped, which the names resolved in the tree depend on.
        VariableSymbol* raw = symbol.get();
        program.variables.push_back(std::move(symbol));
        scopes.back().variables[name] = raw;
        return raw;
    }

    // ---- types

    const Type* ResolveType(const TypeSpec& spec)
    {
        // Built-in names are tried first and would hide a struct of the same name, which is why
        // CheckStruct refuses such names.
        if (const Type* builtin = types.FindBuiltin(spec.name))
            return builtin;
        auto found = structs.find(spec.name);
        if (found != structs.end())
            return found->second;
        diagnostics.Error(spec.location, "unknown type '%s'", spec.name.c_str());
        return nullptr;
    }

    // The element type wrapped in an array when there is a size.
    const Type* WithArraySize(const Type* element, Expr* size, SourceLocation location)
    {
        // A null element means that ResolveType has already reported an error, so it is passed on
        // silently. Without a size the element type itself is the result.
        if (!element || !size)
            return element;
        if (size->kind != ExprKind::Literal || size->literalKind != ScalarKind::Int) {
            diagnostics.Error(size->location, "array size must be an integer literal");
            return nullptr;
        }
        if (element->kind == TypeKind::Void) {
            diagnostics.Error(location, "array of void");
            return nullptr;
        }
        // A size below 1 is refused before the conversion to unsigned, and types.Array can refuse
        // by returning null as well. Both cases end in the same message: "float a[0]" reports size
        // 0.
        const Type* array = size->literalValue >= 1 ? types.Array(element, uint32_t(size->literalValue)) : nullptr;
        if (!array)
            diagnostics.Error(size->location, "invalid array size %.0f", double(size->literalValue));
        return array;
    }

    // Type of a variable, parameter or struct member, with void ruled out. Null means that the
    // error has been reported. Function return types go through ResolveType directly, since void
    // is valid there.
    const Type* VariableType(const TypeSpec& spec, Expr* arraySize, SourceLocation location)
    {
        const Type* type = WithArraySize(ResolveType(spec), arraySize, location);
        if (type && type->kind == TypeKind::Void) {
            diagnostics.Error(location, "variable of type void");
            return nullptr;
        }
        return type;
    }

    // ---- declarations

    void CheckStruct(StructDecl& decl)
    {
        // Structs are declared at global level, so NameTaken covers global variables and functions
        // too.
        if (NameTaken(decl.name) || types.FindBuiltin(decl.name)) {
            diagnostics.Error(decl.location, "redefinition of '%s'", decl.name.c_str());
            return;
        }
        auto info = std::make_unique<StructInfo>();
        info->name = decl.name;
        for (StructMemberDecl& m : decl.members) {
            const Type* type = VariableType(m.typeSpec, m.arraySize.get(), m.location);
            // One bad member abandons the struct, leaving its name unregistered, so later uses of
            // it are reported as an unknown type.
            if (!type)
                return;
            for (const StructMember& other : info->members) {
                if (other.name == m.name) {
                    diagnostics.Error(m.location, "redefinition of member '%s'", m.name.c_str());
                    return;
                }
            }
            info->members.push_back({m.name, type, m.semantic, m.location});
        }
        decl.type = types.Struct(std::move(info));
        if (!decl.type) {
            diagnostics.Error(decl.location, "struct '%s' is too large", decl.name.c_str());
            return;
        }
        // The name becomes known after its members have been resolved, so a struct cannot contain
        // itself: the inner use is reported as an unknown type.
        structs[decl.name] = decl.type;
    }

    // Checks the variables of one global declaration. Those marked static become statics with an
    // optional initial value; the others become uniforms, which may carry a register binding. A
    // failed declarator is skipped and the ones after it are still checked.
    void CheckGlobal(Declaration& declaration)
    {
        const Qualifiers& q = declaration.qualifiers;
        if (q.isIn || q.isOut) {
            diagnostics.Error(declaration.location, "in and out apply to parameters only");
            return;
        }
        for (Declarator& d : declaration.declarators) {
            const Type* type = VariableType(declaration.typeSpec, d.arraySize.get(), d.location);
            if (!type)
                continue;
            StorageClass storage = q.isStatic ? StorageClass::Static : StorageClass::Uniform;
            VariableSymbol* symbol = Declare(d.name, d.location, type, storage);
            if (!symbol)
                continue;
            // Uniforms count as const whether or not the source says so. IsLValue reads this flag,
            // so it is what stops a shader from assigning to a uniform.
            symbol->isConst = q.isConst || storage == StorageClass::Uniform;
            symbol->isRowMajor = q.isRowMajor;
            symbol->binding = d.binding;
            // The symbol points into the syntax tree, as function->body does, so the translation
            // unit must stay alive and unmoved for as long as these pointers are used.
            symbol->declarator = &d;
            d.symbol = symbol;
            if (storage == StorageClass::Uniform) {
                if (d.initializer || d.hasInitializerList)
                    diagnostics.Error(d.location, "initial values of uniforms are not supported");
                // Register s accepts one sampler or a one-dimensional array of samplers. An error
                // here does not drop the uniform: it is still listed, so later uses of the name
                // resolve.
                if (d.binding.file == 's' && type != types.Sampler() && !(type->kind == TypeKind::Array && type->element == types.Sampler()))
                    diagnostics.Error(d.binding.location, "register s is for samplers");
                if (d.binding.file == 'c' && !IsNumericData(type))
                    diagnostics.Error(d.binding.location, "register c is for numeric uniforms");
                program.uniforms.push_back(symbol);
            } else {
                CheckInitializer(d, type);
                program.statics.push_back(symbol);
            }
        }
    }

    // True when the type consists of numbers all the way down. Arrays are judged by their element
    // and structs by their members, so one sampler member makes a whole struct non-numeric; a
    // struct without members passes.
    static bool IsNumericData(const Type* type)
    {
        if (type->kind == TypeKind::Array)
            return IsNumericData(type->element);
        if (type->kind == TypeKind::Struct) {
            for (const StructMember& m : type->structInfo->members) {
                if (!IsNumericData(m.type))
                    return false;
            }
            return true;
        }
        return type->IsNumeric();
    }

    // Checks an initial value against the declared type; with neither form present it does
    // nothing. A single expression follows the conversion rule, whereas a brace list is matched by
    // its total number of components and not item by item.
    void CheckInitializer(Declarator& d, const Type* type)
    {
        if (d.initializer) {
            if (CheckExpr(*d.initializer))
                RequireConversion(*d.initializer, type);
        } else if (d.hasInitializerList) {
            uint32_t components = 0;
            for (auto& item : d.initializerList) {
                if (!CheckExpr(*item))
                    return;
                if (!item->type->IsNumeric() && item->type->kind != TypeKind::Array) {
                    diagnostics.Error(item->location, "initialiser lists take numeric values");
                    return;
                }
                // Items are counted by component, so a float3 can be filled from a float2 and a
                // scalar: 2 + 1 = 3. The total must match exactly; a list of one scalar does not
                // spread over a vector.
                components += item->type->componentCount;
            }
            if (!IsNumericData(type) || components != type->componentCount)
                diagnostics.Error(d.location, "initialiser list of %u components for '%s' of type %s", components,
                                  d.name.c_str(), TypeName(type).c_str());
        }
    }

    // Builds the symbol for a function and checks its body. Names are unique, with no overloading,
    // and an intrinsic's name is refused as well, so a call by name has one meaning.
    void CheckFunction(FunctionDecl& decl)
    {
        if (NameTaken(decl.name) || FindIntrinsic(decl.name) != Intrinsic::None) {
            diagnostics.Error(decl.location, "redefinition of '%s'", decl.name.c_str());
            return;
        }
        auto function = std::make_unique<FunctionSymbol>();
        function->name = decl.name;
        function->location = decl.location;
        function->returnType = ResolveType(decl.returnType);
        function->returnSemantic = decl.returnSemantic;
        function->body = decl.body.get();
        // Parameters get a scope of their own. A body that is a block opens another one inside it,
        // so a local there may hide a parameter.
        scopes.emplace_back();
        for (ParameterDecl& p : decl.parameters) {
            const Type* type = VariableType(p.typeSpec, p.arraySize.get(), p.location);
            if (!type)
                continue;
            VariableSymbol* symbol = Declare(p.name, p.location, type, StorageClass::Parameter);
            if (!symbol)
                continue;
            symbol->isConst = p.qualifiers.isConst;
            symbol->isOut = p.qualifiers.isOut;
            // A parameter with neither qualifier is an input. With out alone isIn is false, and
            // with in and out together both flags are set, which makes CheckUserCall test the
            // conversion in both directions.
            symbol->isIn = p.qualifiers.isIn || !p.qualifiers.isOut;
            symbol->semantic = p.semantic;
            symbol->isRowMajor = p.qualifiers.isRowMajor;
            if (p.qualifiers.isUniform) {
                diagnostics.Error(p.location, "uniform parameters are not supported");
            }
            function->parameters.push_back(symbol);
        }
        currentFunction = function.get();
        // The body is skipped when the return type did not resolve. CheckReturn relies on this: it
        // reads currentFunction->returnType without a null test.
        if (function->returnType && decl.body)
            CheckStatement(*decl.body);
        currentFunction = nullptr;
        scopes.pop_back();
        decl.symbol = function.get();
        // Registered after the body has been checked, so a function that calls itself gets an
        // unknown identifier error. Errors in the body do not prevent registration, which keeps
        // later calls from being reported as unknown.
        functions[decl.name] = function.get();
        program.functions.push_back(std::move(function));
    }

    // ---- statements

    void CheckStatement(Stmt& stmt)
    {
        switch (stmt.kind) {
        case StmtKind::Block:
            // The statements of a block share this scope, so a declaration is visible to the
            // statements after it and ends with the block.
            scopes.emplace_back();
            for (auto& child : stmt.children)
                CheckStatement(*child);
            scopes.pop_back();
            break;
        case StmtKind::Declaration: CheckLocal(*stmt.declaration); break;
        case StmtKind::Expression:
            if (stmt.expr)
                CheckExpr(*stmt.expr);
            break;
        case StmtKind::Return: CheckReturn(stmt); break;
        case StmtKind::For:
            // The outer scope holds the loop variable for the condition, the step and the body.
            // children[0] is the initial statement and children[1] the body, and both must be
            // present.
            scopes.emplace_back();
            CheckStatement(*stmt.children[0]);
            if (stmt.expr)
                CheckCondition(*stmt.expr);
            if (stmt.step)
                CheckExpr(*stmt.step);
            // The body has a further scope, so a body that is a lone declaration does not clash
            // with the loop variable.
            scopes.emplace_back();
            CheckStatement(*stmt.children[1]);
            scopes.pop_back();
            scopes.pop_back();
            break;
        case StmtKind::If:
            CheckCondition(*stmt.expr);
            for (auto& child : stmt.children) {
                // Each branch has its own scope even without braces, so a name declared as the
                // sole statement of one branch is not visible in the other or after the if.
                scopes.emplace_back();
                CheckStatement(*child);
                scopes.pop_back();
            }
            break;
        case StmtKind::Discard:
        case StmtKind::Empty: break;
        }
    }

    // Any scalar kind will do as a condition, so an int or a float passes. A comparison of vectors
    // yields a bool vector and is refused here.
    void CheckCondition(Expr& condition)
    {
        if (CheckExpr(condition) && !condition.type->IsScalar())
            diagnostics.Error(condition.location, "condition must be a scalar, not %s", TypeName(condition.type).c_str());
    }

    void CheckLocal(Declaration& declaration)
    {
        const Qualifiers& q = declaration.qualifiers;
        if (q.isIn || q.isOut || q.isUniform || q.isStatic) {
            diagnostics.Error(declaration.location, "qualifier not allowed on a local variable");
            return;
        }
        for (Declarator& d : declaration.declarators) {
            const Type* type = VariableType(declaration.typeSpec, d.arraySize.get(), d.location);
            if (!type)
                continue;
            // Covers a sampler and an array of samplers, the same two forms that register s
            // accepts for globals.
            if (type->kind == TypeKind::Sampler || (type->kind == TypeKind::Array && type->element->kind == TypeKind::Sampler)) {
                diagnostics.Error(d.location, "local samplers are not supported");
                continue;
            }
            if (d.binding.file)
                diagnostics.Error(d.binding.location, "register binding on a local variable");
            // The initialiser is checked before the name exists: "float x = x;" reads an outer x.
            CheckInitializer(d, type);
            // The variable is declared even if its initial value was wrong, so later uses do not
            // add unknown identifier errors.
            VariableSymbol* symbol = Declare(d.name, d.location, type, StorageClass::Local);
            if (!symbol)
                continue;
            symbol->isConst = q.isConst;
            symbol->declarator = &d;
            d.symbol = symbol;
            if (q.isConst && !d.initializer && !d.hasInitializerList)
                diagnostics.Error(d.location, "const variable '%s' needs an initial value", d.name.c_str());
        }
    }

    void CheckReturn(Stmt& stmt)
    {
        const Type* expected = currentFunction->returnType;
        if (!stmt.expr) {
            if (expected->kind != TypeKind::Void)
                diagnostics.Error(stmt.location, "return needs a value of type %s", TypeName(expected).c_str());
            return;
        }
        // A null type means that the expression has already been reported, and RequireConversion
        // needs a type to work with.
        if (!CheckExpr(*stmt.expr))
            return;
        if (expected->kind == TypeKind::Void)
            diagnostics.Error(stmt.location, "void function returns a value");
        else
            RequireConversion(*stmt.expr, expected);
    }

    // ---- expressions

    bool RequireConversion(const Expr& e, const Type* to)
    {
        if (CanConvert(e.type, to))
            return true;
        diagnostics.Error(e.location, "cannot convert from %s to %s", TypeName(e.type).c_str(), TypeName(to).c_str());
        return false;
    }

    // The common type of two numeric operands: the larger scalar kind, the
    // shape of the non-scalar one, vectors and matrices truncated to the
    // smaller size. Null (and an error) when they do not combine.
    const Type* CombineTypes(const Expr& at, const Type* a, const Type* b, bool arithmetic)
    {
        if (!a->IsNumeric() || !b->IsNumeric()) {
            diagnostics.Error(at.location, "operands of type %s and %s do not combine", TypeName(a).c_str(), TypeName(b).c_str());
            return nullptr;
        }
        // std::max compares the enumerators by value, so the result depends on the order in which
        // ScalarKind is declared.
        ScalarKind kind = std::max(a->scalar, b->scalar);
        // Arithmetic on two bools is done as int, so bool3 + bool3 gives int3. Comparisons and
        // conditionals pass false here and keep bool.
        if (arithmetic && kind == ScalarKind::Bool)
            kind = ScalarKind::Int;
        if (a->IsScalar())
            return types.WithScalar(b, kind);
        if (b->IsScalar())
            return types.WithScalar(a, kind);
        // Truncation applies to both sides alike: float4 + float3 gives float3. A vector with a
        // matrix falls through to the error below.
        if (a->IsVector() && b->IsVector())
            return types.Vector(kind, std::min(a->columns, b->columns));
        if (a->IsMatrix() && b->IsMatrix())
            return types.Matrix(kind, std::min(a->rows, b->rows), std::min(a->columns, b->columns));
        diagnostics.Error(at.location, "operands of type %s and %s do not combine", TypeName(a).c_str(), TypeName(b).c_str());
        return nullptr;
    }

    // Decides whether an expression can be written to. Members and indices lead back to the
    // variable they select from, so a part of a const variable is refused too. Needs an expression
    // that has been checked, since it reads the variable and swizzle set by CheckName and
    // CheckMember.
    bool IsLValue(const Expr& e, bool allowConstructor) const
    {
        switch (e.kind) {
        case ExprKind::Name:
            return e.variable && !e.variable->isConst;
        case ExprKind::Member:
            // A zero length means a struct member, not a swizzle. A repeated component would be
            // given two values at once, so v.xy can be assigned and v.xx cannot.
            if (e.swizzleLength) {
                for (int i = 0; i < e.swizzleLength; ++i) {
                    for (int j = 0; j < i; ++j) {
                        if (e.swizzle[i] == e.swizzle[j])
                            return false;
                    }
                }
            }
            return IsLValue(*e.operands[0], false);
        case ExprKind::Index:
            return IsLValue(*e.operands[0], false);
        // A constructor can be a target when every argument can be written to, as in float2(a, b)
        // = v. Only the outermost level may be one: the recursive calls pass false.
        case ExprKind::Constructor:
            if (!allowConstructor)
                return false;
            for (const auto& operand : e.operands) {
                if (!IsLValue(*operand, false))
                    return false;
            }
            return true;
        default:
            return false;
        }
    }

    bool RequireLValue(const Expr& e, bool allowConstructor)
    {
        if (IsLValue(e, allowConstructor))
            return true;
        diagnostics.Error(e.location, "cannot assign to this expression");
        return false;
    }

    // Stores the type in the node and returns whether there is one. Parents read the types of
    // their operands from the nodes, so operands have to pass through here first.
    bool CheckExpr(Expr& e)
    {
        e.type = CheckExprType(e);
        return e.type != nullptr;
    }

    const Type* CheckExprType(Expr& e)
    {
        switch (e.kind) {
        case ExprKind::Literal: return types.Scalar(e.literalKind);
        case ExprKind::Name: return CheckName(e);
        case ExprKind::Member: return CheckMember(e);
        case ExprKind::Index: return CheckIndex(e);
        case ExprKind::Call: return CheckCall(e);
        case ExprKind::Constructor: return CheckConstructor(e);
        case ExprKind::Cast: return CheckCast(e);
        case ExprKind::Unary: return CheckUnary(e);
        case ExprKind::Binary: return CheckBinary(e);
        case ExprKind::Conditional: return CheckConditional(e);
        case ExprKind::Assign: return CheckAssign(e);
        }
        return nullptr;
    }

    bool CheckOperands(Expr& e)
    {
        bool ok = true;
        // CheckExpr stands to the left of && so that it runs for each operand. With the order
        // reversed, the first failure would leave the remaining operands unchecked.
        for (auto& operand : e.operands)
            ok = CheckExpr(*operand) && ok;
        return ok;
    }

    const Type* CheckName(Expr& e)
    {
        e.variable = FindVariable(e.name);
        if (!e.variable) {
            if (functions.count(e.name) || FindIntrinsic(e.name) != Intrinsic::None)
                diagnostics.Error(e.location, "function '%s' used as a value", e.name.c_str());
            else
                diagnostics.Error(e.location, "unknown identifier '%s'", e.name.c_str());
            return nullptr;
        }
        return e.variable->type;
    }

    const Type* CheckMember(Expr& e)
    {
        if (!CheckOperands(e))
            return nullptr;
        const Type* base = e.operands[0]->type;
        if (base->kind == TypeKind::Struct) {
            const auto& members = base->structInfo->members;
            for (size_t i = 0; i < members.size(); ++i) {
                if (members[i].name == e.name) {
                    // The position in the member list is recorded, so the member need not be
                    // looked up by name again.
                    e.memberIndex = int(i);
                    return members[i].type;
                }
            }
            diagnostics.Error(e.location, "'%s' has no member '%s'", TypeName(base).c_str(), e.name.c_str());
            return nullptr;
        }
        // The result keeps the scalar kind and takes its size from the number of letters: .xyz of
        // an int4 is an int3. Letters may repeat, so a result can be longer than its source, as
        // with .xxyy of a float2.
        if (base->IsScalarOrVector() && ParseSwizzle(e.name, base->columns, e.swizzle, e.swizzleLength))
            return types.Vector(base->scalar, e.swizzleLength);
        diagnostics.Error(e.location, "invalid swizzle or member '%s' of %s", e.name.c_str(), TypeName(base).c_str());
        return nullptr;
    }

    const Type* CheckIndex(Expr& e)
    {
        if (!CheckOperands(e))
            return nullptr;
        const Type* base = e.operands[0]->type;
        const Type* index = e.operands[1]->type;
        if (!index->IsScalar()) {
            diagnostics.Error(e.operands[1]->location, "index must be a scalar, not %s", TypeName(index).c_str());
            return nullptr;
        }
        if (base->kind == TypeKind::Array)
            return base->element;
        if (base->IsVector())
            return types.Scalar(base->scalar);
        // Indexing a matrix selects a row, whose length is the number of columns: m[0] of a
        // float4x3 is a float3.
        if (base->IsMatrix())
            return types.Vector(base->scalar, base->columns);
        diagnostics.Error(e.location, "%s cannot be indexed", TypeName(base).c_str());
        return nullptr;
    }

    const Type* CheckConstructor(Expr& e)
    {
        // The type is resolved before the operands are checked, so errors in both are reported
        // together.
        const Type* type = ResolveType(e.typeSpec);
        if (!CheckOperands(e) || !type)
            return nullptr;
        if (!type->IsNumeric()) {
            diagnostics.Error(e.location, "cannot construct a value of type %s", TypeName(type).c_str());
            return nullptr;
        }
        uint32_t components = 0;
        for (const auto& operand : e.operands) {
            if (!operand->type->IsNumeric()) {
                diagnostics.Error(operand->location, "constructor argument of type %s", TypeName(operand->type).c_str());
                return nullptr;
            }
            components += operand->type->componentCount;
        }
        // A single scalar fills the whole type, so float4(0) passes with 1 component for 4.
        // Otherwise the counts must be equal: float4(v.xyz, 1) has 3 + 1 = 4. The size test
        // protects the access to operands[0] when there are no arguments.
        bool splat = e.operands.size() == 1 && e.operands[0]->type->IsScalar();
        if (components != type->componentCount && !splat) {
            diagnostics.Error(e.location, "%s constructor needs %u components, %u given", TypeName(type).c_str(),
                              type->componentCount, components);
            return nullptr;
        }
        return type;
    }

    const Type* CheckCast(Expr& e)
    {
        const Type* type = ResolveType(e.typeSpec);
        if (!CheckOperands(e) || !type)
            return nullptr;
        // An explicit cast allows no more than an implicit conversion does: a float4 can be cast
        // to float3, but not the reverse.
        if (!CanConvert(e.operands[0]->type, type)) {
            diagnostics.Error(e.location, "cannot cast from %s to %s", TypeName(e.operands[0]->type).c_str(), TypeName(type).c_str());
            return nullptr;
        }
        return type;
    }

    const Type* CheckUnary(Expr& e)
    {
        if (!CheckOperands(e))
            return nullptr;
        const Type* type = e.operands[0]->type;
        if (!type->IsNumeric()) {
            diagnostics.Error(e.location, "operand of type %s", TypeName(type).c_str());
            return nullptr;
        }
        switch (e.unaryOp) {
        case UnaryOp::Not: return types.WithScalar(type, ScalarKind::Bool);
        case UnaryOp::Negate:
        case UnaryOp::Plus:
            // A sign turns a bool into an int of the same shape; other kinds keep their type.
            return type->scalar == ScalarKind::Bool ? types.WithScalar(type, ScalarKind::Int) : type;
        // The remaining operators modify their operand, so it must be assignable, and a
        // constructor is not accepted as the target.
        default:
            if (!RequireLValue(*e.operands[0], false))
                return nullptr;
            if (type->scalar == ScalarKind::Bool) {
                diagnostics.Error(e.location, "cannot increment a bool");
                return nullptr;
            }
            return type;
        }
    }

    const Type* CheckBinary(Expr& e)
    {
        if (!CheckOperands(e))
            return nullptr;
        const Type* a = e.operands[0]->type;
        const Type* b = e.operands[1]->type;
        // Relies on BinaryOp listing the arithmetic operators first, with Modulo as the last of
        // them. An arithmetic operator added after it would be typed as a comparison.
        bool arithmetic = e.binaryOp <= BinaryOp::Modulo;
        const Type* common = CombineTypes(e, a, b, arithmetic);
        if (!common)
            return nullptr;
        if (e.binaryOp == BinaryOp::LogicalAnd || e.binaryOp == BinaryOp::LogicalOr)
            common = types.WithScalar(common, ScalarKind::Bool);
        // operandType is the type the operands are brought to, which can differ from the result:
        // for float3 < float it is float3, while the result is bool3.
        e.operandType = common;
        return arithmetic ? common : types.WithScalar(common, ScalarKind::Bool);
    }

    const Type* CheckConditional(Expr& e)
    {
        if (!CheckOperands(e))
            return nullptr;
        const Type* condition = e.operands[0]->type;
        const Type* a = e.operands[1]->type;
        const Type* b = e.operands[2]->type;
        if (!condition->IsNumeric()) {
            diagnostics.Error(e.operands[0]->location, "condition of type %s", TypeName(condition).c_str());
            return nullptr;
        }
        if (!a->IsNumeric() || !b->IsNumeric()) {
            // Structs, arrays and other non-numeric values can be chosen between if both branches
            // have the same type. The condition must then be a scalar, as there are no components
            // to choose one by one.
            if (a == b && condition->IsScalar()) {
                e.operandType = a;
                return a;
            }
            diagnostics.Error(e.location, "branches of type %s and %s do not combine", TypeName(a).c_str(), TypeName(b).c_str());
            return nullptr;
        }
        const Type* common = CombineTypes(e, a, b, false);
        // A vector condition takes part with its shape alone. It is given the kind of the branches
        // first, so it cannot change the result's kind: a bool2 condition with float4 branches
        // gives float2, and a bool3 condition with two float scalars gives float3.
        if (common && !condition->IsScalar())
            common = CombineTypes(e, common, types.WithScalar(condition, common->scalar), false);
        e.operandType = common;
        return common;
    }

    const Type* CheckAssign(Expr& e)
    {
        if (!CheckOperands(e))
            return nullptr;
        Expr& target = *e.operands[0];
        Expr& value = *e.operands[1];
        // A constructor as the target is accepted for plain assignment; compound forms such as +=
        // pass false and refuse it.
        if (!RequireLValue(target, e.assignOp == AssignOp::Assign))
            return nullptr;
        if (e.assignOp != AssignOp::Assign) {
            const Type* common = CombineTypes(e, target.type, value.type, true);
            if (!common)
                return nullptr;
            // A compound assignment computes in the common type and converts back. For an int i,
            // "i *= 0.5" computes in float and the result returns to int. A float3 += float2
            // fails, because the common float2 cannot grow back to float3.
            e.operandType = common;
            if (!CanConvert(common, target.type)) {
                diagnostics.Error(e.location, "cannot convert from %s to %s", TypeName(common).c_str(), TypeName(target.type).c_str());
                return nullptr;
            }
        } else if (!RequireConversion(value, target.type)) {
            return nullptr;
        }
        return target.type;
    }

    // ---- calls

    const Type* CheckCall(Expr& e)
    {
        if (!CheckOperands(e))
            return nullptr;
        // User functions come first, but CheckFunction refuses the names of intrinsics, so the
        // order does not decide between two candidates.
        auto found = functions.find(e.name);
        if (found != functions.end())
            return CheckUserCall(e, *found->second);
        e.intrinsic = FindIntrinsic(e.name);
        if (e.intrinsic == Intrinsic::None) {
            diagnostics.Error(e.location, "unknown identifier '%s'", e.name.c_str());
            return nullptr;
        }
        int arity = IntrinsicArity(e.intrinsic);
        // CheckIntrinsic reads operands by fixed position without testing how many there are, so
        // the count has to be settled here.
        if (int(e.operands.size()) != arity) {
            diagnostics.Error(e.location, "'%s' takes %d argument%s, %d given", e.name.c_str(), arity, arity == 1 ? "" : "s",
                              int(e.operands.size()));
            return nullptr;
        }
        return CheckIntrinsic(e);
    }

    const Type* CheckUserCall(Expr& e, const FunctionSymbol& function)
    {
        e.function = &function;
        if (e.operands.size() != function.parameters.size()) {
            diagnostics.Error(e.location, "'%s' takes %d arguments, %d given", e.name.c_str(), int(function.parameters.size()),
                              int(e.operands.size()));
            return nullptr;
        }
        for (size_t i = 0; i < e.operands.size(); ++i) {
            const VariableSymbol& parameter = *function.parameters[i];
            const Expr& argument = *e.operands[i];
            // An input converts from argument to parameter, an output from parameter to argument,
            // and a parameter that is both needs the two to hold. A float4 passed to an in-out
            // float3 is refused: it converts going in, but float3 cannot grow back to float4.
            if (parameter.isIn && !RequireConversion(argument, parameter.type))
                return nullptr;
            if (parameter.isOut) {
                if (!RequireLValue(argument, false))
                    return nullptr;
                if (!CanConvert(parameter.type, argument.type)) {
                    diagnostics.Error(argument.location, "cannot convert from %s to %s", TypeName(parameter.type).c_str(),
                                      TypeName(argument.type).c_str());
                    return nullptr;
                }
            }
        }
        // Null when the function's return type did not resolve. That was reported at its
        // declaration, so the call fails without another message.
        return function.returnType;
    }

    bool RequireNumeric(const Expr& e)
    {
        for (const auto& operand : e.operands) {
            if (!operand->type->IsNumeric()) {
                diagnostics.Error(operand->location, "'%s' does not take an argument of type %s", e.name.c_str(),
                                  TypeName(operand->type).c_str());
                return false;
            }
        }
        return true;
    }

    const Type* Floats(const Type* type) { return types.WithScalar(type, ScalarKind::Float); }

    // Types an intrinsic call once its operands have been checked and counted. Where operandType
    // is set, it gives the type the arguments are brought to, apart from the returned result type.
    // The texture functions are handled ahead of the others because their sampler argument would
    // fail RequireNumeric.
    const Type* CheckIntrinsic(Expr& e)
    {
        const Type* floatType = types.Scalar(ScalarKind::Float);
        switch (e.intrinsic) {
        case Intrinsic::Tex2D:
        case Intrinsic::Tex2DProj: {
            if (e.operands[0]->type != types.Sampler()) {
                diagnostics.Error(e.operands[0]->location, "'%s' needs a sampler", e.name.c_str());
                return nullptr;
            }
            const Type* coordinates = types.Vector(ScalarKind::Float, e.intrinsic == Intrinsic::Tex2D ? 2 : 4);
            // A scalar has to be refused explicitly, since the conversion rule would spread it
            // over the coordinates. Longer vectors are truncated, so tex2D takes the first two
            // components of a float4.
            if (!e.operands[1]->type->IsVector()) {
                diagnostics.Error(e.operands[1]->location, "texture coordinates must be a vector, not %s",
                                  TypeName(e.operands[1]->type).c_str());
                return nullptr;
            }
            if (!RequireConversion(*e.operands[1], coordinates))
                return nullptr;
            e.operandType = coordinates;
            return types.Vector(ScalarKind::Float, 4);
        }
        default: break;
        }
        if (!RequireNumeric(e))
            return nullptr;
        const Type* a = e.operands[0]->type;
        switch (e.intrinsic) {
        case Intrinsic::Abs:
            // abs keeps the kind of its argument, with bool raised to int, while the functions
            // below work in float.
            e.operandType = a->scalar == ScalarKind::Bool ? types.WithScalar(a, ScalarKind::Int) : a;
            return e.operandType;
        case Intrinsic::Frac:
        case Intrinsic::Rcp:
        case Intrinsic::Rsqrt:
        case Intrinsic::Saturate:
        case Intrinsic::Sqrt:
            e.operandType = Floats(a);
            return e.operandType;
        case Intrinsic::Clip:
            if (a->IsMatrix()) {
                diagnostics.Error(e.location, "'clip' takes a scalar or a vector");
                return nullptr;
            }
            e.operandType = Floats(a);
            // This is the void type and not null, so the call counts as a successful expression
            // without a value.
            return types.Void();
        case Intrinsic::Normalize:
        case Intrinsic::Length:
            if (!a->IsScalarOrVector()) {
                diagnostics.Error(e.location, "'%s' takes a vector", e.name.c_str());
                return nullptr;
            }
            e.operandType = Floats(a);
            return e.intrinsic == Intrinsic::Length ? floatType : e.operandType;
        case Intrinsic::Max:
        case Intrinsic::Min:
        case Intrinsic::Step:
            e.operandType = CombineTypes(e, a, e.operands[1]->type, true);
            if (e.operandType && e.intrinsic == Intrinsic::Step)
                e.operandType = Floats(e.operandType);
            return e.operandType;
        case Intrinsic::Lerp:
        case Intrinsic::Clamp: {
            const Type* ab = CombineTypes(e, a, e.operands[1]->type, true);
            // The third operand is combined with the result of the first two, so the smallest
            // vector decides the size while scalars adapt. lerp of two float3 values and a float
            // gives float3; lerp on ints becomes float, whereas clamp on ints stays int.
            const Type* abc = ab ? CombineTypes(e, ab, e.operands[2]->type, true) : nullptr;
            e.operandType = abc && e.intrinsic == Intrinsic::Lerp ? Floats(abc) : abc;
            return e.operandType;
        }
        case Intrinsic::Dot: {
            const Type* b = e.operands[1]->type;
            if (a->IsMatrix() || b->IsMatrix()) {
                diagnostics.Error(e.location, "'dot' takes vectors");
                return nullptr;
            }
            // Two vectors use the smaller size, so float4 with float3 sums 3 products. A scalar is
            // spread to the size of the other operand instead, which is why the larger size is
            // taken in that case: a scalar with a float3 also gives 3.
            int size = std::min(a->columns, b->columns);
            if (a->IsScalar() || b->IsScalar())
                size = std::max(a->columns, b->columns);
            e.operandType = types.Vector(ScalarKind::Float, size);
            return floatType;
        }
        case Intrinsic::Mul: return CheckMul(e);
        default: break;
        }
        return nullptr;
    }

    // mul(a, b): a scalar times anything; vector × matrix; matrix × vector;
    // matrix × matrix; vector · vector. Inner sizes that differ are
    // truncated to the smaller one, as in HLSL.
    const Type* CheckMul(Expr& e)
    {
        const Type* a = e.operands[0]->type;
        const Type* b = e.operands[1]->type;
        // Int is the lower limit, so products of bools are typed as int, matching the arithmetic
        // rule in CombineTypes.
        ScalarKind kind = std::max(std::max(a->scalar, b->scalar), ScalarKind::Int);
        // With a scalar the product is taken per component and the operands share one type. The
        // cases below leave operandType alone, since their operands can differ in shape.
        if (a->IsScalar() || b->IsScalar()) {
            e.operandType = CombineTypes(e, a, b, true);
            return e.operandType;
        }
        // Unlike dot, which returns float, this keeps the common kind: two int3 values give an
        // int.
        if (a->IsVector() && b->IsVector())
            return types.Scalar(kind);
        // A float4 with a float4x3 gives a float3, from the matrix's 3 columns.
        if (a->IsVector())  // row vector × matrix: one value per column
            return types.Vector(kind, b->columns);
        // A float3x4 with a float4 gives a float3, from the matrix's 3 rows.
        if (b->IsVector())  // matrix × column vector: one value per row
            return types.Vector(kind, a->rows);
        return types.Matrix(kind, a->rows, b->columns);
    }

    CheckedProgram& program;
    TypeTable& types;
    DiagnosticSink& diagnostics;
    std::vector<Scope> scopes;
    std::map<std::string, const Type*> structs;
    std::map<std::string, const FunctionSymbol*> functions;
    // Set while a function body is being checked and null otherwise; CheckReturn reads the
    // expected type from it.
    const FunctionSymbol* currentFunction = nullptr;
};

}  // namespace

// Entry point of the pass. The checker is a temporary, so what remains afterwards is the filled
// program, the annotated tree and the diagnostics. Callers should consult the diagnostics before
// using the program, which can be partly filled after an error.
void CheckTypes(TranslationUnit& unit, const char* entryPoint, CheckedProgram& program, DiagnosticSink& diagnostics)
{
    Checker(program, diagnostics).Run(unit, entryPoint);
}

}  // namespace hlsl
