/*
 * Turns an IR program whose registers are already allocated into a flat vector of 32-bit shader
 * tokens. WriteBytecode builds a Writer and calls Run, which first gives inputs, outputs and
 * literals their machine registers and only then emits tokens. Everything emitted finds its
 * registers through those tables and literalBase, so the mapping steps must finish without an
 * error before the first token is written. Each operand is packed by small helpers that combine
 * register bits with a write mask or a swizzle and modifiers.
 */
#include "hlsl/BytecodeWriter.h"

#include "hlsl/D3d9Tokens.h"

#include <cstring>

namespace hlsl {
namespace {

using namespace d3d9;

// A register in the target's own terms, packed into a token by RegisterBits. The default value is
// temp register 0.
struct MachineRegister {
    uint32_t type = regTemp;
    uint32_t number = 0;
};

uint32_t UsageOf(SemanticUsage usage)
{
    switch (usage) {
    case SemanticUsage::Position: return usagePosition;
    case SemanticUsage::BlendWeight: return usageBlendWeight;
    case SemanticUsage::BlendIndices: return usageBlendIndices;
    case SemanticUsage::Normal: return usageNormal;
    case SemanticUsage::PointSize: return usagePointSize;
    case SemanticUsage::TexCoord: return usageTexCoord;
    case SemanticUsage::Tangent: return usageTangent;
    case SemanticUsage::Binormal: return usageBinormal;
    case SemanticUsage::Color: return usageColor;
    case SemanticUsage::Fog: return usageFog;
    case SemanticUsage::Depth: return usageDepth;
    }
    return usagePosition;
}

// Texld and Texldp share one opcode; WriteInstruction tells them apart with a control bit in the
// instruction token.
uint32_t OpcodeOf(IrOpcode op)
{
    switch (op) {
    case IrOpcode::Mov: return opMov;
    case IrOpcode::Add: return opAdd;
    case IrOpcode::Mul: return opMul;
    case IrOpcode::Mad: return opMad;
    case IrOpcode::Dp3: return opDp3;
    case IrOpcode::Dp4: return opDp4;
    case IrOpcode::Rcp: return opRcp;
    case IrOpcode::Rsq: return opRsq;
    case IrOpcode::Max: return opMax;
    case IrOpcode::Min: return opMin;
    case IrOpcode::Slt: return opSlt;
    case IrOpcode::Sge: return opSge;
    case IrOpcode::Cmp: return opCmp;
    case IrOpcode::Lrp: return opLrp;
    case IrOpcode::Abs: return opAbs;
    case IrOpcode::Frc: return opFrc;
    case IrOpcode::Texld:
    case IrOpcode::Texldp: return opTex;
    case IrOpcode::Texkill: return opTexkill;
    }
    return opMov;
}

class Writer {
public:
    Writer(const IrProgram& program, const TargetProfile& profile, std::vector<uint32_t>& code, DiagnosticSink& diagnostics)
        : program(program), profile(profile), code(code), diagnostics(diagnostics)
    {
    }

    void Run()
    {
        MapInputs();
        MapOutputs();
        // Literals follow directly after the uniforms. With uniformRegisterEnd 10 and 4 literals
        // they take c10 to c13, so the profile must have at least 14 constant registers.
        literalBase = program.uniformRegisterEnd;
        if (literalBase + program.literals.size() > profile.constantRegisters) {
            diagnostics.Error({1, 1}, "shader needs %u constant registers, %s has %u",
                              unsigned(literalBase + program.literals.size()), profile.name, unsigned(profile.constantRegisters));
        }
        // The mapping functions return at their first error and leave their tables incomplete, so
        // Map could index past the end of outputs. Stopping here also leaves the caller's vector
        // as it was. An error recorded in the sink before Run has the same effect.
        if (diagnostics.HasErrors())
            return;
        code.clear();
        code.push_back(profile.versionToken);
        WriteDeclarations();
        WriteDefinitions();
        for (const IrInstruction& instruction : program.instructions)
            WriteInstruction(instruction);
        code.push_back(endToken);
    }

private:
    // ---- registers

    void MapInputs()
    {
        // Both tables have one entry per program input, read or not, so that an IR input index can
        // be used directly. Unread inputs keep the default register and are skipped by
        // WriteDeclarations.
        inputs.assign(program.inputs.size(), MachineRegister());
        inputRead.assign(program.inputs.size(), false);
        for (const IrInstruction& instruction : program.instructions) {
            for (int s = 0; s < instruction.sourceCount; ++s) {
                if (instruction.sources[s].reg.file == IrFile::Input)
                    inputRead[instruction.sources[s].reg.index] = true;
            }
        }
        // Used only when registers are not tied to semantics. Unread inputs take no number: if
        // inputs 0 and 2 of three are read, they become v0 and v1.
        uint32_t next = 0;
        for (size_t i = 0; i < program.inputs.size(); ++i) {
            if (!inputRead[i])
                continue;
            const IrInput& input = program.inputs[i];
            const Semantic& semantic = input.semantic;
            bool ok = true;
            // Here the semantic itself picks the register: COLOR1 becomes v1 and TEXCOORD3 becomes
            // t3, within the limits of the profile. Other semantics have no register to go to.
            if (profile.texcoordRegistersForInputs) {
                if (semantic.usage == SemanticUsage::Color && semantic.index < profile.inputRegisters)
                    inputs[i] = {regInput, semantic.index};
                else if (semantic.usage == SemanticUsage::TexCoord && semantic.index < profile.texcoordRegisters)
                    inputs[i] = {regTexture, semantic.index};
                else
                    ok = false;
            } else {
                bool pixelOnlyBad = profile.stage == ShaderStage::Pixel &&
                                    (semantic.usage == SemanticUsage::Position || semantic.usage == SemanticUsage::PointSize ||
                                     semantic.usage == SemanticUsage::Depth);
                // The usage index field of the declaration token is four bits wide, so an index of
                // 16 or more would be cut by its mask.
                ok = !pixelOnlyBad && next < profile.inputRegisters && semantic.index < 16;
                inputs[i] = {regInput, next++};
            }
            if (!ok) {
                diagnostics.Error(input.location, "input %s is not available in %s", SemanticName(semantic).c_str(), profile.name);
                return;
            }
        }
    }

    void MapOutputs()
    {
        // One entry is pushed per output, in program order, because Map uses the IR output index
        // to look it up.
        for (const IrOutput& output : program.outputs) {
            const Semantic& s = output.semantic;
            MachineRegister reg;
            bool ok = true;
            if (profile.stage == ShaderStage::Vertex) {
                // Position, fog and point size share one register type and differ by number. Fog
                // and point size are accepted only as single components, and all three only with
                // index 0.
                if (s.usage == SemanticUsage::Position && s.index == 0)
                    reg = {regRastOut, rastPosition};
                else if (s.usage == SemanticUsage::Fog && s.index == 0 && output.componentCount == 1)
                    reg = {regRastOut, rastFog};
                else if (s.usage == SemanticUsage::PointSize && s.index == 0 && output.componentCount == 1)
                    reg = {regRastOut, rastPointSize};
                else if (s.usage == SemanticUsage::Color && s.index < 2)
                    reg = {regAttrOut, s.index};
                else if (s.usage == SemanticUsage::TexCoord && s.index < profile.outputTexcoords)
                    reg = {regTexCrdOut, s.index};
                else
                    ok = false;
            } else {
                // Pixel shaders write colors only, COLOR0 to COLOR3 going to oC0 to oC3.
                ok = s.usage == SemanticUsage::Color && s.index < 4;
                reg = {regColorOut, s.index};
            }
            if (!ok) {
                diagnostics.Error(output.location, "output %s is not available in %s", SemanticName(s).c_str(), profile.name);
                return;
            }
            outputs.push_back(reg);
        }
    }

    // Temp, uniform and sampler numbers pass through unchanged from the IR. Literals are shifted
    // by literalBase, and inputs and outputs are looked up, so this is valid only after the
    // mapping steps in Run.
    MachineRegister Map(const IrRegister& reg) const
    {
        switch (reg.file) {
        case IrFile::Temp: return {regTemp, reg.index};
        case IrFile::Literal: return {regConst, literalBase + reg.index};
        case IrFile::Uniform: return {regConst, reg.index};
        case IrFile::Input: return inputs[reg.index];
        case IrFile::Output: return outputs[reg.index];
        case IrFile::Sampler: return {regSampler, reg.index};
        }
        return {};
    }

    // ---- tokens

    static uint32_t RegisterBits(const MachineRegister& reg)
    {
        // Sampler 1 as an example: type 10 is binary 01010, whose low three bits give 0x20000000
        // and whose high two give 0x800. With the parameter bit and the number the result is
        // 0xA0000801.
        return parameterBit | RegisterTypeBits(reg.type) | (reg.number & registerNumberMask);
    }

    static uint32_t DestinationToken(const MachineRegister& reg, uint8_t writeMask, bool saturate)
    {
        // A write mask of xyz is 7 and lands in the token as 0x00070000.
        return RegisterBits(reg) | ((uint32_t(writeMask) << writeMaskShift) & writeMaskMask) |
               (saturate ? resultModifierSaturate : 0);
    }

    // The positions the instruction does not read are encoded as the
    // identity when the read ones are, or else repeat a read one, so that a
    // swizzle that is the identity or a replicate where it matters is one
    // in the token too.
    static uint32_t SwizzleBits(const IrInstruction& instruction, int s)
    {
        const IrSource& source = instruction.sources[s];
        uint8_t positions = ReadPositions(instruction, s);
        if (instruction.op == IrOpcode::Rcp || instruction.op == IrOpcode::Rsq) {
            // Scalar instructions take a replicate swizzle.
            uint32_t component = source.swizzle[0] & 3;
            // Multiplying by 0x55 copies the two-bit component into all four positions: z is 2 and
            // gives 0xAA.
            return component * 0x55;
        }
        bool identity = true;
        int first = -1;
        for (int p = 0; p < 4; ++p) {
            if (positions & (1 << p)) {
                identity &= source.swizzle[p] == p;
                if (first < 0)
                    first = p;
            }
        }
        // A source with no read positions also gets the identity.
        if (identity || first < 0)
            return swizzleIdentity;
        uint32_t bits = 0;
        // Unread positions before the first read one take its component, later ones take that of
        // the last read position before them. If only positions 1 and 2 are read, as w and x, the
        // result is w w x x, or 0x0F. A single read position therefore always ends up as a
        // replicate.
        uint8_t fill = source.swizzle[first];
        for (int p = 0; p < 4; ++p) {
            uint8_t component = (positions & (1 << p)) ? source.swizzle[p] : fill;
            if (positions & (1 << p))
                fill = source.swizzle[p];
            bits |= uint32_t(component & 3) << (2 * p);
        }
        return bits;
    }

    uint32_t SourceToken(const IrInstruction& instruction, int s) const
    {
        const IrSource& source = instruction.sources[s];
        return RegisterBits(Map(source.reg)) | (SwizzleBits(instruction, s) << swizzleShift) |
               (source.negate ? sourceModifierNegate : 0);
    }

    // The length counts the tokens after this one. Profiles without instructionLength get zero in
    // that field, whatever the caller passes.
    uint32_t InstructionToken(uint32_t opcode, uint32_t length, uint32_t control = 0) const
    {
        uint32_t token = (opcode & opcodeMask) | (control & opcodeControlMask);
        if (profile.instructionLength)
            token |= (length << instructionLengthShift) & instructionLengthMask;
        return token;
    }

    void WriteDeclaration(uint32_t usageToken, const MachineRegister& reg, uint8_t writeMask)
    {
        code.push_back(InstructionToken(opDcl, 2));
        code.push_back(parameterBit | usageToken);
        code.push_back(DestinationToken(reg, writeMask, false));
    }

    void WriteDeclarations()
    {
        for (size_t i = 0; i < program.inputs.size(); ++i) {
            if (!inputRead[i])
                continue;
            const IrInput& input = program.inputs[i];
            uint32_t usage = 0;
            uint8_t mask = fullMask;
            if (!profile.texcoordRegistersForInputs) {
                // TEXCOORD2 becomes 0x00020005, the usage in the low bits and the index from bit
                // 16. Where the register already implies the semantic, the usage stays 0.
                usage = ((UsageOf(input.semantic.usage) << usageShift) & usageMask) |
                        ((input.semantic.index << usageIndexShift) & usageIndexMask);
            }
            // Pixel inputs declare just their own components, so 3 components give mask 7. Vertex
            // inputs declare all four.
            if (profile.stage == ShaderStage::Pixel)
                mask = uint8_t((1u << input.componentCount) - 1);
            WriteDeclaration(usage, inputs[i], mask);
        }
        // Collecting the samplers as bits gives one declaration for each, in ascending order,
        // however often it is sampled. The sampler is the second source of a texture instruction,
        // and its index must be below 32 for the shift.
        uint32_t samplers = 0;
        for (const IrInstruction& instruction : program.instructions) {
            if (instruction.op == IrOpcode::Texld || instruction.op == IrOpcode::Texldp)
                samplers |= 1u << instruction.sources[1].reg.index;
        }
        for (uint32_t s = 0; s < 32; ++s) {
            if (samplers & (1u << s))
                WriteDeclaration((textureType2d << textureTypeShift) & textureTypeMask, {regSampler, s}, fullMask);
        }
    }

    void WriteDefinitions()
    {
        for (size_t i = 0; i < program.literals.size(); ++i) {
            // The length of 5 is the destination plus four floats. The register number has to
            // agree with the one Map gives for a literal.
            code.push_back(InstructionToken(opDef, 5));
            code.push_back(DestinationToken({regConst, literalBase + uint32_t(i)}, fullMask, false));
            for (float value : program.literals[i]) {
                uint32_t bits;
                // The token holds the bit pattern of the float, not a converted integer: 1.0 is
                // written as 0x3F800000.
                memcpy(&bits, &value, sizeof(bits));
                code.push_back(bits);
            }
        }
    }

    void WriteInstruction(const IrInstruction& instruction)
    {
        uint32_t opcode = OpcodeOf(instruction.op);
        // The one operand of texkill is encoded in destination form with a full mask. Only its
        // register reaches the token, not its swizzle or negation.
        if (instruction.op == IrOpcode::Texkill) {
            code.push_back(InstructionToken(opcode, 1));
            code.push_back(DestinationToken(Map(instruction.sources[0].reg), fullMask, false));
            return;
        }
        uint32_t control = instruction.op == IrOpcode::Texldp ? texldProject : 0;
        // The length is the destination plus the sources, so a Mad with three sources has length
        // 4.
        code.push_back(InstructionToken(opcode, 1 + instruction.sourceCount, control));
        code.push_back(DestinationToken(Map(instruction.dst), instruction.writeMask, instruction.saturate));
        for (int s = 0; s < instruction.sourceCount; ++s)
            code.push_back(SourceToken(instruction, s));
    }

    // The program, profile, vector and sink are borrowed from the caller and must outlive the
    // Writer.
    const IrProgram& program;
    const TargetProfile& profile;
    std::vector<uint32_t>& code;
    DiagnosticSink& diagnostics;
    // Parallel to program.inputs, as is inputRead; outputs is parallel to program.outputs.
    std::vector<MachineRegister> inputs;
    std::vector<bool> inputRead;
    std::vector<MachineRegister> outputs;
    uint32_t literalBase = 0;
};

}  // namespace

void WriteBytecode(const IrProgram& program, const TargetProfile& profile, std::vector<uint32_t>& code,
                   DiagnosticSink& diagnostics)
{
    Writer(program, profile, code, diagnostics).Run();
}

}  // namespace hlsl
