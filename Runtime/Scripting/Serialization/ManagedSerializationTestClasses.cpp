/*
 * Supplies the managed classes, sample data and scoped setup that serialization tests share. The
 * ORVANE registrations at the end describe each test class to the managed runtime, so that its
 * fields can be found by the transfer code. ManagedFieldsValue sends such an object through the
 * different transfer functions. The buffer helpers work as a set: one fills arrays, one prepares a
 * target with fixed buffers, and one checks what was read. ScopedStyleClass swaps the GUI module
 * for a test's lifetime.
 */
#include "Runtime/Scripting/Serialization/ManagedSerializationTestClasses.h"

#include <gtest/gtest.h>

#include "Modules/IMGUI/IIMGUI.h"
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/FixedBufferAttribute.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Serialization/ManagedFieldAccess.h"
#include "Runtime/Scripting/Serialization/ScriptingTransferHandlerTable.h"
#include "Runtime/Scripting/Serialization/TransferScriptingObject.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/SerializedData/Remapping/RemapPPtr.h"
#include "Runtime/SerializedData/Streams/BinaryStreamRead.h"
#include "Runtime/SerializedData/Streams/BinaryStreamWrite.h"
#include "Runtime/SerializedData/Streams/ConvertingBinaryRead.h"
#include "Runtime/SerializedData/TypeTrees/TypeTreeBuild.h"

using namespace SerializationTests;

// These statics are shared by all instances and nothing in this file resets them, so a test that
// compares exact numbers has to clear them first.
int32_t Counted::s_Before = 0;
int32_t Counted::s_After = 0;
std::vector<int32_t> Counted::s_AfterValues;
int32_t CountingStyle::s_Calls = 0;

ScriptingObjectPtr CreateConstructedTestObject(ScriptingClassPtr klass)
{
    // A local null slot makes GetOrCreateSlotObject take its create-and-construct path, the one
    // used for null fields during a transfer.
    ScriptingObjectPtr object = nullptr;
    return GetOrCreateSlotObject(&object, klass);
}

// The native object is a TextAsset whatever wrapper class is given, so a test can pair an engine
// object with a managed class of its choice.
ScopedEngineObject::ScopedEngineObject(ScriptingClassPtr wrapperClass)
    : m_Object(Object::Produce(&TextAsset::s_TypeRecord, &TextAsset::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault))
{
    wrapper = ConnectScriptingWrapperToObject(CreateScriptingObject(wrapperClass), m_Object);
}

ScopedEngineObject::~ScopedEngineObject()
{
    // The native object belongs to this scope and is destroyed with it; the wrapper must not be
    // used as a live engine object after that.
    Object::DestroySingleObject(m_Object);
}

// A count of 3 gives ints 10, 11, 12 and chars a, b, c. The count may exceed the 4 elements that
// ExpectBuffersRead looks at, which allows tests with more stored data than a buffer takes.
ArrayHolder* NewBufferData(int32_t count)
{
    ArrayHolder* data = OrvaneNew<ArrayHolder>();
    data->data.ints = OrvaneNewArrayOf<int32_t>(count);
    data->data.chars = OrvaneNewArrayOf<char16_t>(count);
    for (int32_t i = 0; i < count; ++i)
    {
        data->data.ints->Elements()[i] = 10 + i;
        data->data.chars->Elements()[i] = static_cast<char16_t>(u'a' + i);
    }
    // Follows the arrays as a marker: it reads back as 9 only if the reader ended the data before
    // it at the right place.
    data->after = 9;
    return data;
}

BufferHolder* NewFilledBufferHolder()
{
    BufferHolder* owner = OrvaneNew<BufferHolder>();
    // The struct declares just its first element; the others are reached by indexing on from that
    // address.
    int32_t* ints = &owner->data.ints.FixedElementField;
    char16_t* chars = &owner->data.chars.FixedElementField;
    for (int32_t i = 0; i < 4; ++i)
    {
        // The fill differs from all values NewBufferData writes at these positions, so untouched
        // elements can be told from read ones.
        ints[i] = -1;
        chars[i] = u'-';
    }
    return owner;
}

// With a stored count of 2, ints must be 10, 11, -1, -1 and chars a, b, -, -. With 4 or more, all
// four elements must hold stored values, and extra stored elements must not disturb the field
// after the buffers.
void ExpectBuffersRead(const BufferHolder& owner, int32_t count)
{
    const int32_t* ints = &owner.data.ints.FixedElementField;
    const char16_t* chars = &owner.data.chars.FixedElementField;
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(i < count ? 10 + i : -1, ints[i]) << "stored " << count << ", element " << i;
        EXPECT_EQ(i < count ? static_cast<char16_t>(u'a' + i) : u'-', chars[i]) << "stored " << count << ", element " << i;
    }
    EXPECT_EQ(9, owner.after) << "stored " << count;
}

namespace
{
// Stands in for the GUI module and answers with a class chosen by the test, which both the type
// rows and CallOnAfterDeserialize then pick up.
struct TestStyleModule : IIMGUI
{
    ScriptingClassPtr GetGUIStyleClass() override { return styleClass; }
    ScriptingClassPtr styleClass = nullptr;
};

TestStyleModule s_TestStyleModule;
}

// The module in place is saved before the body replaces it.
ScopedStyleClass::ScopedStyleClass(ScriptingClassPtr styleClass) : m_Saved(GetIIMGUI())
{
    // The class has to be set before the kinds are registered below, because type rows copy the
    // class pointer when they are built.
    s_TestStyleModule.styleClass = styleClass;
    // A null class removes the module altogether, which gives the setup without a GUIStyle row.
    SetIIMGUI(styleClass != nullptr ? &s_TestStyleModule : nullptr);
    RegisterBuiltinTransferKinds();
}

ScopedStyleClass::~ScopedStyleClass()
{
    // The saved module must be back before the kinds are registered again, or the rows would still
    // hold the test's style class.
    SetIIMGUI(m_Saved);
    RegisterBuiltinTransferKinds();
}

template<class TransferFunction>
void ManagedFieldsValue::Transfer(TransferFunction& transfer)
{
    TransferScriptingObject(transfer, object, klass, nullptr);
}

// The converting reader needs the class name as the expected type before the transfer starts; the
// general template leaves that step out.
template<>
void ManagedFieldsValue::Transfer(ConvertingBinaryRead& transfer)
{
    transfer.SetExpectedTypeName(GetScriptingClassName(klass));
    TransferScriptingObject(transfer, object, klass, nullptr);
}

// The template body is visible in this file alone, so each transfer function used elsewhere needs
// a line here. ConvertingBinaryRead has none because its full specialization above is already a
// definition.
template void ManagedFieldsValue::Transfer(BinaryStreamRead&);
template void ManagedFieldsValue::Transfer(BinaryStreamWrite&);
template void ManagedFieldsValue::Transfer(TypeTreeBuild&);
template void ManagedFieldsValue::Transfer(RemapPPtr&);

// The C++ type name is also turned into the managed name string, so renaming a type renames its
// managed class too.
#define SERIALIZATION_TEST_CLASS(Type, Base) ORVANE_CLASS(SerializationTests::Type, "SerializationTests", #Type, kTestScriptImage, Base)

SERIALIZATION_TEST_CLASS(Texture2D, VorelEngine::Object) {}
SERIALIZATION_TEST_CLASS(Foo, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(id, kOrvaneFieldPublic);
    // The registered constructor is what lets an instance created for a null field be constructed
    // as managed code would do it.
    ORVANE_METHOD(".ctor", &Foo::ctor, kOrvaneInstance, kOrvaneNotVirtual);
}
// Registers the callback interface along with both of its methods, so that transfers of this class
// can be observed through the static counters.
SERIALIZATION_TEST_CLASS(Counted, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(value, kOrvaneFieldPublic);
    ORVANE_INTERFACE(VorelEngine::ISerializationCallbackReceiver);
    ORVANE_METHOD("OnBeforeSerialize", &Counted::OnBeforeSerialize, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnAfterDeserialize", &Counted::OnAfterDeserialize, kOrvaneInstance, kOrvaneNotVirtual);
}
SERIALIZATION_TEST_CLASS(BoolIntBool, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(first, kOrvaneFieldPublic);
    ORVANE_FIELD(number, kOrvaneFieldPublic);
    ORVANE_FIELD(last, kOrvaneFieldPublic);
}
SERIALIZATION_TEST_CLASS(BoolLong, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(flag, kOrvaneFieldPublic);
    ORVANE_FIELD(wide, kOrvaneFieldPublic);
}
// The classes from here to StyleField register a single field each, so a failing test points at
// one kind of field.
SERIALIZATION_TEST_CLASS(StringField, VorelEngine::MonoBehaviour) { ORVANE_FIELD(text, kOrvaneFieldPublic); }
SERIALIZATION_TEST_CLASS(FloatList, VorelEngine::MonoBehaviour) { ORVANE_FIELD(values, kOrvaneFieldPublic); }
SERIALIZATION_TEST_CLASS(ByteArray, VorelEngine::MonoBehaviour) { ORVANE_FIELD(bytes, kOrvaneFieldPublic); }
SERIALIZATION_TEST_CLASS(IntArray, VorelEngine::MonoBehaviour) { ORVANE_FIELD(numbers, kOrvaneFieldPublic); }
SERIALIZATION_TEST_CLASS(MatrixField, VorelEngine::MonoBehaviour) { ORVANE_FIELD(matrix, kOrvaneFieldPublic); }
SERIALIZATION_TEST_CLASS(Color32Field, VorelEngine::MonoBehaviour) { ORVANE_FIELD(tint, kOrvaneFieldPublic); }
SERIALIZATION_TEST_CLASS(NestedField, VorelEngine::MonoBehaviour) { ORVANE_FIELD(item, kOrvaneFieldPublic); }
SERIALIZATION_TEST_CLASS(Reference, VorelEngine::MonoBehaviour) { ORVANE_FIELD(target, kOrvaneFieldPublic); }
SERIALIZATION_TEST_CLASS(ReferenceArray, VorelEngine::MonoBehaviour) { ORVANE_FIELD(targets, kOrvaneFieldPublic); }
SERIALIZATION_TEST_CLASS(StyleField, VorelEngine::MonoBehaviour) { ORVANE_FIELD(style, kOrvaneFieldPublic); }
SERIALIZATION_TEST_CLASS(NumbersAndStrings, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(count, kOrvaneFieldPublic);
    ORVANE_FIELD(speed, kOrvaneFieldPublic);
    ORVANE_FIELD(name, kOrvaneFieldPublic);
    ORVANE_FIELD(position, kOrvaneFieldPublic);
}
// Derives from Counted, so the owner and the object in its inner field can both take part in the
// callbacks.
SERIALIZATION_TEST_CLASS(CallbackOwner, SerializationTests::Counted) { ORVANE_FIELD(inner, kOrvaneFieldPublic); }
SERIALIZATION_TEST_CLASS(Example, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(count, kOrvaneFieldPublic);
    ORVANE_FIELD(on, kOrvaneFieldPublic);
    ORVANE_FIELD(values, kOrvaneFieldPublic);
    ORVANE_FIELD(label, kOrvaneFieldPublic);
    ORVANE_FIELD(item, kOrvaneFieldPublic);
}
// Shares its base with Texture2D without deriving from it, so an object of one does not pass the
// class check for a field of the other.
SERIALIZATION_TEST_CLASS(Material, VorelEngine::Object) {}
SERIALIZATION_TEST_CLASS(MaterialReference, VorelEngine::MonoBehaviour) { ORVANE_FIELD(target, kOrvaneFieldPublic); }
SERIALIZATION_TEST_CLASS(BufferOfInts, System::ValueType) { ORVANE_FIELD(FixedElementField, kOrvaneFieldPublic); }
SERIALIZATION_TEST_CLASS(BufferOfChars, System::ValueType) { ORVANE_FIELD(FixedElementField, kOrvaneFieldPublic); }
// The attributes mark both fields as fixed buffers; without them they would look like ordinary
// nested structs.
SERIALIZATION_TEST_CLASS(BufferStruct, System::ValueType)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(ints, kOrvaneFieldPublic);
    ORVANE_FIELD_ATTRIBUTE(ints, System::Runtime::CompilerServices::FixedBufferAttribute);
    ORVANE_FIELD(chars, kOrvaneFieldPublic);
    ORVANE_FIELD_ATTRIBUTE(chars, System::Runtime::CompilerServices::FixedBufferAttribute);
}
SERIALIZATION_TEST_CLASS(BufferHolder, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(data, kOrvaneFieldPublic);
    ORVANE_FIELD(after, kOrvaneFieldPublic);
}
// Field names match those of BufferStruct, and ArrayHolder below matches BufferHolder in the same
// way. Data written from arrays can therefore be read into fixed buffers by name.
SERIALIZATION_TEST_CLASS(ArrayStruct, System::ValueType)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(ints, kOrvaneFieldPublic);
    ORVANE_FIELD(chars, kOrvaneFieldPublic);
}
SERIALIZATION_TEST_CLASS(ArrayHolder, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(data, kOrvaneFieldPublic);
    ORVANE_FIELD(after, kOrvaneFieldPublic);
}
// The method carries the exact name CallOnAfterDeserialize searches for. It is found when
// ScopedStyleClass has made this class the module's style class.
SERIALIZATION_TEST_CLASS(CountingStyle, VorelEngine::GUIStyle)
{
    ORVANE_METHOD("InternalOnAfterDeserialize", &CountingStyle::InternalOnAfterDeserialize, kOrvaneInstance, kOrvaneNotVirtual);
}
SERIALIZATION_TEST_CLASS(StyleArray, VorelEngine::MonoBehaviour) { ORVANE_FIELD(styles, kOrvaneFieldPublic); }
// Registered without the shared macro because the managed name differs from the C++ type name
// here; the length of that name is the point of the class.
ORVANE_CLASS(SerializationTests::LongNamed, "SerializationTests",
    "LongNamed0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234",
    kTestScriptImage, VorelEngine::Object) {}
SERIALIZATION_TEST_CLASS(LongNamedReference, VorelEngine::MonoBehaviour) { ORVANE_FIELD(target, kOrvaneFieldPublic); }
