/*
 * Reads shader source as text, without compiling it, and serves the functions declared in it by
 * name. MTLScanLibrarySource blanks the comments, goes through the lines for directives, then
 * finds vertex, fragment and kernel declarations and breaks up their parameters; stage-in structs
 * are looked up in the same text to list their attributes. Errors add up in one scan result, and a
 * failed scan gives no functions. An MTLLibrary holds a list of such declarations with the source
 * and makes a function object per request.
 */
#include "Platform/Metal/MTLLibrary.h"

#include <cctype>
#include <cstring>

// The base class gets its copy of census before the members are initialised, so the later move
// into m_Census does not empty what the base received. The source sits behind a shared pointer
// because functions are handed that pointer, not the text.
MTLLibrary::MTLLibrary(std::string source, const MTLCompileOptions& options, std::vector<MTLFunction::Declaration> functions,
    std::shared_ptr<std::atomic<int64_t>> census)
    : MTLObject(census)
    , m_Source(std::make_shared<const std::string>(std::move(source)))
    , m_Options(options)
    , m_Functions(std::move(functions))
    , m_Census(std::move(census))
{
}

// Makes a new object on each successful call, so two lookups of one name give two functions. An
// unknown name gives null.
std::shared_ptr<MTLFunction> MTLLibrary::NewFunctionWithName(const std::string& name) const
{
    for (const MTLFunction::Declaration& function : m_Functions)
        if (function.name == name)
            return std::make_shared<MTLFunction>(function, m_Source, m_Options.fastMathEnabled, m_Census);
    return nullptr;
}

std::vector<std::string> MTLLibrary::FunctionNames() const
{
    std::vector<std::string> names;
    for (const MTLFunction::Declaration& function : m_Functions)
        names.push_back(function.name);
    return names;
}

namespace
{
// The cast matters because isalnum is undefined for negative values, which bytes above 127 become
// where char is signed.
bool IsIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

std::string Trim(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

// The source with comments replaced by spaces (line feeds kept, so line numbers hold); false for
// a block comment that never ends.
bool StripComments(const std::string& source, std::string& out)
{
    // Overwriting in place keeps the length, so a position in the result is the same position in
    // the source.
    out = source;
    for (size_t i = 0; i < out.size(); ++i)
    {
        if (out[i] == '/' && i + 1 < out.size() && out[i + 1] == '/')
        {
            while (i < out.size() && out[i] != '\n')
                out[i++] = ' ';
        }
        else if (out[i] == '/' && i + 1 < out.size() && out[i + 1] == '*')
        {
            // The search starts behind the opening pair, so a slash right after it cannot close
            // the comment with the same star.
            const size_t end = out.find("*/", i + 2);
            if (end == std::string::npos)
                return false;
            for (; i < end + 2; ++i)
                if (out[i] != '\n')
                    out[i] = ' ';
            // i already stands behind the comment; the step back cancels the ++i of the outer
            // loop.
            --i;
        }
    }
    return true;
}

// Lines count from 1, and a line feed belongs to the line it ends. A position at or past the end
// gives the last line.
int LineOf(const std::string& text, size_t position)
{
    int line = 1;
    for (size_t i = 0; i < position && i < text.size(); ++i)
        line += text[i] == '\n';
    return line;
}

// Recognises a scalar, or a vector of two to four, by its prefix. For float4 the rest is 4, and
// '4' - '1' = 3 is added to the scalar, which relies on the vector constants following their
// scalar in sequence. A rest such as 4x4, or a name not in the table, gives MTLDataTypeNone.
uint32_t DataTypeOf(std::string type)
{
    struct Base
    {
        const char* name;
        uint32_t scalar;
    };
    static const Base kBases[] = {{"float", MTLDataTypeFloat}, {"half", MTLDataTypeHalf}, {"int", MTLDataTypeInt}, {"uint", MTLDataTypeUInt},
        {"short", MTLDataTypeShort}, {"ushort", MTLDataTypeUShort}, {"char", MTLDataTypeChar}, {"uchar", MTLDataTypeUChar}, {"bool", MTLDataTypeBool}};
    for (const Base& base : kBases)
    {
        const size_t length = std::strlen(base.name);
        if (type.compare(0, length, base.name) != 0)
            continue;
        const std::string rest = type.substr(length);
        if (rest.empty())
            return base.scalar;
        if (rest.size() == 1 && rest[0] >= '2' && rest[0] <= '4')
            return base.scalar + uint32_t(rest[0] - '1');
    }
    return MTLDataTypeNone;
}

// The integer of the first "[[word(n)]]" in the text, or -1.
int64_t AttributeNumber(const std::string& text, const char* word)
{
    // Including the parenthesis keeps the word from matching a longer one that begins with it. For
    // "[[buffer(2)]]" strtoll reads from behind the parenthesis and stops at the closing one,
    // giving 2.
    const std::string open = std::string(word) + "(";
    size_t at = text.find("[[");
    while (at != std::string::npos)
    {
        const size_t close = text.find("]]", at);
        if (close == std::string::npos)
            return -1;
        const std::string inside = Trim(text.substr(at + 2, close - at - 2));
        if (inside.compare(0, open.size(), open) == 0)
            return std::strtoll(inside.c_str() + open.size(), nullptr, 10);
        at = text.find("[[", close);
    }
    return -1;
}

// Text of the body of `struct name { ... }`, or empty.
std::string StructBody(const std::string& code, const std::string& name)
{
    size_t at = 0;
    while ((at = code.find("struct", at)) != std::string::npos)
    {
        // Both neighbours are checked, so my_struct and structure are passed over.
        const bool startsWord = at == 0 || !IsIdentifierChar(code[at - 1]);
        size_t cursor = at + 6;
        // Moved on before the tests below, so that each continue resumes behind this keyword
        // instead of finding it again.
        at = cursor;
        if (!startsWord || cursor >= code.size() || IsIdentifierChar(code[cursor]))
            continue;
        while (cursor < code.size() && std::isspace(static_cast<unsigned char>(code[cursor])))
            ++cursor;
        const size_t nameBegin = cursor;
        while (cursor < code.size() && IsIdentifierChar(code[cursor]))
            ++cursor;
        if (code.compare(nameBegin, cursor - nameBegin, name) != 0 || cursor - nameBegin != name.size())
            continue;
        // A semicolon first means a forward declaration or a use such as "struct In x;", so the
        // search goes on for the definition.
        const size_t open = code.find_first_of("{;", cursor);
        if (open == std::string::npos || code[open] != '{')
            continue;
        const size_t close = code.find('}', open);
        return close == std::string::npos ? std::string() : code.substr(open + 1, close - open - 1);
    }
    return std::string();
}

// The inner type of "patch_control_point<T>", or empty.
std::string ControlPointType(const std::string& type)
{
    const char* kPrefix = "patch_control_point<";
    const size_t at = type.find(kPrefix);
    if (at == std::string::npos)
        return std::string();
    const size_t end = type.find('>', at);
    return end == std::string::npos ? std::string() : Trim(type.substr(at + std::strlen(kPrefix), end - at - std::strlen(kPrefix)));
}

// Splits "type name [[attr]]" into type and name.
void SplitDeclaration(const std::string& text, std::string& type, std::string& name)
{
    // For "constant Uniforms& u [[buffer(1)]]" this leaves "constant Uniforms& u": u becomes the
    // name, then the reference sign and the qualifier are dropped, leaving Uniforms as the type.
    // Without "[[" the find gives npos and the whole text is kept.
    std::string plain = text.substr(0, text.find("[["));
    plain = Trim(plain);
    // An array suffix such as "x[4]" does not belong to the name.
    while (!plain.empty() && plain.back() == ']')
    {
        const size_t open = plain.rfind('[');
        if (open == std::string::npos)
            break;
        plain = Trim(plain.substr(0, open));
    }
    const size_t end = plain.size();
    size_t begin = end;
    while (begin > 0 && IsIdentifierChar(plain[begin - 1]))
        --begin;
    name = plain.substr(begin, end - begin);
    type = Trim(plain.substr(0, begin));
    while (!type.empty() && (type.back() == '&' || type.back() == '*'))
        type = Trim(type.substr(0, type.size() - 1));
    // Address-space qualifiers do not belong to the type's name.
    for (const char* qualifier : {"constant ", "device ", "const ", "thread ", "threadgroup "})
        while (type.compare(0, std::strlen(qualifier), qualifier) == 0)
            type = Trim(type.substr(std::strlen(qualifier)));
}

// Appends to out, so one call can gather a patch struct's own attributes and those of its control
// points. controlPoints tells which of the two the named struct is; outside a patch function both
// flags end up false. A struct that is not found has an empty body and adds nothing.
void AddStructAttributes(const std::string& code, const std::string& structName, bool patchFunction, bool controlPoints,
    std::vector<MTLAttribute>& out)
{
    const std::string body = StructBody(code, structName);
    size_t begin = 0;
    while (begin < body.size())
    {
        size_t end = body.find(';', begin);
        if (end == std::string::npos)
            end = body.size();
        const std::string member = body.substr(begin, end - begin);
        begin = end + 1;
        std::string type, name;
        SplitDeclaration(member, type, name);
        const std::string inner = ControlPointType(type);
        // A patch_control_point<T> member is replaced by the members of T, marked as control point
        // data.
        if (!inner.empty())
        {
            AddStructAttributes(code, inner, patchFunction, true, out);
            continue;
        }
        const int64_t index = AttributeNumber(member, "attribute");
        if (index < 0)
            continue;
        MTLAttribute attribute;
        attribute.name = name;
        attribute.attributeIndex = uint64_t(index);
        attribute.attributeType = DataTypeOf(type);
        attribute.isPatchControlPointData = patchFunction && controlPoints;
        attribute.isPatchData = patchFunction && !controlPoints;
        out.push_back(attribute);
    }
}

// The first match in the order stage-in, buffer, texture, sampler sets the kind. With no match the
// argument keeps its default kind and is still returned with its type and name.
MTLFunctionArgument ParseArgument(const std::string& text)
{
    MTLFunctionArgument argument;
    SplitDeclaration(text, argument.type, argument.name);
    int64_t index;
    if (text.find("[[stage_in]]") != std::string::npos)
        argument.kind = MTLFunctionArgumentStageIn;
    else if ((index = AttributeNumber(text, "buffer")) >= 0)
        argument = {argument.type, argument.name, MTLFunctionArgumentBuffer, uint64_t(index)};
    else if ((index = AttributeNumber(text, "texture")) >= 0)
        argument = {argument.type, argument.name, MTLFunctionArgumentTexture, uint64_t(index)};
    else if ((index = AttributeNumber(text, "sampler")) >= 0)
        argument = {argument.type, argument.name, MTLFunctionArgumentSampler, uint64_t(index)};
    return argument;
}

// The patch attribute "[[patch(quad, 4)]]" just before `position`, if any.
void ReadPatchAttribute(const std::string& code, size_t position, MTLFunction::Declaration& function)
{
    // Only white space may stand between the attribute and position; otherwise the declaration is
    // left as it was.
    size_t end = position;
    while (end > 0 && std::isspace(static_cast<unsigned char>(code[end - 1])))
        --end;
    if (end < 2 || code.compare(end - 2, 2, "]]") != 0)
        return;
    const size_t open = code.rfind("[[", end - 2);
    if (open == std::string::npos)
        return;
    const std::string inside = Trim(code.substr(open + 2, end - 2 - open - 2));
    if (inside.compare(0, 6, "patch(") != 0)
        return;
    // "patch(quad, 4)" gives a quad and, from behind the comma, 4. A type without quad counts as a
    // triangle, and a missing count is stored as 0.
    function.patchType = inside.find("quad") != std::string::npos ? MTLPatchTypeQuad : MTLPatchTypeTriangle;
    const size_t comma = inside.find(',');
    function.patchControlPointCount = comma == std::string::npos ? 0 : std::strtoll(inside.c_str() + comma + 1, nullptr, 10);
}

// The name of a "#define NAME value" line's rest.
std::string DefinedName(const std::string& rest)
{
    // Stops at the first character outside an identifier, so "SCALE(x) x" and "SCALE 2" both give
    // SCALE.
    const std::string text = Trim(rest);
    size_t end = 0;
    while (end < text.size() && IsIdentifierChar(text[end]))
        ++end;
    return text.substr(0, end);
}

// Appends, so one scan can report several errors, each on its own line. The position must belong
// to the text passed with it, since the line number is counted there.
void Fail(MTLSourceScan& scan, const std::string& source, size_t position, const std::string& message)
{
    scan.failed = true;
    scan.hasMessages = true;
    scan.error.localizedFailureReason += "program_source:" + std::to_string(LineOf(source, position)) + ": error: " + message + "\n";
}
}

// Directives are read before functions, so the list of defined names is complete when declarations
// receive it. An #error does not end the scan, so later errors are reported as well.
MTLSourceScan MTLScanLibrarySource(const std::string& source)
{
    MTLSourceScan scan;
    std::string code;
    if (!StripComments(source, code))
    {
        Fail(scan, source, source.size(), "unterminated /* comment");
        // This return skips the closing lines that choose the description, so it is set here.
        scan.error.localizedDescription = "Compilation failed";
        return scan;
    }

    // Markers: preprocessor lines that fail the compile or warn, and the names defined.
    auto defines = std::make_shared<std::vector<std::string>>();
    for (size_t line = 0; line < code.size();)
    {
        size_t end = code.find('\n', line);
        if (end == std::string::npos)
            end = code.size();
        const std::string text = Trim(code.substr(line, end - line));
        if (text.compare(0, 6, "#error") == 0)
            Fail(scan, code, line, Trim(text.substr(6)));
        else if (text.compare(0, 7, "#define") == 0)
            defines->push_back(DefinedName(text.substr(7)));
        else if (text.compare(0, 8, "#warning") == 0)
        {
            // A warning leaves failed alone, so the functions are still returned along with the
            // message.
            scan.hasMessages = true;
            scan.error.localizedFailureReason += "program_source:" + std::to_string(LineOf(code, line)) + ": warning: " + Trim(text.substr(8)) + "\n";
        }
        line = end + 1;
    }

    static const std::pair<const char*, uint32_t> kQualifiers[] = {
        {"vertex", MTLFunctionTypeVertex}, {"fragment", MTLFunctionTypeFragment}, {"kernel", MTLFunctionTypeKernel}};
    for (size_t at = 0; at < code.size(); ++at)
    {
        // Goes on only at the first character of a word, so my_vertex is not taken for a
        // qualifier.
        if (!IsIdentifierChar(code[at]) || (at > 0 && IsIdentifierChar(code[at - 1])))
            continue;
        size_t wordEnd = at;
        while (wordEnd < code.size() && IsIdentifierChar(code[wordEnd]))
            ++wordEnd;
        const std::string word = code.substr(at, wordEnd - at);
        const uint32_t* type = nullptr;
        for (const auto& qualifier : kQualifiers)
            if (word == qualifier.first)
                type = &qualifier.second;
        if (type == nullptr)
        {
            // One short of the word's end, because ++at follows.
            at = wordEnd - 1;
            continue;
        }
        // Return type and name up to the parameter list; anything else is not a declaration.
        const size_t open = code.find_first_of("(;{}=", wordEnd);
        // A variable called vertex meets ';' or '=' before a parenthesis and is skipped here.
        if (open == std::string::npos || code[open] != '(')
        {
            at = wordEnd - 1;
            continue;
        }
        size_t nameEnd = open;
        while (nameEnd > wordEnd && std::isspace(static_cast<unsigned char>(code[nameEnd - 1])))
            --nameEnd;
        size_t nameBegin = nameEnd;
        while (nameBegin > wordEnd && IsIdentifierChar(code[nameBegin - 1]))
            --nameBegin;
        // Both a name and a return type are needed: "vertex Out main0(" passes, while "vertex("
        // and "vertex main0(" do not.
        if (nameBegin == nameEnd || Trim(code.substr(wordEnd, nameBegin - wordEnd)).empty())
        {
            at = wordEnd - 1;
            continue;
        }
        MTLFunction::Declaration function;
        function.name = code.substr(nameBegin, nameEnd - nameBegin);
        function.defines = defines;
        function.functionType = *type;
        // The patch attribute stands in front of the qualifier, so the search goes back from at.
        // It has to be read before the parameters, because patchType decides how their attributes
        // are marked.
        if (*type == MTLFunctionTypeVertex)
            ReadPatchAttribute(code, at, function);

        // Attributes such as [[buffer(0)]] hold parentheses too, so the first ')' need not end the
        // list.
        int depth = 0;
        size_t close = open;
        for (; close < code.size(); ++close)
        {
            depth += code[close] == '(' ? 1 : code[close] == ')' ? -1 : 0;
            if (depth == 0)
                break;
        }
        if (close >= code.size())
        {
            Fail(scan, code, open, "expected ')' to close the parameters of '" + function.name + "'");
            break;
        }
        // Parameters, split at commas outside brackets.
        std::vector<std::string> parameters;
        std::string current;
        // Angle brackets count as nesting, which keeps "texture2d<float, access::read> t" one
        // parameter.
        int nesting = 0;
        for (size_t i = open + 1; i < close; ++i)
        {
            const char c = code[i];
            nesting += (c == '(' || c == '[' || c == '<') ? 1 : (c == ')' || c == ']' || c == '>') ? -1 : 0;
            if (c == ',' && nesting == 0)
            {
                parameters.push_back(current);
                current.clear();
            }
            else
            {
                current += c;
            }
        }
        // An empty list leaves nothing but white space, which must not become a nameless
        // parameter.
        if (!Trim(current).empty())
            parameters.push_back(current);
        for (const std::string& parameter : parameters)
        {
            const MTLFunctionArgument argument = ParseArgument(parameter);
            function.arguments.push_back(argument);
            if (argument.kind != MTLFunctionArgumentStageIn)
                continue;
            const bool patchFunction = function.patchType != MTLPatchTypeNone;
            const std::string inner = ControlPointType(argument.type);
            // A stage-in of type patch_control_point<T> is looked up as T and marked as control
            // point data; a plain struct in a patch function is marked as patch data.
            AddStructAttributes(code, inner.empty() ? argument.type : inner, patchFunction, !inner.empty(), function.stageInputAttributes);
            if (!patchFunction && *type == MTLFunctionTypeVertex)
                function.vertexAttributes = function.stageInputAttributes;
        }
        // Names alone are compared. The duplicate is still added below, but the failed scan drops
        // the list at the end.
        for (const MTLFunction::Declaration& earlier : scan.functions)
            if (earlier.name == function.name)
                Fail(scan, code, nameBegin, "redefinition of '" + function.name + "'");
        scan.functions.push_back(std::move(function));
        at = close;
    }
    if (scan.hasMessages)
        scan.error.localizedDescription = scan.failed ? "Compilation failed" : "Compilation succeeded with warnings";
    // One error anywhere leaves the caller without functions, even those that were read in full.
    if (scan.failed)
        scan.functions.clear();
    return scan;
}
