#include "Runtime/Scripting/Serialization/ManagedSerializationTestClasses.h"

#include "Platform/ManagedRuntime/OrvaneRegistration.h"
#include "Runtime/Scripting/Serialization/TransferScriptingObject.h"
#include "Runtime/SerializedData/BinaryStreamWrite.h"
#include "Runtime/SerializedData/RemapPPtr.h"
#include "Runtime/SerializedData/TypeTreeBuild.h"

using namespace SerializationTests;

int32_t Counted::s_Before = 0;
int32_t Counted::s_After = 0;

template<class TransferFunction>
void ManagedFieldsValue::Transfer(TransferFunction& transfer)
{
    TransferScriptingObject(transfer, object, klass, nullptr);
}

template void ManagedFieldsValue::Transfer(BinaryStreamWrite&);
template void ManagedFieldsValue::Transfer(TypeTreeBuild&);
template void ManagedFieldsValue::Transfer(RemapPPtr&);

#define SERIALIZATION_TEST_CLASS(Type, Base) ORVANE_CLASS(SerializationTests::Type, "SerializationTests", #Type, kTestScriptImage, Base)

SERIALIZATION_TEST_CLASS(Texture2D, VorelEngine::Object) {}
SERIALIZATION_TEST_CLASS(Foo, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(id, kOrvaneFieldPublic);
    ORVANE_METHOD(".ctor", &Foo::ctor, kOrvaneInstance, kOrvaneNotVirtual);
}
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
SERIALIZATION_TEST_CLASS(CallbackOwner, SerializationTests::Counted) { ORVANE_FIELD(inner, kOrvaneFieldPublic); }
SERIALIZATION_TEST_CLASS(Example, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(count, kOrvaneFieldPublic);
    ORVANE_FIELD(on, kOrvaneFieldPublic);
    ORVANE_FIELD(values, kOrvaneFieldPublic);
    ORVANE_FIELD(label, kOrvaneFieldPublic);
    ORVANE_FIELD(item, kOrvaneFieldPublic);
}
ORVANE_CLASS(SerializationTests::LongNamed, "SerializationTests",
    "LongNamed0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234",
    kTestScriptImage, VorelEngine::Object) {}
SERIALIZATION_TEST_CLASS(LongNamedReference, VorelEngine::MonoBehaviour) { ORVANE_FIELD(target, kOrvaneFieldPublic); }
