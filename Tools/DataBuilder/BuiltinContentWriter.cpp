/*
 * Assembles the objects of the default resources file and adds a described scene's objects to a
 * level. BuiltinContent::Make reads the shader list, then makes the shaders, meshes, sprite
 * material and shader registry in that order, as the material looks its shader up among the
 * references filled before it. Objects to write and objects to destroy are kept in separate lists.
 */
#include "Tools/DataBuilder/BuiltinContentWriter.h"

#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/DataBuilder/PrimitiveMeshWriter.h"

namespace
{
const int64_t kDefaultSpriteMaterialID = 20111;
}

BuiltinContent::BuiltinContent()
{
    m_References.defaultResourcesPath = kBuiltinResourcesBindingPath;
}

BuiltinContent::~BuiltinContent()
{
    // The shaders are not in this list: BuiltinShaderSet destroys its own.
    for (Object* object : m_Made)
        Object::DestroySingleObject(object);
}

bool BuiltinContent::Make(const std::string& contentFolder, std::string& error)
{
    std::vector<BuiltinShaderDescription> shaders;
    if (!ReadBuiltinShaderList(contentFolder + "/Shaders", "BuiltinShaders.txt", shaders, error))
        return false;
    m_Shaders.Add(shaders, kBuiltinResourcesBindingPath);
    for (const BuiltinShaderDescription& shader : shaders)
        m_References.shaders[shader.name] = shader.localID;
    // This assignment replaces the list, so it has to come before the meshes and the material are
    // appended.
    m_Objects = m_Shaders.GetObjects();
    MakePrimitiveMeshes(kBuiltinResourcesBindingPath, m_Objects, m_Made);
    MakeDefaultSpriteMaterial();

    m_ScriptMapper = static_cast<ScriptMapper*>(Object::Produce(&ScriptMapper::s_TypeRecord, &ScriptMapper::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    if (m_ScriptMapper == nullptr)
    {
        error = "cannot make the shader registry";
        return false;
    }
    // Listed for destruction only; the registry is not among the objects to write.
    m_Made.push_back(m_ScriptMapper);
    m_Shaders.RegisterNames(*m_ScriptMapper);
    return true;
}

void BuiltinContent::MakeDefaultSpriteMaterial()
{
    const auto shader = m_References.shaders.find("Sprites/Default");
    // Without that shader in the list there is no sprite material, and Make still succeeds.
    if (shader == m_References.shaders.end())
        return;
    PersistentManager& files = GetPersistentManager();
    const InstanceID id = files.GetInstanceIDFromPathAndLocalID(kBuiltinResourcesBindingPath, kDefaultSpriteMaterialID);
    Material* material = static_cast<Material*>(Object::Produce(&Material::s_TypeRecord, &Material::s_TypeRecord, id, kMemBaseObject, kCreateObjectDefault));
    if (material == nullptr)
        return;
    material->Reset();
    material->SetName("Sprites-Default");
    SetStoredColor(*material, "_Color", ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    material->SetShader(PPtr<Shader>(files.GetInstanceIDFromPathAndLocalID(kBuiltinResourcesBindingPath, shader->second)));
    m_Objects.push_back({ kDefaultSpriteMaterialID, material });
    m_Made.push_back(material);
    // Set last, so it changes only when the material exists.
    m_DefaultSpriteMaterial = id;
}

bool AddSceneText(const DataFolderWriter& writer, int32_t buildIndex, const std::string& descriptionPath, const BuiltinContent& builtin,
    std::vector<DataFolderObject>& level, std::vector<Object*>& made, std::string& error)
{
    SceneTextFile file;
    file.levelPath = writer.PathOf(DataFolderWriter::LevelName(buildIndex));
    SceneTextObjects objects;
    const bool read = ReadSceneText(descriptionPath, builtin.GetReferences(), file, objects, error);
    // Copied even when reading failed, so that the caller can destroy what was made up to then.
    level.insert(level.end(), objects.level.begin(), objects.level.end());
    made.insert(made.end(), objects.made.begin(), objects.made.end());
    return read;
}
