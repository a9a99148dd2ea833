// Shaders as data files (shaders/*.hlsl): the first line names the
// profile, the second the expected outcome, "// ok" or the exact first
// message "// error: (line,col): error: text". Successful ones must keep
// the target's rules.
#include "TestSupport.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

namespace shadertest {
namespace {

// Sorts the names because readdir promises no order, so runs go through the shaders in the same
// sequence. A folder that cannot be opened gives an empty list rather than an error; the count
// check in the test below catches that.
std::vector<std::string> ShaderFiles()
{
    std::vector<std::string> files;
    if (DIR* dir = opendir(HLSL_TEST_SHADERS)) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name.size() > 5 && name.substr(name.size() - 5) == ".hlsl")
                files.push_back(name);
        }
        closedir(dir);
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(ShaderFiles, EachGivesItsExpectedResult)
{
    std::vector<std::string> files = ShaderFiles();
    // A lower bound, so new shaders can be added freely, while a missing folder or lost files fail
    // here instead of passing with nothing checked.
    ASSERT_GE(files.size(), 19u);
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        std::ifstream file(std::string(HLSL_TEST_SHADERS) + "/" + name);
        std::stringstream buffer;
        buffer << file.rdbuf();
        std::string text = buffer.str();
        std::istringstream lines(text);
        std::string profileLine, expectLine;
        std::getline(lines, profileLine);
        std::getline(lines, expectLine);
        // rfind with position 0 can match only at the start of the line, so this means "starts
        // with". The prefix has 12 characters, which is where the profile name is cut below.
        ASSERT_EQ(profileLine.rfind("// profile: ", 0), 0u);
        std::string profile = profileLine.substr(12);
        // The whole file is compiled, its two header lines included, so the line numbers in
        // expected messages count from the top of the file.
        Compiled compiled = Compile(text, profile.c_str());
        if (expectLine == "// ok") {
            std::vector<uint32_t> code;
            EXPECT_TRUE(CompilesValid(text, profile.c_str(), 16, code));
            continue;
        }
        ASSERT_EQ(expectLine.rfind("// error: ", 0), 0u);
        std::string expected = expectLine.substr(10);
        EXPECT_EQ(compiled.result, hlsl::compileFailed);
        EXPECT_TRUE(compiled.code.empty());
        // Only the first message has to match, since one mistake may lead to others; the full list
        // is printed on a mismatch. Without a newline, find gives npos and the whole text is
        // taken.
        std::string first = compiled.messages.substr(0, compiled.messages.find('\n'));
        EXPECT_EQ(first, expected) << compiled.messages;
    }
}

TEST(Profiles, OnlyTheFourTargetsCompile)
{
    const char* text = "float4 main() : COLOR { return 1; }";
    struct Case {
        const char* profile;
        int result;
        const char* message;
    } cases[] = {
        {"ps_1_1", hlsl::compileBadArguments, "(1,1): error: profile ps_1_1 is not supported\n"},
        {"ps_1_4", hlsl::compileBadArguments, "(1,1): error: profile ps_1_4 is not supported\n"},
        {"ps_4_0", hlsl::compileBadArguments, "(1,1): error: unknown profile 'ps_4_0'\n"},
        {"ERROR", hlsl::compileBadArguments, "(1,1): error: unknown profile 'ERROR'\n"},
        {"ps_2_0", hlsl::compileOk, ""},
        {"ps_3_0", hlsl::compileOk, ""},
        {"vs_1_1", hlsl::compileFailed, "(1,8): error: vertex shader does not write POSITION\n"},
    };
    // A refused profile gives compileBadArguments, but vs_1_1 is accepted and the shader itself
    // fails: it writes COLOR and no POSITION, hence compileFailed at column 8, where main stands.
    for (const Case& c : cases) {
        Compiled compiled = Compile(text, c.profile);
        EXPECT_EQ(compiled.result, c.result) << c.profile;
        EXPECT_EQ(compiled.messages, c.message) << c.profile;
    }
    std::vector<uint32_t> code;
    std::string messages;
    EXPECT_EQ(hlsl::CompileShader(nullptr, 4, "main", "ps_2_0", &code, &messages), hlsl::compileBadArguments);
    EXPECT_EQ(hlsl::CompileShader(text, strlen(text), nullptr, "ps_2_0", &code, &messages), hlsl::compileBadArguments);
}

TEST(Messages, OneLinePerErrorWithLocations)
{
    // Three independent errors in the checker are all reported.
    const char* text =
        "float4 main(float4 c : COLOR0) : COLOR\n"
        "{\n"
        "    float4 a = nothing;\n"
        "    float4 b = c.xyzwx;\n"
        "    return max(a);\n"
        "}\n";
    // Columns count from 1 and point at the offending part: 18 is the swizzle after "c.", not c
    // itself. The failed initialiser of a must not lead to a further message where max uses a.
    Compiled compiled = Compile(text, "ps_2_0");
    EXPECT_EQ(compiled.messages,
              "(3,16): error: unknown identifier 'nothing'\n"
              "(4,18): error: invalid swizzle or member 'xyzwx' of float4\n"
              "(5,12): error: 'max' takes 2 arguments, 1 given\n");
}

}  // namespace
}  // namespace shadertest
