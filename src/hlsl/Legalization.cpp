/*
 * Rewrites each instruction so that its sources fit the operand limits given by the target
 * profile: how many different registers of a class it may read, which registers texture
 * instructions take, and which swizzles arithmetic may use. A source that does not fit is first
 * copied to a new temporary by movs placed just ahead of the instruction, which then reads the
 * temporary. The list is rebuilt in one pass, and copies are brought into a permitted form as they
 * are made, because they are not visited again.
 */
#include "hlsl/Passes.h"

namespace hlsl {
namespace {

// Uniforms and literals both end up in c# registers and so share the same read ports.
bool IsConstant(const IrRegister& reg) { return reg.file == IrFile::Uniform || reg.file == IrFile::Literal; }

class Legalizer {
public:
    Legalizer(IrProgram& program, const TargetProfile& profile) : program(program), profile(profile) {}

    void Run()
    {
        // The old list is taken out whole because the fixes append their movs to
        // program.instructions while the loop runs. The instruction itself is pushed last, so its
        // copies come before it.
        std::vector<IrInstruction> input = std::move(program.instructions);
        program.instructions.clear();
        for (IrInstruction instruction : input) {
            FixReadPorts(instruction);
            FixTextureOperands(instruction);
            if (profile.restrictedSwizzles)
                FixSwizzles(instruction);
            program.instructions.push_back(instruction);
        }
    }

private:
    // Copies a source into a new temporary (the positions the instruction
    // reads, or all four) and reads that instead; the negation stays on the read.
    void MoveToTemp(IrInstruction& instruction, int s, uint8_t positions)
    {
        // The mov takes over the swizzle, so the replacement reads the temporary with the
        // identity. This matters for the order of the last lines: source has to be copied into the
        // mov before it is overwritten.
        IrSource& source = instruction.sources[s];
        IrInstruction move;
        move.op = IrOpcode::Mov;
        move.dst = program.NewTemp();
        move.writeMask = positions;
        move.sourceCount = 1;
        move.sources[0] = source;
        move.sources[0].negate = false;
        move.location = instruction.location;
        // This mov goes straight to the output list and never passes through Run, so its own
        // swizzle must be dealt with here.
        if (profile.restrictedSwizzles)
            FixSwizzles(move);
        program.instructions.push_back(move);
        IrSource replacement = Direct(move.dst);
        replacement.negate = source.negate;
        source = replacement;
    }

    // A register class counts once however often an instruction reads it.
    enum class PortClass { None, Constant, Input, Texcoord };

    PortClass ClassOf(const IrRegister& reg) const
    {
        if (IsConstant(reg))
            return PortClass::Constant;
        if (reg.file != IrFile::Input)
            return PortClass::None;
        bool texcoord = profile.texcoordRegistersForInputs && program.inputs[reg.index].semantic.usage == SemanticUsage::TexCoord;
        return texcoord ? PortClass::Texcoord : PortClass::Input;
    }

    uint32_t PortsOf(PortClass portClass) const
    {
        switch (portClass) {
        case PortClass::Constant: return profile.constantReadPorts;
        case PortClass::Input: return profile.inputReadPorts;
        case PortClass::Texcoord: return profile.texcoordReadPorts;
        case PortClass::None: break;
        }
        return 3;
    }

    void FixReadPorts(IrInstruction& instruction)
    {
        // Sources are taken in order, and the first distinct registers keep the ports. With two
        // constant ports, a mad reading c0, c1, c0 stays as it is, while c0, c1, c2 has the third
        // source moved to a temporary. A temporary belongs to no limited class, so a move never
        // causes a new conflict in a later round.
        for (PortClass portClass : {PortClass::Constant, PortClass::Input, PortClass::Texcoord}) {
            IrRegister seen[3];
            uint32_t distinct = 0;
            for (int s = 0; s < instruction.sourceCount; ++s) {
                const IrRegister& reg = instruction.sources[s].reg;
                if (ClassOf(reg) != portClass)
                    continue;
                bool known = false;
                for (uint32_t k = 0; k < distinct; ++k)
                    known |= seen[k] == reg;
                if (known)
                    continue;
                if (distinct < PortsOf(portClass))
                    seen[distinct++] = reg;
                else
                    MoveToTemp(instruction, s, PositionsToCopy(instruction, s));
            }
        }
    }

    static uint8_t PositionsToCopy(const IrInstruction& instruction, int s)
    {
        // A component-wise instruction reads only the positions it writes, so a write mask of 0x3
        // needs just two components copied. For the others the whole register is copied.
        return IsComponentwise(instruction.op) ? ReadPositions(instruction, s) : fullMask;
    }

    // The register is read whole (the writer encodes the identity then).
    static bool IsIdentityAt(const IrSource& source, uint8_t positions)
    {
        for (int p = 0; p < 4; ++p) {
            if ((positions & (1 << p)) && source.swizzle[p] != p)
                return false;
        }
        return true;
    }

    // Texture coordinates and texkill operands are read as whole registers
    // without a swizzle or a modifier.
    void FixTextureOperands(IrInstruction& instruction)
    {
        if (!IsTextureInstruction(instruction.op))
            return;
        IrSource& source = instruction.sources[0];
        uint8_t positions = ReadPositions(instruction, 0);
        bool plain = IsIdentityAt(source, positions) && !source.negate;
        bool fileOk = source.reg.file == IrFile::Temp;
        // Where the profile has separate texcoord registers, a sample may read an input directly
        // only if its semantic is TexCoord. Texkill gets no such exception and takes a temporary.
        if (instruction.op != IrOpcode::Texkill && source.reg.file == IrFile::Input)
            fileOk = !profile.texcoordRegistersForInputs || ClassOf(source.reg) == PortClass::Texcoord;
        if (plain && fileOk)
            return;
        // Positions the instruction does not read repeat a read one, so that
        // all four components of the copy are defined.
        int last = 0;
        // Texld reads positions 0 and 1, so a swizzle of z, x, y, w becomes z, x, x, x before the
        // copy. Position 0 is read by all these instructions, so last is valid from the start.
        for (int p = 0; p < 4; ++p) {
            if (positions & (1 << p))
                last = p;
            else
                source.swizzle[p] = source.swizzle[last];
        }
        MoveToTemp(instruction, 0, fullMask);
    }

    // ps_2_0 arithmetic reads a register with the identity swizzle or a
    // replicate; any other swizzle becomes one writemasked mov per component
    // read, each with a replicate.
    void FixSwizzles(IrInstruction& instruction)
    {
        if (IsTextureInstruction(instruction.op))
            return;
        for (int s = 0; s < instruction.sourceCount; ++s) {
            IrSource& source = instruction.sources[s];
            uint8_t positions = ReadPositions(instruction, s);
            bool identity = true, replicate = true;
            int first = -1;
            for (int p = 0; p < 4; ++p) {
                // Positions that are not read may hold anything, and must not make a usable
                // swizzle look like a forbidden one.
                if (!(positions & (1 << p)))
                    continue;
                if (first < 0)
                    first = p;
                identity &= source.swizzle[p] == p;
                replicate &= source.swizzle[p] == source.swizzle[first];
            }
            if (identity || replicate)
                continue;
            // Positions wanting the same component share a mov. Reading y, x, y, z at all four
            // positions gives three: y with mask 0x5, x with mask 0x2 and z with mask 0x8. The
            // masks do not overlap, so each component of the temporary is still written once, as
            // the passes expect.
            IrRegister temp = program.NewTemp();
            uint8_t done = 0;
            for (int p = 0; p < 4; ++p) {
                if (!(positions & (1 << p)) || (done & (1 << p)))
                    continue;
                uint8_t component = source.swizzle[p];
                uint8_t mask = 0;
                for (int q = p; q < 4; ++q) {
                    if ((positions & (1 << q)) && source.swizzle[q] == component)
                        mask |= uint8_t(1 << q);
                }
                done |= mask;
                IrInstruction move;
                move.op = IrOpcode::Mov;
                move.dst = temp;
                move.writeMask = mask;
                move.sourceCount = 1;
                move.sources[0] = Replicate(source.reg, component);
                move.location = instruction.location;
                program.instructions.push_back(move);
            }
            IrSource replacement = Direct(temp);
            // The movs copy the plain value, so the negation has to be carried over to the read.
            replacement.negate = source.negate;
            source = replacement;
        }
    }

    IrProgram& program;
    const TargetProfile& profile;
};

}  // namespace

// Adds virtual temporaries through NewTemp, so it belongs before register allocation.
void LegalizeOperands(IrProgram& program, const TargetProfile& profile)
{
    Legalizer(program, profile).Run();
}

}  // namespace hlsl
