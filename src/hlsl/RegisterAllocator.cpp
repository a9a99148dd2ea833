/*
 * Two passes over the instruction list replace virtual temporary numbers with physical ones. The
 * first finds each temporary's last use, and the second assigns registers, rewrites operands in
 * place and releases registers at that last use. Every temporary must be written before it is
 * read, because the source loop looks up its register unchecked.
 */
#include "hlsl/RegisterAllocator.h"

#include <algorithm>

namespace hlsl {

void AllocateRegisters(IrProgram& program, const TargetProfile& profile, SourceLocation location, DiagnosticSink& diagnostics)
{
    constexpr uint32_t unassigned = ~0u;
    auto& instructions = program.instructions;
    // Last instruction that reads or writes each temporary.
    std::vector<size_t> lastUse(program.tempCount, 0);
    // Ascending order lets later uses overwrite earlier ones, leaving the highest index.
    for (size_t i = 0; i < instructions.size(); ++i) {
        const IrInstruction& instruction = instructions[i];
        for (int s = 0; s < instruction.sourceCount; ++s) {
            if (instruction.sources[s].reg.file == IrFile::Temp)
                lastUse[instruction.sources[s].reg.index] = i;
        }
        if (instruction.dst.file == IrFile::Temp)
            lastUse[instruction.dst.index] = i;
    }
    std::vector<uint32_t> physical(program.tempCount, unassigned);
    std::vector<bool> busy;
    uint32_t needed = 0;
    for (size_t i = 0; i < instructions.size(); ++i) {
        IrInstruction& instruction = instructions[i];
        // Runs before the sources release theirs: with t0 in r0 and t1 in r1, add t2, t0, t1 puts
        // t2 in r2, and r0 is free for the next instruction. Later writes keep the register.
        if (instruction.dst.file == IrFile::Temp && physical[instruction.dst.index] == unassigned) {
            uint32_t r = 0;
            while (r < busy.size() && busy[r])
                ++r;
            if (r == busy.size())
                busy.push_back(false);
            busy[r] = true;
            physical[instruction.dst.index] = r;
            needed = std::max(needed, r + 1);
        }
        for (int s = 0; s < instruction.sourceCount; ++s) {
            IrRegister& reg = instruction.sources[s].reg;
            if (reg.file != IrFile::Temp)
                continue;
            // Saved because the operand's index is overwritten next, while lastUse is indexed by
            // virtual number.
            uint32_t temp = reg.index;
            reg.index = physical[temp];
            if (lastUse[temp] == i)
                busy[physical[temp]] = false;
        }
        if (instruction.dst.file == IrFile::Temp) {
            uint32_t temp = instruction.dst.index;
            instruction.dst.index = physical[temp];
            // Written and never read afterwards: free at once.
            if (lastUse[temp] == i)
                busy[physical[temp]] = false;
        }
    }
    // From here on this counts physical registers, even when the limit check fails.
    program.tempCount = needed;
    if (needed > profile.tempRegisters) {
        diagnostics.Error(location, "shader needs %u temporary registers, %s has %u", unsigned(needed), profile.name,
                          unsigned(profile.tempRegisters));
    }
}

}  // namespace hlsl
