// Values during lowering: every scalar component of a value (of any type,
// flattened in declaration order, matrices row by row) is a Slot that is
// either a literal or one component of an IR register. Assignments move
// slots, not data, so copies and swizzles cost no instruction.
#pragma once

#include "hlsl/Ir.h"

#include <vector>

namespace hlsl {

struct Slot {
    enum class Kind : uint8_t { Unset, Literal, Register };
    Kind kind = Kind::Unset;
    uint8_t component = 0;
    IrRegister reg;
    float literal = 0;

    static Slot Of(float value)
    {
        Slot slot;
        slot.kind = Kind::Literal;
        slot.literal = value;
        return slot;
    }
    static Slot Of(IrRegister reg, uint8_t component)
    {
        Slot slot;
        slot.kind = Kind::Register;
        slot.reg = reg;
        slot.component = component;
        return slot;
    }
    bool IsLiteral() const { return kind == Kind::Literal; }
    bool SameAs(const Slot& other) const;
};

using Value = std::vector<Slot>;

bool AllLiteral(const Value& value);
// True when every slot is the literal (−0 counts as 0).
bool AllEqualTo(const Value& value, float literal);
// size copies of a one-slot value, or the value itself.
Value Broadcast(const Value& value, size_t size);

}  // namespace hlsl
