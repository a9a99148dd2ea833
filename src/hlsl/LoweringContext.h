// State shared by the two halves of lowering: statements and bindings
// (Lowering.cpp), expressions and intrinsics (LowerExpressions.cpp).
#pragma once

#include "hlsl/IrBuilder.h"
#include "hlsl/Lowering.h"
#include "hlsl/Value.h"

#include <unordered_map>

namespace hlsl {

// Loops are unrolled; all of them together may run this many iterations.
constexpr uint32_t maxLoopIterations = 4096;
// Slot copies that flattening if statements may cost.
constexpr uint64_t maxFlattenWork = 1u << 24;

class Lowerer {
public:
    Lowerer(const CheckedProgram& program, const TargetProfile& profile, IrProgram& ir, DiagnosticSink& diagnostics);
    void Run();

private:
    struct Frame {
        const FunctionSymbol* function = nullptr;
        Value returnValue;
        bool returned = false;
    };

    // A run of components of a variable that is an input or output leaf.
    struct Leaf {
        const Type* type;
        Semantic semantic;
        uint32_t offset;  // first slot in the variable
        SourceLocation location;
    };

    // ---- Lowering.cpp
    void BindUniforms();
    bool CollectLeaves(const Type* type, const std::string& semantic, SourceLocation location, uint32_t offset,
                       std::vector<Leaf>& leaves);
    void BindInputs(const Type* type, const std::string& semantic, SourceLocation location, Value& value);
    void WriteOutputs(const Type* type, const std::string& semantic, SourceLocation location, const Value& value,
                      const char* what);
    void InitializeStatics();
    bool Stopped() const;
    void LowerStatement(const Stmt& stmt);
    void LowerDeclarators(const Declaration& declaration);
    Value InitialValue(const Declarator& declarator, const Type* type);
    void LowerFor(const Stmt& stmt);
    void LowerIf(const Stmt& stmt);
    void MergeBranches(const Value& condition, std::unordered_map<const VariableSymbol*, Value>& thenStorage);
    bool RequirePixelShader(SourceLocation location, const char* what);
    bool RequireUnconditional(SourceLocation location, const char* what);

public:
    // ---- LowerExpressions.cpp (used by the statements too)
    Value Evaluate(const Expr& e);
    Value EvaluateAs(const Expr& e, const Type* type);
    Value Convert(const Value& value, const Type* from, const Type* to, SourceLocation location);
    Value CallFunction(const Expr& e);

private:
    Value Access(const Expr& e);
    std::vector<Slot*> LValue(const Expr& e);
    void Store(const Expr& target, const Value& value);
    bool ConstantIndex(const Expr& indexExpr, uint32_t count, const Expr& base, uint32_t& index);
    Value ConvertKinds(const Value& value, const std::vector<ScalarKind>& from, const std::vector<ScalarKind>& to,
                       SourceLocation location);
    Value ToBool(const Value& value, ScalarKind from, SourceLocation location);
    Value EvaluateUnary(const Expr& e);
    Value EvaluateBinary(const Expr& e);
    Value Arithmetic(BinaryOp op, const Value& a, const Value& b, const Type* type, SourceLocation location);
    Value EvaluateConditional(const Expr& e);
    Value EvaluateAssign(const Expr& e);
    Value EvaluateConstructor(const Expr& e);
    Value EvaluateIntrinsic(const Expr& e);
    Value EvaluateMul(const Expr& e);
    Value MatrixTimesVector(const std::vector<Value>& rows, const Value& vector);
    Value Ones(size_t size) const { return Value(size, Slot::Of(1.0f)); }
    Value Zeros(size_t size) const { return Value(size, Slot::Of(0.0f)); }

    const CheckedProgram& program;
    const TargetProfile& profile;
    IrProgram& ir;
    DiagnosticSink& diagnostics;
    IrBuilder builder;
    std::unordered_map<const VariableSymbol*, Value> storage;
    std::vector<Frame> frames;
    uint32_t loopIterations = 0;
    uint32_t runtimeIfDepth = 0;
    uint64_t flattenWork = 0;
};

// Scalar kind of every component of a type, in slot order.
void LeafKinds(const Type* type, std::vector<ScalarKind>& kinds);

}  // namespace hlsl
