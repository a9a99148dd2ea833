#include "hlsl/Types.h"

namespace hlsl {
namespace {

const char* ScalarName(ScalarKind kind)
{
    switch (kind) {
    case ScalarKind::Bool: return "bool";
    case ScalarKind::Int: return "int";
    case ScalarKind::Float: return "float";
    }
    return "float";
}

}  // namespace

TypeTable::TypeTable()
{
    voidType.kind = TypeKind::Void;
    samplerType.kind = TypeKind::Sampler;
    samplerType.componentCount = 1;
    for (int k = 0; k < 3; ++k) {
        for (int size = 1; size <= 4; ++size) {
            Type& v = vectors[k][size - 1];
            v.kind = TypeKind::Numeric;
            v.scalar = ScalarKind(k);
            v.shape = size == 1 ? Shape::Scalar : Shape::Vector;
            v.columns = uint8_t(size);
            v.componentCount = uint32_t(size);
        }
        for (int r = 1; r <= 4; ++r) {
            for (int c = 1; c <= 4; ++c) {
                Type& m = numeric[k][r - 1][c - 1];
                m.kind = TypeKind::Numeric;
                m.scalar = ScalarKind(k);
                m.shape = Shape::Matrix;
                m.rows = uint8_t(r);
                m.columns = uint8_t(c);
                m.componentCount = uint32_t(r * c);
            }
        }
    }
}

const Type* TypeTable::Vector(ScalarKind kind, int size) const
{
    if (size < 1 || size > 4)
        return nullptr;
    return &vectors[int(kind)][size - 1];
}

const Type* TypeTable::Matrix(ScalarKind kind, int rows, int columns) const
{
    if (rows < 1 || rows > 4 || columns < 1 || columns > 4)
        return nullptr;
    return &numeric[int(kind)][rows - 1][columns - 1];
}

const Type* TypeTable::Numeric(ScalarKind kind, Shape shape, int rows, int columns) const
{
    if (shape == Shape::Matrix)
        return Matrix(kind, rows, columns);
    return Vector(kind, shape == Shape::Scalar ? 1 : columns);
}

const Type* TypeTable::WithScalar(const Type* type, ScalarKind kind) const
{
    return Numeric(kind, type->shape, type->rows, type->columns);
}

const Type* TypeTable::Array(const Type* element, uint32_t size)
{
    if (size == 0 || element->componentCount == 0 || size > maxTypeComponents / element->componentCount)
        return nullptr;
    for (const auto& owned : ownedTypes) {
        if (owned->kind == TypeKind::Array && owned->element == element && owned->arraySize == size)
            return owned.get();
    }
    auto type = std::make_unique<Type>();
    type->kind = TypeKind::Array;
    type->element = element;
    type->arraySize = size;
    type->componentCount = size * element->componentCount;
    ownedTypes.push_back(std::move(type));
    return ownedTypes.back().get();
}

const Type* TypeTable::Struct(std::unique_ptr<StructInfo> info)
{
    uint32_t count = 0;
    for (const StructMember& member : info->members) {
        count += member.type->componentCount;
        if (count > maxTypeComponents)
            return nullptr;
    }
    auto type = std::make_unique<Type>();
    type->kind = TypeKind::Struct;
    type->structInfo = info.get();
    type->componentCount = count;
    ownedStructs.push_back(std::move(info));
    ownedTypes.push_back(std::move(type));
    return ownedTypes.back().get();
}

const Type* TypeTable::FindBuiltin(const std::string& name) const
{
    if (name == "void")
        return Void();
    if (name == "sampler" || name == "sampler2D")
        return Sampler();
    if (name == "matrix")
        return Matrix(ScalarKind::Float, 4, 4);
    if (name == "vector")
        return Vector(ScalarKind::Float, 4);
    static const struct {
        const char* prefix;
        ScalarKind kind;
    } bases[] = {
        {"float", ScalarKind::Float}, {"half", ScalarKind::Float}, {"int", ScalarKind::Int},
        {"uint", ScalarKind::Int}, {"bool", ScalarKind::Bool},
    };
    for (const auto& base : bases) {
        size_t n = std::char_traits<char>::length(base.prefix);
        if (name.compare(0, n, base.prefix) != 0)
            continue;
        std::string rest = name.substr(n);
        if (rest.empty())
            return Scalar(base.kind);
        auto isSize = [](char c) { return c >= '1' && c <= '4'; };
        if (rest.size() == 1 && isSize(rest[0]))
            return Vector(base.kind, rest[0] - '0');
        if (rest.size() == 3 && isSize(rest[0]) && rest[1] == 'x' && isSize(rest[2]))
            return Matrix(base.kind, rest[0] - '0', rest[2] - '0');
    }
    return nullptr;
}

std::string TypeName(const Type* type)
{
    switch (type->kind) {
    case TypeKind::Void: return "void";
    case TypeKind::Sampler: return "sampler";
    case TypeKind::Struct: return type->structInfo->name;
    case TypeKind::Array: return TypeName(type->element) + "[" + std::to_string(type->arraySize) + "]";
    case TypeKind::Numeric: break;
    }
    std::string name = ScalarName(type->scalar);
    if (type->shape == Shape::Vector)
        name += std::to_string(type->columns);
    else if (type->shape == Shape::Matrix)
        name += std::to_string(type->rows) + "x" + std::to_string(type->columns);
    return name;
}

}  // namespace hlsl
