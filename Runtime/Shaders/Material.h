#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"

class Shader;
class Texture;

// A texture bound to a shader property.
struct MaterialTextureProperty
{
    int32_t nameID;  // interned shader property id
    PPtr<Texture> texture;
};

// A shader with its property values.
class Material : public NamedObject
{
    DECLARE_OBJECT_CLASS(Material, NamedObject)
public:
    explicit Material(MemLabelId label) : NamedObject(label), m_TextureProperties(kMemMaterial) {}

    // A new material bound to shader (may be null), named after it, with those hide flags.
    static Material* CreateMaterial(Shader* shader, uint32_t hideFlags);
    // A new material with the source's name, shader and saved properties.
    static Material* CreateCopy(const Material& source);

    Shader* GetShader() const;
    void SetShader(Shader* shader);

    // Replaces the texture of the property, or adds it.
    void SetTextureProperty(int32_t nameID, Texture* texture);
    // Null when the property holds no texture.
    Texture* GetTextureProperty(int32_t nameID) const;

    // Every live material whose shader is the given one (null: materials without a shader) takes
    // the error shader as last loaded, or none when it never was.
    static void ReplaceShaderInAllMaterials(const Shader* shader);

    // Makes the material's first pass current for drawing; false without a shader.
    bool SetPass();

    // The material made private to a renderer (null stands for a new material without shader):
    // returned as it is when the renderer already owns it, else a copy named "<name> (Instance)"
    // owned by the renderer. Null when no material can be made.
    static Material* InstantiateForRenderer(Material* material, InstanceID rendererID, bool quiet);
    // The renderer that owns this instance; 0 for a shared material.
    InstanceID GetOwnerRendererID() const { return m_OwnerRendererID; }

private:
    PPtr<Shader> m_Shader;
    dynamic_array<MaterialTextureProperty> m_TextureProperties;
    InstanceID m_OwnerRendererID = 0;
};

void RegisterMaterialType();
