/*
 * Turns the source of a Metal program into the vertex and fragment blob entries of one variant.
 * MakeMetalProgramEntries puts the defines first, has Preprocess settle the conditional blocks,
 * scans the result and has OnlyFunction pick one function per stage. FillStage then fills each
 * entry from that function's declaration. The scan, the struct lookup and the stored blob all work
 * on the same preprocessed text, so the layout and bindings belong to the variant that is stored.
 * A failing step returns false or null with its cause in the error string, and the callers pass
 * that on.
 */
#include "Tools/DataBuilder/Shaders/MetalProgramWriter.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "Platform/Metal/MTLLibrary.h"
#include "Runtime/GfxDevice/metal/Resources/GpuProgramMetal.h"

namespace
{
// An entry's binding holds one of the first two values as its type, and the dimensions go into a
// texture binding's flags. Vertex attribute n is stored as target kFirstAttributeTarget + n, so
// attribute 4 becomes 17.
enum { kTextureBinding = 0, kConstantBufferBinding = 1, kDimension2D = 2, kDimension3D = 3, kDimensionCube = 4, kFirstAttributeTarget = 13 };

// The vertex channel each stage-in member name feeds.
const char* const kChannelNames[] = { "POSITION0", "NORMAL0", "TANGENT0", "COLOR0", "TEXCOORD0", "TEXCOORD1", "TEXCOORD2", "TEXCOORD3", "TEXCOORD4",
    "TEXCOORD5", "TEXCOORD6", "TEXCOORD7", "BLENDWEIGHT0", "BLENDINDICES0" };

// The position in kChannelNames is the channel number that gets stored, so the order of that table
// must not change: TEXCOORD0 is channel 4. The match is exact, and -1 marks a name that feeds no
// channel.
int ChannelOf(const std::string& name)
{
    for (size_t channel = 0; channel < std::size(kChannelNames); ++channel)
    {
        if (name == kChannelNames[channel])
            return static_cast<int>(channel);
    }
    return -1;
}

// Bytes, alignment and columns of a member type; false for a type the engine cannot fill.
struct MemberType
{
    const char* name;
    uint32_t size;
    uint32_t columns;
    bool matrix;
};
// ReadConstantBuffer derives alignment from the size here, so a new type needs an alignment equal
// to its size, or 16 from 16 bytes up, to fit that rule.
const MemberType kMemberTypes[] = { { "float", 4, 1, false }, { "float2", 8, 2, false }, { "float4", 16, 4, false }, { "float4x4", 64, 4, true } };

const MemberType* FindMemberType(const std::string& name)
{
    for (const MemberType& type : kMemberTypes)
    {
        if (name == type.name)
            return &type;
    }
    return nullptr;
}

std::string Trim(const std::string& text)
{
    const size_t begin = text.find_first_not_of(" \t\r\n");
    // Text of blanks alone must leave here, since substr throws when it starts at npos.
    if (begin == std::string::npos)
        return std::string();
    return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

// The text of `struct name { ... }` in source, or false when there is none.
bool FindStructBody(const std::string& source, const std::string& name, std::string& body)
{
    // This also finds longer names and plain uses: a search for G_Type stops at "struct G_Type2"
    // too. Only a match followed by blanks and an opening brace counts as the definition; the
    // others are passed over.
    const std::string opening = "struct " + name;
    for (size_t at = source.find(opening); at != std::string::npos; at = source.find(opening, at + 1))
    {
        const size_t after = at + opening.size();
        const size_t brace = source.find_first_not_of(" \t\r\n", after);
        if (brace == std::string::npos || source[brace] != '{')
            continue;
        // The first closing brace ends the body, so the members must not contain braces
        // themselves.
        const size_t close = source.find('}', brace);
        if (close == std::string::npos)
            return false;
        body = source.substr(brace + 1, close - brace - 1);
        return true;
    }
    return false;
}

// The members of the struct laid out as Metal lays them out, as blob parameters.
bool ReadConstantBuffer(const std::string& source, const std::string& typeName, const std::string& bufferName, ShaderBlobConstantBuffer& buffer,
    std::string& error)
{
    std::string body;
    if (!FindStructBody(source, typeName, body))
    {
        error = "no struct " + typeName + " for the constant buffer " + bufferName;
        return false;
    }
    buffer.name = bufferName;
    uint32_t offset = 0;
    std::istringstream members(body);
    std::string member;
    while (std::getline(members, member, ';'))
    {
        // The piece after the last semicolon is only blanks, and trimming makes it empty so that
        // it is skipped.
        member = Trim(member);
        if (member.empty())
            continue;
        std::istringstream words(member);
        std::string typeWord, nameWord;
        words >> typeWord >> nameWord;
        const MemberType* type = FindMemberType(typeWord);
        // Zero stands for a member that is not an array, here and in the stored parameter.
        uint32_t arraySize = 0;
        const size_t bracket = nameWord.find('[');
        if (bracket != std::string::npos)
        {
            // strtoul stops at the closing bracket, so "_Splits[2]" gives 2; the resize then
            // leaves "_Splits" as the name.
            arraySize = static_cast<uint32_t>(std::strtoul(nameWord.c_str() + bracket + 1, nullptr, 10));
            nameWord.resize(bracket);
        }
        if (type == nullptr || nameWord.empty() || (arraySize != 0 && type->size < 16))
        {
            error = "the member \"" + member + "\" of " + typeName + " is not a float, float2, float4 or float4x4 (or an array of the last two)";
            return false;
        }
        // A float aligns to 4, a float2 to 8, and both float4 and float4x4 to 16, because a matrix
        // is aligned like one of its columns.
        const uint32_t alignment = type->size < 16 ? type->size : 16;
        // Rounds the offset up to the alignment: after a single float the offset is 4, and a
        // float4 goes to (4 + 15) / 16 * 16 = 16, while a float2 would go to 8.
        offset = (offset + alignment - 1) / alignment * alignment;
        ShaderBlobParameter parameter;
        parameter.name = nameWord;
        parameter.rowCount = type->matrix ? 4 : 1;
        parameter.columnCount = type->columns;
        parameter.isMatrix = type->matrix;
        parameter.arraySize = arraySize;
        // The index of a parameter is its byte offset in the buffer, not its position among the
        // members.
        parameter.index = offset;
        buffer.parameters.push_back(parameter);
        offset += type->size * (arraySize != 0 ? arraySize : 1);
    }
    // The size is rounded up to whole 16-byte steps, so a struct of one float takes 16 bytes.
    buffer.size = (offset + 15) / 16 * 16;
    return true;
}

// Compares only the start of the type, so "texturecube<float>" matches whatever its template
// argument is. A type with none of these beginnings counts as 2D.
int32_t TextureDimension(const std::string& type)
{
    if (type.compare(0, 11, "texturecube") == 0 || type.compare(0, 9, "depthcube") == 0)
        return kDimensionCube;
    if (type.compare(0, 9, "texture3d") == 0)
        return kDimension3D;
    return kDimension2D;
}

// Pairs by name alone: the texture "_MainTex" belongs to the sampler argument "sampler_MainTex",
// whatever index either has. The signed 64-bit result leaves room for -1 as "no such sampler".
int64_t SamplerIndexOf(const MTLFunction::Declaration& function, const std::string& textureName)
{
    for (const MTLFunctionArgument& argument : function.arguments)
    {
        if (argument.kind == MTLFunctionArgumentSampler && argument.name == "sampler" + textureName)
            return static_cast<int64_t>(argument.index);
    }
    return -1;
}

// Walks the arguments in declaration order, which becomes the order of the bindings. Samplers and
// other kinds add nothing themselves; a sampler's index is stored only with the texture it belongs
// to.
bool AddArguments(const std::string& source, const MTLFunction::Declaration& function, ShaderBlobEntry& entry, std::string& error)
{
    for (const MTLFunctionArgument& argument : function.arguments)
    {
        if (argument.kind == MTLFunctionArgumentBuffer)
        {
            ShaderBlobConstantBuffer buffer;
            if (!ReadConstantBuffer(source, argument.type, argument.name, buffer, error))
            {
                // ReadConstantBuffer does not know the function, so its name is put in front here,
                // as in "v: no struct G_Type for the constant buffer G".
                error = function.name + ": " + error;
                return false;
            }
            entry.constantBuffers.push_back(buffer);
            entry.bindings.push_back({ argument.name, kConstantBufferBinding, static_cast<uint32_t>(argument.index), 0, 0 });
        }
        else if (argument.kind == MTLFunctionArgumentTexture)
        {
            const int64_t sampler = SamplerIndexOf(function, argument.name);
            if (sampler < 0)
            {
                error = function.name + ": the texture " + argument.name + " has no sampler sampler" + argument.name;
                return false;
            }
            // The dimension sits above bit 0 of the flags, which stays clear: 2D gives 2 << 1 = 4
            // and a cube gives 4 << 1 = 8.
            const uint32_t flags = static_cast<uint32_t>(TextureDimension(argument.type)) << 1;
            entry.bindings.push_back({ argument.name, kTextureBinding, static_cast<uint32_t>(argument.index), static_cast<uint32_t>(sampler), flags });
        }
    }
    return true;
}

bool AddVertexInputs(const MTLFunction::Declaration& function, ShaderBlobEntry& entry, std::string& error)
{
    for (const MTLAttribute& attribute : function.stageInputAttributes)
    {
        const int channel = ChannelOf(attribute.name);
        if (channel < 0)
        {
            error = function.name + ": the vertex input " + attribute.name + " names no vertex channel";
            return false;
        }
        entry.channels.push_back({ channel, kFirstAttributeTarget + static_cast<int32_t>(attribute.attributeIndex) });
        // The mask has one bit for each channel the function reads: POSITION0 and TEXCOORD0
        // together give 1 | 16 = 17.
        entry.sourceMask |= 1u << channel;
    }
    return true;
}

// The one function of that type, or null with error set.
const MTLFunction::Declaration* OnlyFunction(const MTLSourceScan& scan, uint32_t type, const char* what, std::string& error)
{
    // The search goes on after the first match so that a second one is reported. The result points
    // into scan.functions, so the scan must outlive it.
    const MTLFunction::Declaration* found = nullptr;
    for (const MTLFunction::Declaration& function : scan.functions)
    {
        if (function.functionType != type)
            continue;
        if (found != nullptr)
        {
            error = std::string("more than one ") + what + " function (" + found->name + ", " + function.name + ")";
            return nullptr;
        }
        found = &function;
    }
    if (found == nullptr)
        error = std::string("no ") + what + " function";
    return found;
}

// The code is replaced, but channels, constant buffers and bindings are appended and the source
// mask is or-ed, so the entry should come in empty. Both stages store the whole text; only the
// entry name in the blob header's tail tells them apart. A failure can leave the entry partly
// filled.
bool FillStage(const std::string& text, const MTLFunction::Declaration& function, uint32_t programType, const std::vector<std::string>& keywords,
    ShaderBlobEntry& entry, std::string& error)
{
    entry.programType = programType;
    entry.keywords = keywords;
    const std::vector<uint8_t> blob = MakeMetalProgramBlob(function.name, text);
    entry.code.assign(blob.begin(), blob.end());
    if (programType == kMetalProgramTypeVertex && !AddVertexInputs(function, entry, error))
        return false;
    return AddArguments(text, function, entry, error);
}

bool IsDefined(const std::vector<std::string>& defined, const std::string& name)
{
    return std::find(defined.begin(), defined.end(), name) != defined.end();
}

// One term of a condition: "defined(X)", "defined X", "!defined(X)", a name or a number.
bool EvaluateTerm(std::string term, const std::vector<std::string>& defined)
{
    term = Trim(term);
    const bool negated = !term.empty() && term[0] == '!';
    if (negated)
        term = Trim(term.substr(1));
    bool value = false;
    if (term.compare(0, 7, "defined") == 0)
    {
        std::string name = term.substr(7);
        // Dropping brackets and spaces makes "defined(X)" and "defined X" both come down to "X".
        name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == '(' || c == ')' || c == ' '; }), name.end());
        value = IsDefined(defined, name);
    }
    else
    {
        // strtol gives 0 for text that does not begin with a number, so an undefined name counts
        // as false while "1" counts as true.
        value = IsDefined(defined, term) || std::strtol(term.c_str(), nullptr, 10) != 0;
    }
    // Comparing with the flag flips the value exactly when the term began with "!".
    return value != negated;
}

// A condition of terms joined by "||" and "&&" ("&&" binding tighter); no brackets around terms.
bool EvaluateCondition(const std::string& condition, const std::vector<std::string>& defined)
{
    size_t begin = 0;
    for (;;)
    {
        // Splitting at "||" first and at "&&" inside each piece is what makes "&&" bind tighter:
        // "A || B && C" is tried as "A", then as "B" with "C". The first alternative whose terms
        // all hold settles the result.
        const size_t end = condition.find("||", begin);
        const std::string alternative = condition.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        bool all = true;
        size_t from = 0;
        for (;;)
        {
            const size_t next = alternative.find("&&", from);
            all = all && EvaluateTerm(alternative.substr(from, next == std::string::npos ? std::string::npos : next - from), defined);
            if (next == std::string::npos)
                break;
            from = next + 2;
        }
        if (all)
            return true;
        if (end == std::string::npos)
            return false;
        begin = end + 2;
    }
}

// The source as the variant compiles it: conditional blocks settled by the defined names (and
// those the source defines on the way), their directives and dropped lines left blank so that
// line numbers hold. False for an unbalanced #else, #elif or #endif.
bool Preprocess(const std::string& source, std::vector<std::string> defined, std::string& out, std::string& error)
{
    struct Block
    {
        bool parentActive;
        bool taken;   // a branch of the block was taken
        bool active;
    };
    // Innermost block last; only its active flag is consulted, because that flag already includes
    // the state of the blocks around it.
    std::vector<Block> blocks;
    std::istringstream lines(source);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        const std::string text = Trim(line);
        const bool active = blocks.empty() || blocks.back().active;
        // The word also ends at an opening bracket, so "#if(X)" is recognised as "#if".
        std::string word = text.substr(0, text.find_first_of(" \t("));
        const std::string rest = text.size() > word.size() ? text.substr(word.size()) : std::string();
        if (word == "#ifdef" || word == "#ifndef" || word == "#if")
        {
            // Directives are tracked inside dropped text too, or a nested #endif would close the
            // wrong block. The value found there does no harm, since active also requires the
            // parent.
            bool value = word == "#if" ? EvaluateCondition(rest, defined) : IsDefined(defined, Trim(rest));
            if (word == "#ifndef")
                value = !value;
            blocks.push_back({ active, value, active && value });
            out += "\n";
            continue;
        }
        if (word == "#elif" || word == "#else" || word == "#endif")
        {
            if (blocks.empty())
            {
                error = "program_source:" + std::to_string(number) + ": error: " + word + " without #if";
                return false;
            }
            Block& block = blocks.back();
            if (word == "#endif")
                blocks.pop_back();
            else
            {
                // Once a branch was taken, no later #elif or #else can be, and its condition is
                // not even evaluated. With A and B both defined, "#ifdef A ... #elif defined(B)"
                // keeps only the first branch.
                const bool value = !block.taken && (word == "#else" || EvaluateCondition(rest, defined));
                block.active = block.parentActive && value;
                block.taken = block.taken || value;
            }
            out += "\n";
            continue;
        }
        if (!active)
        {
            out += "\n";
            continue;
        }
        // This comes after the check for dropped text, so a #define in a branch not taken has no
        // effect. Only the name is recorded: "#define TINTED 1" adds "TINTED". The line itself
        // stays in the output.
        if (word == "#define")
            defined.push_back(Trim(rest).substr(0, Trim(rest).find_first_of(" \t(")));
        out += line + "\n";
    }
    if (!blocks.empty())
    {
        error = "program_source:" + std::to_string(number) + ": error: unterminated conditional directive";
        return false;
    }
    return true;
}

// Appends the value in the byte order of the machine that runs this.
void WriteWord(std::vector<uint8_t>& bytes, uint32_t value)
{
    uint8_t word[4];
    std::memcpy(word, &value, 4);
    bytes.insert(bytes.end(), word, word + 4);
}
}

std::vector<uint8_t> MakeMetalProgramBlob(const std::string& entryName, const std::string& source)
{
    MetalProgramHeader header;
    // The source starts after the header, the name and its terminating zero: for "testVertex" that
    // is 36 + 10 + 1 = 47.
    header.sourceOffset = static_cast<uint32_t>(sizeof(MetalProgramHeader) + entryName.size() + 1);
    // These nine words take 36 bytes. The offsets hold only while that equals
    // sizeof(MetalProgramHeader), so a field added to the struct must be written here as well.
    const uint32_t words[] = { header.magic, header.nameOffset, header.version, header.sourceOffset, header.tessPartitionMode,
        header.tessOutputWindingOrder, header.tessMaxFactor, header.tessPatchesPerGroup, header.stageInputBufferIndex };
    std::vector<uint8_t> bytes;
    for (uint32_t word : words)
        WriteWord(bytes, word);
    bytes.insert(bytes.end(), entryName.begin(), entryName.end());
    bytes.push_back(0);
    // No terminator follows the source; it runs to the end of the blob.
    bytes.insert(bytes.end(), source.begin(), source.end());
    return bytes;
}

bool MakeMetalProgramEntries(const std::string& source, const std::vector<std::string>& defines, const std::vector<std::string>& keywords,
    MetalProgramEntries& entries, std::string& error)
{
    std::string text;
    // These lines do not pass through Preprocess, which is why it is also handed the same names as
    // already defined.
    for (const std::string& name : defines)
        text += "#define " + name + " 1\n";
    // Preprocess appends to text, so the #define lines stay in front. The line numbers in its own
    // errors count the lines of source without them.
    if (!Preprocess(source, defines, text, error))
        return false;
    const MTLSourceScan scan = MTLScanLibrarySource(text);
    if (scan.failed)
    {
        error = scan.error.localizedFailureReason;
        return false;
    }
    const MTLFunction::Declaration* vertex = OnlyFunction(scan, MTLFunctionTypeVertex, "vertex", error);
    // The fragment function is looked for only when there is a vertex function, so the first error
    // is not overwritten, and a null fragment covers both failures below.
    const MTLFunction::Declaration* fragment = vertex != nullptr ? OnlyFunction(scan, MTLFunctionTypeFragment, "fragment", error) : nullptr;
    if (fragment == nullptr)
        return false;
    return FillStage(text, *vertex, kMetalProgramTypeVertex, keywords, entries.vertex, error)
        && FillStage(text, *fragment, kMetalProgramTypeFragment, keywords, entries.fragment, error);
}
