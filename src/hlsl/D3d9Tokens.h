// Fields of the Direct3D 9 shader token format, from its public
// description: version, instruction, destination and source parameter
// tokens, declaration usage tokens, opcodes and register types.
#pragma once

#include <cstdint>

namespace hlsl::d3d9 {

// Instruction token.
constexpr uint32_t opcodeMask = 0x0000FFFF;
constexpr uint32_t opcodeControlShift = 16;  // opcode-specific control
constexpr uint32_t opcodeControlMask = 0x00FF0000;
constexpr uint32_t instructionLengthShift = 24;  // tokens after the instruction token (2.0 and later)
constexpr uint32_t instructionLengthMask = 0x0F000000;
constexpr uint32_t texldProject = 1u << opcodeControlShift;  // texld → texldp

// Every parameter token has bit 31 set.
constexpr uint32_t parameterBit = 0x80000000;

// Register number and type, shared by destination and source tokens; the
// type's bits 0-2 and 3-4 are stored apart.
constexpr uint32_t registerNumberMask = 0x000007FF;
constexpr uint32_t registerTypeLowShift = 28;
constexpr uint32_t registerTypeLowMask = 0x70000000;
constexpr uint32_t registerTypeHighShift = 8;  // type bits 3-4 go to token bits 11-12
constexpr uint32_t registerTypeHighMask = 0x00001800;

// Destination token.
constexpr uint32_t writeMaskShift = 16;
constexpr uint32_t writeMaskMask = 0x000F0000;
constexpr uint32_t resultModifierShift = 20;
constexpr uint32_t resultModifierMask = 0x00F00000;
constexpr uint32_t resultModifierSaturate = 1u << resultModifierShift;

// Source token.
constexpr uint32_t swizzleShift = 16;
constexpr uint32_t swizzleMask = 0x00FF0000;
constexpr uint32_t swizzleIdentity = 0xE4;  // x y z w, two bits each from x up
constexpr uint32_t sourceModifierShift = 24;
constexpr uint32_t sourceModifierMask = 0x0F000000;
constexpr uint32_t sourceModifierNegate = 1u << sourceModifierShift;

// Declaration usage token (after dcl).
constexpr uint32_t usageShift = 0;
constexpr uint32_t usageMask = 0x0000001F;
constexpr uint32_t usageIndexShift = 16;
constexpr uint32_t usageIndexMask = 0x000F0000;
constexpr uint32_t textureTypeShift = 27;
constexpr uint32_t textureTypeMask = 0x78000000;
constexpr uint32_t textureType2d = 2;

// Comment token: opcode 0xFFFE with its length in bits 16-30.
constexpr uint32_t endToken = 0x0000FFFF;

enum Opcode : uint32_t {
    opMov = 1, opAdd = 2, opMad = 4, opMul = 5, opRcp = 6, opRsq = 7, opDp3 = 8, opDp4 = 9,
    opMin = 10, opMax = 11, opSlt = 12, opSge = 13, opLrp = 18, opFrc = 19, opDcl = 31, opAbs = 35,
    opTexkill = 65, opTex = 66, opDef = 81, opCmp = 88,
};

enum RegisterType : uint32_t {
    regTemp = 0,
    regInput = 1,
    regConst = 2,
    regTexture = 3,   // t# in pixel shaders
    regRastOut = 4,   // oPos, oFog, oPts
    regAttrOut = 5,   // oD#
    regTexCrdOut = 6, // oT#
    regColorOut = 8,  // oC#
    regSampler = 10,
};

enum RastOutRegister : uint32_t { rastPosition = 0, rastFog = 1, rastPointSize = 2 };

// Declaration usages (D3DDECLUSAGE values).
enum Usage : uint32_t {
    usagePosition = 0, usageBlendWeight = 1, usageBlendIndices = 2, usageNormal = 3, usagePointSize = 4,
    usageTexCoord = 5, usageTangent = 6, usageBinormal = 7, usageColor = 10, usageFog = 11, usageDepth = 12,
};

constexpr uint32_t RegisterTypeBits(uint32_t type)
{
    return ((type << registerTypeLowShift) & registerTypeLowMask) | ((type << registerTypeHighShift) & registerTypeHighMask);
}

}  // namespace hlsl::d3d9
