#pragma once

// Script classes of the JSON transfer tests, in "Assembly-CSharp.dll". The shared serialization
// test classes (Foo, Counted, CallbackOwner, Texture2D) are used as they are registered there.
#include <cstdint>

#include "Runtime/Scripting/Serialization/ManagedSerializationTestClasses.h"

namespace JsonTests
{
// A class with its own constructor values: a = 5, s = "init".
struct Plain : OrvaneObject
{
    int32_t a;
    OrvaneString* s;
    void ctor();
};

// A fixed buffer of four Int32, as the compiler lays one out, inside the struct declaring it.
struct FixedInts { int32_t FixedElementField; int32_t rest[3]; };
struct WithBuffer { FixedInts values; };
struct BufferOwner : OrvaneObject { WithBuffer data; };

struct NestedStruct { int32_t x; float y; };

// Arrays of the number rows whose arrays are written in one step.
struct NumberArrays : OrvaneObject
{
    OrvaneArrayOf<float>* floats;
    OrvaneArrayOf<double>* doubles;
    OrvaneArrayOf<uint32_t>* uints;
    OrvaneArrayOf<int16_t>* shorts;
    OrvaneArrayOf<int8_t>* sbytes;
};

// A field of every row, and the containers around them.
struct Rows : OrvaneObject
{
    int32_t i;
    bool b;
    float f;
    OrvaneString* s;
    VorelEngine::Vector3 v3;
    VorelEngine::Vector3Int v3i;
    VorelEngine::Vector2 v2;
    VorelEngine::Vector2Int v2i;
    VorelEngine::Quaternion q;
    VorelEngine::Color color;
    VorelEngine::Bounds bounds;
    VorelEngine::BoundsInt boundsInt;
    uint8_t by;
    int16_t sh;
    int64_t l;
    char16_t ch;
    VorelEngine::Vector4 v4;
    VorelEngine::Rect rect;
    VorelEngine::RectInt rectInt;
    VorelEngine::Matrix4x4 matrix;
    VorelEngine::Color32 c32;
    VorelEngine::LayerMask mask;
    VorelEngine::PropertyName property;
    VorelEngine::AnimationCurve* curve;
    VorelEngine::Gradient* gradient;
    VorelEngine::RectOffset* offset;
    int8_t sb;
    uint16_t us;
    uint32_t ui;
    uint64_t ul;
    double d;
    VorelEngine::GUIStyle* style;
    OrvaneArrayOf<int32_t>* ints;
    OrvaneArrayOf<uint8_t>* bytes;
    OrvaneArrayOf<OrvaneString*>* strings;
    OrvaneArrayOf<VorelEngine::Vector3>* points;
    OrvaneArrayOf<VorelEngine::LayerMask>* masks;
    OrvaneArrayOf<VorelEngine::RectOffset*>* offsets;
    System::Collections::Generic::List<int32_t>* list;
    SerializationTests::Foo* nested;
    NestedStruct inPlace;
    OrvaneArrayOf<SerializationTests::Foo*>* items;
    OrvaneArrayOf<NestedStruct>* structs;
    SerializationTests::Texture2D* target;
    OrvaneArrayOf<SerializationTests::Texture2D*>* targets;
};
}

template<class T>
ScriptingObjectPtr AsScriptingObject(T* object)
{
    return reinterpret_cast<ScriptingObjectPtr>(object);
}
