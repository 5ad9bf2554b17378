#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Tools/DataBuilder/DataFolderWriter.h"

class ScriptMapper;
class Shader;
struct ShaderSource;
struct SerializedShader;

// Shader platform and program type of the stored GLSL ES 3.00 programs (the OpenGL ES 3 device's).
enum : uint32_t { kBuiltinShaderPlatformGLES3 = 9, kBuiltinShaderProgramTypeGLES3 = 4 };

// The path the built-in objects are bound to while they are written, so that other files refer
// to them as the engine's default resources.
extern const char* const kBuiltinResourcesBindingPath;

// The program with each line '#include "NAME"' replaced by the text of NAME in the folder, so
// that programs share functions; false when an included file cannot be read.
bool ExpandIncludes(const std::string& folder, std::string& program);

// One pass of a built-in shader: its "LightMode" tag (empty: none), its program text in the
// combined form, and its render state.
struct BuiltinShaderPass
{
    std::string lightMode;
    std::string program;
    int32_t zTest = 4;
    int32_t zWrite = 1;
    int32_t cull = 2;
    int32_t sourceBlend = 1;
    int32_t destinationBlend = 0;
    // State values that a material property supplies, by option name ("ztest", "colormask",
    // "stencilref", "stencilcomp", "stencilpass", "stencilreadmask", "stencilwritemask"); each
    // replaces the fixed value.
    std::map<std::string, std::string> stateProperties {};
    // Fixed stencil state by option name ("stencilref", "stencilcomp", "stencilpass",
    // "stencilreadmask", "stencilwritemask"); a group left out keeps the stored default.
    std::map<std::string, int32_t> stencilValues {};
    // The pass's own tags by name and value ("ShadowmapFilter" "PCF_SOFT"), the names its
    // program is built with defined in every variant, and the keywords it alone is built with
    // and without (after the shader's).
    std::vector<std::pair<std::string, std::string> > tags {};
    std::vector<std::string> defines {};
    std::vector<std::string> keywords {};
    // The program's Metal twin (the Metal source with its includes expanded); none for passes
    // made in code without one, whose shaders then store no Metal programs.
    std::string metalProgram {};
};

// A colour, float or texture property of a built-in shader with its default.
struct BuiltinShaderProperty
{
    std::string name;
    int32_t type = 0;  // 0 colour, 2 float, 4 texture
    float value[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    std::string defaultTexture;  // texture properties: the built-in texture used while none is set
};

struct BuiltinShaderDescription
{
    int64_t localID = 0;
    std::string name;
    std::vector<BuiltinShaderProperty> properties;
    // The sub-shader's tags by name and value ("Queue" "Transparent").
    std::vector<std::pair<std::string, std::string> > tags;
    // Keywords each pass is built with and without: one program variant per combination.
    std::vector<std::string> keywords;
    std::vector<BuiltinShaderPass> passes;
};

// Reads the shader list of folder (see Content/Shaders/BuiltinShaders.txt) with each pass's
// program file and its Metal twin (the file of the same name ending ".metal"); false, with error
// set ("LIST:LINE: cause"), on a malformed line, a program that cannot be read, or a pass whose
// Metal program is missing or does not build.
bool ReadBuiltinShaderList(const std::string& folder, const std::string& listName, std::vector<BuiltinShaderDescription>& shaders, std::string& error);

// The stored form of a description: one sub-shader, a vertex program per pass whose blob entries
// hold the pass's program text for the OpenGL ES 3 device, one entry per keyword combination with
// each enabled keyword defined after the "#version" lines; beside them, for passes with a Metal
// twin, a vertex and a fragment sub-program per combination in the Metal platform's blob.
// Nothing is compiled here.
void FillBuiltinShaderSource(const BuiltinShaderDescription& description, SerializedShader& parsed, ShaderSource& source);
// A new shader object of the description with its run-time shader set up, for code that draws
// with built-in shaders without default resources; the caller destroys it.
Shader* MakeBuiltinShaderObject(const BuiltinShaderDescription& description);

// The shader objects of the default resources with the records they are written from; every
// object and record lives as long as the set.
class BuiltinShaderSet
{
public:
    BuiltinShaderSet();
    ~BuiltinShaderSet();
    BuiltinShaderSet(const BuiltinShaderSet&) = delete;
    BuiltinShaderSet& operator=(const BuiltinShaderSet&) = delete;

    // One shader per description, bound to local id description.localID of bindingPath.
    void Add(const std::vector<BuiltinShaderDescription>& descriptions, const char* bindingPath);
    // Every shader under its name, for look-ups by name at run time.
    void RegisterNames(ScriptMapper& mapper) const;

    const std::vector<DataFolderObject>& GetObjects() const { return m_Objects; }

private:
    struct Record;
    std::vector<std::unique_ptr<Record> > m_Records;
    std::vector<DataFolderObject> m_Objects;
};
