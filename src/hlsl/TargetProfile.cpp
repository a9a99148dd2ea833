#include "hlsl/TargetProfile.h"

#include <cstring>

namespace hlsl {
namespace {

// name, stage, version, r#, c#, v#, t#, s#, oT#, arithmetic, texture,
// c ports, v ports, t ports, cmp, slt/sge, lrp, abs, _sat, frc,
// restricted swizzles, t# inputs, instruction length
const TargetProfile profiles[] = {
    {"vs_1_1", ShaderStage::Vertex, 0xFFFE0101, 12, 96, 16, 0, 0, 8, 128, 0,
     1, 1, 0, false, true, false, false, false, false, false, false, false},
    {"vs_2_0", ShaderStage::Vertex, 0xFFFE0200, 12, 256, 16, 0, 0, 8, 256, 0,
     1, 1, 0, false, true, true, true, false, true, false, false, true},
    {"ps_2_0", ShaderStage::Pixel, 0xFFFF0200, 12, 32, 2, 8, 16, 0, 64, 32,
     2, 1, 1, true, false, true, true, true, true, true, true, true},
    {"ps_3_0", ShaderStage::Pixel, 0xFFFF0300, 32, 224, 10, 0, 16, 0, 512, 0,
     2, 1, 0, true, false, true, true, true, true, false, false, true},
};

}  // namespace

const TargetProfile* FindProfile(const char* name)
{
    for (const TargetProfile& profile : profiles) {
        if (strcmp(profile.name, name) == 0)
            return &profile;
    }
    return nullptr;
}

bool IsTextureInstruction(IrOpcode op)
{
    return op == IrOpcode::Texld || op == IrOpcode::Texldp || op == IrOpcode::Texkill;
}

uint32_t InstructionSlots(const TargetProfile& profile, IrOpcode op)
{
    switch (op) {
    case IrOpcode::Lrp: return 2;
    case IrOpcode::Frc: return profile.stage == ShaderStage::Vertex && !profile.instructionLength ? 3 : 1;
    default: return 1;
    }
}

}  // namespace hlsl
