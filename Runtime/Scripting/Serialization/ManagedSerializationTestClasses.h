#pragma once

// Script classes the kind tests of managed serialization share, in "Assembly-CSharp.dll".
#include <cstdint>
#include <vector>

#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/EngineRecordWrappers.h"
#include "managed/engine-api/imgui/GUIStyle.h"
#include "managed/engine-api/ValueTypes.h"

class ConvertingBinaryRead;
class IIMGUI;
class Object;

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

// Counts its serialization callbacks in statics; s_AfterValues keeps the value each
// OnAfterDeserialize saw, in call order.
struct Counted : OrvaneObject
{
    int32_t value;
    void OnBeforeSerialize() { ++s_Before; }
    void OnAfterDeserialize()
    {
        ++s_After;
        s_AfterValues.push_back(value);
    }
    static int32_t s_Before;
    static int32_t s_After;
    static std::vector<int32_t> s_AfterValues;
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
// Another engine object class, unrelated to Texture2D.
struct Material : VorelEngine::Object {};
struct MaterialReference : VorelEngine::MonoBehaviour { Material* target; };
// Fixed buffers as the compiler lays them out, inside the struct declaring them.
struct BufferOfInts { int32_t FixedElementField; int32_t rest[3]; };
struct BufferOfChars { char16_t FixedElementField; char16_t rest[3]; };
struct BufferStruct { BufferOfInts ints; BufferOfChars chars; };
struct BufferHolder : VorelEngine::MonoBehaviour { BufferStruct data; int32_t after; };
// The same fields as arrays, so that data of any element count can be stored for them.
struct ArrayStruct { OrvaneArrayOf<int32_t>* ints; OrvaneArrayOf<char16_t>* chars; };
struct ArrayHolder : VorelEngine::MonoBehaviour { ArrayStruct data; int32_t after; };
// A style whose after-deserialize hook counts its calls; ScopedStyleClass makes it the style class.
struct CountingStyle : VorelEngine::GUIStyle
{
    void InternalOnAfterDeserialize() { ++s_Calls; }
    static int32_t s_Calls;
};
struct StyleArray : VorelEngine::MonoBehaviour { OrvaneArrayOf<CountingStyle*>* styles; };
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

// A new engine-record wrapper (curve, gradient, offset, style) with its native record, as its
// constructor makes it.
ScriptingObjectPtr CreateConstructedTestObject(ScriptingClassPtr klass);
template<class T>
T* NewRecordWrapper()
{
    return reinterpret_cast<T*>(CreateConstructedTestObject(SerializationTestClass<T>()));
}

// The native record behind a wrapper made by NewRecordWrapper or by a read.
template<class Record, class T>
Record* NativeRecordOf(T* wrapper)
{
    return wrapper != nullptr ? static_cast<Record*>(wrapper->m_Ptr) : nullptr;
}

// A live engine object whose managed wrapper is of class T; destroyed with the scope.
class ScopedEngineObject
{
public:
    explicit ScopedEngineObject(ScriptingClassPtr wrapperClass);
    ~ScopedEngineObject();
    ScopedEngineObject(const ScopedEngineObject&) = delete;
    ScopedEngineObject& operator=(const ScopedEngineObject&) = delete;

    ScriptingObjectPtr wrapper;

private:
    Object* m_Object;
};

// Makes the immediate-mode GUI module hand out styleClass as the style class (null: no module)
// and rebuilds the built-in kinds' tables; the module and the tables are restored at the end.
class ScopedStyleClass
{
public:
    explicit ScopedStyleClass(ScriptingClassPtr styleClass);
    ~ScopedStyleClass();
    ScopedStyleClass(const ScopedStyleClass&) = delete;
    ScopedStyleClass& operator=(const ScopedStyleClass&) = delete;

private:
    IIMGUI* m_Saved;
};

// Stored data for the fixed buffers: count ints 10, 11, ... and chars 'a', 'b', ..., after 9.
SerializationTests::ArrayHolder* NewBufferData(int32_t count);
// A buffer owner whose buffers hold -1 and '-' before a read.
SerializationTests::BufferHolder* NewFilledBufferHolder();
// After reading NewBufferData(count): the first min(count, 4) elements were read, the others kept
// their contents, and the field after the buffers was read from its place.
void ExpectBuffersRead(const SerializationTests::BufferHolder& owner, int32_t count);

// Runs a managed object's fields through TransferScriptingObject inside a serializer's field.
struct ManagedFieldsValue
{
    ScriptingObjectPtr object;
    ScriptingClassPtr klass;

    static const char* GetTypeString() { return "MonoBehaviour"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A converting read takes the stored root as the object's class, as a script component does, so
// the class's former field names apply at the top level too.
template<>
void ManagedFieldsValue::Transfer(ConvertingBinaryRead& transfer);

template<class T>
ManagedFieldsValue MakeManagedFieldsValue(T* object)
{
    return { reinterpret_cast<ScriptingObjectPtr>(object), SerializationTestClass<T>() };
}
