#include "Runtime/Shaders/Material.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
Material* ProduceMaterial()
{
    return static_cast<Material*>(Object::Produce(&Material::s_TypeRecord, &Material::s_TypeRecord, 0, kMemMaterial, kCreateObjectDefault));
}
}

TypeRecord Material::s_TypeRecord {};

void RegisterMaterialType()
{
    RegisterObjectClass<Material>({ "Material", "", "Core", 21, kConcreteClass });
}

Material* Material::CreateMaterial(Shader* shader, uint32_t hideFlags)
{
    Material* material = ProduceMaterial();
    if (material == nullptr)
        return nullptr;
    material->SetHideFlags(hideFlags);
    if (shader != nullptr)
        material->SetName(shader->GetName());
    material->m_Shader = shader;
    return material;
}

Material* Material::CreateCopy(const Material& source)
{
    Material* material = ProduceMaterial();
    if (material == nullptr)
        return nullptr;
    material->SetName(source.GetName());
    material->m_Shader = source.m_Shader;
    material->m_TextureProperties = source.m_TextureProperties;
    return material;
}

Shader* Material::GetShader() const
{
    return m_Shader;
}

void Material::SetShader(Shader* shader)
{
    m_Shader = shader;
}

void Material::ReplaceShaderInAllMaterials(const Shader* shader)
{
    const InstanceID replaced = shader != nullptr ? shader->GetInstanceID() : 0;
    Shader* errorShader = GetErrorShaderIfLoaded();
    dynamic_array<Object*> materials(kMemTempAlloc);
    Object::FindAllDerivedObjects(&Material::s_TypeRecord, materials, false);
    for (Object* object : materials)
    {
        Material& material = static_cast<Material&>(*object);
        if (material.m_Shader.GetInstanceID() == replaced)
            material.m_Shader = errorShader;
    }
}

void Material::SetTextureProperty(int32_t nameID, Texture* texture)
{
    for (MaterialTextureProperty& property : m_TextureProperties)
    {
        if (property.nameID == nameID)
        {
            property.texture = texture;
            return;
        }
    }
    m_TextureProperties.push_back(MaterialTextureProperty { nameID, PPtr<Texture>(texture) });
}

Texture* Material::GetTextureProperty(int32_t nameID) const
{
    for (const MaterialTextureProperty& property : m_TextureProperties)
    {
        if (property.nameID == nameID)
            return property.texture;
    }
    return nullptr;
}

bool Material::SetPass()
{
    return GetShader() != nullptr;
}

Material* Material::InstantiateForRenderer(Material* material, InstanceID rendererID, bool quiet)
{
    if (material != nullptr && material->m_OwnerRendererID == rendererID)
        return material;
    if (!quiet && !IsPlaying())
        LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "Instantiating material due to calling renderer.material during edit mode. This will leak materials into the scene. You most likely want to use renderer.sharedMaterial instead.");
    Material* instance = material != nullptr ? CreateCopy(*material) : CreateMaterial(nullptr, 0);
    if (instance == nullptr)
        return nullptr;
    core::string name(material != nullptr ? material->GetName() : "");
    name += " (Instance)";
    instance->SetName(name.c_str());
    instance->m_OwnerRendererID = rendererID;
    return instance;
}
