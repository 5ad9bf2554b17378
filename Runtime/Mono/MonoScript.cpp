#include "Runtime/Mono/MonoScript.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Misc/GenericSlowGarbageCollector.h"

TypeRecord MonoScript::s_TypeRecord {};

void RegisterMonoScriptType()
{
    RegisterObjectClass<MonoScript>({ "MonoScript", "", "Core", 115, kConcreteClass }, {}, kNoVisitClassAttributes);
}
