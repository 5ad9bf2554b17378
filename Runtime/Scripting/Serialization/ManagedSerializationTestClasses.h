#pragma once

// Script classes the kind tests of managed serialization share, in "Assembly-CSharp.dll".
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/List.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Testing/ManagedTestClasses.h"
#include "managed/engine-api/EngineRecordWrappers.h"
#include "managed/engine-api/ValueTypes.h"

namespace SerializationTests
{
// An engine object class; a wrapper without native object stands for a destroyed object.
struct Texture2D : VorelEngine::Object {};

// Serializable, constructed with id 42.
struct Foo : OrvaneObject
{
    int32_t id;
    void ctor() { id = 42; }
};

// Counts its serialization callbacks in statics.
struct Counted : OrvaneObject
{
    int32_t value;
    void OnBeforeSerialize() { ++s_Before; }
    void OnAfterDeserialize() { ++s_After; }
    static int32_t s_Before;
    static int32_t s_After;
};

struct BoolIntBool : VorelEngine::MonoBehaviour { bool first; int32_t number; bool last; };
struct BoolLong : VorelEngine::MonoBehaviour { bool flag; int64_t wide; };
struct StringField : VorelEngine::MonoBehaviour { OrvaneString* text; };
struct FloatList : VorelEngine::MonoBehaviour { System::Collections::Generic::List<float>* values; };
struct ByteArray : VorelEngine::MonoBehaviour { OrvaneArrayOf<uint8_t>* bytes; };
struct IntArray : VorelEngine::MonoBehaviour { OrvaneArrayOf<int32_t>* numbers; };
struct MatrixField : VorelEngine::MonoBehaviour { VorelEngine::Matrix4x4 matrix; };
struct Color32Field : VorelEngine::MonoBehaviour { VorelEngine::Color32 tint; };
struct NestedField : VorelEngine::MonoBehaviour { Foo* item; };
struct Reference : VorelEngine::MonoBehaviour { Texture2D* target; };
struct ReferenceArray : VorelEngine::MonoBehaviour { OrvaneArrayOf<Texture2D*>* targets; };
struct StyleField : VorelEngine::MonoBehaviour { VorelEngine::GUIStyle* style; };
struct NumbersAndStrings : VorelEngine::MonoBehaviour { int32_t count; float speed; OrvaneString* name; VorelEngine::Vector3 position; };
// The callbacks of the outer object and of its nested one.
struct CallbackOwner : Counted { Counted* inner; };
// The worked example of the declaration: count, on, values, label, item.
struct Example : VorelEngine::MonoBehaviour
{
    int32_t count;
    bool on;
    System::Collections::Generic::List<float>* values;
    OrvaneString* label;
    Foo* item;
};
// A class name of 130 characters, longer than a reference type name holds.
struct LongNamed : VorelEngine::Object {};
struct LongNamedReference : VorelEngine::MonoBehaviour { LongNamed* target; };
}

// The class registered for a test type.
template<class T>
ScriptingClassPtr SerializationTestClass()
{
    return reinterpret_cast<ScriptingClassPtr>(OrvaneClassOf<T>());
}

// Runs a managed object's fields through TransferScriptingObject inside a serializer's field.
struct ManagedFieldsValue
{
    ScriptingObjectPtr object;
    ScriptingClassPtr klass;

    static const char* GetTypeString() { return "MonoBehaviour"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

template<class T>
ManagedFieldsValue MakeManagedFieldsValue(T* object)
{
    return { reinterpret_cast<ScriptingObjectPtr>(object), SerializationTestClass<T>() };
}
