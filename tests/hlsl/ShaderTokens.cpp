/*
 * Turns a Direct3D shader token stream into a list of instructions, and such a list into readable
 * assembly. Decode reads the version token, then walks the stream one instruction at a time,
 * working out how many parameter tokens follow before it unpacks them. It reports the first
 * structural error and succeeds only when the end token is the last one. Disassemble works on the
 * decoded Shader alone, so Decode has to run first.
 */
#include "ShaderTokens.h"

#include <cstdio>
#include <cstring>

namespace shadertest {
namespace {

// Parameters after the instruction token when the token carries no length
// (versions 1.x): destination plus sources.
int SourceCount(uint32_t opcode)
{
    // Counts the sources alone; Decode adds one for the destination. The -1 tells Decode that the
    // opcode is not in this table, so the size must come from the token itself.
    switch (opcode) {
    case Mov: case Rcp: case Rsq: case Frc: case Abs: return 1;
    case Add: case Sub: case Mul: case Dp3: case Dp4: case Min: case Max: case Slt: case Sge: case Tex: return 2;
    case Mad: case Lrp: case Cmp: return 3;
    default: return -1;
    }
}

Parameter ReadParameter(uint32_t token)
{
    Parameter p;
    p.token = token;
    // The register type is split: its low three bits sit in bits 28 to 30, its upper two in bits
    // 11 and 12. For 0xA0000800 that is 2 | 8 = 10.
    p.type = ((token >> 28) & 7) | ((token >> 8) & 0x18);
    p.number = token & 0x7FF;
    // Destination and source tokens use the same bits differently: the mask and saturate bits
    // overlap the swizzle. Both readings are filled in here, and the user of the parameter picks
    // the one that fits its role.
    p.mask = (token >> 16) & 0xF;
    p.saturate = (token >> 20) & 1;
    p.modifier = (token >> 24) & 0xF;
    // Two bits per component, x lowest. The byte 0xE4 in bits 16 to 23 yields 0, 1, 2, 3, the
    // identity swizzle.
    for (int i = 0; i < 4; ++i)
        p.swizzle[i] = uint8_t((token >> (16 + 2 * i)) & 3);
    return p;
}

}  // namespace

const char* OpName(uint32_t opcode)
{
    switch (opcode) {
    case Nop: return "nop";
    case Mov: return "mov";
    case Add: return "add";
    case Sub: return "sub";
    case Mad: return "mad";
    case Mul: return "mul";
    case Rcp: return "rcp";
    case Rsq: return "rsq";
    case Dp3: return "dp3";
    case Dp4: return "dp4";
    case Min: return "min";
    case Max: return "max";
    case Slt: return "slt";
    case Sge: return "sge";
    case Lrp: return "lrp";
    case Frc: return "frc";
    case Dcl: return "dcl";
    case Abs: return "abs";
    case Texkill: return "texkill";
    case Tex: return "texld";
    case Def: return "def";
    case Cmp: return "cmp";
    // Decode lets opcodes outside its table through when the token carries a length, so a listing
    // can reach this.
    default: return "?";
    }
}

bool Decode(const std::vector<uint32_t>& code, Shader& shader, std::string& error)
{
    // Clears whatever a reused Shader held, so instructions and the ended flag come from this
    // stream alone.
    shader = Shader();
    if (code.empty()) {
        error = "empty stream";
        return false;
    }
    shader.version = code[0];
    // The high half names the stage, 0xFFFF for pixel and 0xFFFE for vertex, and the low half the
    // version: 0xFFFF0300 is ps_3_0.
    shader.pixel = (code[0] >> 16) == 0xFFFF;
    shader.major = (code[0] >> 8) & 0xFF;
    shader.minor = code[0] & 0xFF;
    if ((code[0] >> 16) != 0xFFFF && (code[0] >> 16) != 0xFFFE) {
        error = "bad version token";
        return false;
    }
    // Instruction tokens carry their parameter count from version 2 on.
    bool lengths = shader.major >= 2;
    size_t i = 1;
    while (i < code.size()) {
        uint32_t token = code[i++];
        Instruction ins;
        ins.opcode = token & 0xFFFF;
        ins.control = (token >> 16) & 0xFF;
        ins.length = (token >> 24) & 0xF;
        // Must be tested before the parameter count is worked out, since the end token has no
        // parameters.
        if (ins.opcode == End) {
            shader.ended = true;
            if (i != code.size()) {
                error = "tokens after the end token";
                return false;
            }
            return true;
        }
        if (ins.opcode == Comment) {
            // A comment's length takes 15 bits, more than the usual length field. If it points
            // past the end, the loop stops and the stream is reported as having no end token.
            i += (token >> 16) & 0x7FFF;
            continue;
        }
        // Parameter tokens have the top bit set and instruction tokens do not, so this catches a
        // walk that has lost step with the stream.
        if (token & 0x80000000u) {
            error = "parameter token where an instruction was expected";
            return false;
        }
        // Known opcodes use their fixed size in every version, and the length field serves only
        // for the others. An unlisted opcode in a 1.x stream is an error, because the start of the
        // next instruction can't be found.
        uint32_t count;
        if (ins.opcode == Dcl)
            count = 2;
        else if (ins.opcode == Def)
            count = 5;
        else if (ins.opcode == Texkill)
            count = 1;
        else if (SourceCount(ins.opcode) >= 0)
            count = uint32_t(1 + SourceCount(ins.opcode));
        else if (lengths)
            count = ins.length;
        else {
            error = "unknown opcode " + std::to_string(ins.opcode);
            return false;
        }
        ins.tokenCount = count;
        // Has to come before the parameters are read, as a truncated stream may end in the middle
        // of an instruction.
        if (i + count > code.size()) {
            error = "instruction runs past the end";
            return false;
        }
        const uint32_t* p = &code[i];
        if (ins.opcode == Dcl) {
            ins.usageToken = p[0];
            ins.hasDestination = true;
            ins.destination = ReadParameter(p[1]);
        } else if (ins.opcode == Def) {
            ins.hasDestination = true;
            ins.destination = ReadParameter(p[0]);
            // The four tokens after the register are the raw bits of floats, so they are copied
            // bytewise and not converted as integers.
            memcpy(ins.values, p + 1, sizeof(ins.values));
        } else if (count > 0) {
            // The first parameter is taken as the destination, so texkill's only register lands
            // there although it is tested and not written.
            ins.hasDestination = true;
            ins.destination = ReadParameter(p[0]);
            for (uint32_t k = 1; k < count; ++k)
                ins.sources.push_back(ReadParameter(p[k]));
        }
        i += count;
        shader.instructions.push_back(ins);
    }
    error = "no end token";
    return false;
}

namespace {

std::string RegisterName(const Parameter& p, bool pixel)
{
    char text[32];
    switch (p.type) {
    case Temp: snprintf(text, sizeof(text), "r%u", p.number); break;
    case Input: snprintf(text, sizeof(text), "v%u", p.number); break;
    case Const: snprintf(text, sizeof(text), "c%u", p.number); break;
    // One type number serves both stages, so the stage decides between a texture coordinate and
    // the address register.
    case Texture: snprintf(text, sizeof(text), pixel ? "t%u" : "a%u", p.number); break;
    case RastOut: snprintf(text, sizeof(text), "%s", p.number == 0 ? "oPos" : p.number == 1 ? "oFog" : "oPts"); break;
    case AttrOut: snprintf(text, sizeof(text), "oD%u", p.number); break;
    case TexCrdOut: snprintf(text, sizeof(text), "oT%u", p.number); break;
    case ColorOut: snprintf(text, sizeof(text), "oC%u", p.number); break;
    case Sampler: snprintf(text, sizeof(text), "s%u", p.number); break;
    default: snprintf(text, sizeof(text), "type%u_%u", p.type, p.number); break;
    }
    return text;
}

std::string Mask(uint32_t mask)
{
    // A full mask is left out, as is usual in assembly; 0x5 gives ".xz".
    if (mask == 0xF)
        return "";
    std::string s = ".";
    for (int c = 0; c < 4; ++c) {
        if (mask & (1u << c))
            s += "xyzw"[c];
    }
    return s;
}

std::string Swizzle(const uint8_t swizzle[4])
{
    // The identity is left out. Any other swizzle is written with all four letters, so a
    // replicated x reads ".xxxx".
    if (swizzle[0] == 0 && swizzle[1] == 1 && swizzle[2] == 2 && swizzle[3] == 3)
        return "";
    std::string s = ".";
    for (int c = 0; c < 4; ++c)
        s += "xyzw"[swizzle[c]];
    return s;
}

}  // namespace

std::string Disassemble(const Shader& shader)
{
    char line[160];
    snprintf(line, sizeof(line), "%s_%u_%u\n", shader.pixel ? "ps" : "vs", shader.major, shader.minor);
    std::string text = line;
    for (const Instruction& ins : shader.instructions) {
        std::string s = OpName(ins.opcode);
        // The lowest control bit marks a projected lookup, printed as texldp.
        if (ins.opcode == Tex && (ins.control & 1))
            s += "p";
        // Prints the usage and its index as numbers: a usage token of 0x80010005 gives "dcl_5_1".
        if (ins.opcode == Dcl)
            s += "_" + std::to_string(ins.usageToken & 0x1F) + "_" + std::to_string((ins.usageToken >> 16) & 0xF);
        if (ins.hasDestination) {
            s += ins.destination.saturate ? "_sat " : " ";
            s += RegisterName(ins.destination, shader.pixel) + Mask(ins.destination.mask);
        }
        for (const Parameter& src : ins.sources) {
            s += ", ";
            if (src.modifier == 1)
                s += "-";
            s += RegisterName(src, shader.pixel) + Swizzle(src.swizzle);
        }
        if (ins.opcode == Def) {
            snprintf(line, sizeof(line), ", %g, %g, %g, %g", double(ins.values[0]), double(ins.values[1]),
                     double(ins.values[2]), double(ins.values[3]));
            s += line;
        }
        text += s + "\n";
    }
    return text;
}

}  // namespace shadertest
