// Helpers of the compiler tests: compile a text, check the result against
// the target's rules, describe it on failure.
#pragma once

#include "ShaderTokens.h"
#include "ShaderValidator.h"
#include "ShaderVm.h"

#include "hlsl/HlslCompiler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shadertest {

struct Compiled {
    int result = 0;
    std::vector<uint32_t> code;
    std::string messages;
};

inline Compiled Compile(const std::string& text, const char* profile, const char* entry = "main")
{
    Compiled c;
    c.result = hlsl::CompileShader(text.data(), text.size(), entry, profile, &c.code, &c.messages);
    return c;
}

inline std::string Listing(const std::vector<uint32_t>& code)
{
    Shader shader;
    std::string error;
    if (!Decode(code, shader, error))
        return "(" + error + ")";
    return Disassemble(shader);
}

// Compiles, expects success and a stream that keeps the target's rules.
inline ::testing::AssertionResult CompilesValid(const std::string& text, const char* profile, uint32_t uniformEnd,
                                                std::vector<uint32_t>& code)
{
    Compiled c = Compile(text, profile);
    if (c.result != 0)
        return ::testing::AssertionFailure() << profile << " failed:\n" << c.messages << "\n" << text;
    std::vector<std::string> violations = Validate(c.code, profile, uniformEnd);
    if (!violations.empty()) {
        std::string list;
        for (const std::string& v : violations)
            list += "  " + v + "\n";
        return ::testing::AssertionFailure() << profile << " broke its rules:\n" << list << Listing(c.code);
    }
    code = c.code;
    return ::testing::AssertionSuccess();
}

}  // namespace shadertest
