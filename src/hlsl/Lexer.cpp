/*
 * Turns shader text into tokens in one forward pass. The main loop skips blanks and comments, then
 * uses the next one or two characters to choose a reader for an identifier, number or punctuator,
 * and the reader fills in the token it is handed. The readers share one position in the text,
 * which moves together with the line and column used in messages. Errors go to the sink without
 * throwing, so one scan can report several.
 */
#include "hlsl/Lexer.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <string_view>

namespace hlsl {
namespace {

bool IsIdentifierStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsIdentifierChar(char c) { return IsIdentifierStart(c) || IsDigit(c); }

// Longest punctuators first, so that "<=" wins over "<".
const std::string_view punctuators[] = {
    "++", "--", "+=", "-=", "*=", "/=", "%=", "<=", ">=", "==", "!=", "&&", "||", "<<", ">>",
    "+", "-", "*", "/", "%", "<", ">", "=", "!", "~", "&", "|", "^", "?", ":", ";", ",", ".",
    "(", ")", "[", "]", "{", "}",
};

// Keeps a pointer to the text and does not copy it, so the text must outlive Run. The position is
// never rewound: one object serves one scan.
class Lexer {
public:
    Lexer(const char* text, size_t length, DiagnosticSink& diagnostics)
        : text(text), length(length), diagnostics(diagnostics)
    {
    }

    std::vector<Token> Run()
    {
        std::vector<Token> tokens;
        while (SkipSpaceAndComments()) {
            Token token;
            token.location = Here();
            char c = text[position];
            // A dot starts a number only when a digit follows, so ".5" is a number while the dot
            // in "a.x" falls through to ReadPunctuator.
            if (IsIdentifierStart(c))
                ReadIdentifier(token);
            else if (IsDigit(c) || (c == '.' && position + 1 < length && IsDigit(text[position + 1])))
                ReadNumber(token);
            else if (c == '#') {
                diagnostics.Error(token.location, "preprocessor directives are not supported");
                SkipLine();
                continue;
            } else if (!ReadPunctuator(token)) {
                // Bytes outside printable ASCII are shown in hex. The cast to uint8_t stops a
                // negative char from being sign-extended, which would print 0xE9 as 0xFFFFFFE9.
                if (c >= 0x20 && c < 0x7F)
                    diagnostics.Error(token.location, "unexpected character '%c'", c);
                else
                    diagnostics.Error(token.location, "unexpected character 0x%02X", unsigned(uint8_t(c)));
                // Without this step the loop would meet the same character again forever.
                Advance(1);
                continue;
            }
            tokens.push_back(std::move(token));
        }
        Token end;
        end.location = Here();
        tokens.push_back(end);
        return tokens;
    }

private:
    SourceLocation Here() const { return {line, column}; }

    // The only place that moves the position, so that line and column stay in step with it. It
    // stops at the end of the text and counts every byte except a newline, tabs included, as one
    // column.
    void Advance(size_t count)
    {
        for (size_t i = 0; i < count && position < length; ++i) {
            if (text[position] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
            ++position;
        }
    }

    void SkipLine()
    {
        while (position < length && text[position] != '\n')
            Advance(1);
    }

    // False at the end of the text.
    bool SkipSpaceAndComments()
    {
        while (position < length) {
            char c = text[position];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                Advance(1);
            } else if (c == '/' && position + 1 < length && text[position + 1] == '/') {
                SkipLine();
            } else if (c == '/' && position + 1 < length && text[position + 1] == '*') {
                SourceLocation start = Here();
                Advance(2);
                while (position < length && !(text[position] == '*' && position + 1 < length && text[position + 1] == '/'))
                    Advance(1);
                if (position >= length) {
                    diagnostics.Error(start, "unterminated comment");
                    return false;
                }
                Advance(2);
            } else {
                return true;
            }
        }
        return false;
    }

    void ReadIdentifier(Token& token)
    {
        size_t start = position;
        while (position < length && IsIdentifierChar(text[position]))
            Advance(1);
        token.kind = TokenKind::Identifier;
        token.text.assign(text + start, position - start);
    }

    // Decimal and hexadecimal integers; decimal floats with an optional
    // exponent and an f/h suffix. Floats are rounded once, to single precision.
    void ReadNumber(Token& token)
    {
        size_t start = position;
        if (text[position] == '0' && position + 1 < length && (text[position + 1] == 'x' || text[position + 1] == 'X')) {
            Advance(2);
            // from_chars in base 16 does not accept a "0x" prefix, so parsing starts behind it.
            size_t digits = position;
            while (position < length && isxdigit(uint8_t(text[position])))
                Advance(1);
            ReadInteger(token, digits, 16);
            SkipIntegerSuffix();
            CheckNumberEnd(token);
            return;
        }
        bool isFloat = false;
        while (position < length && IsDigit(text[position]))
            Advance(1);
        if (position < length && text[position] == '.') {
            isFloat = true;
            Advance(1);
            while (position < length && IsDigit(text[position]))
                Advance(1);
        }
        if (position < length && (text[position] == 'e' || text[position] == 'E')) {
            // An exponent is taken only if a digit follows the optional sign. In "1e5" it is
            // consumed; in "1ex" the e stays unread and CheckNumberEnd rejects it.
            size_t exponent = position + 1;
            if (exponent < length && (text[exponent] == '+' || text[exponent] == '-'))
                ++exponent;
            if (exponent < length && IsDigit(text[exponent])) {
                isFloat = true;
                Advance(exponent - position);
                while (position < length && IsDigit(text[position]))
                    Advance(1);
            }
        }
        if (isFloat) {
            token.kind = TokenKind::FloatLiteral;
            // Parses exactly the characters passed so far, before the suffix is skipped.
            // from_chars needs no terminating null and ignores the locale.
            auto result = std::from_chars(text + start, text + position, token.floatValue);
            if (result.ec != std::errc())
                diagnostics.Error(token.location, "floating-point literal out of range");
            if (position < length && (text[position] == 'f' || text[position] == 'F' || text[position] == 'h' || text[position] == 'H'))
                Advance(1);
        } else {
            ReadInteger(token, start, 10);
            if (position < length && (text[position] == 'f' || text[position] == 'F')) {
                // "1f" is a float in HLSL.
                token.kind = TokenKind::FloatLiteral;
                token.floatValue = float(token.intValue);
                Advance(1);
            } else {
                SkipIntegerSuffix();
            }
        }
        CheckNumberEnd(token);
    }

    // Parses from digits up to the current position, so the caller must have passed the digits but
    // not the suffix. Values are limited to 32 bits: 4294967295 passes, 4294967296 is an error and
    // leaves 0 after the mask. An empty digit run, as in a bare "0x", gets the same message.
    void ReadInteger(Token& token, size_t digits, int base)
    {
        token.kind = TokenKind::IntLiteral;
        uint64_t value = 0;
        auto result = std::from_chars(text + digits, text + position, value, base);
        if (result.ec != std::errc() || value > 0xFFFFFFFFu)
            diagnostics.Error(token.location, "integer literal out of range");
        token.intValue = int64_t(value & 0xFFFFFFFFu);
    }

    void SkipIntegerSuffix()
    {
        while (position < length && (text[position] == 'u' || text[position] == 'U' || text[position] == 'l' || text[position] == 'L'))
            Advance(1);
    }

    // Catches letters or digits glued to a number. Consuming them gives "12abc" one error and no
    // extra identifier token.
    void CheckNumberEnd(const Token& token)
    {
        if (position < length && IsIdentifierChar(text[position])) {
            diagnostics.Error(token.location, "invalid suffix on number");
            while (position < length && IsIdentifierChar(text[position]))
                Advance(1);
        }
    }

    bool ReadPunctuator(Token& token)
    {
        for (std::string_view p : punctuators) {
            size_t n = p.size();
            // The length test comes first so that memcmp never reads past the end; on the last
            // character the two-character entries are skipped.
            if (position + n <= length && memcmp(text + position, p.data(), n) == 0) {
                token.kind = TokenKind::Punctuator;
                token.text = std::string(p);
                Advance(n);
                return true;
            }
        }
        return false;
    }

    const char* text;
    size_t length;
    DiagnosticSink& diagnostics;
    // Offset of the next unread character, never above length.
    size_t position = 0;
    uint32_t line = 1;
    uint32_t column = 1;
};

}  // namespace

std::vector<Token> Tokenize(const char* text, size_t length, DiagnosticSink& diagnostics)
{
    return Lexer(text, length, diagnostics).Run();
}

}  // namespace hlsl
