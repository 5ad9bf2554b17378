/*
 * Forwards the managed Component and Behaviour members to engine functions that are found by their
 * full managed signature. Each method hands its own function pointer and signature string to
 * OrvaneInternalCall and calls the result at once with the object as first argument. Only
 * RequireGameObject adds logic of its own. The registrations at the end make some of these methods
 * available to the runtime by name.
 */
#include "managed/engine-api/EngineObjects.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
using VorelEngine::Behaviour;
using VorelEngine::Component;

// The compiler cannot compare a pointer's type with the engine function behind the signature
// string, so the two must be changed together. Booleans go in as int32_t, 0 or 1, and come back as
// bool.
VorelEngine::Transform* (*s_GetTransform)(Component*) = nullptr;
VorelEngine::GameObject* (*s_GetGameObject)(Component*) = nullptr;
void (*s_GetComponentFastPath)(Component*, System::Type*, void*) = nullptr;
void (*s_GetComponentsForList)(Component*, System::Type*, OrvaneObject*) = nullptr;
bool (*s_GetEnabled)(Behaviour*) = nullptr;
void (*s_SetEnabled)(Behaviour*, int32_t) = nullptr;
bool (*s_GetIsActiveAndEnabled)(Behaviour*) = nullptr;
}

namespace VorelEngine
{
Transform* Component::get_transform() { return OrvaneInternalCall(s_GetTransform, "VorelEngine.Component::get_transform()")(this); }
GameObject* Component::get_gameObject() { return OrvaneInternalCall(s_GetGameObject, "VorelEngine.Component::get_gameObject()")(this); }

// Nothing is returned, so an answer can only come back through the address in resultEnd, which is
// passed on unchanged.
void Component::GetComponentFastPath(System::Type* type, void* resultEnd)
{
    OrvaneInternalCall(s_GetComponentFastPath, "VorelEngine.Component::GetComponentFastPath(System.Type,System.IntPtr)")(this, type, resultEnd);
}

void Component::GetComponentsForListInternal(System::Type* searchType, OrvaneObject* resultList)
{
    OrvaneInternalCall(s_GetComponentsForList, "VorelEngine.Component::GetComponentsForListInternal(System.Type,System.Object)")(
        this, searchType, resultList);
}

// Turns a null game object into a null reference exception, so callers can use the result without
// a check.
GameObject* Component::RequireGameObject()
{
    GameObject* gameObject = get_gameObject();
    if (gameObject == nullptr)
        OrvaneRaiseNullReference();
    return gameObject;
}

bool Behaviour::get_enabled() { return OrvaneInternalCall(s_GetEnabled, "VorelEngine.Behaviour::get_enabled()")(this); }
void Behaviour::set_enabled(bool value) { OrvaneInternalCall(s_SetEnabled, "VorelEngine.Behaviour::set_enabled(System.Boolean)")(this, value ? 1 : 0); }

bool Behaviour::get_isActiveAndEnabled()
{
    return OrvaneInternalCall(s_GetIsActiveAndEnabled, "VorelEngine.Behaviour::get_isActiveAndEnabled()")(this);
}
}

ORVANE_CLASS(VorelEngine::Component, "VorelEngine", "Component", kCoreModule, VorelEngine::Object)
{
    ORVANE_METHOD("get_transform", &VorelEngine::Component::get_transform, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_gameObject", &VorelEngine::Component::get_gameObject, kOrvaneInstance, kOrvaneNotVirtual);
}
// Names Component as its base and lists only what Behaviour adds.
ORVANE_CLASS(VorelEngine::Behaviour, "VorelEngine", "Behaviour", kCoreModule, VorelEngine::Component)
{
    ORVANE_METHOD("get_enabled", &VorelEngine::Behaviour::get_enabled, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_enabled", &VorelEngine::Behaviour::set_enabled, kOrvaneInstance, kOrvaneNotVirtual);
}
