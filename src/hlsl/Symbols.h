// What names in a checked shader refer to: variables (uniforms, statics,
// parameters, locals) and user functions.
#pragma once

#include "hlsl/Ast.h"
#include "hlsl/Types.h"

#include <memory>
#include <string>
#include <vector>

namespace hlsl {

enum class StorageClass : uint8_t { Uniform, Static, Parameter, Local };

struct VariableSymbol {
    std::string name;
    SourceLocation location;
    const Type* type = nullptr;
    StorageClass storage = StorageClass::Local;
    bool isConst = false;
    bool isOut = false;        // parameters: out or inout
    bool isIn = true;          // parameters: in or inout
    bool isRowMajor = false;   // uniform matrices
    std::string semantic;      // parameters
    RegisterBinding binding;   // uniforms
    const Declarator* declarator = nullptr;  // statics: their initialiser
};

struct FunctionSymbol {
    std::string name;
    SourceLocation location;
    const Type* returnType = nullptr;
    std::string returnSemantic;
    std::vector<const VariableSymbol*> parameters;
    const Stmt* body = nullptr;
};

// Everything the checker resolved, owned in one place.
struct CheckedProgram {
    TypeTable types;
    std::vector<std::unique_ptr<VariableSymbol>> variables;
    std::vector<std::unique_ptr<FunctionSymbol>> functions;
    std::vector<const VariableSymbol*> uniforms;  // in declaration order
    std::vector<const VariableSymbol*> statics;   // in declaration order
    const FunctionSymbol* entryPoint = nullptr;
};

}  // namespace hlsl
