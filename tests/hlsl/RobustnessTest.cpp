// No text makes the compiler crash, hang or emit a broken shader: mutated
// generator texts, deep nesting, long chains, huge loops and arrays,
// binary garbage. Every failure is reported as "(line,col): error: ...".
#include "GeneratedShaders.h"
#include "TestSupport.h"

#include <random>
#include <regex>
#include <sstream>

namespace shadertest {
namespace {

::testing::AssertionResult WellFormedFailure(const Compiled& compiled)
{
    // Negative results are failures; anything else counts as compiled, which is wrong for the
    // callers of this check.
    if (compiled.result >= 0)
        return ::testing::AssertionFailure() << "compiled";
    // A failed compile has to explain itself and must not hand out partial code.
    if (compiled.messages.empty() || !compiled.code.empty())
        return ::testing::AssertionFailure() << "no message, or code on failure";
    // Accepts either a positioned error such as "(3,14): error: text" or the bare line that ends a
    // capped list. The regex is static, so it is built once and not for each of the thousands of
    // calls.
    static const std::regex line(R"(\(\d+,\d+\): error: .+|too many errors, compilation stopped)");
    std::istringstream lines(compiled.messages);
    std::string text;
    while (std::getline(lines, text)) {
        // regex_match requires the whole line to fit, so stray text before the position, or an
        // empty line between messages, is rejected too.
        if (!std::regex_match(text, line))
            return ::testing::AssertionFailure() << "malformed message: " << text;
    }
    return ::testing::AssertionSuccess();
}

std::string SampleTevText()
{
    // Two textured stages with differing combiner settings. The second reads coordinate 1 with
    // projection, which is why two texture coordinates are set up.
    TevSetup setup;
    setup.texCoordCount = 2;
    setup.alphaTest = true;
    setup.compare0 = 4;
    setup.compare1 = 2;
    setup.logic = 2;
    TevStage a;
    a.textureEnable = true;
    a.colorA = 8;
    a.colorB = 10;
    a.colorC = 13;
    a.alphaBias = 3;
    TevStage b;
    b.colorBias = 3;
    b.colorSubtract = 1;
    b.konstColor = 17;
    b.textureEnable = true;
    b.projected = true;
    b.textureCoordinate = 1;
    setup.stages = {a, b};
    return TevShaderText(setup);
}

// Deletes, duplicates or replaces a few random pieces of a valid text.
std::string Mutate(const std::string& text, std::mt19937& random)
{
    std::string s = text;
    static const char* const pieces[] = {"(", ")", "{", "}", ";", ",", "=", "float4(", "[9]", ".", ".xyzw", "?", ":",
                                         "for(int i=0;i<9;i++)", "1e39", "0x", "/*", "uv[", "-", "++", "\"", "\x01"};
    // One to three edits. The raw generator output is reduced with %, whose results are the same
    // with every standard library, unlike those of the standard distributions.
    int edits = 1 + int(random() % 3);
    // Erasing can leave the string empty, and the modulo by s.size() would then divide by zero.
    for (int e = 0; e < edits && !s.empty(); ++e) {
        size_t at = random() % s.size();
        // The length may reach past the end of the string; erase and substr both stop there.
        size_t length = 1 + random() % 12;
        switch (random() % 4) {
        case 0: s.erase(at, length); break;
        case 1: s.insert(at, s.substr(at, length)); break;
        // Overwrites one character with printable ASCII, codes 32 to 126.
        case 2: s[at] = char(32 + random() % 95); break;
        default: s.insert(at, pieces[random() % (sizeof(pieces) / sizeof(pieces[0]))]); break;
        }
    }
    return s;
}

TEST(Robustness, MutatedGeneratorTextsFailCleanlyOrStayValid)
{
    // The fixed seed repeats the same 3000 mutations on each run, so a failure can be reproduced.
    std::mt19937 random(1234);
    const std::string sources[] = {SampleTevText(), VertexShaderText(4)};
    const char* profiles[][2] = {{"ps_2_0", "ps_3_0"}, {"vs_1_1", "vs_2_0"}};
    int compiled = 0, failed = 0;
    for (int i = 0; i < 3000; ++i) {
        int which = i % 2;
        std::string text = Mutate(sources[which], random);
        // Four consecutive values of i cover all pairs: ps_2_0, vs_1_1, ps_3_0, vs_2_0.
        const char* profile = profiles[which][(i / 2) % 2];
        Compiled c = Compile(text, profile);
        if (c.result == 0) {
            ++compiled;
            std::vector<std::string> violations = Validate(c.code, profile, which == 0 ? 10 : 4);
            // violations[0] is only evaluated when the expectation fails, and then the list has an
            // element.
            EXPECT_TRUE(violations.empty()) << violations[0] << "\n" << text;
        } else {
            ++failed;
            EXPECT_TRUE(WellFormedFailure(c)) << c.messages << "\n" << text;
        }
    }
    // Both outcomes occur, so the mutations reach past the lexer.
    EXPECT_GT(compiled, 100);
    EXPECT_GT(failed, 1000);
}

TEST(Robustness, LimitsOfNestingAndSize)
{
    auto pixel = [](const std::string& body) { return "float4 main(float4 c : COLOR0) : COLOR {" + body + "}"; };
    // The message is a fragment that must occur in the output, so each case has to fail for its
    // own reason and not just fail somehow.
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"parentheses", pixel("return " + std::string(20000, '(') + "c" + std::string(20000, ')') + ";"), "nesting too deep"},
        {"unary minus", pixel("return " + std::string(20000, '-') + "c;"), "nesting too deep"},
        {"long sum", pixel([] {
             // Addition groups to the left, so 50000 terms form an expression about 50000 levels
             // deep without a single parenthesis. This tests a different limit from the bracket
             // cases.
             std::string s = "return c";
             for (int i = 0; i < 50000; ++i)
                 s += "+c";
             return s + ";";
         }()),
         "expression too deeply nested"},
        {"blocks", pixel(std::string(20000, '{') + std::string(20000, '}') + "return c;"), "nesting too deep"},
        {"huge loop", pixel("float4 s = 0; for (int i = 0; i < 100000000; i++) s += c; return s;"), "loops run more than"},
        {"endless loop", pixel("float4 s = 0; for (;;) s += c; return s;"), "loops run more than"},
        {"nested loops", pixel("float4 s = 0; for (int i = 0; i < 1000; i++) for (int j = 0; j < 1000; j++) s += c; return s;"),
         "loops run more than"},
        {"huge array", pixel("float4 a[1000000]; return c;"), "invalid array size"},
        {"many instructions", pixel("float4 s = c; for (int i = 0; i < 4000; i++) s = (s * s + c) * (s - c) + s * c; return s;"),
         "shader is too large"},
        {"unterminated comment", pixel("return c; /* never closed"), "unterminated comment"},
        {"empty text", "", "entry point 'main' not found"},
        {"binary garbage", std::string("\x00\xff\x80\x01 float4", 12), "unexpected character"},
    };
    // The binary case passes an explicit length because its text begins with a zero byte, where
    // construction from a plain literal would stop and leave it empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Compiled compiled = Compile(c.text, "ps_3_0");
        EXPECT_TRUE(WellFormedFailure(compiled)) << compiled.messages;
        // On a mismatch just the first 300 characters are printed, as a message list can be long.
        EXPECT_NE(compiled.messages.find(c.message), std::string::npos) << compiled.messages.substr(0, 300);
    }
}

TEST(Robustness, ManyErrorsAreCapped)
{
    // An error line takes at least 15 characters, so one for each of the 500 bad characters would
    // need 7500 or more. Staying under 4000 therefore proves that the list was cut short.
    std::string text;
    for (int i = 0; i < 500; ++i)
        text += "@";
    Compiled compiled = Compile(text, "ps_2_0");
    EXPECT_TRUE(WellFormedFailure(compiled));
    EXPECT_LT(compiled.messages.size(), 4000u);
}

}  // namespace
}  // namespace shadertest
