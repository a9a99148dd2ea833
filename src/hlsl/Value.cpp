#include "hlsl/Value.h"

#include <cstring>

namespace hlsl {

bool Slot::SameAs(const Slot& other) const
{
    if (kind != other.kind)
        return false;
    if (kind == Kind::Literal)
        return memcmp(&literal, &other.literal, sizeof(float)) == 0;
    return kind == Kind::Unset || (reg == other.reg && component == other.component);
}

bool AllLiteral(const Value& value)
{
    for (const Slot& slot : value) {
        if (!slot.IsLiteral())
            return false;
    }
    return !value.empty();
}

bool AllEqualTo(const Value& value, float literal)
{
    for (const Slot& slot : value) {
        if (!slot.IsLiteral() || slot.literal != literal)
            return false;
    }
    return !value.empty();
}

Value Broadcast(const Value& value, size_t size)
{
    if (value.size() == 1 && size != 1)
        return Value(size, value[0]);
    return value;
}

}  // namespace hlsl
