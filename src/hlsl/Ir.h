// The compiler's intermediate form: a straight-line list of vector
// instructions close to the Direct3D 9 ones, on virtual temporaries and on
// abstract inputs, outputs, uniforms, literals and samplers. Lowering writes
// every temporary component once, so the passes can treat the list as SSA
// per component; register allocation later maps temporaries to r#.
#pragma once

#include "hlsl/SourceLocation.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace hlsl {

enum class IrFile : uint8_t {
    Temp,     // virtual temporary, then (after allocation) r#
    Literal,  // entry of the literal pool, written as def c#
    Uniform,  // c# as bound by register(c#)
    Input,    // entry of IrProgram::inputs
    Output,   // entry of IrProgram::outputs
    Sampler,  // s#
};

struct IrRegister {
    IrFile file = IrFile::Temp;
    uint32_t index = 0;
    bool operator==(const IrRegister& other) const { return file == other.file && index == other.index; }
    bool operator!=(const IrRegister& other) const { return !(*this == other); }
};

enum class IrOpcode : uint8_t {
    Mov, Add, Mul, Mad, Dp3, Dp4, Rcp, Rsq, Max, Min, Slt, Sge,
    Cmp,     // dst = src0 >= 0 ? src1 : src2
    Lrp,     // dst = src0 * src1 + (1 - src0) * src2
    Abs, Frc,
    Texld,   // dst = sample(sampler src1, coordinates src0.xy)
    Texldp,  // the same with coordinates src0.xy / src0.w
    Texkill, // discard the pixel when a component of src0 is negative
};

struct IrSource {
    IrRegister reg;
    // For each position (the dst component, for component-wise
    // instructions), the component of reg that is read.
    uint8_t swizzle[4] = {0, 1, 2, 3};
    bool negate = false;
};

constexpr uint8_t fullMask = 0xF;

struct IrInstruction {
    IrOpcode op = IrOpcode::Mov;
    IrRegister dst;  // unused by Texkill
    uint8_t writeMask = fullMask;
    bool saturate = false;
    uint8_t sourceCount = 0;
    IrSource sources[3];
    SourceLocation location;
};

enum class SemanticUsage : uint8_t {
    Position, BlendWeight, BlendIndices, Normal, PointSize, TexCoord, Tangent, Binormal, Color, Fog, Depth,
};

struct Semantic {
    SemanticUsage usage = SemanticUsage::Position;
    uint32_t index = 0;
    bool operator==(const Semantic& other) const { return usage == other.usage && index == other.index; }
};

// "TEXCOORD3" → TexCoord 3 (names are case-insensitive, no digits means
// index 0). False for names the compiler does not know.
bool ParseSemantic(const std::string& name, Semantic& semantic);
std::string SemanticName(const Semantic& semantic);

struct IrInput {
    Semantic semantic;
    uint32_t componentCount = 4;
    SourceLocation location;  // of the declaration
};

struct IrOutput {
    Semantic semantic;
    uint32_t componentCount = 4;
    SourceLocation location;
};

struct IrProgram {
    std::vector<IrInstruction> instructions;
    uint32_t tempCount = 0;
    std::vector<IrInput> inputs;
    std::vector<IrOutput> outputs;
    std::vector<std::array<float, 4>> literals;
    uint32_t uniformRegisterEnd = 0;  // one past the highest c# a uniform binds
    uint32_t samplerMask = 0;          // s# that are read

    IrRegister NewTemp() { return {IrFile::Temp, tempCount++}; }
};

bool IsComponentwise(IrOpcode op);
// Positions of a source's swizzle that the instruction reads.
uint8_t ReadPositions(const IrInstruction& instruction, int source);
// Components of the source's register that the instruction reads.
uint8_t ReadComponents(const IrInstruction& instruction, int source);
// Instructions that must stay even when nothing reads what they write.
bool HasSideEffect(const IrInstruction& instruction);

// One source that reads reg with an identity swizzle.
IrSource Direct(IrRegister reg);
// A source that reads one component of reg in every position.
IrSource Replicate(IrRegister reg, uint8_t component);

}  // namespace hlsl
