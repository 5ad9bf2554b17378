#include "Runtime/Shaders/ScriptMapper.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord ScriptMapper::s_TypeRecord {};

void RegisterScriptMapperType()
{
    RegisterObjectClass<ScriptMapper>({ "ScriptMapper", "", "Core", 94, kConcreteClass });
}
