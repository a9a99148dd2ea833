// Resolves names and types of a parsed shader: builds the symbols, gives
// every expression its type, checks conversions, operators, intrinsic and
// function calls, assignments and the entry point. What can only be known
// with constant values (array indices, loop bounds) is checked when the
// shader is lowered.
#pragma once

#include "hlsl/Ast.h"
#include "hlsl/Diagnostics.h"
#include "hlsl/Symbols.h"

namespace hlsl {

void CheckTypes(TranslationUnit& unit, const char* entryPoint, CheckedProgram& program, DiagnosticSink& diagnostics);

// Whether a value of one type converts implicitly to the other: scalar to
// any numeric (splat), a longer vector or matrix to a shorter one
// (truncation), between bool, int and float, identical aggregates.
bool CanConvert(const Type* from, const Type* to);

}  // namespace hlsl
