/*
 * Runs a decoded shader one instruction after another on register files of four-float values and
 * returns what the output registers hold at the end. RunShader decodes the tokens and gives them
 * to a Machine made for that single run. Execute reads the sources through swizzle and sign,
 * computes all four components and leaves mask and _sat to Write. A step that fails records its
 * error and returns false, which ends the run with ok still false. Outputs are copied to the
 * result after the last instruction, except the position, which is written there directly.
 */
#include "ShaderVm.h"

#include "ShaderTokens.h"

#include <cmath>
#include <limits>

namespace shadertest {
namespace {

const float nan = std::numeric_limits<float>::quiet_NaN();
// Arithmetic on NaN gives NaN, so using an unwritten register tends to show in the outputs.
// Comparisons are the exception: a test against NaN is false and simply picks a branch.
const Float4 unwritten = {nan, nan, nan, nan};

class Machine {
public:
    Machine(const Shader& shader, const VmInputs& inputs) : shader(shader), inputs(inputs)
    {
        // The size is the same for all targets: Read and Write guard against leaving a file, not
        // against a target's own register limits.
        for (auto* file : {&temps, &consts, &v, &t, &oD, &oT, &oC})
            file->assign(256, unwritten);
        for (const auto& [index, value] : inputs.constants)
            if (index < 256)
                consts[index] = value;
        result.position = unwritten;
    }

    VmResult Run()
    {
        for (const Instruction& ins : shader.instructions) {
            if (!Execute(ins))
                return result;
        }
        for (int i = 0; i < 4; ++i)
            result.color[i] = oC[i];
        for (int i = 0; i < 2; ++i)
            result.diffuse[i] = oD[i];
        for (int i = 0; i < 8; ++i)
            result.texcoord[i] = oT[i];
        result.ok = true;
        return result;
    }

private:
    bool Error(const std::string& text)
    {
        result.error = text;
        return false;
    }

    // Types without a file, samplers among them, give null, which the callers report as an error.
    // oPos has no file either; Write handles it before asking here.
    std::vector<Float4>* File(uint32_t type)
    {
        switch (type) {
        case Temp: return &temps;
        case Const: return &consts;
        case Input: return &v;
        case Texture: return &t;
        case AttrOut: return &oD;
        case TexCrdOut: return &oT;
        case ColorOut: return &oC;
        default: return nullptr;
        }
    }

    bool Read(const Parameter& p, Float4& value)
    {
        std::vector<Float4>* file = File(p.type);
        if (!file || p.number >= file->size())
            return Error("bad source register");
        const Float4& raw = (*file)[p.number];
        // Swizzle first, then sign: (1, 2, 3, 4) read as negated .wwww gives -4 in each component.
        for (int i = 0; i < 4; ++i)
            value[i] = raw[p.swizzle[i]];
        if (p.modifier == 1) {
            for (float& f : value)
                f = -f;
        } else if (p.modifier != 0) {
            return Error("unsupported source modifier");
        }
        return true;
    }

    bool Write(const Parameter& d, const Float4& value)
    {
        Float4* target = nullptr;
        if (d.type == RastOut && d.number == 0) {
            target = &result.position;
        } else {
            std::vector<Float4>* file = File(d.type);
            if (!file || d.number >= file->size() || d.type == Const || d.type == Input || d.type == Texture)
                return Error("bad destination register");
            target = &(*file)[d.number];
        }
        for (int i = 0; i < 4; ++i) {
            if (d.mask & (1u << i)) {
                float f = value[i];
                // NaN fails both tests and stays NaN, so _sat does not hide an unwritten value.
                if (d.saturate)
                    f = f < 0 ? 0 : (f > 1 ? 1 : f);
                (*target)[i] = f;
            }
        }
        return true;
    }

    bool Declare(const Instruction& ins)
    {
        const Parameter& d = ins.destination;
        // A sampler has no register contents; texld passes its number to the sample function.
        if (d.type == Sampler)
            return true;
        // A token of 0x80020005 gives usage 5 and index 2.
        uint32_t usage = ins.usageToken & 0x1F;
        uint32_t index = (ins.usageToken >> 16) & 0xF;
        // Here t3 becomes (5, 3) and v1 becomes (10, 1), whatever the token says.
        if (shader.pixel && shader.major == 2) {  // semantics from the register file
            usage = d.type == Texture ? usageTexCoord : usageColor;
            index = d.number;
        }
        auto found = inputs.varyings.find({usage, index});
        if (found == inputs.varyings.end())
            return Error("no input for usage " + std::to_string(usage) + " index " + std::to_string(index));
        std::vector<Float4>* file = File(d.type);
        if (!file || d.number >= file->size())
            return Error("bad dcl register");
        (*file)[d.number] = found->second;
        return true;
    }

    bool Execute(const Instruction& ins)
    {
        if (ins.opcode == Dcl)
            return Declare(ins);
        if (ins.opcode == Def) {
            consts[ins.destination.number] = {ins.values[0], ins.values[1], ins.values[2], ins.values[3]};
            return true;
        }
        if (ins.opcode == Texkill) {
            Float4 value;
            // texkill reads its destination operand, so a copy is dressed as a plain source for
            // Read.
            Parameter p = ins.destination;
            for (int i = 0; i < 4; ++i)
                p.swizzle[i] = uint8_t(i);
            p.modifier = 0;
            if (!Read(p, value))
                return false;
            // Only x, y and z are tested, and NaN is not below 0. The run goes on after a kill, so
            // the result can be both ok and killed.
            for (int i = 0; i < 3; ++i) {
                if ((ins.destination.mask & (1u << i)) && value[i] < 0)
                    result.killed = true;
            }
            return true;
        }
        // A sampler's slot stays unset; the Tex case takes only the register number from that
        // operand.
        Float4 s[3];
        for (size_t i = 0; i < ins.sources.size() && i < 3; ++i) {
            if (ins.sources[i].type == Sampler)
                continue;
            if (!Read(ins.sources[i], s[i]))
                return false;
        }
        Float4 r = unwritten;
        switch (ins.opcode) {
        case Mov: r = s[0]; break;
        case Add: for (int i = 0; i < 4; ++i) r[i] = s[0][i] + s[1][i]; break;
        case Sub: for (int i = 0; i < 4; ++i) r[i] = s[0][i] - s[1][i]; break;
        case Mul: for (int i = 0; i < 4; ++i) r[i] = s[0][i] * s[1][i]; break;
        case Mad: for (int i = 0; i < 4; ++i) r[i] = s[0][i] * s[1][i] + s[2][i]; break;
        // If either side is NaN the comparison is false and the second source is taken, here and
        // in Max.
        case Min: for (int i = 0; i < 4; ++i) r[i] = s[0][i] < s[1][i] ? s[0][i] : s[1][i]; break;
        case Max: for (int i = 0; i < 4; ++i) r[i] = s[0][i] >= s[1][i] ? s[0][i] : s[1][i]; break;
        case Slt: for (int i = 0; i < 4; ++i) r[i] = s[0][i] < s[1][i] ? 1.0f : 0.0f; break;
        case Sge: for (int i = 0; i < 4; ++i) r[i] = s[0][i] >= s[1][i] ? 1.0f : 0.0f; break;
        // Negative zero counts as >= 0 and picks the second source; NaN picks the third.
        case Cmp: for (int i = 0; i < 4; ++i) r[i] = s[0][i] >= 0 ? s[1][i] : s[2][i]; break;
        case Lrp: for (int i = 0; i < 4; ++i) r[i] = s[0][i] * s[1][i] + (1 - s[0][i]) * s[2][i]; break;
        case Abs: for (int i = 0; i < 4; ++i) r[i] = std::fabs(s[0][i]); break;
        // floor rounds down, so -0.25 gives -0.25 - (-1) = 0.75.
        case Frc: for (int i = 0; i < 4; ++i) r[i] = s[0][i] - std::floor(s[0][i]); break;
        case Rcp: r.fill(1.0f / s[0][0]); break;
        case Rsq: r.fill(1.0f / std::sqrt(std::fabs(s[0][0]))); break;
        case Dp3: r.fill(s[0][0] * s[1][0] + s[0][1] * s[1][1] + s[0][2] * s[1][2]); break;
        case Dp4: r.fill(s[0][0] * s[1][0] + s[0][1] * s[1][1] + s[0][2] * s[1][2] + s[0][3] * s[1][3]); break;
        case Tex: {
            if (!inputs.sample)
                return Error("texld without a sampler function");
            float u = s[0][0], w = s[0][1];
            // The projective form divides by the fourth component: (2, 4, 0, 2) samples at (1, 2).
            if (ins.control & 1) {
                u /= s[0][3];
                w /= s[0][3];
            }
            r = inputs.sample(ins.sources[1].number, u, w);
            break;
        }
        default: return Error(std::string("cannot run ") + OpName(ins.opcode));
        }
        return Write(ins.destination, r);
    }

    // Both are references, so the shader and the inputs must outlive the machine, as they do in
    // RunShader.
    const Shader& shader;
    const VmInputs& inputs;
    std::vector<Float4> temps, consts, v, t, oD, oT, oC;
    VmResult result;
};

}  // namespace

VmResult RunShader(const std::vector<uint32_t>& code, const VmInputs& inputs)
{
    Shader shader;
    std::string error;
    if (!Decode(code, shader, error)) {
        VmResult result;
        result.error = error;
        return result;
    }
    return Machine(shader, inputs).Run();
}

}  // namespace shadertest
