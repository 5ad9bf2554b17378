#pragma once
// JSON text of script objects' serialized fields, and script objects made from it.
#include "Platform/ManagedRuntime/ClassLibrary/Type.h"
#include "Platform/ManagedRuntime/OrvaneClass.h"
#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
struct JsonUtility : OrvaneObject
{
    static OrvaneString* ToJsonInternal(OrvaneObject* object, bool prettyPrint);
    static OrvaneObject* FromJsonInternal(OrvaneString* json, OrvaneObject* objectToOverwrite, System::Type* type);

    // "" for null; ArgumentException for an engine object that is neither a script component nor
    // a scriptable object.
    static OrvaneString* ToJson(OrvaneObject* object) { return ToJson(object, false); }
    static OrvaneString* ToJson(OrvaneObject* object, bool prettyPrint);
    // Null for a null or empty text; ArgumentNullException for a null type; ArgumentException
    // for an abstract type or an engine object type.
    static OrvaneObject* FromJson(OrvaneString* json, System::Type* type);
    // The typed form for a class: null stays null, an object of another class raises
    // InvalidCastException.
    template<class T>
    static T* FromJson(OrvaneString* json)
    {
        return static_cast<T*>(OrvaneCastClass(FromJson(json, System::TypeOf<T>()), OrvaneClassOf<T>()));
    }
};
}
