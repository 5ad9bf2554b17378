/*
 * Turns a text list of shaders into Shader objects and the data written for them.
 * ReadBuiltinShaderList parses the list and loads each pass's program text,
 * FillBuiltinShaderSource converts one description to its parsed form and program blob, and
 * BuiltinShaderSet creates the objects and keeps that data for writing. The write callbacks point
 * into the set's records, so the set must live until the objects have been written.
 */
#include "Tools/DataBuilder/BuiltinShaderWriter.h"

#include <fstream>
#include <sstream>

#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTagID.h"
#include "Tools/DataBuilder/ShaderWriter.h"

const char* const kBuiltinResourcesBindingPath = "library/vorel default resources";

namespace
{
enum { kVertexProgramSlot = 1, kFragmentProgramSlot = 2 };
enum { kColorPropertyType = 0, kTexturePropertyType = 4, kTexture2DDimension = 2 };

// Reads in binary mode, so line ends reach the program unchanged. An empty file gives an empty
// text and succeeds.
bool ReadText(const std::string& path, std::string& text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    text = bytes.str();
    return static_cast<bool>(file) || file.eof();
}

// The pass options after the program name, as key and value words.
bool ReadPassOptions(std::istringstream& words, BuiltinShaderPass& pass)
{
    std::string key;
    while (words >> key)
    {
        // Stays false for an unknown key, so a misspelt option rejects the line instead of being
        // skipped. Options that are not given keep the values the pass came with: "cull 2" changes
        // only the culling, and "cull 3" is refused.
        bool read = false;
        if (key == "ztest")
            read = static_cast<bool>(words >> pass.zTest) && pass.zTest >= 0 && pass.zTest <= 8;
        else if (key == "zwrite")
            read = static_cast<bool>(words >> pass.zWrite) && (pass.zWrite == 0 || pass.zWrite == 1);
        else if (key == "cull")
            read = static_cast<bool>(words >> pass.cull) && pass.cull >= 0 && pass.cull <= 2;
        else if (key == "blend")
            read = static_cast<bool>(words >> pass.sourceBlend >> pass.destinationBlend);
        if (!read)
            return false;
    }
    return true;
}

// Sets only the value and leaves the other fields at their defaults.
SerializedShaderFloatValue Fixed(float value)
{
    SerializedShaderFloatValue stored;
    stored.val = value;
    return stored;
}

SerializedPass MakePass(const BuiltinShaderPass& description, uint32_t blobIndex)
{
    SerializedPass pass;
    pass.m_Type = kSerializedPassNormal;
    SerializedShaderState& state = pass.m_State;
    // A pass without a light mode still gets a name, but no LIGHTMODE tag.
    state.m_Name = description.lightMode.empty() ? "Unnamed" : description.lightMode.c_str();
    if (!description.lightMode.empty())
        state.m_Tags.Add(ShaderTag::LIGHTMODE, ShaderTagID::Intern(description.lightMode.c_str()));
    state.zTest = Fixed(static_cast<float>(description.zTest));
    state.zWrite = Fixed(static_cast<float>(description.zWrite));
    state.culling = Fixed(static_cast<float>(description.cull));
    state.zClip = Fixed(1.0f);
    state.rtBlend[0].srcBlend = Fixed(static_cast<float>(description.sourceBlend));
    state.rtBlend[0].destBlend = Fixed(static_cast<float>(description.destinationBlend));
    // The list has one pair of blend factors, so alpha blends with the same ones as colour.
    state.rtBlend[0].srcBlendAlpha = Fixed(static_cast<float>(description.sourceBlend));
    state.rtBlend[0].destBlendAlpha = Fixed(static_cast<float>(description.destinationBlend));
    // The combined text holds both stages and links as one program; both stage slots name it, as
    // a pass needs both and the device draws with the program set last.
    pass.m_ProgramMask = (1u << kVertexProgramSlot) | (1u << kFragmentProgramSlot);
    SerializedSubProgram subProgram;
    // The position of the pass's program in the blob, which must match the order in which
    // FillBuiltinShaderSource adds the entries.
    subProgram.m_BlobIndex = blobIndex;
    subProgram.m_GpuProgramType = kBuiltinShaderProgramTypeGLES3;
    pass.m_Programs[kVertexProgramSlot].m_SubPrograms.push_back(subProgram);
    pass.m_Programs[kFragmentProgramSlot].m_SubPrograms.push_back(subProgram);
    return pass;
}
}

// Reads one item a line; property, texture and pass lines belong to the last shader line above
// them. When it fails, the shaders read so far remain in the list, so the caller should use the
// result only on success.
bool ReadBuiltinShaderList(const std::string& folder, const std::string& listName, std::vector<BuiltinShaderDescription>& shaders, std::string& error)
{
    std::ifstream list(folder + "/" + listName);
    if (!list)
    {
        error = "cannot read " + folder + "/" + listName;
        return false;
    }
    std::string line;
    int lineNumber = 0;
    while (std::getline(list, line))
    {
        ++lineNumber;
        std::istringstream words(line);
        std::string keyword;
        // Blank lines and comments are skipped, but they have been counted, so error messages give
        // the true line number.
        if (!(words >> keyword) || keyword[0] == '#')
            continue;
        bool read = false;
        if (keyword == "shader")
        {
            BuiltinShaderDescription shader;
            // The id comes before the name, as in "shader 7 Sprites/Default". Names are read as
            // one word and cannot contain spaces.
            read = static_cast<bool>(words >> shader.localID >> shader.name) && shader.localID > 0;
            shaders.push_back(shader);
        }
        else if (keyword == "property" && !shaders.empty())
        {
            BuiltinShaderProperty property;
            read = static_cast<bool>(words >> property.name >> property.value[0] >> property.value[1] >> property.value[2] >> property.value[3]);
            shaders.back().properties.push_back(property);
        }
        else if (keyword == "texture" && !shaders.empty())
        {
            BuiltinShaderProperty property;
            property.texture = true;
            read = static_cast<bool>(words >> property.name);
            shaders.back().properties.push_back(property);
        }
        else if (keyword == "pass" && !shaders.empty())
        {
            BuiltinShaderPass pass;
            std::string lightMode, program;
            read = static_cast<bool>(words >> lightMode >> program) && ReadPassOptions(words, pass);
            // A lone "-" stands for no light mode, since the word itself cannot be left out before
            // the program name.
            pass.lightMode = lightMode == "-" ? std::string() : lightMode;
            // Only tried once the line itself is valid, so a bad option is reported as such and
            // not as an unreadable program.
            if (read && !ReadText(folder + "/" + program, pass.program))
            {
                error = "cannot read the program " + folder + "/" + program;
                return false;
            }
            shaders.back().passes.push_back(pass);
        }
        if (!read)
        {
            error = folder + "/" + listName + ":" + std::to_string(lineNumber) + ": cannot read \"" + line + "\"";
            return false;
        }
    }
    return true;
}

// The source keeps a pointer to parsed, so parsed must stay in place for as long as the source is
// used. Both should be new, as properties and the subshader are appended.
void FillBuiltinShaderSource(const BuiltinShaderDescription& description, SerializedShader& parsed, ShaderSource& source)
{
    parsed.m_Name = description.name.c_str();
    for (const BuiltinShaderProperty& property : description.properties)
    {
        SerializedProperty stored;
        stored.m_Name = property.name.c_str();
        stored.m_Description = property.name.c_str();
        stored.m_Type = property.texture ? kTexturePropertyType : kColorPropertyType;
        for (int i = 0; i < 4; ++i)
            stored.m_DefValue[i] = property.value[i];
        if (property.texture)
        {
            stored.m_DefTexture.m_DefaultName = "white";
            stored.m_DefTexture.m_TexDim = kTexture2DDimension;
        }
        parsed.m_PropInfo.m_Props.push_back(stored);
    }
    SerializedSubShader subShader;
    std::vector<std::vector<uint8_t> > entries;
    for (const BuiltinShaderPass& pass : description.passes)
    {
        ShaderBlobEntry entry;
        entry.programType = kBuiltinShaderProgramTypeGLES3;
        entry.code.assign(pass.program.begin(), pass.program.end());
        // The size before the entry is added is the index it will get: 0 for the first pass, 1 for
        // the second.
        subShader.m_Passes.push_back(MakePass(pass, static_cast<uint32_t>(entries.size())));
        entries.push_back(WriteShaderBlobEntry(entry));
    }
    parsed.m_SubShaders.push_back(subShader);
    source.name = description.name;
    source.parsedForm = &parsed;
    source.platforms = { { kBuiltinShaderPlatformGLES3, WriteProgramBlob(entries) } };
    source.baked = true;
}

// Allocated one by one, so that its address holds while m_Records grows: the source points to
// parsed beside it, and the write callback points to the source.
struct BuiltinShaderSet::Record
{
    SerializedShader parsed;
    ShaderSource source;
    Shader* shader = nullptr;
};

BuiltinShaderSet::BuiltinShaderSet() = default;

BuiltinShaderSet::~BuiltinShaderSet()
{
    for (const std::unique_ptr<Record>& record : m_Records)
        Object::DestroySingleObject(record->shader);
}

void BuiltinShaderSet::Add(const std::vector<BuiltinShaderDescription>& descriptions, const char* bindingPath)
{
    for (const BuiltinShaderDescription& description : descriptions)
    {
        std::unique_ptr<Record> record = std::make_unique<Record>();
        FillBuiltinShaderSource(description, record->parsed, record->source);
        const InstanceID id = GetPersistentManager().GetInstanceIDFromPathAndLocalID(bindingPath, description.localID);
        record->shader = static_cast<Shader*>(Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, id, kMemShader, kCreateObjectDefault));
        // The record is dropped here along with its data, so each one kept has a shader, which the
        // destructor and RegisterNames rely on.
        if (record->shader == nullptr)
            continue;
        record->shader->SetName(description.name.c_str());
        ShaderSource* source = &record->source;
        // The object is written from the prepared source by this callback, which captures a plain
        // pointer and does not keep the record alive.
        m_Objects.push_back({ description.localID, record->shader, [source](BinaryStreamWrite& write) { TransferShaderSource(write, *source); } });
        m_Records.push_back(std::move(record));
    }
}

// Covers the shaders added up to now, so it belongs after Add.
void BuiltinShaderSet::RegisterNames(ScriptMapper& mapper) const
{
    for (const std::unique_ptr<Record>& record : m_Records)
        mapper.GetShaders().Add(record->shader->GetInstanceID(), core::string(record->source.name.c_str()));
}
