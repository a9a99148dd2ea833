// The text buffer of the shader generators: 65,536 characters, reused for
// every shader. Appending past its end keeps what fits and marks the text as
// overflowed, so it is never compiled.
#pragma once

#include <cstddef>

class ShaderText {
public:
    static constexpr size_t kCapacity = 65536;

    void Clear();
    void Append(const char* format, ...) __attribute__((format(printf, 2, 3)));

    const char* Text() const { return text; }
    size_t Length() const { return length; }
    bool Overflowed() const { return overflowed; }

private:
    char text[kCapacity];
    size_t length = 0;
    bool overflowed = false;
};
