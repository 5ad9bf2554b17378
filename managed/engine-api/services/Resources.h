#pragma once
// The engine's built-in resources.
#include "Platform/ManagedRuntime/ClassLibrary/Type.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneClass.h"
#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
struct Object;

struct Resources : OrvaneObject
{
    // The resource's managed wrapper, or null.
    static Object* GetBuiltinResource(System::Type* type, OrvaneString* path);
    // Null stays null; a resource of another class raises InvalidCastException.
    template<class T>
    static T* GetBuiltinResource(OrvaneString* path)
    {
        return static_cast<T*>(OrvaneCastClass(reinterpret_cast<OrvaneObject*>(GetBuiltinResource(System::TypeOf<T>(), path)), OrvaneClassOf<T>()));
    }
};
}
