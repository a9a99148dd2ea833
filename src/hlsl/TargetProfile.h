// The documented rules of each target: registers, instruction slots,
// read ports, the instructions and modifiers it has.
#pragma once

#include "hlsl/Ir.h"

#include <cstdint>

namespace hlsl {

enum class ShaderStage : uint8_t { Vertex, Pixel };

struct TargetProfile {
    const char* name;
    ShaderStage stage;
    uint32_t versionToken;
    uint32_t tempRegisters;
    uint32_t constantRegisters;
    uint32_t inputRegisters;  // ps_2_0: colour inputs v#; t# are texcoordRegisters
    uint32_t texcoordRegisters;  // ps_2_0 only
    uint32_t samplerRegisters;
    uint32_t outputTexcoords;    // vertex shaders: oT#
    // Slot limits; with a texture limit, arithmetic and texture
    // instructions count separately, otherwise all count against arithmeticSlots.
    uint32_t arithmeticSlots;
    uint32_t textureSlots;
    // Different registers of one file that one instruction may read.
    uint32_t constantReadPorts;
    uint32_t inputReadPorts;
    uint32_t texcoordReadPorts;
    bool hasCmp;          // cmp (pixel shaders)
    bool hasSetCompare;   // slt, sge (vertex shaders)
    bool hasLrp;
    bool hasAbs;          // the abs instruction
    bool hasSaturate;     // the _sat result modifier
    bool hasFrc;
    // Arithmetic sources may only use the identity or a replicate swizzle,
    // texture coordinates only the identity (ps_2_0).
    bool restrictedSwizzles;
    // Texture coordinates are t# registers without semantics (ps_2_0);
    // otherwise inputs are v# declared with their semantics.
    bool texcoordRegistersForInputs;
    // Instruction tokens carry their length (2.0 and later).
    bool instructionLength;
};

// Null for a profile that does not exist or is not supported.
const TargetProfile* FindProfile(const char* name);

// Slots one instruction takes on the target.
uint32_t InstructionSlots(const TargetProfile& profile, IrOpcode op);
bool IsTextureInstruction(IrOpcode op);

}  // namespace hlsl
