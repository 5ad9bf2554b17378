#pragma once
// The engine-object hierarchy: every managed wrapper of an engine object derives from Object,
// whose first field holds the native object's address (null once the native object is gone).
#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
struct Object : OrvaneObject
{
    void* m_CachedPtr;
};
struct GameObject : Object {};
struct Component : Object {};
struct Transform : Component {};
struct Behaviour : Component {};
// The base of every script component.
struct MonoBehaviour : Behaviour {};
// The base of script-defined engine objects that live outside any game object.
struct ScriptableObject : Object {};
}
