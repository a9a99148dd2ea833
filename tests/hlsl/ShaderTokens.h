// Test-side reader of Direct3D 9 shader tokens, written from the public
// format description independently of the compiler's writer: it splits a
// token stream into instructions and parameters for the validator and the
// interpreter, and prints them as assembly for failure messages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace shadertest {

enum Op : uint32_t {
    Nop = 0, Mov = 1, Add = 2, Sub = 3, Mad = 4, Mul = 5, Rcp = 6, Rsq = 7, Dp3 = 8, Dp4 = 9, Min = 10,
    Max = 11, Slt = 12, Sge = 13, Lrp = 18, Frc = 19, Dcl = 31, Abs = 35, Texkill = 65, Tex = 66,
    Def = 81, Cmp = 88, Comment = 0xFFFE, End = 0xFFFF,
};

enum RegType : uint32_t {
    Temp = 0, Input = 1, Const = 2, Texture = 3, RastOut = 4, AttrOut = 5, TexCrdOut = 6, ColorOut = 8,
    DepthOut = 9, Sampler = 10,
};

struct Parameter {
    uint32_t token = 0;
    uint32_t type = 0;
    uint32_t number = 0;
    uint32_t mask = 0;       // destinations
    bool saturate = false;   // destinations
    uint32_t modifier = 0;   // sources: 0 none, 1 negate, 11 abs, ...
    uint8_t swizzle[4] = {0, 1, 2, 3};  // sources
};

struct Instruction {
    uint32_t opcode = 0;
    uint32_t control = 0;   // opcode-specific bits 16-23
    uint32_t length = 0;    // length field (2.0 and later)
    uint32_t tokenCount = 0; // tokens after the instruction token
    bool hasDestination = false;
    Parameter destination;
    std::vector<Parameter> sources;
    uint32_t usageToken = 0;  // dcl
    float values[4] = {0, 0, 0, 0};  // def
};

struct Shader {
    uint32_t version = 0;
    bool pixel = false;
    uint32_t major = 0, minor = 0;
    std::vector<Instruction> instructions;  // without the end token
    bool ended = false;
};

// False (with the reason) when the stream cannot be split at all.
bool Decode(const std::vector<uint32_t>& code, Shader& shader, std::string& error);
std::string Disassemble(const Shader& shader);
const char* OpName(uint32_t opcode);

}  // namespace shadertest
