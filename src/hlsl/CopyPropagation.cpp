/*
 * Walks the program once, rewriting reads of temps to read what was moved into them. Each
 * instruction's sources are rewritten before its own move is recorded, so chains of moves collapse
 * in the same walk. The moves themselves stay for RemoveDeadCode.
 */
#include "hlsl/Passes.h"

namespace hlsl {
namespace {

struct CopyOf {
    bool valid = false;
    IrRegister reg;
    uint8_t component = 0;
    bool negate = false;
};

}  // namespace

void PropagateCopies(IrProgram& program)
{
    // Tracked per component, as a temp may be filled by several moves.
    std::vector<std::array<CopyOf, 4>> copies(program.tempCount);
    for (IrInstruction& instruction : program.instructions) {
        for (int s = 0; s < instruction.sourceCount; ++s) {
            IrSource& source = instruction.sources[s];
            uint8_t positions = ReadPositions(instruction, s);
            if (source.reg.file != IrFile::Temp || positions == 0)
                continue;
            const auto& copy = copies[source.reg.index];
            const CopyOf* first = nullptr;
            bool ok = true;
            for (int p = 0; p < 4 && ok; ++p) {
                if (!(positions & (1 << p)))
                    continue;
                const CopyOf& c = copy[source.swizzle[p]];
                if (!first)
                    first = &c;
                // A source has one register and one negate flag, so all components read must agree
                // on both.
                ok = c.valid && c.reg == first->reg && c.negate == first->negate;
            }
            if (!ok || !first)
                continue;
            IrSource rewritten;
            rewritten.reg = first->reg;
            // Two negations cancel: with -c2.y moved to r1.x, reading -r1.x becomes c2.y.
            rewritten.negate = source.negate != first->negate;
            for (int p = 0; p < 4; ++p) {
                bool read = positions & (1 << p);
                rewritten.swizzle[p] = read ? copy[source.swizzle[p]].component : first->component;
            }
            source = rewritten;
        }
        // A saturating move may change the value, so it is not a copy.
        if (instruction.op != IrOpcode::Mov || instruction.saturate || instruction.dst.file != IrFile::Temp)
            continue;
        const IrSource& source = instruction.sources[0];
        for (int c = 0; c < 4; ++c) {
            if (instruction.writeMask & (1 << c))
                copies[instruction.dst.index][c] = {true, source.reg, source.swizzle[c], source.negate};
        }
    }
}

}  // namespace hlsl
