/*
 * Builds a syntax tree from the token list by recursive descent, with a single shared cursor into
 * the tokens. Tests look ahead without moving it; Accept and Expect step over a token when it
 * matches, and Expect also reports when it does not. The first error sets a flag that the loops
 * test, so the calls return quickly with partial nodes. Struct names are remembered as they are
 * read, since telling a type from a variable decides between declarations, casts, constructors and
 * plain expressions. Precedence comes from the call order: assignment, conditional, binary levels,
 * unary, postfix, primary.
 */
#include "hlsl/Parser.h"

#include <cstring>
#include <set>
#include <string_view>

namespace hlsl {
namespace {

using ExprPtr = std::unique_ptr<Expr>;
using StmtPtr = std::unique_ptr<Stmt>;

bool IsQualifier(const std::string& word)
{
    static const std::set<std::string> words = {
        "in", "out", "inout", "const", "uniform", "static", "extern", "shared", "volatile",
        "row_major", "column_major", "linear", "centroid", "nointerpolation", "noperspective",
    };
    return words.count(word) != 0;
}

// Works on one token list and holds it by reference, as it does the type table and the sink, so
// all three must outlive it. The list must not be empty and has to end in an End token: Peek falls
// back on tokens.back(), and Next computes size() - 1, which would wrap around for an empty list.
class Parser {
public:
    Parser(const std::vector<Token>& tokens, const TypeTable& types, DiagnosticSink& diagnostics)
        : tokens(tokens), types(types), diagnostics(diagnostics)
    {
    }

    TranslationUnit Run()
    {
        TranslationUnit unit;
        // ParseTopLevel either consumes a token or sets failed, so the loop ends.
        while (!AtEnd() && !failed) {
            if (Accept(";"))
                continue;
            ParseTopLevel(unit);
        }
        return unit;
    }

private:
    // Nesting guard: one level per nested construct.
    class Nest {
    public:
        // The count goes up even when the limit is exceeded, which keeps it balanced with the
        // destructor. One pair of parentheses costs three levels: one in ParsePrimary, then one
        // each in ParseAssignment and ParseUnary for its contents.
        explicit Nest(Parser& parser) : parser(parser)
        {
            if (++parser.nesting > maxNesting && !parser.failed)
                parser.Fail(parser.Peek().location, "nesting too deep");
        }
        ~Nest() { --parser.nesting; }
        // Also false after an unrelated syntax error, so callers use it to leave early in both
        // cases.
        bool Ok() const { return !parser.failed; }

    private:
        Parser& parser;
    };

    // ---- tokens

    const Token& Peek(size_t ahead = 0) const
    {
        // Looking past the end gives the last token again, so lookahead needs no bounds test.
        size_t i = index + ahead;
        return i < tokens.size() ? tokens[i] : tokens.back();
    }
    bool AtEnd() const { return Peek().kind == TokenKind::End; }
    // The spelling's length is known at compile time: no strlen per test.
    template <size_t N>
    bool IsPunct(const char (&text)[N], size_t ahead = 0) const
    {
        const Token& t = Peek(ahead);
        // N counts the terminating zero, hence N - 1: for "+=" N is 3 and two characters are
        // compared. The match is on the whole token, so "+" does not match "+=".
        return t.kind == TokenKind::Punctuator && t.text.size() == N - 1 && memcmp(t.text.data(), text, N - 1) == 0;
    }
    bool IsWord(const char* text, size_t ahead = 0) const
    {
        const Token& t = Peek(ahead);
        return t.kind == TokenKind::Identifier && t.text == text;
    }
    // Stays on the last token instead of running off the end. The reference points into the token
    // list, which the parser does not change, so it remains valid after later calls.
    const Token& Next()
    {
        const Token& t = Peek();
        if (index < tokens.size() - 1)
            ++index;
        return t;
    }
    // For spellings that come from a table at run time, where the template IsPunct has no array
    // length to use.
    bool IsPunctText(const char* text) const
    {
        const Token& t = Peek();
        return t.kind == TokenKind::Punctuator && t.text == text;
    }
    template <size_t N>
    bool Accept(const char (&punct)[N])
    {
        if (!IsPunct(punct))
            return false;
        Next();
        return true;
    }
    bool AcceptWord(const char* word)
    {
        if (!IsWord(word))
            return false;
        Next();
        return true;
    }
    // One syntax error ends the parse: what follows would only echo it.
    void Fail(SourceLocation location, const char* message, const std::string& detail = std::string())
    {
        // Keeps the first message when callers up the stack report again while they unwind.
        if (failed)
            return;
        failed = true;
        // Source text is passed as an argument and not as the format, so a % token in it is
        // printed and not interpreted.
        if (detail.empty())
            diagnostics.Error(location, "%s", message);
        else
            diagnostics.Error(location, "%s '%s'", message, detail.c_str());
    }
    void FailHere()
    {
        const Token& t = Peek();
        if (t.kind == TokenKind::End)
            Fail(t.location, "syntax error: unexpected end of text");
        else
            Fail(t.location, "syntax error: unexpected", Spelling(t));
    }
    // Literals are printed from their value, not from the source text: 0.5 appears as 0.500000.
    static std::string Spelling(const Token& t)
    {
        switch (t.kind) {
        case TokenKind::Identifier:
        case TokenKind::Punctuator: return t.text;
        case TokenKind::IntLiteral: return std::to_string(t.intValue);
        case TokenKind::FloatLiteral: return std::to_string(t.floatValue);
        case TokenKind::End: break;
        }
        return "end of text";
    }
    // A mismatch leaves the cursor where it is. Callers may go on without testing the result,
    // because failed is then set and stops the loops above them.
    template <size_t N>
    bool Expect(const char (&punct)[N])
    {
        if (Accept(punct))
            return true;
        FailHere();
        return false;
    }
    bool ExpectIdentifier(std::string& name, SourceLocation& location)
    {
        const Token& t = Peek();
        if (t.kind != TokenKind::Identifier) {
            FailHere();
            return false;
        }
        name = t.text;
        location = t.location;
        Next();
        return true;
    }

    // ---- types

    bool IsTypeName(size_t ahead = 0) const
    {
        const Token& t = Peek(ahead);
        if (t.kind != TokenKind::Identifier)
            return false;
        // Only structs already read count, so a struct has to be defined before it is used as a
        // type.
        return types.FindBuiltin(t.text) || structNames.count(t.text) != 0 || t.text == "vector" || t.text == "matrix";
    }
    bool StartsDeclaration() const
    {
        const Token& t = Peek();
        return t.kind == TokenKind::Identifier && (IsQualifier(t.text) || t.text == "struct" || IsTypeName());
    }

    // Folds the template spellings into the short names: vector<float, 3> becomes float3 and
    // matrix<float, 3, 4> becomes float3x4. The result is a name, not yet a resolved type.
    bool ParseTypeSpec(TypeSpec& spec)
    {
        const Token& t = Peek();
        if (!IsTypeName()) {
            FailHere();
            return false;
        }
        spec.location = t.location;
        spec.name = t.text;
        Next();
        if ((spec.name == "vector" || spec.name == "matrix") && Accept("<")) {
            std::string scalar;
            SourceLocation at;
            if (!ExpectIdentifier(scalar, at))
                return false;
            int sizes[2] = {0, 0};
            int count = spec.name == "vector" ? 1 : 2;
            for (int i = 0; i < count; ++i) {
                if (!Expect(","))
                    return false;
                if (Peek().kind != TokenKind::IntLiteral) {
                    FailHere();
                    return false;
                }
                sizes[i] = int(Next().intValue);
            }
            if (!Expect(">"))
                return false;
            spec.name = scalar + std::to_string(sizes[0]);
            if (count == 2)
                spec.name += "x" + std::to_string(sizes[1]);
        }
        return true;
    }

    // Takes the words in any order and number; repeats have no further effect. The word inout sets
    // both flags, the same as in followed by out.
    Qualifiers ParseQualifiers()
    {
        Qualifiers q;
        while (Peek().kind == TokenKind::Identifier && IsQualifier(Peek().text)) {
            const std::string& w = Next().text;
            if (w == "in")
                q.isIn = true;
            else if (w == "out")
                q.isOut = true;
            else if (w == "inout")
                q.isIn = q.isOut = true;
            else if (w == "const")
                q.isConst = true;
            else if (w == "uniform")
                q.isUniform = true;
            else if (w == "static")
                q.isStatic = true;
            else if (w == "row_major")
                q.isRowMajor = true;
            else if (w == "column_major")
                q.isColumnMajor = true;
            // extern, shared, volatile and interpolation modifiers change nothing here.
        }
        return q;
    }

    // ": NAME" after a parameter, member or function.
    bool ParseSemantic(std::string& semantic)
    {
        // No colon is a success and leaves semantic as it was; only a colon without a name fails.
        if (!Accept(":"))
            return true;
        SourceLocation at;
        return ExpectIdentifier(semantic, at);
    }

    // Null means that there is no suffix or that the parse failed. Empty brackets are an error,
    // since a size expression is required.
    ExprPtr ParseArraySuffix()
    {
        if (!Accept("["))
            return nullptr;
        ExprPtr size = ParseExpression();
        if (!Expect("]"))
            return nullptr;
        // Lowering depends on this: IsSamplerType and CollectLeaves unwrap a single array level.
        if (IsPunct("["))
            Fail(Peek().location, "arrays of arrays are not supported");
        return size;
    }

    // ---- top level

    void ParseTopLevel(TranslationUnit& unit)
    {
        // Structs are a case of their own because only a bare definition is accepted: a variable
        // name between the closing brace and the semicolon is a syntax error.
        if (IsWord("struct")) {
            TopLevelItem item;
            item.structDecl = ParseStruct();
            unit.items.push_back(std::move(item));
            if (!failed && !IsPunct(";")) {
                FailHere();
                return;
            }
            Accept(";");
            return;
        }
        SourceLocation start = Peek().location;
        Qualifiers qualifiers = ParseQualifiers();
        TypeSpec spec;
        if (!ParseTypeSpec(spec))
            return;
        std::string name;
        SourceLocation nameLocation;
        if (!ExpectIdentifier(name, nameLocation))
            return;
        // Up to the name a function and a global look alike; the parenthesis decides.
        if (IsPunct("(")) {
            TopLevelItem item;
            item.function = ParseFunction(spec, name, nameLocation);
            unit.items.push_back(std::move(item));
            return;
        }
        auto declaration = std::make_unique<Declaration>();
        declaration->location = start;
        declaration->qualifiers = qualifiers;
        declaration->typeSpec = spec;
        ParseDeclarators(*declaration, name, nameLocation);
        Expect(";");
        TopLevelItem item;
        item.global = std::move(declaration);
        unit.items.push_back(std::move(item));
    }

    std::unique_ptr<StructDecl> ParseStruct()
    {
        auto decl = std::make_unique<StructDecl>();
        decl->location = Next().location;
        SourceLocation at;
        if (!ExpectIdentifier(decl->name, at) || !Expect("{"))
            return decl;
        // Entered before the members are read. From here on IsTypeName accepts the name, which
        // later declarations, casts and constructors depend on.
        structNames.insert(decl->name);
        while (!failed && !Accept("}")) {
            ParseQualifiers();
            TypeSpec spec;
            if (!ParseTypeSpec(spec))
                break;
            // One type serves the comma-separated members after it, each with its own array size
            // and semantic: float2 a : TEXCOORD0, b : TEXCOORD1; gives two members.
            do {
                StructMemberDecl member;
                member.typeSpec = spec;
                if (!ExpectIdentifier(member.name, member.location))
                    return decl;
                member.arraySize = ParseArraySuffix();
                if (!ParseSemantic(member.semantic))
                    return decl;
                decl->members.push_back(std::move(member));
            } while (!failed && Accept(","));
            Expect(";");
        }
        return decl;
    }

    std::unique_ptr<FunctionDecl> ParseFunction(const TypeSpec& returnType, const std::string& name, SourceLocation location)
    {
        auto function = std::make_unique<FunctionDecl>();
        function->location = location;
        function->returnType = returnType;
        function->name = name;
        Expect("(");
        // An argument list of just void means no parameters; the word is skipped only when the
        // parenthesis follows directly.
        if (IsWord("void") && IsPunct(")", 1))
            Next();
        while (!failed && !IsPunct(")")) {
            ParameterDecl parameter;
            parameter.location = Peek().location;
            parameter.qualifiers = ParseQualifiers();
            if (!ParseTypeSpec(parameter.typeSpec))
                return function;
            SourceLocation at;
            if (!ExpectIdentifier(parameter.name, at))
                return function;
            parameter.arraySize = ParseArraySuffix();
            if (!ParseSemantic(parameter.semantic))
                return function;
            function->parameters.push_back(std::move(parameter));
            if (!Accept(","))
                break;
        }
        if (!Expect(")"))
            return function;
        if (!ParseSemantic(function->returnSemantic))
            return function;
        if (IsPunct(";")) {
            Fail(Peek().location, "function declarations without a body are not supported");
            return function;
        }
        // Tested first because ParseStatement would also accept a single statement without braces
        // as the body.
        if (!IsPunct("{")) {
            FailHere();
            return function;
        }
        function->body = ParseStatement();
        return function;
    }

    // Declarators after the type (the first name already read).
    void ParseDeclarators(Declaration& declaration, std::string name, SourceLocation location)
    {
        for (;;) {
            Declarator d;
            d.name = name;
            d.location = location;
            d.arraySize = ParseArraySuffix();
            // A colon introduces either a register or a semantic, not both.
            if (Accept(":")) {
                if (AcceptWord("register")) {
                    if (!Expect("("))
                        return;
                    ParseRegister(d.binding);
                    if (!Expect(")"))
                        return;
                } else {
                    SourceLocation at;
                    if (!ExpectIdentifier(d.semantic, at))
                        return;
                }
            }
            if (Accept("=")) {
                if (Accept("{")) {
                    d.hasInitializerList = true;
                    Nest nest(*this);
                    // The list is flat: an inner brace is no expression and fails in
                    // ParseAssignment. A comma before the closing brace is allowed, as the loop
                    // test then sees the brace.
                    while (nest.Ok() && !IsPunct("}")) {
                        d.initializerList.push_back(ParseAssignment());
                        if (!Accept(","))
                            break;
                    }
                    Expect("}");
                } else {
                    d.initializer = ParseAssignment();
                }
            }
            declaration.declarators.push_back(std::move(d));
            if (failed || !Accept(","))
                return;
            if (!ExpectIdentifier(name, location))
                return;
        }
    }

    // Reads a name such as c12 as a file letter and a decimal index: the digits give 1 and then 1
    // * 10 + 2 = 12. The letter must be lower case and at least one digit must follow.
    void ParseRegister(RegisterBinding& binding)
    {
        const Token& t = Peek();
        binding.location = t.location;
        if (t.kind != TokenKind::Identifier || t.text.size() < 2) {
            FailHere();
            return;
        }
        char file = t.text[0];
        uint64_t value = 0;
        for (size_t i = 1; i < t.text.size(); ++i) {
            char c = t.text[i];
            // The limit is tested before the next digit is added, so the value cannot exceed
            // 100000 * 10 + 9 = 1000009 and the cast to uint32_t below loses nothing.
            if (c < '0' || c > '9' || value > 100000) {
                Fail(t.location, "invalid register", t.text);
                return;
            }
            value = value * 10 + uint64_t(c - '0');
        }
        if (file != 'c' && file != 's') {
            Fail(t.location, "unsupported register binding", t.text);
            return;
        }
        // Filled in only once the whole name has proved valid; BindUniforms takes a nonzero file
        // as the sign of an explicit register.
        binding.file = file;
        binding.index = uint32_t(value);
        Next();
    }

    // ---- statements

    StmtPtr NewStmt(StmtKind kind, SourceLocation location)
    {
        auto stmt = std::make_unique<Stmt>();
        stmt->kind = kind;
        stmt->location = location;
        return stmt;
    }

    StmtPtr ParseStatement()
    {
        Nest nest(*this);
        SourceLocation at = Peek().location;
        if (!nest.Ok())
            return NewStmt(StmtKind::Empty, at);
        // Attributes such as [unroll] or [loop]: loops are unrolled anyway.
        while (IsPunct("[") && Peek(1).kind == TokenKind::Identifier) {
            Next();
            Next();
            // Arguments, as in [unroll(4)], are skipped up to the first closing parenthesis.
            if (Accept("(")) {
                while (!failed && !AtEnd() && !Accept(")"))
                    Next();
            }
            Expect("]");
        }
        if (Accept(";"))
            return NewStmt(StmtKind::Empty, at);
        if (Accept("{")) {
            StmtPtr block = NewStmt(StmtKind::Block, at);
            while (!failed && !Accept("}")) {
                if (AtEnd()) {
                    FailHere();
                    break;
                }
                block->children.push_back(ParseStatement());
            }
            return block;
        }
        // Keywords are ordinary identifier tokens, so they have to be tested before the
        // declaration and expression cases, which would read them as names.
        if (AcceptWord("return")) {
            StmtPtr stmt = NewStmt(StmtKind::Return, at);
            if (!IsPunct(";"))
                stmt->expr = ParseExpression();
            Expect(";");
            return stmt;
        }
        if (AcceptWord("discard")) {
            Expect(";");
            return NewStmt(StmtKind::Discard, at);
        }
        if (AcceptWord("for"))
            return ParseFor(at);
        if (AcceptWord("if")) {
            StmtPtr stmt = NewStmt(StmtKind::If, at);
            Expect("(");
            stmt->expr = ParseExpression();
            Expect(")");
            stmt->children.push_back(ParseStatement());
            // Taken by the innermost if still being parsed, so in if (a) if (b) x; else y; the
            // else belongs to b. LowerIf recognises an else by the second child.
            if (AcceptWord("else"))
                stmt->children.push_back(ParseStatement());
            return stmt;
        }
        if (IsWord("while") || IsWord("do") || IsWord("break") || IsWord("continue") || IsWord("switch")) {
            Fail(at, "unsupported statement", Peek().text);
            return NewStmt(StmtKind::Empty, at);
        }
        // A type name followed by a parenthesis is a constructor call such as float2(1, 2); and
        // goes to the expression case.
        if (StartsDeclaration() && !(IsTypeName() && IsPunct("(", 1))) {
            StmtPtr stmt = ParseDeclarationStatement(at);
            Expect(";");
            return stmt;
        }
        StmtPtr stmt = NewStmt(StmtKind::Expression, at);
        stmt->expr = ParseExpression();
        Expect(";");
        return stmt;
    }

    // Leaves the semicolon to the caller, so that ParseFor can use it for the first clause as
    // well.
    StmtPtr ParseDeclarationStatement(SourceLocation at)
    {
        StmtPtr stmt = NewStmt(StmtKind::Declaration, at);
        stmt->declaration = std::make_unique<Declaration>();
        Declaration& declaration = *stmt->declaration;
        declaration.location = at;
        declaration.qualifiers = ParseQualifiers();
        if (IsWord("struct")) {
            Fail(at, "struct definitions inside functions are not supported");
            return stmt;
        }
        if (!ParseTypeSpec(declaration.typeSpec))
            return stmt;
        std::string name;
        SourceLocation nameLocation;
        if (ExpectIdentifier(name, nameLocation))
            ParseDeclarators(declaration, name, nameLocation);
        return stmt;
    }

    // Stores two children, the initialisation and the body, with an Empty statement for a missing
    // first clause, because LowerFor reads both by position. A missing condition or step stays
    // null in expr or step, which LowerFor tests.
    StmtPtr ParseFor(SourceLocation at)
    {
        StmtPtr stmt = NewStmt(StmtKind::For, at);
        Expect("(");
        SourceLocation initAt = Peek().location;
        if (Accept(";")) {
            stmt->children.push_back(NewStmt(StmtKind::Empty, initAt));
        } else if (StartsDeclaration()) {
            stmt->children.push_back(ParseDeclarationStatement(initAt));
            Expect(";");
        } else {
            StmtPtr init = NewStmt(StmtKind::Expression, initAt);
            init->expr = ParseExpression();
            stmt->children.push_back(std::move(init));
            Expect(";");
        }
        if (!IsPunct(";"))
            stmt->expr = ParseExpression();
        Expect(";");
        if (!IsPunct(")"))
            stmt->step = ParseExpression();
        Expect(")");
        stmt->children.push_back(ParseStatement());
        return stmt;
    }

    // ---- expressions

    // Placeholder for what could not be parsed; the parse has failed then.
    ExprPtr ErrorExpr(SourceLocation location)
    {
        // Returned in place of null, since NewExpr reads the depth of each operand.
        auto e = std::make_unique<Expr>();
        e->location = location;
        return e;
    }

    // Depth is one more than that of the deepest operand: a literal has 1, a + b has 2, a + b + c
    // has 3. The limit is needed besides Nest because long chains of binary or postfix operators
    // are built in loops, which deepen the tree without deepening the recursion of the parser.
    ExprPtr NewExpr(ExprKind kind, SourceLocation location, std::vector<ExprPtr> operands)
    {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->location = location;
        uint32_t depth = 0;
        for (const ExprPtr& operand : operands)
            depth = std::max(depth, operand->depth);
        e->depth = depth + 1;
        e->operands = std::move(operands);
        if (e->depth > maxDepth)
            Fail(location, "expression too deeply nested");
        return e;
    }

    ExprPtr NewBinary(ExprKind kind, SourceLocation location, ExprPtr a, ExprPtr b)
    {
        std::vector<ExprPtr> operands;
        operands.push_back(std::move(a));
        operands.push_back(std::move(b));
        return NewExpr(kind, location, std::move(operands));
    }

    ExprPtr ParseExpression()
    {
        ExprPtr e = ParseAssignment();
        // Callers that use commas as separators call ParseAssignment instead, so a comma here
        // would be the operator.
        if (IsPunct(",") && !failed)
            Fail(Peek().location, "the comma operator is not supported");
        return e;
    }

    // Right-associative through the recursion for the value: a = b = c becomes a = (b = c). The
    // target may be any expression at this stage; whether it can be assigned is not tested here.
    ExprPtr ParseAssignment()
    {
        Nest nest(*this);
        if (!nest.Ok())
            return ErrorExpr(Peek().location);
        ExprPtr target = ParseConditional();
        static const struct {
            const char* text;
            AssignOp op;
        } ops[] = {
            {"=", AssignOp::Assign}, {"+=", AssignOp::Add}, {"-=", AssignOp::Subtract},
            {"*=", AssignOp::Multiply}, {"/=", AssignOp::Divide},
        };
        for (const auto& op : ops) {
            if (IsPunctText(op.text)) {
                SourceLocation at = Next().location;
                ExprPtr value = ParseAssignment();
                ExprPtr e = NewBinary(ExprKind::Assign, at, std::move(target), std::move(value));
                e->assignOp = op.op;
                return e;
            }
        }
        return target;
    }

    // Both branches are parsed with ParseAssignment, so a ? b : c ? d : e groups as a ? b : (c ? d
    // : e). Operands are stored in the order condition, true value, false value.
    ExprPtr ParseConditional()
    {
        ExprPtr condition = ParseBinary(0);
        if (!IsPunct("?"))
            return condition;
        // The ParseAssignment calls below return at once after a failure, so Ok needs no test
        // here.
        Nest nest(*this);
        SourceLocation at = Next().location;
        ExprPtr a = ParseAssignment();
        if (!Expect(":"))
            return a;
        ExprPtr b = ParseAssignment();
        std::vector<ExprPtr> operands;
        operands.push_back(std::move(condition));
        operands.push_back(std::move(a));
        operands.push_back(std::move(b));
        return NewExpr(ExprKind::Conditional, at, std::move(operands));
    }

    // Binary operators by precedence level, loosest first; all left-associative.
    ExprPtr ParseBinary(int level)
    {
        static const struct {
            std::string_view text;
            BinaryOp op;
            int level;
        } ops[] = {
            {"||", BinaryOp::LogicalOr, 0}, {"&&", BinaryOp::LogicalAnd, 1},
            {"==", BinaryOp::Equal, 2}, {"!=", BinaryOp::NotEqual, 2},
            {"<", BinaryOp::Less, 3}, {">", BinaryOp::Greater, 3},
            {"<=", BinaryOp::LessEqual, 3}, {">=", BinaryOp::GreaterEqual, 3},
            {"+", BinaryOp::Add, 4}, {"-", BinaryOp::Subtract, 4},
            {"*", BinaryOp::Multiply, 5}, {"/", BinaryOp::Divide, 5}, {"%", BinaryOp::Modulo, 5},
        };
        constexpr int levels = 6;
        if (level == levels)
            return ParseUnary();
        // Operands are read one level tighter, so for a + b * c at level 4 the right side takes b
        // * c as a whole. The loop then groups equal levels to the left: a - b - c gives (a - b) -
        // c.
        ExprPtr left = ParseBinary(level + 1);
        for (;;) {
            if (failed)
                return left;
            // Without this check the operator would be left over and give a vaguer syntax error.
            if (IsPunct("|") || IsPunct("&") || IsPunct("^") || IsPunct("<<") || IsPunct(">>")) {
                Fail(Peek().location, "bitwise operators are not supported");
                return left;
            }
            const Token& t = Peek();
            if (t.kind != TokenKind::Punctuator)
                return left;
            bool matched = false;
            for (const auto& op : ops) {
                if (op.level == level && std::string_view(t.text) == op.text) {
                    SourceLocation at = Next().location;
                    ExprPtr right = ParseBinary(level + 1);
                    left = NewBinary(ExprKind::Binary, at, std::move(left), std::move(right));
                    left->binaryOp = op.op;
                    matched = true;
                    break;
                }
            }
            // Whatever is not an operator of this level is left for a caller further up.
            if (!matched)
                return left;
        }
    }

    // Prefix operators recurse and therefore stack, as in -!x. They bind tighter than binary
    // operators and looser than postfix ones: -a.x negates a.x, and -a * b multiplies -a by b.
    ExprPtr ParseUnary()
    {
        Nest nest(*this);
        SourceLocation at = Peek().location;
        if (!nest.Ok())
            return ErrorExpr(at);
        static const struct {
            const char* text;
            UnaryOp op;
        } ops[] = {
            {"-", UnaryOp::Negate}, {"+", UnaryOp::Plus}, {"!", UnaryOp::Not},
            {"++", UnaryOp::PreIncrement}, {"--", UnaryOp::PreDecrement},
        };
        for (const auto& op : ops) {
            if (IsPunctText(op.text)) {
                Next();
                std::vector<ExprPtr> operands;
                operands.push_back(ParseUnary());
                ExprPtr e = NewExpr(ExprKind::Unary, at, std::move(operands));
                e->unaryOp = op.op;
                return e;
            }
        }
        if (IsPunct("~")) {
            Fail(at, "bitwise operators are not supported");
            return ErrorExpr(at);
        }
        // A cast: "(" type ")" expression.
        if (IsPunct("(") && IsTypeName(1) && (IsPunct(")", 2) || IsPunct("<", 2))) {
            // The token after the type tells a cast from a parenthesised constructor: in (float3)v
            // it is a closing parenthesis, in (float3(1, 2, 3)) an opening one.
            Next();
            TypeSpec spec;
            ParseTypeSpec(spec);
            Expect(")");
            std::vector<ExprPtr> operands;
            operands.push_back(ParseUnary());
            ExprPtr e = NewExpr(ExprKind::Cast, at, std::move(operands));
            e->typeSpec = spec;
            return e;
        }
        return ParsePostfix();
    }

    // Wraps the expression read so far at each step, so a.b[i].x is member x of element i of
    // member b of a.
    ExprPtr ParsePostfix()
    {
        ExprPtr e = ParsePrimary();
        for (;;) {
            if (failed)
                return e;
            SourceLocation at = Peek().location;
            if (Accept(".")) {
                std::string name;
                SourceLocation nameAt;
                if (!ExpectIdentifier(name, nameAt))
                    return e;
                std::vector<ExprPtr> operands;
                operands.push_back(std::move(e));
                e = NewExpr(ExprKind::Member, nameAt, std::move(operands));
                e->name = name;
            } else if (Accept("[")) {
                Nest nest(*this);
                ExprPtr index = ParseExpression();
                Expect("]");
                e = NewBinary(ExprKind::Index, at, std::move(e), std::move(index));
            } else if (IsPunct("++") || IsPunct("--")) {
                UnaryOp op = Next().text == "++" ? UnaryOp::PostIncrement : UnaryOp::PostDecrement;
                std::vector<ExprPtr> operands;
                operands.push_back(std::move(e));
                e = NewExpr(ExprKind::Unary, at, std::move(operands));
                e->unaryOp = op;
            } else {
                return e;
            }
        }
    }

    // Each argument goes through ParseAssignment, which leaves the separating commas alone. A
    // comma directly before the closing parenthesis fails, because another argument is expected
    // after it.
    std::vector<ExprPtr> ParseArguments()
    {
        Nest nest(*this);
        std::vector<ExprPtr> arguments;
        Expect("(");
        if (nest.Ok() && !IsPunct(")")) {
            do
                arguments.push_back(ParseAssignment());
            while (!failed && Accept(","));
        }
        Expect(")");
        return arguments;
    }

    ExprPtr ParsePrimary()
    {
        const Token& t = Peek();
        SourceLocation at = t.location;
        switch (t.kind) {
        case TokenKind::FloatLiteral:
        case TokenKind::IntLiteral: {
            ExprPtr e = NewExpr(ExprKind::Literal, at, {});
            e->literalKind = t.kind == TokenKind::FloatLiteral ? ScalarKind::Float : ScalarKind::Int;
            // Literals are stored through float whatever their kind, so integers beyond 2^24 can
            // be rounded: 16777217 becomes 16777216.
            e->literalValue = t.kind == TokenKind::FloatLiteral ? t.floatValue : float(t.intValue);
            Next();
            return e;
        }
        case TokenKind::Identifier: {
            if (t.text == "true" || t.text == "false") {
                ExprPtr e = NewExpr(ExprKind::Literal, at, {});
                e->literalKind = ScalarKind::Bool;
                e->literalValue = t.text == "true" ? 1.0f : 0.0f;
                Next();
                return e;
            }
            // A type name can only begin a constructor call here; ParseUnary has already taken the
            // casts.
            if (IsTypeName()) {
                TypeSpec spec;
                ParseTypeSpec(spec);
                if (!IsPunct("(")) {
                    FailHere();
                    return ErrorExpr(at);
                }
                ExprPtr e = NewExpr(ExprKind::Constructor, at, ParseArguments());
                e->typeSpec = spec;
                return e;
            }
            std::string name = t.text;
            Next();
            if (IsPunct("(")) {
                ExprPtr e = NewExpr(ExprKind::Call, at, ParseArguments());
                e->name = name;
                return e;
            }
            ExprPtr e = NewExpr(ExprKind::Name, at, {});
            e->name = name;
            return e;
        }
        case TokenKind::Punctuator:
            if (t.text == "(") {
                // The parentheses leave no node of their own; the grouping lives on in the shape
                // of the tree.
                Nest nest(*this);
                Next();
                ExprPtr e = ParseExpression();
                Expect(")");
                return e;
            }
            break;
        case TokenKind::End: break;
        }
        FailHere();
        return ErrorExpr(at);
    }

    const std::vector<Token>& tokens;
    const TypeTable& types;
    DiagnosticSink& diagnostics;
    std::set<std::string> structNames;
    // Position of the next token to be read; only Next moves it, and never backwards.
    size_t index = 0;
    uint32_t nesting = 0;
    // Set by Fail and never cleared.
    bool failed = false;
};

}  // namespace

// After an error the returned unit can hold unfinished items, such as a function without a body,
// so callers have to ask the sink for errors before they use it.
TranslationUnit Parse(const std::vector<Token>& tokens, const TypeTable& types, DiagnosticSink& diagnostics)
{
    return Parser(tokens, types, diagnostics).Run();
}

}  // namespace hlsl
