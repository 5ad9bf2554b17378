#pragma once
// JSON text of script objects' serialized fields, and script objects made from it.
#include "Platform/ManagedRuntime/ClassLibrary/Type.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneClass.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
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
    // The typed form. A class answers T*: null stays null, an object of another class raises
    // InvalidCastException. A value type answers T, unboxed with the type test, so a null result
    // (a null or empty text) raises NullReferenceException.
    template<class T>
    static auto FromJson(OrvaneString* json)
    {
        OrvaneObject* result = FromJson(json, System::TypeOf<T>());
        if constexpr (std::is_base_of_v<OrvaneObject, T>)
            return static_cast<T*>(OrvaneCastClass(result, OrvaneClassOf<T>()));
        else
            return OrvaneUnboxValue<T>(result);
    }
};
}
