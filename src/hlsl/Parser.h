// Builds the syntax tree of a token list by recursive descent. Nesting is
// bounded (maxNesting levels of parentheses, blocks and the like; maxDepth
// for the tree's depth), so that no input can exhaust the stack of this or
// of any later stage.
#pragma once

#include "hlsl/Ast.h"
#include "hlsl/Diagnostics.h"
#include "hlsl/Lexer.h"

#include <vector>

namespace hlsl {

constexpr uint32_t maxNesting = 192;
constexpr uint32_t maxDepth = 256;

TranslationUnit Parse(const std::vector<Token>& tokens, const TypeTable& types, DiagnosticSink& diagnostics);

}  // namespace hlsl
