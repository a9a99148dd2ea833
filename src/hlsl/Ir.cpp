/*
 * Converts between semantic names and usage/index pairs through one table, and answers what an
 * instruction reads. ReadPositions says which swizzle positions an opcode looks at, and
 * ReadComponents passes those through the swizzle to get components of the register. Both results
 * are 4-bit masks with bit 0 for x, so one is easily mistaken for the other.
 */
#include "hlsl/Ir.h"

#include <cctype>

namespace hlsl {
namespace {

const struct {
    SemanticUsage usage;
    const char* name;
} semanticNames[] = {
    {SemanticUsage::Position, "POSITION"}, {SemanticUsage::BlendWeight, "BLENDWEIGHT"},
    {SemanticUsage::BlendIndices, "BLENDINDICES"}, {SemanticUsage::Normal, "NORMAL"},
    {SemanticUsage::PointSize, "PSIZE"}, {SemanticUsage::TexCoord, "TEXCOORD"},
    {SemanticUsage::Tangent, "TANGENT"}, {SemanticUsage::Binormal, "BINORMAL"},
    {SemanticUsage::Color, "COLOR"}, {SemanticUsage::Fog, "FOG"}, {SemanticUsage::Depth, "DEPTH"},
};

}  // namespace

bool ParseSemantic(const std::string& name, Semantic& semantic)
{
    size_t digits = name.size();
    // The cast keeps a negative char away from isdigit, where it would be undefined behaviour.
    // COLOR12 splits here into COLOR and 12.
    while (digits > 0 && isdigit(uint8_t(name[digits - 1])))
        --digits;
    std::string base;
    for (size_t i = 0; i < digits; ++i)
        base += char(toupper(uint8_t(name[i])));
    // With at most three digits the index stays at 999 or below, so the sum further down cannot
    // overflow.
    if (name.size() - digits > 3)
        return false;
    semantic.index = 0;
    for (size_t i = digits; i < name.size(); ++i)
        semantic.index = semantic.index * 10 + uint32_t(name[i] - '0');
    for (const auto& entry : semanticNames) {
        if (base == entry.name) {
            semantic.usage = entry.usage;
            return true;
        }
    }
    return false;
}

std::string SemanticName(const Semantic& semantic)
{
    // The index is appended even when it is 0, so POSITION parsed and named again comes back as
    // POSITION0.
    for (const auto& entry : semanticNames) {
        if (entry.usage == semantic.usage)
            return entry.name + std::to_string(semantic.index);
    }
    return "?";
}

bool IsComponentwise(IrOpcode op)
{
    switch (op) {
    case IrOpcode::Dp3:
    case IrOpcode::Dp4:
    case IrOpcode::Rcp:
    case IrOpcode::Rsq:
    case IrOpcode::Texld:
    case IrOpcode::Texldp:
    case IrOpcode::Texkill: return false;
    default: return true;
    }
}

uint8_t ReadPositions(const IrInstruction& instruction, int source)
{
    switch (instruction.op) {
    case IrOpcode::Dp3: return 0x7;
    case IrOpcode::Dp4: return 0xF;
    case IrOpcode::Rcp:
    case IrOpcode::Rsq: return 0x1;
    // Source 1 is the sampler, which has no components to read.
    case IrOpcode::Texld: return source == 0 ? 0x3 : 0;
    case IrOpcode::Texldp: return source == 0 ? 0xF : 0;
    case IrOpcode::Texkill: return 0xF;
    default: return instruction.writeMask;
    }
}

// A Dp3 source with the swizzle z, z, x, w reads positions 0 to 2 (0x7), which hold z and x, so
// the result is 0x5.
uint8_t ReadComponents(const IrInstruction& instruction, int source)
{
    uint8_t positions = ReadPositions(instruction, source);
    uint8_t components = 0;
    for (int p = 0; p < 4; ++p) {
        if (positions & (1 << p))
            components |= uint8_t(1 << instruction.sources[source].swizzle[p]);
    }
    return components;
}

bool HasSideEffect(const IrInstruction& instruction)
{
    return instruction.op == IrOpcode::Texkill || instruction.dst.file == IrFile::Output;
}

IrSource Direct(IrRegister reg)
{
    IrSource source;
    source.reg = reg;
    return source;
}

IrSource Replicate(IrRegister reg, uint8_t component)
{
    IrSource source;
    source.reg = reg;
    for (uint8_t& s : source.swizzle)
        s = component;
    return source;
}

}  // namespace hlsl
