/*
 * Formats errors into one string and counts each of them, so HasErrors stays true even when the
 * text of later ones is dropped.
 */
#include "hlsl/Diagnostics.h"

#include <cstdarg>
#include <cstdio>

namespace hlsl {

void DiagnosticSink::Error(SourceLocation location, const char* format, ...)
{
    ++errorCount;
    if (errorCount > maxErrors)
        return;
    // Message text beyond 511 characters is cut off.
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    char prefix[64];
    snprintf(prefix, sizeof(prefix), "(%u,%u): error: ", unsigned(location.line), unsigned(location.column));
    messages += prefix;
    messages += text;
    messages += '\n';
    if (errorCount == maxErrors)
        messages += "too many errors, compilation stopped\n";
}

}  // namespace hlsl
