// The one sink of every compiler diagnostic. Messages read
// "(line,col): error: text", one per line; the stages of the compiler stop
// as soon as an error has been recorded.
#pragma once

#include "hlsl/SourceLocation.h"

#include <string>

namespace hlsl {

class DiagnosticSink {
public:
    // Printf-style message at a location.
    void Error(SourceLocation location, const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;
    bool HasErrors() const { return errorCount > 0; }
    const std::string& Messages() const { return messages; }

private:
    // A broken input can produce an error per token; the first ones say enough.
    static constexpr int maxErrors = 50;
    int errorCount = 0;
    std::string messages;
};

}  // namespace hlsl
