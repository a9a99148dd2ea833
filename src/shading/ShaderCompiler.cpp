/*
 * Turns generated text into shader tokens with main as entry point, refusing overflowed text
 * first, since its end has been cut off.
 */
#include "shading/ShaderCompiler.h"

#include "hlsl/HlslCompiler.h"

bool CompileHlsl(const ShaderText& text, const char* profile, std::vector<uint32_t>& code, std::string& messages)
{
    code.clear();
    messages.clear();
    if (text.Overflowed()) {
        messages = "shader text longer than its buffer";
        return false;
    }
    return hlsl::CompileShader(text.Text(), text.Length(), "main", profile, &code, &messages) == hlsl::compileOk;
}
