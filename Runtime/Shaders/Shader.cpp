#include "Runtime/Shaders/Shader.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord Shader::s_TypeRecord {};

void RegisterShaderType()
{
    RegisterObjectClass<Shader>({ "Shader", "", "Core", 48, kConcreteClass });
}
