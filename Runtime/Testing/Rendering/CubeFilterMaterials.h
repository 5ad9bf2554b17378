#pragma once
// The cube filters keep their materials for the program's life; tests whose filter shaders go
// with the test destroy those materials with them.
#include <string>

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

inline void DestroyCubeFilterMaterials()
{
    dynamic_array<Object*> materials(kMemTempAlloc);
    Object::FindAllDerivedObjects(&Material::s_TypeRecord, materials, false);
    for (Object* object : materials)
    {
        const Shader* shader = static_cast<Material*>(object)->GetShader();
        if (shader != nullptr && std::string(shader->GetName()).rfind("Hidden/Cube", 0) == 0)
            Object::DestroySingleObject(object);
    }
}
