#include "Runtime/Shaders/Material.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord Material::s_TypeRecord {};

void RegisterMaterialType()
{
    RegisterObjectClass<Material>({ "Material", "", "Core", 21, kConcreteClass });
}
