/*
 * Turns a text list of shaders into shader objects that a build can store. ReadBuiltinShaderList
 * parses the list into descriptions, loads each pass's OpenGL ES program with its Metal twin, and
 * checks that the twin builds in every keyword variant. FillBuiltinShaderSource expands a
 * description into a parsed form, whose sub-programs hold blob indexes, and one program blob per
 * platform for those indexes to point into. MakeBuiltinShaderObject uses this for a single live
 * shader, while BuiltinShaderSet keeps its shaders together with their sources for writing later.
 */
#include "Tools/DataBuilder/Shaders/BuiltinShaderWriter.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/ShaderTagID.h"
#include "Tools/DataBuilder/Shaders/MetalProgramWriter.h"
#include "Tools/DataBuilder/Shaders/ShaderWriter.h"
#include "Tools/DataBuilder/SourceLineReader.h"

const char* const kBuiltinResourcesBindingPath = "library/vorel default resources";

namespace
{
// Each value serves both as an index into SerializedPass::m_Programs and as a bit position in
// m_ProgramMask, so the two must change together.
enum { kVertexProgramSlot = 1, kFragmentProgramSlot = 2 };
enum { kColorPropertyType = 0, kTexturePropertyType = 4, kTexture2DDimension = 2 };

bool ReadText(const std::string& path, std::string& text)
{
    // Binary mode keeps the bytes as they are on disk, with no line-end translation. An empty file
    // counts as read and gives an empty text; only one that cannot be opened is refused here.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    text = bytes.str();
    return static_cast<bool>(file) || file.eof();
}

// Options whose value may be a material property, and the state value each one sets.
const char* const kPropertyStates[] = { "ztest", "colormask", "stencilref", "stencilcomp", "stencilpass", "stencilreadmask", "stencilwritemask", "srcblend",
    "dstblend" };

// Maps an index of kPropertyStates to the field it sets, by position alone: the two arrays must
// keep the same length and order. Index 2, for example, is "stencilref" in one and
// state.stencilRef in the other. Only the first render target's blend state can be reached.
SerializedShaderFloatValue& PropertyState(SerializedShaderState& state, size_t index)
{
    SerializedShaderFloatValue* const values[] = { &state.zTest, &state.rtBlend[0].colMask, &state.stencilRef, &state.stencilOp.comp, &state.stencilOp.pass,
        &state.stencilReadMask, &state.stencilWriteMask, &state.rtBlend[0].srcBlend, &state.rtBlend[0].destBlend };
    return *values[index];
}

// The stencil options that also take a fixed number, with the largest value each allows.
struct FixedStencilState
{
    const char* name;
    // Inclusive; the smallest value is 0 for each option.
    int32_t maximum;
};
const FixedStencilState kFixedStencilStates[] = { { "stencilref", 255 }, { "stencilcomp", 8 }, { "stencilpass", 7 }, { "stencilreadmask", 255 },
    { "stencilwritemask", 255 } };

// Stores a stencil option given as a number. Returns false for a number out of range and also for
// a key that is not in the table, which is how "colormask", "srcblend" and "dstblend" refuse a
// number and accept only a property.
bool ReadFixedStencilState(const std::string& key, const std::string& value, BuiltinShaderPass& pass)
{
    for (const FixedStencilState& state : kFixedStencilStates)
    {
        if (key != state.name)
            continue;
        int32_t number = 0;
        std::istringstream words(value);
        // The eof test demands that the number fills the whole word: "8" passes for stencilcomp,
        // "8x" stops before the x and is refused, and "9" is over the maximum.
        if (!(words >> number) || !words.eof() || number < 0 || number > state.maximum)
            return false;
        pass.stencilValues[key] = number;
        return true;
    }
    return false;
}

bool IsPropertyState(const std::string& key)
{
    for (const char* name : kPropertyStates)
    {
        if (key == name)
            return true;
    }
    return false;
}

// A word that starts like a name names a material property.
bool IsPropertyName(const std::string& word)
{
    // Only the first character is looked at, so a keyword entry such as "A|B+C" passes as one
    // word. The cast is needed because isalpha is undefined for negative char values.
    return !word.empty() && (std::isalpha(static_cast<unsigned char>(word[0])) || word[0] == '_');
}

// The pass options after the program name, as key and value words. "ztest" takes a compare
// function or a property, the stencil options a number or a property, "colormask" a property only.
bool ReadPassOptions(std::istringstream& words, BuiltinShaderPass& pass)
{
    std::string key;
    while (words >> key)
    {
        bool read = false;
        std::string value;
        // The order of the tests matters: a value word is taken from the line only when the key is
        // one of kPropertyStates. If that word turns out to be a number, it is already consumed,
        // so the "ztest" and stencil branches below parse value instead of reading on. The other
        // keys arrive with value still empty and read their own words.
        if (IsPropertyState(key) && static_cast<bool>(words >> value) && IsPropertyName(value))
        {
            pass.stateProperties[key] = value;
            read = true;
        }
        else if (key == "ztest")
            read = static_cast<bool>(std::istringstream(value) >> pass.zTest) && pass.zTest >= 0 && pass.zTest <= 8;
        else if (IsPropertyState(key) && !value.empty())
            read = ReadFixedStencilState(key, value, pass);
        else if (key == "zwrite")
            read = static_cast<bool>(words >> pass.zWrite) && (pass.zWrite == 0 || pass.zWrite == 1);
        else if (key == "cull")
            read = static_cast<bool>(words >> pass.cull) && pass.cull >= 0 && pass.cull <= 2;
        else if (key == "blend")
            read = static_cast<bool>(words >> pass.sourceBlend >> pass.destinationBlend);
        else if (key == "tag")
        {
            std::string name;
            read = static_cast<bool>(words >> name >> value);
            pass.tags.push_back({ name, value });
        }
        else if (key == "define" || key == "keyword")
            read = static_cast<bool>(words >> value) && IsPropertyName(value);
        if (read && key == "define")
            pass.defines.push_back(value);
        if (read && key == "keyword")
            pass.keywords.push_back(value);
        // An unknown key, a missing value and a value out of range all end here. The pass may then
        // be partly filled, so the caller must not use it after false.
        if (!read)
            return false;
    }
    return true;
}

// The program text with "#define NAME 1" after every "#version" line for each keyword.
std::string WithKeywordDefines(const std::string& program, const std::vector<std::string>& keywords)
{
    // Without keywords the text is returned untouched. Otherwise it is rebuilt line by line, and
    // its last line always ends in a newline.
    if (keywords.empty())
        return program;
    std::string defines;
    for (const std::string& keyword : keywords)
        defines += "#define " + keyword + " 1\n";
    std::string text;
    std::istringstream lines(program);
    std::string line;
    while (std::getline(lines, line))
    {
        text += line + "\n";
        // GLSL wants #version ahead of other code, so the defines can only follow it. The combined
        // text may hold one such line per stage, and each stage needs its own defines. A #version
        // that is indented is not matched, and a text without any match gets no defines.
        if (line.compare(0, 8, "#version") == 0)
            text += defines;
    }
    return text;
}

SerializedShaderFloatValue Fixed(float value)
{
    SerializedShaderFloatValue stored;
    stored.val = value;
    return stored;
}

// Builds the pass's render state from the description; its sub-programs are added afterwards by
// AddVariant and AddMetalVariant. An empty light mode gives the state name "Unnamed" and no
// LIGHTMODE tag.
SerializedPass MakePass(const BuiltinShaderPass& description)
{
    SerializedPass pass;
    pass.m_Type = kSerializedPassNormal;
    SerializedShaderState& state = pass.m_State;
    state.m_Name = description.lightMode.empty() ? "Unnamed" : description.lightMode.c_str();
    if (!description.lightMode.empty())
        state.m_Tags.Add(ShaderTag::LIGHTMODE, ShaderTagID::Intern(description.lightMode.c_str()));
    for (const auto& [name, value] : description.tags)
        state.m_Tags.Add(ShaderTagID::Intern(name.c_str()), ShaderTagID::Intern(value.c_str()));
    state.zTest = Fixed(static_cast<float>(description.zTest));
    state.zWrite = Fixed(static_cast<float>(description.zWrite));
    state.culling = Fixed(static_cast<float>(description.cull));
    state.zClip = Fixed(1.0f);
    state.rtBlend[0].srcBlend = Fixed(static_cast<float>(description.sourceBlend));
    state.rtBlend[0].destBlend = Fixed(static_cast<float>(description.destinationBlend));
    // "blend" takes one pair of factors, which is used for colour and alpha alike. A property
    // given by "srcblend" or "dstblend" is bound to the colour factor only.
    state.rtBlend[0].srcBlendAlpha = Fixed(static_cast<float>(description.sourceBlend));
    state.rtBlend[0].destBlendAlpha = Fixed(static_cast<float>(description.destinationBlend));
    for (size_t index = 0; index < std::size(kPropertyStates); ++index)
    {
        const auto fixed = description.stencilValues.find(kPropertyStates[index]);
        // The fixed number goes in before the property, because assigning Fixed replaces the whole
        // stored value, its property name included. If an option was given both ways, the number
        // stays in val and the property's name is set beside it.
        if (fixed != description.stencilValues.end())
            PropertyState(state, index) = Fixed(static_cast<float>(fixed->second));
        const auto property = description.stateProperties.find(kPropertyStates[index]);
        if (property == description.stateProperties.end())
            continue;
        FastPropertyName name;
        name.Init(property->second.c_str());
        PropertyState(state, index).name = name.index;
    }
    // The combined text holds both stages and links as one program; both stage slots name it, as
    // a pass needs both and the device draws with the program set last.
    pass.m_ProgramMask = (1u << kVertexProgramSlot) | (1u << kFragmentProgramSlot);
    return pass;
}

// Adds one OpenGL ES variant to the pass. Both stage slots get the same blob index since one blob
// entry holds the text of both stages. Only the enabled keywords are recorded; the pass's plain
// defines are in the program text but take no part in the keyword set.
void AddVariant(SerializedPass& pass, uint32_t blobIndex, const std::vector<std::string>& keywords)
{
    SerializedSubProgram subProgram;
    subProgram.m_BlobIndex = blobIndex;
    subProgram.m_GpuProgramType = kBuiltinShaderProgramTypeGLES3;
    for (const std::string& keyword : keywords)
        subProgram.m_KeywordSet.Enable(ShaderKeyword::Create(keyword.c_str()));
    pass.m_Programs[kVertexProgramSlot].m_SubPrograms.push_back(subProgram);
    pass.m_Programs[kFragmentProgramSlot].m_SubPrograms.push_back(subProgram);
}

// Unlike AddVariant this fills a single slot: a Metal variant has separate vertex and fragment
// entries, so it takes two calls with two blob indexes.
void AddMetalVariant(SerializedPass& pass, int slot, uint32_t programType, uint32_t blobIndex, const std::vector<std::string>& keywords)
{
    SerializedSubProgram subProgram;
    subProgram.m_BlobIndex = blobIndex;
    subProgram.m_GpuProgramType = static_cast<int32_t>(programType);
    for (const std::string& keyword : keywords)
        subProgram.m_KeywordSet.Enable(ShaderKeyword::Create(keyword.c_str()));
    pass.m_Programs[slot].m_SubPrograms.push_back(subProgram);
}

// What one "keyword" entry lets a variant have: none of it, or one of its "|"-separated
// alternatives, each one keyword or several joined by "+".
std::vector<std::vector<std::string> > KeywordChoices(const std::string& entry)
{
    // Starts with one empty choice, the "none of it" case. The entry "A|B+C" therefore gives three
    // choices: {}, {A} and {B, C}.
    std::vector<std::vector<std::string> > choices(1);
    std::istringstream alternatives(entry);
    std::string alternative;
    while (std::getline(alternatives, alternative, '|'))
    {
        choices.emplace_back();
        std::istringstream names(alternative);
        std::string name;
        while (std::getline(names, name, '+'))
            choices.back().push_back(name);
    }
    return choices;
}

// The keywords each variant of the entries enables, one variant per combination of their
// choices; the first entry varies fastest, so plain keywords count through the variants as bits do.
std::vector<std::vector<std::string> > KeywordVariants(const std::vector<std::string>& keywords)
{
    std::vector<std::vector<std::vector<std::string> > > choices;
    // Stays 1 when there are no entries, so a shader without keywords still gets one variant, with
    // nothing enabled.
    uint32_t combinations = 1;
    for (const std::string& keyword : keywords)
    {
        choices.push_back(KeywordChoices(keyword));
        combinations *= static_cast<uint32_t>(choices.back().size());
    }
    std::vector<std::vector<std::string> > variants;
    for (uint32_t combination = 0; combination < combinations; ++combination)
    {
        std::vector<std::string> enabled;
        uint32_t rest = combination;
        for (const std::vector<std::vector<std::string> >& choice : choices)
        {
            // Reads the combination as a number whose digits have a different base per entry. With
            // the entries "A|B" and "C" the bases are 3 and 2, giving 6 variants. Combination 4
            // picks 4 % 3 = 1, which is A, leaves 4 / 3 = 1, and then picks 1 % 2 = 1, which is C,
            // so the variant enables A and C.
            const std::vector<std::string>& picked = choice[rest % choice.size()];
            rest /= static_cast<uint32_t>(choice.size());
            enabled.insert(enabled.end(), picked.begin(), picked.end());
        }
        variants.push_back(enabled);
    }
    return variants;
}

// Swaps the extension: "Blit.glsl" becomes "Blit.metal". A name without a dot just gets ".metal"
// added, as substr then takes all of it.
std::string MetalTwinName(const std::string& program)
{
    return program.substr(0, program.rfind('.')) + ".metal";
}

// The pass's Metal twin, read beside its program, so that a missing one stops the build at its
// list line.
bool ReadMetalTwin(const std::string& folder, const std::string& program, BuiltinShaderPass& pass, std::string& cause)
{
    const std::string name = MetalTwinName(program);
    if (!ReadText(folder + "/" + name, pass.metalProgram) || !ExpandIncludes(folder, pass.metalProgram))
    {
        cause = "the pass's program " + program + " has no Metal program " + name;
        return false;
    }
    return true;
}

// The one source of a pass's variants, for both the check at reading and the filling of the
// shader, so what was checked is what gets stored. The shader's own entries come before the pass's
// and hence vary faster.
std::vector<std::vector<std::string> > PassKeywordVariants(const BuiltinShaderDescription& shader, const BuiltinShaderPass& pass)
{
    std::vector<std::string> keywords = shader.keywords;
    keywords.insert(keywords.end(), pass.keywords.begin(), pass.keywords.end());
    return KeywordVariants(keywords);
}

// Every keyword variant of the pass's Metal twin builds, as the stored shader will hold each;
// else the cause, naming the variant's keywords.
bool CheckMetalVariants(const BuiltinShaderDescription& shader, const BuiltinShaderPass& pass, std::string& cause)
{
    for (const std::vector<std::string>& enabled : PassKeywordVariants(shader, pass))
    {
        // Must be put together as in FillBuiltinShaderSource, the pass's defines first and the
        // enabled keywords after them, or the check would build another program than the one
        // stored.
        std::vector<std::string> defined = pass.defines;
        defined.insert(defined.end(), enabled.begin(), enabled.end());
        MetalProgramEntries entries;
        if (MakeMetalProgramEntries(pass.metalProgram, defined, enabled, entries, cause))
            continue;
        std::string variant;
        for (const std::string& keyword : enabled)
            variant += (variant.empty() ? " (" : " ") + keyword;
        // The caller puts the Metal file's name directly in front. With A and B enabled the cause
        // starts " (A B): ", and with no keywords just ": ", so the message reads "Blit.metal (A
        // B): ..." or "Blit.metal: ...".
        cause = (variant.empty() ? std::string() : variant + ")") + ": " + cause;
        return false;
    }
    return true;
}

// The property as stored: a colour, a float in the first component, or a texture with its default.
SerializedProperty MakeProperty(const BuiltinShaderProperty& property)
{
    SerializedProperty stored;
    stored.m_Name = property.name.c_str();
    stored.m_Description = property.name.c_str();
    stored.m_Type = property.type;
    for (int i = 0; i < 4; ++i)
        stored.m_DefValue[i] = property.value[i];
    // Only a texture has a default by name; for the other types the four values above carry the
    // default.
    if (property.type == 4)
    {
        stored.m_DefTexture.m_DefaultName = property.defaultTexture.c_str();
        stored.m_DefTexture.m_TexDim = 2;
    }
    return stored;
}
}

// Replaces each line that starts with #include and a quoted name by that file's text, looked up in
// folder. It goes one level deep: the included text is copied as it is, and its own include lines
// are not expanded. An indented directive is left in place as ordinary text. On failure program
// keeps its old content, since it is assigned only at the end.
bool ExpandIncludes(const std::string& folder, std::string& program)
{
    static const std::string kDirective = "#include \"";
    std::string expanded;
    std::istringstream lines(program);
    std::string line;
    while (std::getline(lines, line))
    {
        if (line.compare(0, kDirective.size(), kDirective) != 0)
        {
            expanded += line + "\n";
            continue;
        }
        const size_t end = line.find('"', kDirective.size());
        std::string included;
        // With #include "common.h" the name starts at 10, the directive's length, and the closing
        // quote is at 18, so 8 characters are taken. A missing closing quote fails the same way as
        // a file that cannot be read.
        if (end == std::string::npos || !ReadText(folder + "/" + line.substr(kDirective.size(), end - kDirective.size()), included))
            return false;
        expanded += included;
        // Without this newline the next line of the program would be joined to the included file's
        // last line.
        if (!included.empty() && included.back() != '\n')
            expanded += "\n";
    }
    program = expanded;
    return true;
}

// Reads the list line by line. A "shader" line opens a new shader, and the lines after it add to
// the last one opened, so any other keyword before the first "shader" is refused. New shaders are
// appended to the vector. On failure error is set and shaders may hold partly read entries, which
// the caller should drop.
bool ReadBuiltinShaderList(const std::string& folder, const std::string& listName, std::vector<BuiltinShaderDescription>& shaders, std::string& error)
{
    // Where each pass was read: its shader, its index there, its line and its program file.
    struct PassLine
    {
        // Indexes and not pointers, because both vectors grow while the list is read and may move
        // their elements.
        size_t shader;
        size_t pass;
        int32_t line;
        std::string program;
    };
    std::vector<PassLine> passLines;
    std::ifstream list(folder + "/" + listName);
    if (!list)
    {
        error = "cannot read " + folder + "/" + listName;
        return false;
    }
    SourceLineReader lines(list, SourceLineReader::kCommentAsFirstWord);
    std::string line;
    while (lines.Next(line))
    {
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        // Stays false for an unknown keyword and for one that has no shader to belong to, so the
        // single test at the end of the loop reports these as well as malformed values.
        bool read = false;
        if (keyword == "shader")
        {
            BuiltinShaderDescription shader;
            read = static_cast<bool>(words >> shader.localID >> shader.name) && shader.localID > 0;
            shaders.push_back(shader);
        }
        else if (keyword == "property" && !shaders.empty())
        {
            BuiltinShaderProperty property;
            read = static_cast<bool>(words >> property.name >> property.value[0] >> property.value[1] >> property.value[2] >> property.value[3]);
            shaders.back().properties.push_back(property);
        }
        else if (keyword == "float" && !shaders.empty())
        {
            BuiltinShaderProperty property;
            property.type = 2;
            read = static_cast<bool>(words >> property.name >> property.value[0]);
            shaders.back().properties.push_back(property);
        }
        else if (keyword == "texture" && !shaders.empty())
        {
            BuiltinShaderProperty property;
            property.type = 4;
            read = static_cast<bool>(words >> property.name >> property.defaultTexture);
            shaders.back().properties.push_back(property);
        }
        else if (keyword == "tag" && !shaders.empty())
        {
            std::string name, value;
            read = static_cast<bool>(words >> name >> value);
            shaders.back().tags.push_back({ name, value });
        }
        else if (keyword == "keyword" && !shaders.empty())
        {
            std::string name;
            read = static_cast<bool>(words >> name) && IsPropertyName(name);
            shaders.back().keywords.push_back(name);
        }
        else if (keyword == "pass" && !shaders.empty())
        {
            BuiltinShaderPass pass;
            std::string lightMode, program;
            read = static_cast<bool>(words >> lightMode >> program) && ReadPassOptions(words, pass);
            // "-" stands for no light mode, as the column cannot be left blank in a list of words.
            pass.lightMode = lightMode == "-" ? std::string() : lightMode;
            // Files are opened only when the line itself was read, so a malformed line is reported
            // as such and not as a missing program.
            if (read && (!ReadText(folder + "/" + program, pass.program) || !ExpandIncludes(folder, pass.program)))
            {
                error = "cannot read the program " + folder + "/" + program;
                return false;
            }
            std::string cause;
            if (read && !ReadMetalTwin(folder, program, pass, cause))
            {
                error = folder + "/" + listName + ":" + std::to_string(lines.LineNumber()) + ": " + cause;
                return false;
            }
            shaders.back().passes.push_back(pass);
            passLines.push_back({ shaders.size() - 1, shaders.back().passes.size() - 1, int32_t(lines.LineNumber()), program });
        }
        if (!read)
        {
            error = folder + "/" + listName + ":" + std::to_string(lines.LineNumber()) + ": cannot read \"" + line + "\"";
            return false;
        }
    }
    // Checked once the shader's own keywords are all read: they vary every pass.
    for (const PassLine& at : passLines)
    {
        std::string cause;
        if (!CheckMetalVariants(shaders[at.shader], shaders[at.shader].passes[at.pass], cause))
        {
            error = folder + "/" + listName + ":" + std::to_string(at.line) + ": " + MetalTwinName(at.program) + cause;
            return false;
        }
    }
    return true;
}

namespace
{
// The Metal twin's vertex and fragment entries of one variant, when the pass has a twin (the list
// reader has refused every pass with a variant that does not build).
void AddMetalVariants(const std::string& program, const std::vector<std::string>& defined, const std::vector<std::string>& enabled, SerializedPass& pass,
    std::vector<std::vector<uint8_t> >& metalEntries)
{
    MetalProgramEntries metal;
    std::string error;
    if (program.empty() || !MakeMetalProgramEntries(program, defined, enabled, metal, error))
        return;
    // The index is the entry's place in the Metal blob, so it must be taken before the push_back
    // that follows. If every variant adds its pair, the first one gets 0 and 1, the second 2 and
    // 3, and the count runs on through the later passes.
    AddMetalVariant(pass, kVertexProgramSlot, kMetalProgramTypeVertex, static_cast<uint32_t>(metalEntries.size()), enabled);
    metalEntries.push_back(WriteShaderBlobEntry(metal.vertex));
    AddMetalVariant(pass, kFragmentProgramSlot, kMetalProgramTypeFragment, static_cast<uint32_t>(metalEntries.size()), enabled);
    metalEntries.push_back(WriteShaderBlobEntry(metal.fragment));
}
}

// Makes a live shader straight from a description. The shader's own parsed form is filled in place
// and must be complete before CreateRuntimeShader runs. The source, with its program blobs, is
// local and ends with this call.
Shader* MakeBuiltinShaderObject(const BuiltinShaderDescription& description)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, 0, kMemShader, kCreateObjectDefault));
    ShaderSource source;
    FillBuiltinShaderSource(description, *shader->GetParsedForm(), source);
    shader->CreateRuntimeShader();
    shader->PostLoadSetup();
    return shader;
}

// Fills parsed and source from the description, with all passes in one sub-shader. source keeps a
// pointer to parsed, so parsed must stay alive and at the same address for as long as source is
// used.
void FillBuiltinShaderSource(const BuiltinShaderDescription& description, SerializedShader& parsed, ShaderSource& source)
{
    parsed.m_Name = description.name.c_str();
    for (const BuiltinShaderProperty& property : description.properties)
        parsed.m_PropInfo.m_Props.push_back(MakeProperty(property));
    SerializedSubShader subShader;
    for (const auto& [name, value] : description.tags)
        subShader.m_Tags.Add(ShaderTagID::Intern(name.c_str()), ShaderTagID::Intern(value.c_str()));
    // Both lists collect the entries of all passes, as each becomes one blob for the whole shader.
    // The OpenGL ES and Metal indexes count separately, each from 0 within its own blob.
    std::vector<std::vector<uint8_t> > entries;
    std::vector<std::vector<uint8_t> > metalEntries;
    for (const BuiltinShaderPass& passDescription : description.passes)
    {
        SerializedPass pass = MakePass(passDescription);
        std::vector<std::pair<std::vector<std::string>, std::vector<std::string> > > metalVariants;
        for (const std::vector<std::string>& enabled : PassKeywordVariants(description, passDescription))
        {
            ShaderBlobEntry entry;
            entry.programType = kBuiltinShaderProgramTypeGLES3;
            // The entry is labelled with the enabled keywords only, while its code is built with
            // the pass's defines as well. The defines hold in every variant and so do not tell
            // variants apart.
            entry.keywords = enabled;
            std::vector<std::string> defined = passDescription.defines;
            defined.insert(defined.end(), enabled.begin(), enabled.end());
            const std::string program = WithKeywordDefines(passDescription.program, defined);
            entry.code.assign(program.begin(), program.end());
            AddVariant(pass, static_cast<uint32_t>(entries.size()), enabled);
            entries.push_back(WriteShaderBlobEntry(entry));
            metalVariants.push_back({ defined, enabled });
        }
        // The Metal twins follow the OpenGL ES variants, in the same order.
        for (const auto& [defined, enabled] : metalVariants)
            AddMetalVariants(passDescription.metalProgram, defined, enabled, pass, metalEntries);
        // The pass is copied in, so all its sub-programs have to be added before this.
        subShader.m_Passes.push_back(pass);
    }
    parsed.m_SubShaders.push_back(subShader);
    source.name = description.name;
    source.parsedForm = &parsed;
    source.platforms = { { kBuiltinShaderPlatformGLES3, WriteProgramBlob(entries) } };
    // Without any Metal entry the platform is left out, rather than stored with an empty blob.
    if (!metalEntries.empty())
        source.platforms.push_back({ kBuiltinShaderPlatformMetal, WriteProgramBlob(metalEntries) });
    source.baked = true;
}

// What has to live as long as one shader of the set. Records are held by unique_ptr because source
// points to parsed, and the write function in m_Objects points to source: neither may move when
// the set grows.
struct BuiltinShaderSet::Record
{
    SerializedShader parsed;
    ShaderSource source;
    Shader* shader = nullptr;
};

BuiltinShaderSet::BuiltinShaderSet() = default;

BuiltinShaderSet::~BuiltinShaderSet()
{
    // The set owns its shaders and destroys them here, so pointers taken from m_Objects must not
    // be used after it.
    for (const std::unique_ptr<Record>& record : m_Records)
        Object::DestroySingleObject(record->shader);
}

void BuiltinShaderSet::Add(const std::vector<BuiltinShaderDescription>& descriptions, const char* bindingPath)
{
    for (const BuiltinShaderDescription& description : descriptions)
    {
        std::unique_ptr<Record> record = std::make_unique<Record>();
        FillBuiltinShaderSource(description, record->parsed, record->source);
        // The instance id is looked up from the binding path and the shader's local id, instead of
        // the plain 0 that MakeBuiltinShaderObject passes, which ties the object to its place in
        // that file.
        const InstanceID id = GetPersistentManager().GetInstanceIDFromPathAndLocalID(bindingPath, description.localID);
        record->shader = static_cast<Shader*>(Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, id, kMemShader, kCreateObjectDefault));
        // A shader that could not be produced gets neither a record nor an object entry. So every
        // stored record has a shader, which the destructor and RegisterNames rely on.
        if (record->shader == nullptr)
            continue;
        record->shader->SetName(description.name.c_str());
        ShaderSource* source = &record->source;
        // The function writes the kept source in place of the object's own data, and it runs only
        // when the file is written. By then the descriptions may be gone, but the set must still
        // exist, since the function holds a bare pointer into its record.
        m_Objects.push_back({ description.localID, record->shader, [source](BinaryStreamWrite& write) { TransferShaderSource(write, *source); } });
        m_Records.push_back(std::move(record));
    }
}

// Covers the shaders added so far, so it belongs after the last Add. The names come from the kept
// sources, where they equal those in the list.
void BuiltinShaderSet::RegisterNames(ScriptMapper& mapper) const
{
    for (const std::unique_ptr<Record>& record : m_Records)
        mapper.GetShaders().Add(record->shader->GetInstanceID(), core::string(record->source.name.c_str()));
}
