/*
 * Checks an instruction list against the slot counts of a target profile. One walk adds up the
 * slots and tracks, for each temporary, how long a chain of texture reads its value rests on; the
 * totals are compared with the limits afterwards. Instruction order matters, since a temporary's
 * depth must be recorded before it is read.
 */
#include "hlsl/Passes.h"

#include <algorithm>

namespace hlsl {
namespace {

// ps_2_0 allows four levels of dependent texture reads.
constexpr uint32_t maxDependentReads = 4;

}  // namespace

void CheckLimits(const IrProgram& program, const TargetProfile& profile, SourceLocation location, DiagnosticSink& diagnostics)
{
    uint32_t arithmetic = 0, texture = 0;
    // Texture reads that each temporary's value depends on.
    std::vector<uint32_t> readDepth(program.tempCount, 0);
    for (const IrInstruction& instruction : program.instructions) {
        // With zero textureSlots there is no separate texture budget, and texture instructions
        // count as arithmetic.
        bool isTexture = IsTextureInstruction(instruction.op);
        (isTexture && profile.textureSlots ? texture : arithmetic) += InstructionSlots(profile, instruction.op);
        uint32_t depth = 0;
        for (int s = 0; s < instruction.sourceCount; ++s) {
            if (instruction.sources[s].reg.file == IrFile::Temp)
                depth = std::max(depth, readDepth[instruction.sources[s].reg.index]);
        }
        if (instruction.op == IrOpcode::Texld || instruction.op == IrOpcode::Texldp) {
            ++depth;
            // Depth includes the read itself: a chain of four passes, the fifth read is reported
            // and ends the check.
            if (profile.textureSlots && depth > maxDependentReads) {
                diagnostics.Error(instruction.location, "texture read depends on more than %u texture reads in %s",
                                  unsigned(maxDependentReads - 1), profile.name);
                return;
            }
        }
        // A shallower write never lowers the depth: 3 followed by a write of depth 1 stays 3.
        if (instruction.dst.file == IrFile::Temp)
            readDepth[instruction.dst.index] = std::max(readDepth[instruction.dst.index], depth);
    }
    if (arithmetic > profile.arithmeticSlots) {
        diagnostics.Error(location, "shader needs %u %sinstruction slots, %s allows %u", unsigned(arithmetic),
                          profile.textureSlots ? "arithmetic " : "", profile.name, unsigned(profile.arithmeticSlots));
    }
    if (profile.textureSlots && texture > profile.textureSlots) {
        diagnostics.Error(location, "shader needs %u texture instruction slots, %s allows %u", unsigned(texture),
                          profile.name, unsigned(profile.textureSlots));
    }
}

}  // namespace hlsl
