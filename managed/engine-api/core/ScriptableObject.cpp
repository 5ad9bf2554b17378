/*
 * Creates scriptable objects through two internal calls into the engine. The constructor hands
 * over an object that is already allocated, while the other call passes a type and gets the object
 * back.
 */
#include "managed/engine-api/EngineObjects.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
using VorelEngine::ScriptableObject;

void (*s_CreateScriptableObject)(ScriptableObject*) = nullptr;
ScriptableObject* (*s_CreateFromType)(System::Type*) = nullptr;

// Free form of the constructor, with the receiver as an explicit argument, for the registration
// below.
void ScriptableObject_ctor(ScriptableObject* self) { self->ctor(); }
}

namespace VorelEngine
{
void ScriptableObject::ctor() { CreateScriptableObject(this); }

void ScriptableObject::CreateScriptableObject(ScriptableObject* self)
{
    OrvaneInternalCall(s_CreateScriptableObject, "VorelEngine.ScriptableObject::CreateScriptableObject(VorelEngine.ScriptableObject)")(self);
}

ScriptableObject* ScriptableObject::CreateScriptableObjectInstanceFromType(System::Type* type)
{
    return OrvaneInternalCall(s_CreateFromType, "VorelEngine.ScriptableObject::CreateScriptableObjectInstanceFromType(System.Type)")(type);
}
}

ORVANE_CLASS(VorelEngine::ScriptableObject, "VorelEngine", "ScriptableObject", kCoreModule, VorelEngine::Object)
{
    ORVANE_METHOD(".ctor", &ScriptableObject_ctor, kOrvaneInstance, kOrvaneNotVirtual);
    // Managed code finds this under a shorter name than the C++ one.
    ORVANE_METHOD("CreateInstance", &VorelEngine::ScriptableObject::CreateScriptableObjectInstanceFromType, kOrvaneStatic, kOrvaneNotVirtual);
}
