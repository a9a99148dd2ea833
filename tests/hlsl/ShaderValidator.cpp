/*
 * Checks a decoded token stream against one row of a per-profile rule table and gathers a message
 * for each rule broken, so an empty result means the stream passed. Validate picks the row by
 * profile name; a Validator made for that one call decodes the stream and walks its instructions
 * in order. The walk keeps state: declarations, definitions and written components are recorded as
 * they are met, and later reads are judged against that record, so the order of instructions is
 * part of what is checked. Slot totals and output coverage are judged after the walk.
 */
#include "ShaderValidator.h"

#include "ShaderTokens.h"

#include <algorithm>
#include <map>
#include <set>

namespace shadertest {
namespace {

// The register counts are exclusive upper bounds for register numbers, and 0 means the target has
// no such register. restrictedSwizzles is set only in the ps_2_0 row and also switches on that
// target's texld coordinate and oC# rules.
struct Rules {
    const char* profile;
    uint32_t version;
    uint32_t temps, constants, inputs, texcoords, samplers, outputTexcoords;
    uint32_t arithmeticLimit, textureLimit;  // textureLimit 0: one limit for all
    uint32_t constantPorts, inputPorts, texcoordPorts;
    bool restrictedSwizzles;
    std::set<uint32_t> opcodes;
};

// Rows are filled by position, so a new field in Rules needs its value at the same place in each
// row. ps_3_0 has a texcoords count of 0: its texture coordinates arrive in the 10 inputs, not in
// t# registers.
const Rules rules[] = {
    {"vs_1_1", 0xFFFE0101, 12, 96, 16, 0, 0, 8, 128, 0, 1, 1, 0, false,
     {Mov, Add, Sub, Mad, Mul, Rcp, Rsq, Dp3, Dp4, Min, Max, Slt, Sge, Dcl, Def}},
    {"vs_2_0", 0xFFFE0200, 12, 256, 16, 0, 0, 8, 256, 0, 1, 1, 0, false,
     {Mov, Add, Sub, Mad, Mul, Rcp, Rsq, Dp3, Dp4, Min, Max, Slt, Sge, Lrp, Frc, Abs, Dcl, Def}},
    {"ps_2_0", 0xFFFF0200, 12, 32, 2, 8, 16, 0, 64, 32, 2, 1, 1, true,
     {Mov, Add, Sub, Mad, Mul, Rcp, Rsq, Dp3, Dp4, Min, Max, Lrp, Frc, Abs, Cmp, Tex, Texkill, Dcl, Def}},
    {"ps_3_0", 0xFFFF0300, 32, 224, 10, 0, 16, 0, 512, 0, 2, 1, 0, false,
     {Mov, Add, Sub, Mad, Mul, Rcp, Rsq, Dp3, Dp4, Min, Max, Lrp, Frc, Abs, Cmp, Tex, Texkill, Dcl, Def}},
};

// lrp is charged two slots, so a ps_2_0 shader of 63 mov and one lrp counts 65 and goes over the
// limit of 64.
uint32_t Slots(uint32_t opcode) { return opcode == Lrp ? 2 : 1; }

bool IsTexture(uint32_t opcode) { return opcode == Tex || opcode == Texkill; }

// Components of the source register an instruction reads.
uint32_t ReadComponents(const Instruction& ins, size_t s)
{
    // Component-wise instructions read just the positions they write; the cases below replace this
    // mask where the operation fixes its own positions.
    uint32_t positions = ins.destination.mask;
    switch (ins.opcode) {
    case Dp3: positions = 0x7; break;
    case Dp4: positions = 0xF; break;
    case Rcp: case Rsq: positions = 0x1; break;
    // Projected texld (control bit 0) needs x, y and w, hence 0xB; the plain form needs x and y.
    // The sampler operand has no components to read.
    case Tex: positions = s == 0 ? ((ins.control & 1) ? 0xB : 0x3) : 0; break;
    default: break;
    }
    // Positions become components through the swizzle: dp3 with .wzyx has positions 0x7 and reads
    // w, z and y, which gives 0xE.
    uint32_t components = 0;
    for (int p = 0; p < 4; ++p) {
        if (positions & (1u << p))
            components |= 1u << ins.sources[s].swizzle[p];
    }
    return components;
}

bool IsIdentity(const Parameter& p) { return p.swizzle[0] == 0 && p.swizzle[1] == 1 && p.swizzle[2] == 2 && p.swizzle[3] == 3; }

bool IsReplicate(const Parameter& p) { return p.swizzle[0] == p.swizzle[1] && p.swizzle[1] == p.swizzle[2] && p.swizzle[2] == p.swizzle[3]; }

class Validator {
public:
    Validator(const Rules& r, uint32_t uniformEnd) : r(r), uniformEnd(uniformEnd) {}

    std::vector<std::string> Run(const std::vector<uint32_t>& code)
    {
        Shader shader;
        std::string error;
        // Nothing else can be checked without instructions, so this failure returns at once, while
        // later ones are collected.
        if (!Decode(code, shader, error))
            return {"cannot decode: " + error};
        pixel = shader.pixel;
        if (shader.version != r.version)
            Fail("version token " + std::to_string(shader.version));
        if (!shader.ended)
            Fail("no end token");
        for (const Instruction& ins : shader.instructions)
            Check(ins);
        if (arithmetic > r.arithmeticLimit)
            Fail("arithmetic slots " + std::to_string(arithmetic));
        // Where there is no separate limit, Check has already added the texture slots to the
        // arithmetic count.
        if (r.textureLimit && texture > r.textureLimit)
            Fail("texture slots " + std::to_string(texture));
        if (pixel && !wroteColor)
            Fail("oC0 is not written");
        // Masks of separate writes add up: oPos.xy and oPos.zw give 0x3 | 0xC = 0xF.
        if (!pixel && writtenPosition != 0xF)
            Fail("oPos is not written completely");
        return failures;
    }

private:
    void Fail(const std::string& text) { failures.push_back(text); }

    uint32_t Limit(uint32_t type) const
    {
        switch (type) {
        case Temp: return r.temps;
        case Const: return r.constants;
        case Input: return r.inputs;
        // Register type 3 means t# only in a pixel shader, so a vertex shader gets 0, which is
        // never in range.
        case Texture: return pixel ? r.texcoords : 0;
        case Sampler: return r.samplers;
        default: return 0;
        }
    }

    void CheckDeclaration(const Instruction& ins)
    {
        // texld and texkill set seenArithmetic as well, so in ps_2_0 a dcl must come before them
        // too.
        if (seenArithmetic && r.version == 0xFFFF0200)
            Fail("dcl after an instruction");
        const Parameter& d = ins.destination;
        if (d.type != Input && d.type != Texture && d.type != Sampler)
            Fail("dcl of register type " + std::to_string(d.type));
        if (d.number >= Limit(d.type))
            Fail("dcl of a register out of range");
        if (!declared.insert({d.type, d.number}).second)
            Fail("second dcl of a register");
        if (d.type == Sampler && ((ins.usageToken >> 27) & 0xF) != 2)
            Fail("sampler dcl is not 2d");
        if (d.type == Input && r.version == 0xFFFF0300 && (ins.usageToken & 0x1F) != 5 && (ins.usageToken & 0x1F) != 10)
            Fail("ps_3_0 input dcl without a colour or texcoord usage");
        if (!(ins.usageToken & 0x80000000u))
            Fail("dcl usage token without bit 31");
    }

    void CheckDefinition(const Instruction& ins)
    {
        const Parameter& d = ins.destination;
        if (d.type != Const || d.number >= r.constants)
            Fail("def of a register out of range");
        // Uniforms own the registers below uniformEnd: with 10, a def of c9 fails and c10 is the
        // first one allowed.
        if (d.number < uniformEnd)
            Fail("def collides with a uniform register c" + std::to_string(d.number));
        if (!defined.insert(d.number).second)
            Fail("second def of a register");
    }

    void CheckSource(const Instruction& ins, size_t s)
    {
        const Parameter& p = ins.sources[s];
        if (!(p.token & 0x80000000u))
            Fail("source token without bit 31");
        if (p.modifier != 0 && p.modifier != 1)
            Fail(std::string("source modifier ") + std::to_string(p.modifier) + " on " + OpName(ins.opcode));
        if (p.token & 0x2000)
            Fail("relative addressing");
        uint32_t limit = Limit(p.type);
        if (limit == 0)
            Fail(std::string("source register type ") + std::to_string(p.type) + " on " + OpName(ins.opcode));
        else if (p.number >= limit)
            Fail("source register out of range");
        uint32_t reads = ReadComponents(ins, s);
        if (p.type == Temp) {
            // With only r0.xy written (0x3), a read of y and z (0x6) leaves 0x2 after the mask,
            // which differs from 0x6 and fails. A number past the tracking array counts as wholly
            // unwritten.
            uint32_t written = p.number < 32 ? writtenTemps[p.number] : 0;
            if ((reads & written) != reads)
                Fail(std::string("read of an unwritten component of r") + std::to_string(p.number) + " by " + OpName(ins.opcode));
        }
        if ((p.type == Input || p.type == Texture || p.type == Sampler) && !declared.count({p.type, p.number}))
            Fail("read of an undeclared register");
        // Above the uniforms a constant has a value only through a def that came earlier in the
        // stream.
        if (p.type == Const && p.number >= uniformEnd && !defined.count(p.number))
            Fail("read of a constant that is neither a uniform nor defined");
        if (ins.opcode == Tex) {
            if (s == 1 && (p.type != Sampler || !IsIdentity(p) || p.modifier))
                Fail("texld sampler operand");
            if (s == 0 && r.restrictedSwizzles && (!IsIdentity(p) || p.modifier || (p.type != Temp && p.type != Texture)))
                Fail("ps_2_0 texld coordinates must be a plain t# or r#");
        } else if (p.type == Sampler) {
            Fail("sampler read by arithmetic");
        }
        if ((ins.opcode == Rcp || ins.opcode == Rsq) && !IsReplicate(p))
            Fail("rcp/rsq source without a replicate swizzle");
        if (r.restrictedSwizzles && !IsTexture(ins.opcode) && !IsIdentity(p) && !IsReplicate(p))
            Fail(std::string("ps_2_0 swizzle on ") + OpName(ins.opcode));
    }

    void CheckReadPorts(const Instruction& ins)
    {
        // Ports are counted per distinct register, not per operand: mad r0, c1, c1, c2 uses two
        // constant registers, too many for the vertex targets (1) but within the limit of the
        // pixel targets (2).
        std::map<uint32_t, std::set<uint32_t>> distinct;
        for (const Parameter& p : ins.sources)
            distinct[p.type].insert(p.number);
        if (distinct[Const].size() > r.constantPorts)
            Fail(std::string("too many constant registers in ") + OpName(ins.opcode));
        if (distinct[Input].size() > r.inputPorts)
            Fail(std::string("too many input registers in ") + OpName(ins.opcode));
        if (pixel && distinct[Texture].size() > r.texcoordPorts)
            Fail(std::string("too many texture coordinate registers in ") + OpName(ins.opcode));
    }

    void CheckDestination(const Instruction& ins)
    {
        const Parameter& d = ins.destination;
        if (d.saturate && !pixel)
            Fail("_sat in a vertex shader");
        // Bit 20 of the token is _sat; the other three bits of this field must be clear.
        if (((d.token >> 20) & 0xF) & ~1u)
            Fail("result modifier other than _sat");
        if ((d.token >> 24) & 0xF)
            Fail("result shift");
        if (d.mask == 0)
            Fail("empty write mask");
        switch (d.type) {
        case Temp:
            // The write is recorded only for a temp in range, which also keeps the index inside
            // writtenTemps.
            if (d.number >= r.temps)
                Fail("temp out of range");
            else
                writtenTemps[d.number] |= d.mask;
            break;
        case RastOut:
            if (pixel || d.number > 2)
                Fail("bad rasteriser output");
            if (d.number == 0)
                writtenPosition |= d.mask;
            break;
        case AttrOut:
            if (pixel || d.number > 1)
                Fail("bad colour output");
            break;
        case TexCrdOut:
            if (pixel || d.number >= r.outputTexcoords)
                Fail("bad texcoord output");
            break;
        case ColorOut:
            if (!pixel || d.number > 3)
                Fail("bad pixel colour output");
            if (r.restrictedSwizzles && (d.mask != 0xF || ins.opcode != Mov))
                Fail("ps_2_0 oC# must be written whole by mov");
            if (d.number == 0)
                wroteColor = true;
            break;
        default: Fail("destination register type " + std::to_string(d.type));
        }
        if (ins.opcode == Tex && (d.type != Temp || d.mask != 0xF))
            Fail("texld must write a whole temp");
    }

    void Check(const Instruction& ins)
    {
        // An opcode outside the set is reported once and then left alone: its operands are not
        // checked, its slots not counted and its write not recorded.
        if (!r.opcodes.count(ins.opcode)) {
            Fail(std::string("opcode ") + OpName(ins.opcode) + " (" + std::to_string(ins.opcode) + ") not in " + r.profile);
            return;
        }
        // The major version sits in bits 8 to 15. 0xFFFE0101 gives 0x100, so vs_1_1 must leave the
        // length field 0; 0xFFFE0200 gives 0x200, and the field must match the tokens decoded.
        bool lengths = (r.version & 0xFF00) >= 0x200;
        if (lengths && ins.length != ins.tokenCount)
            Fail(std::string("length field of ") + OpName(ins.opcode));
        if (!lengths && ins.length != 0)
            Fail("length field in a 1.x shader");
        if (ins.opcode == Tex && (ins.control & ~1u))
            Fail("texld control bits");
        else if (ins.opcode != Tex && ins.control)
            Fail("control bits");
        if (ins.opcode == Dcl) {
            CheckDeclaration(ins);
            return;
        }
        if (ins.opcode == Def) {
            CheckDefinition(ins);
            return;
        }
        // dcl and def have returned by now, so they cost no slots. The conditional below picks the
        // counter itself: texture for texld and texkill in ps_2_0, arithmetic for the rest.
        seenArithmetic = true;
        (IsTexture(ins.opcode) && r.textureLimit ? texture : arithmetic) += Slots(ins.opcode);
        // texkill keeps its operand in destination but reads it. It is therefore checked here as a
        // read and must not reach CheckDestination, which would record a write.
        if (ins.opcode == Texkill) {
            const Parameter& d = ins.destination;
            if (d.type != Temp && d.type != Texture)
                Fail("texkill operand");
            else if (d.type == Temp && (writtenTemps[d.number] & 0x7) != 0x7)
                Fail("texkill of unwritten components");
            return;
        }
        // Sources are checked before the destination is recorded, so add r0, r0, c0 is judged by
        // what r0 held before this instruction.
        for (size_t s = 0; s < ins.sources.size(); ++s)
            CheckSource(ins, s);
        CheckReadPorts(ins);
        CheckDestination(ins);
    }

    const Rules& r;
    uint32_t uniformEnd;
    bool pixel = false;
    std::vector<std::string> failures;
    // Keyed by register type and number, since v0, t0 and s0 are different registers.
    std::set<std::pair<uint32_t, uint32_t>> declared;
    std::set<uint32_t> defined;
    // One write mask per temp, bit 0 for x; 32 is the largest temps value in the table.
    uint32_t writtenTemps[32] = {};
    uint32_t writtenPosition = 0;
    bool wroteColor = false;
    bool seenArithmetic = false;
    uint32_t arithmetic = 0, texture = 0;
};

}  // namespace

// An unknown profile yields a message too, so a mistyped name cannot look like a pass.
std::vector<std::string> Validate(const std::vector<uint32_t>& code, const std::string& profile, uint32_t uniformEnd)
{
    for (const Rules& r : rules) {
        if (profile == r.profile)
            return Validator(r, uniformEnd).Run(code);
    }
    return {"no rules for " + profile};
}

}  // namespace shadertest
