/*
 * Registers the test classes with the managed runtime, so that serialization can find their fields
 * by name as it does for script classes. Each registration block pairs with a struct in the
 * header, and the runtime knows just the fields and methods listed in it. The tests then create
 * instances through the runtime and reach the same memory through the C++ structs, so the two
 * descriptions have to agree.
 */
#include "Modules/JSONSerialize/JsonSerializationTestClasses.h"

#include "Platform/ManagedRuntime/ClassLibrary/Reflection/FixedBufferAttribute.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

using namespace JsonTests;

// Values other than zero and null let a constructed instance be told from zeroed memory.
void Plain::ctor()
{
    a = 5;
    s = OrvaneNewString("init");
}

// #Type turns the identifier into the registered name, so JSON_TEST_CLASS(Plain, ...) registers
// "Plain" in the namespace "JsonTests". The braces after each use hold the registration body.
#define JSON_TEST_CLASS(Type, Base) ORVANE_CLASS(JsonTests::Type, "JsonTests", #Type, kTestScriptImage, Base)

JSON_TEST_CLASS(Plain, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(a, kOrvaneFieldPublic);
    ORVANE_FIELD(s, kOrvaneFieldPublic);
    // Of the classes here only Plain registers a constructor; the others have no starting values
    // of their own.
    ORVANE_METHOD(".ctor", &Plain::ctor, kOrvaneInstance, kOrvaneNotVirtual);
}
// The first integer alone is registered. The other three, in rest, are storage that is reached by
// running on from FixedElementField.
JSON_TEST_CLASS(FixedInts, System::ValueType) { ORVANE_FIELD(FixedElementField, kOrvaneFieldPublic); }
JSON_TEST_CLASS(WithBuffer, System::ValueType)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(values, kOrvaneFieldPublic);
    // The attribute marks the field as a fixed buffer, which is why its JSON is an array such as
    // [1,2,3,4] and not an object with a FixedElementField member.
    ORVANE_FIELD_ATTRIBUTE(values, System::Runtime::CompilerServices::FixedBufferAttribute);
}
JSON_TEST_CLASS(BufferOwner, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(data, kOrvaneFieldPublic);
}
// A value type, so it sits inside its owner or array without a reference and can never be null,
// unlike the class Foo.
JSON_TEST_CLASS(NestedStruct, System::ValueType)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(x, kOrvaneFieldPublic);
    ORVANE_FIELD(y, kOrvaneFieldPublic);
}
JSON_TEST_CLASS(NumberArrays, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(floats, kOrvaneFieldPublic); ORVANE_FIELD(doubles, kOrvaneFieldPublic); ORVANE_FIELD(uints, kOrvaneFieldPublic);
    ORVANE_FIELD(shorts, kOrvaneFieldPublic); ORVANE_FIELD(sbytes, kOrvaneFieldPublic);
}
// Fields are listed in the order in which the struct declares them. A field added to the struct
// needs an entry here too, or the runtime does not know of it.
JSON_TEST_CLASS(Rows, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(i, kOrvaneFieldPublic); ORVANE_FIELD(b, kOrvaneFieldPublic); ORVANE_FIELD(f, kOrvaneFieldPublic);
    ORVANE_FIELD(s, kOrvaneFieldPublic); ORVANE_FIELD(v3, kOrvaneFieldPublic); ORVANE_FIELD(v3i, kOrvaneFieldPublic);
    ORVANE_FIELD(v2, kOrvaneFieldPublic); ORVANE_FIELD(v2i, kOrvaneFieldPublic); ORVANE_FIELD(q, kOrvaneFieldPublic);
    ORVANE_FIELD(color, kOrvaneFieldPublic); ORVANE_FIELD(bounds, kOrvaneFieldPublic); ORVANE_FIELD(boundsInt, kOrvaneFieldPublic);
    ORVANE_FIELD(by, kOrvaneFieldPublic); ORVANE_FIELD(sh, kOrvaneFieldPublic); ORVANE_FIELD(l, kOrvaneFieldPublic);
    ORVANE_FIELD(ch, kOrvaneFieldPublic); ORVANE_FIELD(v4, kOrvaneFieldPublic); ORVANE_FIELD(rect, kOrvaneFieldPublic);
    ORVANE_FIELD(rectInt, kOrvaneFieldPublic); ORVANE_FIELD(matrix, kOrvaneFieldPublic); ORVANE_FIELD(c32, kOrvaneFieldPublic);
    ORVANE_FIELD(mask, kOrvaneFieldPublic); ORVANE_FIELD(property, kOrvaneFieldPublic); ORVANE_FIELD(curve, kOrvaneFieldPublic);
    ORVANE_FIELD(gradient, kOrvaneFieldPublic); ORVANE_FIELD(offset, kOrvaneFieldPublic); ORVANE_FIELD(sb, kOrvaneFieldPublic);
    ORVANE_FIELD(us, kOrvaneFieldPublic); ORVANE_FIELD(ui, kOrvaneFieldPublic); ORVANE_FIELD(ul, kOrvaneFieldPublic);
    ORVANE_FIELD(d, kOrvaneFieldPublic); ORVANE_FIELD(style, kOrvaneFieldPublic); ORVANE_FIELD(ints, kOrvaneFieldPublic);
    ORVANE_FIELD(bytes, kOrvaneFieldPublic); ORVANE_FIELD(strings, kOrvaneFieldPublic); ORVANE_FIELD(points, kOrvaneFieldPublic);
    ORVANE_FIELD(masks, kOrvaneFieldPublic); ORVANE_FIELD(offsets, kOrvaneFieldPublic); ORVANE_FIELD(list, kOrvaneFieldPublic);
    ORVANE_FIELD(nested, kOrvaneFieldPublic); ORVANE_FIELD(inPlace, kOrvaneFieldPublic); ORVANE_FIELD(items, kOrvaneFieldPublic);
    ORVANE_FIELD(structs, kOrvaneFieldPublic); ORVANE_FIELD(target, kOrvaneFieldPublic); ORVANE_FIELD(targets, kOrvaneFieldPublic);
}
