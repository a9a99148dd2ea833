/*
 * Runs the compiler stages in order and hands tokens and messages to the caller. CompileShader
 * checks the arguments, while Compile takes the text through tokens, syntax tree, checked program
 * and IR to bytecode. All stages report to one DiagnosticSink, which is tested between them so
 * that later stages do not work on broken input.
 */
#include "hlsl/HlslCompiler.h"

#include "hlsl/BytecodeWriter.h"
#include "hlsl/Diagnostics.h"
#include "hlsl/Lexer.h"
#include "hlsl/Lowering.h"
#include "hlsl/Parser.h"
#include "hlsl/Passes.h"
#include "hlsl/RegisterAllocator.h"
#include "hlsl/TypeChecker.h"

#include <cstring>
#include <new>

namespace hlsl {
namespace {

int Compile(const char* text, size_t length, const char* entryPoint, const TargetProfile& profile,
            std::vector<uint32_t>& code, DiagnosticSink& diagnostics)
{
    std::vector<Token> tokens = Tokenize(text, length, diagnostics);
    if (diagnostics.HasErrors())
        return compileFailed;
    // Parse fills in the types that CheckTypes then works with, so both get the same object.
    CheckedProgram checked;
    TranslationUnit unit = Parse(tokens, checked.types, diagnostics);
    if (diagnostics.HasErrors())
        return compileFailed;
    CheckTypes(unit, entryPoint, checked, diagnostics);
    if (diagnostics.HasErrors())
        return compileFailed;
    IrProgram ir;
    Lower(checked, profile, ir, diagnostics);
    if (diagnostics.HasErrors())
        return compileFailed;
    PropagateCopies(ir);
    RemoveDeadCode(ir);
    LegalizeOperands(ir, profile);
    // Runs again so that anything left unused by legalization does not count in CheckLimits or
    // take a register.
    RemoveDeadCode(ir);
    // Limits and register allocation concern the shader as a whole, so their errors point at the
    // entry point.
    SourceLocation entryLocation = checked.entryPoint->location;
    CheckLimits(ir, profile, entryLocation, diagnostics);
    if (diagnostics.HasErrors())
        return compileFailed;
    AllocateRegisters(ir, profile, entryLocation, diagnostics);
    if (diagnostics.HasErrors())
        return compileFailed;
    WriteBytecode(ir, profile, code, diagnostics);
    return diagnostics.HasErrors() ? compileFailed : compileOk;
}

}  // namespace

int CompileShader(const char* text, size_t length, const char* entryPoint, const char* profileName,
                  std::vector<uint32_t>* code, std::string* messages)
{
    DiagnosticSink diagnostics;
    std::vector<uint32_t> tokens;
    // Stays in force for every refusal before Compile is reached.
    int result = compileBadArguments;
    try {
        const TargetProfile* profile = profileName ? FindProfile(profileName) : nullptr;
        if (!profileName || !entryPoint || (!text && length != 0)) {
            diagnostics.Error({1, 1}, "missing text, entry point or profile");
        } else if (!profile) {
            bool known = strcmp(profileName, "ps_1_1") == 0 || strcmp(profileName, "ps_1_4") == 0;
            diagnostics.Error({1, 1}, known ? "profile %s is not supported" : "unknown profile '%s'", profileName);
        } else {
            // Null text is accepted with length 0 and replaced by an empty string.
            result = Compile(text ? text : "", length, entryPoint, *profile, tokens, diagnostics);
        }
    } catch (const std::bad_alloc&) {
        diagnostics.Error({1, 1}, "out of memory");
        result = compileFailed;
    }
    // A failed call empties the caller's vector rather than leaving old or partial tokens in it.
    if (result != compileOk)
        tokens.clear();
    if (code)
        *code = std::move(tokens);
    if (messages)
        *messages = diagnostics.Messages();
    return result;
}

}  // namespace hlsl
