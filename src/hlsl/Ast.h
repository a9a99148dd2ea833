// Syntax tree of a shader, as the parser builds it. Every node carries the
// location where it starts; the type checker fills in the fields marked
// "checked" (types, resolved names, swizzles) on the same nodes.
#pragma once

#include "hlsl/SourceLocation.h"
#include "hlsl/Types.h"

#include <memory>
#include <string>
#include <vector>

namespace hlsl {

struct VariableSymbol;
struct FunctionSymbol;

// A type as written: a built-in name ("float4", from "vector<float,4>"
// too) or a struct name.
struct TypeSpec {
    std::string name;
    SourceLocation location;
};

enum class ExprKind : uint8_t {
    Literal,      // literal
    Name,         // name
    Member,       // operands[0] . name: a struct member or a swizzle
    Index,        // operands[0] [ operands[1] ]
    Call,         // name ( operands ): a function or an intrinsic
    Constructor,  // typeSpec ( operands )
    Cast,         // ( typeSpec ) operands[0]
    Unary,        // unaryOp operands[0]
    Binary,       // operands[0] binaryOp operands[1]
    Conditional,  // operands[0] ? operands[1] : operands[2]
    Assign,       // operands[0] assignOp operands[1]
};

enum class UnaryOp : uint8_t { Negate, Plus, Not, PreIncrement, PreDecrement, PostIncrement, PostDecrement };

enum class BinaryOp : uint8_t {
    Add, Subtract, Multiply, Divide, Modulo,
    Less, Greater, LessEqual, GreaterEqual, Equal, NotEqual,
    LogicalAnd, LogicalOr,
};

// Plain "=" or a compound assignment with its arithmetic operator.
enum class AssignOp : uint8_t { Assign, Add, Subtract, Multiply, Divide };

enum class Intrinsic : uint8_t;

struct Expr {
    ExprKind kind = ExprKind::Literal;
    SourceLocation location;
    // Longest path to a leaf; bounded so that the recursive stages after the
    // parser stay within a small stack.
    uint32_t depth = 1;

    ScalarKind literalKind = ScalarKind::Float;
    float literalValue = 0;  // ints and bools too: every target computes in floats
    std::string name;
    TypeSpec typeSpec;
    UnaryOp unaryOp = UnaryOp::Negate;
    BinaryOp binaryOp = BinaryOp::Add;
    AssignOp assignOp = AssignOp::Assign;
    std::vector<std::unique_ptr<Expr>> operands;

    // Checked.
    const Type* type = nullptr;
    const VariableSymbol* variable = nullptr;  // Name
    const FunctionSymbol* function = nullptr;  // Call of a user function
    Intrinsic intrinsic{};                     // Call of an intrinsic, when function is null
    // Binary, Conditional, intrinsic calls: the type the operands are
    // converted to before the operation.
    const Type* operandType = nullptr;
    int memberIndex = -1;                      // Member of a struct
    uint8_t swizzle[4] = {0, 1, 2, 3};         // Member that is a swizzle
    uint8_t swizzleLength = 0;                 // 0: not a swizzle
};

// Register binding of a global: "register(c4)" or "register(s0)".
struct RegisterBinding {
    char file = 0;  // 0 when there is none
    uint32_t index = 0;
    SourceLocation location;
};

struct Declarator {
    std::string name;
    SourceLocation location;
    std::unique_ptr<Expr> arraySize;  // null: not an array
    std::string semantic;
    RegisterBinding binding;
    std::unique_ptr<Expr> initializer;
    // "= { a, b, c }": flattened component initialisers.
    std::vector<std::unique_ptr<Expr>> initializerList;
    bool hasInitializerList = false;

    const VariableSymbol* symbol = nullptr;  // checked
};

// Qualifiers of declarations and parameters.
struct Qualifiers {
    bool isIn = false;
    bool isOut = false;
    bool isConst = false;
    bool isUniform = false;
    bool isStatic = false;
    bool isRowMajor = false;
    bool isColumnMajor = false;
};

struct Declaration {
    SourceLocation location;
    Qualifiers qualifiers;
    TypeSpec typeSpec;
    std::vector<Declarator> declarators;
};

enum class StmtKind : uint8_t { Block, Declaration, Expression, Return, For, If, Discard, Empty };

struct Stmt {
    StmtKind kind = StmtKind::Empty;
    SourceLocation location;
    // Block: its statements. For: [init, body]. If: [then] or [then, else].
    std::vector<std::unique_ptr<Stmt>> children;
    std::unique_ptr<Declaration> declaration;
    // Expression statement, return value, for condition, if condition.
    std::unique_ptr<Expr> expr;
    std::unique_ptr<Expr> step;  // For
};

struct StructMemberDecl {
    SourceLocation location;
    TypeSpec typeSpec;
    std::string name;
    std::unique_ptr<Expr> arraySize;
    std::string semantic;
};

struct StructDecl {
    SourceLocation location;
    std::string name;
    std::vector<StructMemberDecl> members;
    const Type* type = nullptr;  // checked
};

struct ParameterDecl {
    SourceLocation location;
    Qualifiers qualifiers;
    TypeSpec typeSpec;
    std::string name;
    std::unique_ptr<Expr> arraySize;
    std::string semantic;
};

struct FunctionDecl {
    SourceLocation location;
    TypeSpec returnType;
    std::string name;
    std::vector<ParameterDecl> parameters;
    std::string returnSemantic;
    std::unique_ptr<Stmt> body;
    const FunctionSymbol* symbol = nullptr;  // checked
};

struct TopLevelItem {
    std::unique_ptr<StructDecl> structDecl;
    std::unique_ptr<FunctionDecl> function;
    std::unique_ptr<Declaration> global;
};

struct TranslationUnit {
    std::vector<TopLevelItem> items;  // in source order
};

}  // namespace hlsl
