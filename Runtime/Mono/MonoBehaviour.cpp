#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord MonoBehaviour::s_TypeRecord {};

namespace
{
MonoBehaviour::CreateScriptInstanceHook s_CreateScriptInstanceHook = nullptr;
}

void MonoBehaviour::CreateScriptInstance(ScriptingClassPtr scriptClass, ScriptingObjectPtr instance, MonoScript* script)
{
    if (s_CreateScriptInstanceHook != nullptr)
        s_CreateScriptInstanceHook(*this, scriptClass, instance, script);
}

void SetCreateScriptInstanceHook(MonoBehaviour::CreateScriptInstanceHook hook)
{
    s_CreateScriptInstanceHook = hook;
}

void RegisterMonoBehaviourType()
{
    RegisterObjectClass<MonoBehaviour>({ "MonoBehaviour", "", "Core", 114, kConcreteClass });
}
