/*
 * Walks the instructions backwards, keeping those with side effects or with a result read later,
 * then closes the gaps in order. Going backwards means readers are seen before the writers they
 * need.
 */
#include "hlsl/Passes.h"

#include <algorithm>

namespace hlsl {

void RemoveDeadCode(IrProgram& program)
{
    std::vector<uint8_t> live(program.tempCount, 0);
    auto& instructions = program.instructions;
    std::vector<bool> keep(instructions.size(), false);
    for (size_t i = instructions.size(); i-- > 0;) {
        IrInstruction& instruction = instructions[i];
        bool needed = HasSideEffect(instruction);
        if (!needed && instruction.dst.file == IrFile::Temp) {
            uint8_t used = live[instruction.dst.index] & instruction.writeMask;
            needed = used != 0;
            // Components are independent here, so a write of xyzw with only x live shrinks to x.
            // Other opcodes keep their mask.
            if (needed && IsComponentwise(instruction.op))
                instruction.writeMask = used;
        }
        if (!needed)
            continue;
        keep[i] = true;
        // Only kept instructions make their sources live.
        for (int s = 0; s < instruction.sourceCount; ++s) {
            const IrSource& source = instruction.sources[s];
            if (source.reg.file == IrFile::Temp)
                live[source.reg.index] |= ReadComponents(instruction, s);
        }
    }
    size_t kept = 0;
    for (size_t i = 0; i < instructions.size(); ++i) {
        if (keep[i])
            instructions[kept++] = instructions[i];
    }
    instructions.resize(kept);
}

}  // namespace hlsl
