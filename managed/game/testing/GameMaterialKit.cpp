/*
 * Builds shaders in memory, wraps materials and textures for scripts, and destroys them when the
 * kit goes. MakeMaterial fills in a shader's parsed form, turns it into a runtime shader and puts
 * a new material on it. Each object's instance id is recorded as it is made, and the destructor
 * works through those ids.
 */
#include "managed/game/testing/GameMaterialKit.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"

namespace GameTesting
{
namespace
{
SerializedProperty Declared(const std::string& name, int32_t type)
{
    SerializedProperty property;
    property.m_Name = name.c_str();
    property.m_Type = type;
    // Type 0 is what MakeMaterial passes for colours; four ones make the default opaque white.
    if (type == 0)
    {
        for (float& value : property.m_DefValue)
            value = 1.0f;
    }
    if (type == 4)
    {
        property.m_DefTexture.m_DefaultName = "white";
        property.m_DefTexture.m_TexDim = 2;
    }
    return property;
}
}

GameMaterialKit::~GameMaterialKit()
{
    // Newest first, so a material goes before the shader it uses. An id that no longer resolves
    // belongs to an object already destroyed and is skipped.
    for (auto made = m_Made.rbegin(); made != m_Made.rend(); ++made)
    {
        if (::Object* object = ::Object::IDToPointer(*made))
            DestroyObjectImmediate(object);
    }
}

VorelEngine::Material* GameMaterialKit::MakeMaterial(const MaterialProperties& properties)
{
    auto* shader = static_cast<Shader*>(::Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, 0, kMemShader, kCreateObjectDefault));
    m_Made.push_back(shader->GetInstanceID());
    SerializedShader& parsed = *shader->GetParsedForm();
    parsed.m_Name = "Game/Test";
    for (const std::string& name : properties.colours)
        parsed.m_PropInfo.m_Props.push_back(Declared(name, 0));
    for (const std::string& name : properties.floats)
        parsed.m_PropInfo.m_Props.push_back(Declared(name, 2));
    for (const std::string& name : properties.textures)
        parsed.m_PropInfo.m_Props.push_back(Declared(name, 4));
    SerializedSubShader subShader;
    SerializedPass pass;
    pass.m_State.m_Name = "ForwardBase";
    // A vertex and a fragment program with nothing in them: enough for the shader to be supported.
    pass.m_ProgramMask = (1u << 1) | (1u << 2);
    pass.m_Programs[1].m_SubPrograms.push_back(SerializedSubProgram());
    pass.m_Programs[2].m_SubPrograms.push_back(SerializedSubProgram());
    subShader.m_Passes.push_back(pass);
    parsed.m_SubShaders.push_back(subShader);
    // The runtime shader is built from the parsed form, so the properties and the pass must be
    // complete by now.
    shader->CreateRuntimeShader();
    shader->PostLoadSetup();
    ::Material* material = ::Material::CreateMaterial(shader, 0);
    m_Made.push_back(material->GetInstanceID());
    return reinterpret_cast<VorelEngine::Material*>(GetOrCreateScriptingWrapper(material));
}

VorelEngine::Texture2D* GameMaterialKit::MakeTexture(int32_t width, int32_t height)
{
    auto* texture = OrvaneNew<VorelEngine::Texture2D>();
    texture->ctor(width, height);
    // The constructor call above creates the native texture, so its id can be read only after it.
    m_Made.push_back(static_cast<::Object*>(texture->m_CachedPtr)->GetInstanceID());
    return texture;
}
}
