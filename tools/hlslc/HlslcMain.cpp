// hlslc: compiles an HLSL file to Direct3D 9 shader bytecode.
//   hlslc -T PROFILE [-E ENTRY] [-o OUT] FILE
// Errors are printed as FILE(line,col): error: text; the exit status is 1
// when compilation fails (or the arguments are wrong), 0 otherwise.
#include "hlsl/HlslCompiler.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

int Usage()
{
    fprintf(stderr, "usage: hlslc -T PROFILE [-E ENTRY] [-o OUT] FILE\n");
    return 1;
}

// Prefixes each "(line,col): ..." message line with the file name.
void PrintMessages(const std::string& file, const std::string& messages)
{
    std::istringstream lines(messages);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line[0] == '(')
            fprintf(stderr, "%s%s\n", file.c_str(), line.c_str());
        else
            fprintf(stderr, "%s: %s\n", file.c_str(), line.c_str());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::string profile, entry = "main", output, input;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "-T" && hasValue)
            profile = argv[++i];
        else if (arg == "-E" && hasValue)
            entry = argv[++i];
        else if (arg == "-o" && hasValue)
            output = argv[++i];
        else if (!arg.empty() && arg[0] != '-' && input.empty())
            input = arg;
        else
            return Usage();
    }
    if (profile.empty() || input.empty())
        return Usage();
    std::ifstream file(input, std::ios::binary);
    if (!file) {
        fprintf(stderr, "%s: cannot read the file\n", input.c_str());
        return 1;
    }
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<uint32_t> code;
    std::string messages;
    int result = hlsl::CompileShader(text.data(), text.size(), entry.c_str(), profile.c_str(), &code, &messages);
    PrintMessages(input, messages);
    if (result != hlsl::compileOk)
        return 1;
    if (!output.empty()) {
        std::ofstream out(output, std::ios::binary);
        out.write(reinterpret_cast<const char*>(code.data()), std::streamsize(code.size() * sizeof(uint32_t)));
        if (!out) {
            fprintf(stderr, "%s: cannot write the file\n", output.c_str());
            return 1;
        }
    }
    return 0;
}
