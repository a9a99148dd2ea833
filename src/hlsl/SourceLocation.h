// Where a token or a syntax node starts in the shader text: 1-based line and
// column (a tab counts as one column).
#pragma once

#include <cstdint>

namespace hlsl {

struct SourceLocation {
    uint32_t line = 0;
    uint32_t column = 0;
};

}  // namespace hlsl
