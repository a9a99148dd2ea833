// Splits shader text into tokens: identifiers (keywords included, the parser
// tells them apart), numbers, punctuators. Comments and white space are
// skipped; preprocessor lines are an error.
#pragma once

#include "hlsl/Diagnostics.h"
#include "hlsl/SourceLocation.h"

#include <cstddef>
#include <string>
#include <vector>

namespace hlsl {

enum class TokenKind : uint8_t {
    Identifier,
    IntLiteral,
    FloatLiteral,
    Punctuator,
    End,
};

struct Token {
    TokenKind kind = TokenKind::End;
    SourceLocation location;
    std::string text;  // identifier or punctuator spelling
    float floatValue = 0;
    int64_t intValue = 0;
};

// Tokens of the whole text, ending with one End token. Errors go to the sink.
std::vector<Token> Tokenize(const char* text, size_t length, DiagnosticSink& diagnostics);

}  // namespace hlsl
