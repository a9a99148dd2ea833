/*
 * Builds shader text piece by piece in one fixed buffer.
 */
#include "shading/ShaderText.h"

#include <cstdarg>
#include <cstdio>

void ShaderText::Clear()
{
    length = 0;
    overflowed = false;
    text[0] = '\0';
}

void ShaderText::Append(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(text + length, kCapacity - length, format, args);
    va_end(args);
    // vsnprintf returns the untruncated length without the terminator, so a result equal to the
    // space left is already cut.
    if (written < 0 || size_t(written) >= kCapacity - length) {
        overflowed = true;
        length = kCapacity - 1;
        return;
    }
    length += size_t(written);
}
