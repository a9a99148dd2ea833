// Types of the shader language: numeric scalars, vectors and matrices of
// bool, int or float; structs; one-dimensional arrays; samplers; void.
// Types are interned by a TypeTable and compared by pointer.
#pragma once

#include "hlsl/SourceLocation.h"

#include <memory>
#include <string>
#include <vector>

namespace hlsl {

enum class ScalarKind : uint8_t { Bool, Int, Float };
enum class TypeKind : uint8_t { Void, Numeric, Struct, Array, Sampler };
enum class Shape : uint8_t { Scalar, Vector, Matrix };

struct Type;

struct StructMember {
    std::string name;
    const Type* type = nullptr;
    std::string semantic;  // empty when the member has none
    SourceLocation location;
};

struct StructInfo {
    std::string name;
    std::vector<StructMember> members;
};

struct Type {
    TypeKind kind = TypeKind::Void;
    // Numeric types: a vector has `columns` components; a matrix has
    // rows × columns; a scalar has one.
    ScalarKind scalar = ScalarKind::Float;
    Shape shape = Shape::Scalar;
    uint8_t rows = 1;
    uint8_t columns = 1;
    // Arrays.
    const Type* element = nullptr;
    uint32_t arraySize = 0;
    // Structs.
    const StructInfo* structInfo = nullptr;
    // Scalars and flattened components of everything (samplers count one).
    uint32_t componentCount = 0;

    bool IsNumeric() const { return kind == TypeKind::Numeric; }
    bool IsScalar() const { return IsNumeric() && shape == Shape::Scalar; }
    bool IsVector() const { return IsNumeric() && shape == Shape::Vector; }
    bool IsMatrix() const { return IsNumeric() && shape == Shape::Matrix; }
    // Scalar or vector: what fits in one register.
    bool IsScalarOrVector() const { return IsNumeric() && shape != Shape::Matrix; }
};

// Larger types are refused: they cannot fit in any target's registers and
// would only make the compiler do unbounded work.
constexpr uint32_t maxTypeComponents = 4096;

class TypeTable {
public:
    TypeTable();
    const Type* Void() const { return &voidType; }
    const Type* Sampler() const { return &samplerType; }
    const Type* Scalar(ScalarKind kind) const { return Numeric(kind, Shape::Scalar, 1, 1); }
    const Type* Vector(ScalarKind kind, int size) const;  // size 1 is the scalar
    const Type* Matrix(ScalarKind kind, int rows, int columns) const;
    const Type* Numeric(ScalarKind kind, Shape shape, int rows, int columns) const;
    // Same shape, another scalar kind.
    const Type* WithScalar(const Type* type, ScalarKind kind) const;
    // Null when the array would be too large.
    const Type* Array(const Type* element, uint32_t size);
    // Null when the struct would be too large.
    const Type* Struct(std::unique_ptr<StructInfo> info);
    // Built-in type names: float, float3, float4x4, half2, int, bool4,
    // matrix, vector, sampler, sampler2D, void. Null when not one.
    const Type* FindBuiltin(const std::string& name) const;

private:
    Type voidType;
    Type samplerType;
    Type numeric[3][4][4];  // [scalar kind][rows - 1][columns - 1] for matrices
    Type vectors[3][4];     // [scalar kind][size - 1]; size 1 is the scalar
    std::vector<std::unique_ptr<Type>> ownedTypes;
    std::vector<std::unique_ptr<StructInfo>> ownedStructs;
};

// "float4", "float4x4", "VS_INPUT", "float3[8]" for messages.
std::string TypeName(const Type* type);

}  // namespace hlsl
