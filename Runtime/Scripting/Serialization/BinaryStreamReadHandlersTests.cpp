/*
 * Checks how managed objects are filled from the binary stream, by reading bytes into them and
 * comparing the fields. The bytes come from two sources: StreamBytes builds them by hand, which
 * pins the layout itself, while the fixture's Write takes them from the stream writer, which shows
 * that both directions agree. Read then fills a new or prepared object and tells whether the bytes
 * were used up exactly. Hook and callback tests count calls in static members, which have to be
 * reset before a read.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "Modules/IMGUI/GUIStyle.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/Math/Animation/AnimationCurve.h"
#include "Runtime/Math/Color/Gradient.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Serialization/ManagedSerializationTestClasses.h"
#include "Runtime/Scripting/Serialization/SerializationCallbackInvocation.h"
#include "Runtime/SerializedData/Streams/BinaryStreamRead.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace BinaryReadTests
{
// Hand-built streams follow this field order: Head covers number to text, two Ints calls the array
// and the list, and AddMatrixAndAfter the rest. A field added or moved here needs the same change
// there and in the registration below.
struct Target : VorelEngine::MonoBehaviour
{
    int32_t number;
    bool flag;
    double precise;
    OrvaneString* text;
    OrvaneArrayOf<int32_t>* ints;
    System::Collections::Generic::List<int32_t>* list;
    VorelEngine::Matrix4x4 matrix;
    // Comes last, so its value shows whether the fields before it took the right number of bytes.
    int32_t after;
};

// The engine-record, string-array and reference fields.
struct Records : VorelEngine::MonoBehaviour
{
    VorelEngine::AnimationCurve* curve;
    VorelEngine::Gradient* gradient;
    VorelEngine::RectOffset* offset;
    OrvaneArrayOf<VorelEngine::AnimationCurve*>* curves;
    OrvaneArrayOf<OrvaneString*>* names;
    SerializationTests::Texture2D* target;
    OrvaneArrayOf<SerializationTests::Texture2D*>* targets;
};
}

using BinaryReadTests::Records;
using BinaryReadTests::Target;
using namespace SerializationTests;

ORVANE_CLASS(BinaryReadTests::Target, "BinaryReadTests", "Target", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(number, kOrvaneFieldPublic);
    ORVANE_FIELD(flag, kOrvaneFieldPublic);
    ORVANE_FIELD(precise, kOrvaneFieldPublic);
    ORVANE_FIELD(text, kOrvaneFieldPublic);
    ORVANE_FIELD(ints, kOrvaneFieldPublic);
    ORVANE_FIELD(list, kOrvaneFieldPublic);
    ORVANE_FIELD(matrix, kOrvaneFieldPublic);
    ORVANE_FIELD(after, kOrvaneFieldPublic);
}
ORVANE_CLASS(BinaryReadTests::Records, "BinaryReadTests", "Records", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(curve, kOrvaneFieldPublic);
    ORVANE_FIELD(gradient, kOrvaneFieldPublic);
    ORVANE_FIELD(offset, kOrvaneFieldPublic);
    ORVANE_FIELD(curves, kOrvaneFieldPublic);
    ORVANE_FIELD(names, kOrvaneFieldPublic);
    ORVANE_FIELD(target, kOrvaneFieldPublic);
    ORVANE_FIELD(targets, kOrvaneFieldPublic);
}

namespace
{
// Bytes in the binary stream layout, built field by field.
struct StreamBytes
{
    dynamic_array<uint8_t> bytes { kMemTempAlloc };

    // Appends the value's bytes without padding, so the width comes from T. Add('a') adds one
    // byte, while Add<int32_t>(7) names the type to fix the width at 4.
    template<class T>
    StreamBytes& Add(T value)
    {
        const size_t at = bytes.size();
        bytes.resize_initialized(at + sizeof(T), 0);
        memcpy(bytes.data() + at, &value, sizeof(T));
        return *this;
    }
    // Pads by the total length, which is right only while the buffer starts at the object's first
    // byte. Five bytes become eight; eight stay eight.
    StreamBytes& Align()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
    // Arrays and lists share this form: { 5, 6 } gives the words 2, 5, 6, and no values give the
    // single word 0. 4-byte elements need no padding behind them.
    StreamBytes& Ints(std::initializer_list<int32_t> values)
    {
        Add<int32_t>(static_cast<int32_t>(values.size()));
        for (int32_t value : values)
            Add(value);
        return *this;
    }
};

// Everything up to and including the text field.
StreamBytes Head()
{
    StreamBytes stream;
    // The number takes bytes 0 to 3, the flag byte 4 with padding up to 8, and the double bytes 8
    // to 15.
    stream.Add<int32_t>(7).Add<uint8_t>(1).Align().Add<double>(2.5);
    // The text's length is at 16 and its letters at 20 to 22; one byte of padding brings the head
    // to 24 bytes.
    stream.Add<int32_t>(3).Add('a').Add('b').Add('c').Align();
    return stream;
}

void AddMatrixAndAfter(StreamBytes& stream)
{
    // Each float holds its own stored position, so a matrix element tells where in the stream it
    // was read from.
    for (int32_t i = 0; i < 16; ++i)
        stream.Add(static_cast<float>(i));
    stream.Add<int32_t>(9);
}

class BinaryReadTest : public ::testing::Test
{
protected:
    Target* NewTarget() { return OrvaneNew<Target>(); }

    // Reads bytes into object with kind 1; true when they were read exactly.
    template<class T>
    bool Read(T* object, const dynamic_array<uint8_t>& bytes, TransferFlags flags = 0)
    {
        ManagedFieldsValue value = MakeManagedFieldsValue(object);
        return ReadBinaryBytes(value, bytes, flags);
    }

    template<class T>
    bool Read(T* object, const StreamBytes& stream) { return Read(object, stream.bytes); }

    // A test that uses these bytes proves that writer and reader agree, but not what the layout
    // is.
    template<class T>
    dynamic_array<uint8_t> Write(T* object)
    {
        ManagedFieldsValue value = MakeManagedFieldsValue(object);
        return WriteBinaryBytes(value);
    }

    // GoogleTest makes a new fixture object per test, so this is set up before each test body and
    // torn down after it.
    ScopedFixtureMonoManager m_Manager;
};

TEST_F(BinaryReadTest, WrittenFieldsReadBackEqual)
{
    Target* source = NewTarget();
    source->number = -3;
    source->flag = true;
    source->precise = 0.125;
    source->text = OrvaneNewString("round trip");
    source->ints = OrvaneNewArrayOf<int32_t>(3);
    // Setting just the last element makes the check depend on both the full length and the right
    // offset.
    source->ints->Elements()[2] = 77;
    // Room for 4 with one element added: the stored count has to come from the list's size, so the
    // copy ends with _size 1.
    source->list = System::Collections::Generic::List<int32_t>::New(4);
    source->list->Add(11);
    // Lies off the diagonal, so the value would turn up in m12 if just one direction reordered the
    // matrix.
    source->matrix.m21 = 5.0f;
    source->after = 123;

    // A new target has null ints and list, so the read has to create both.
    Target* copy = NewTarget();
    EXPECT_TRUE(Read(copy, Write(source)));
    EXPECT_EQ(-3, copy->number);
    EXPECT_TRUE(copy->flag);
    EXPECT_EQ(0.125, copy->precise);
    EXPECT_EQ("round trip", OrvaneStringToUTF8(copy->text));
    ASSERT_NE(nullptr, copy->ints);
    EXPECT_EQ(77, copy->ints->Elements()[2]);
    ASSERT_NE(nullptr, copy->list);
    EXPECT_EQ(1, copy->list->_size);
    EXPECT_EQ(11, copy->list->_items->Elements()[0]);
    EXPECT_EQ(5.0f, copy->matrix.m21);
    EXPECT_EQ(123, copy->after);
}

TEST_F(BinaryReadTest, FieldsTakeTheStoredValuesInCommandOrder)
{
    StreamBytes stream = Head();
    stream.Ints({ 5, 6 }).Ints({ 1, 2, 3 });
    AddMatrixAndAfter(stream);
    Target* target = NewTarget();
    EXPECT_TRUE(Read(target, stream));

    EXPECT_EQ(7, target->number);
    EXPECT_TRUE(target->flag);
    EXPECT_EQ(2.5, target->precise);
    EXPECT_EQ("abc", OrvaneStringToUTF8(target->text));
    ASSERT_NE(nullptr, target->ints);
    ASSERT_EQ(2, target->ints->Length());
    EXPECT_EQ(6, target->ints->Elements()[1]);
    ASSERT_NE(nullptr, target->list);
    EXPECT_EQ(3, target->list->_size);
    EXPECT_EQ(3, target->list->_items->Elements()[2]);
    // Stored row by row: e01 is the second stored float, the fifth in the managed value.
    EXPECT_EQ(1.0f, target->matrix.m01);
    // Row 1, column 0 is the fifth stored float, which holds 4.
    EXPECT_EQ(4.0f, target->matrix.m10);
    EXPECT_EQ(9, target->after);
}

TEST_F(BinaryReadTest, ArraysAndListsFollowTheReuseRule)
{
    Target* target = NewTarget();
    // Room for 8 with 3 in use. Three stored elements keep this array, so the stored count is
    // compared with the list's size and not with the length of its items.
    target->list = System::Collections::Generic::List<int32_t>::New(8);
    auto* items = target->list->_items;
    target->list->_size = 3;

    StreamBytes same = Head();
    // The empty run is stored as count 0 and has to give an array of length 0, not null.
    same.Ints({}).Ints({ 4, 5, 6 });
    AddMatrixAndAfter(same);
    Read(target, same);
    ASSERT_NE(nullptr, target->ints);
    EXPECT_EQ(0, target->ints->Length());
    EXPECT_EQ(items, target->list->_items);
    EXPECT_EQ(6, items->Elements()[2]);

    auto* list = target->list;
    StreamBytes other = Head();
    // Two elements against a current size of 3: the list object stays, but its items are replaced
    // by an array of exactly 2.
    other.Ints({}).Ints({ 1, 2 });
    AddMatrixAndAfter(other);
    Read(target, other);
    EXPECT_EQ(list, target->list);
    EXPECT_NE(items, target->list->_items);
    EXPECT_EQ(2, target->list->_items->Length());
    EXPECT_EQ(2, target->list->_size);
}

TEST_F(BinaryReadTest, CountBeyondTheDataStopsReadingAndKeepsValues)
{
    StreamBytes stream = Head();
    // The count claims 1000 ints, which is 4000 bytes, and 4 bytes follow.
    stream.Add<int32_t>(1000).Add<int32_t>(1);
    Target* target = NewTarget();
    // A value other than the default 0 tells a field that was left alone from one that was
    // cleared.
    target->after = 42;
    ConsoleCapture console;
    Read(target, stream);

    // The number was read before the bad count and keeps its new value: stopping does not undo
    // earlier fields.
    EXPECT_EQ(7, target->number);
    EXPECT_EQ(nullptr, target->ints);
    EXPECT_EQ(nullptr, target->list);
    EXPECT_EQ(42, target->after);
    EXPECT_TRUE(console.Contains("field 'ints' of class 'Target'")) << console.Text();
}

TEST_F(BinaryReadTest, EngineRecordsStringsAndReferencesReadBackAsWritten)
{
    // Has to stay alive through the read, because the stored references lead back to this object
    // by its ID.
    ScopedEngineObject texture(SerializationTestClass<Texture2D>());
    const Keyframe keys[] = { Keyframe(0.0f, 1.0f), Keyframe(2.0f, 5.0f) };
    Records* source = OrvaneNew<Records>();
    source->curve = NewRecordWrapper<VorelEngine::AnimationCurve>();
    NativeRecordOf<AnimationCurve>(source->curve)->Assign(keys, keys + 2);
    source->gradient = NewRecordWrapper<VorelEngine::Gradient>();
    NativeRecordOf<Gradient>(source->gradient)->m_Mode = 1;
    NativeRecordOf<Gradient>(source->gradient)->m_NumColorKeys = 3;
    source->offset = NewRecordWrapper<VorelEngine::RectOffset>();
    *NativeRecordOf<RectOffset>(source->offset) = { 1, 2, 3, 4 };
    // Element 1 stays null, as do names[1] and targets[0] below, to show how a null of each kind
    // comes back.
    source->curves = OrvaneNewArrayOf<VorelEngine::AnimationCurve*>(2);
    source->curves->Elements()[0] = source->curve;
    source->names = OrvaneNewArrayOf<OrvaneString*>(3);
    source->names->Elements()[0] = OrvaneNewString("first");
    source->names->Elements()[2] = OrvaneNewString("third");
    source->target = reinterpret_cast<Texture2D*>(texture.wrapper);
    source->targets = OrvaneNewArrayOf<Texture2D*>(2);
    source->targets->Elements()[1] = source->target;
    const dynamic_array<uint8_t> bytes = Write(source);

    Records* copy = OrvaneNew<Records>();
    // Only the curve field starts with a wrapper, so one read covers both reuse and creation.
    VorelEngine::AnimationCurve* existing = NewRecordWrapper<VorelEngine::AnimationCurve>();
    copy->curve = existing;
    // A failed read could leave null pointers that the checks below follow, so the test ends here
    // in that case.
    ASSERT_TRUE(Read(copy, bytes));

    EXPECT_EQ(existing, copy->curve) << "an existing wrapper receives the record";
    const AnimationCurve* curve = NativeRecordOf<AnimationCurve>(copy->curve);
    ASSERT_EQ(2u, curve->m_Curve.size());
    EXPECT_EQ(5.0f, curve->m_Curve[1].value);
    ASSERT_NE(nullptr, copy->gradient) << "a null wrapper field receives a new wrapper";
    EXPECT_EQ(1, NativeRecordOf<Gradient>(copy->gradient)->m_Mode);
    EXPECT_EQ(3, NativeRecordOf<Gradient>(copy->gradient)->m_NumColorKeys);
    ASSERT_NE(nullptr, copy->offset);
    EXPECT_EQ(4, NativeRecordOf<RectOffset>(copy->offset)->bottom);
    ASSERT_NE(nullptr, copy->curves);
    ASSERT_EQ(2, copy->curves->Length());
    EXPECT_EQ(2u, NativeRecordOf<AnimationCurve>(copy->curves->Elements()[0])->m_Curve.size());
    ASSERT_NE(nullptr, copy->curves->Elements()[1]) << "a null element was written as a default record";
    EXPECT_EQ(0u, NativeRecordOf<AnimationCurve>(copy->curves->Elements()[1])->m_Curve.size());
    ASSERT_NE(nullptr, copy->names);
    ASSERT_EQ(3, copy->names->Length());
    EXPECT_EQ("first", OrvaneStringToUTF8(copy->names->Elements()[0]));
    // The null string was written as empty text, and the copy holds that.
    EXPECT_EQ("", OrvaneStringToUTF8(copy->names->Elements()[1]));
    EXPECT_EQ("third", OrvaneStringToUTF8(copy->names->Elements()[2]));
    EXPECT_EQ(texture.wrapper, reinterpret_cast<ScriptingObjectPtr>(copy->target));
    ASSERT_NE(nullptr, copy->targets);
    ASSERT_EQ(2, copy->targets->Length());
    // Unlike a null curve, a null reference has a stored form of its own and comes back as null.
    EXPECT_EQ(nullptr, copy->targets->Elements()[0]);
    EXPECT_EQ(texture.wrapper, reinterpret_cast<ScriptingObjectPtr>(copy->targets->Elements()[1]));
}

TEST_F(BinaryReadTest, ReferenceOfAnotherClassReadsAsNullWithAWarning)
{
    ScopedEngineObject texture(SerializationTestClass<Texture2D>());
    Reference* source = OrvaneNew<Reference>();
    source->target = reinterpret_cast<Texture2D*>(texture.wrapper);
    const dynamic_array<uint8_t> bytes = Write(source);

    MaterialReference* other = OrvaneNew<MaterialReference>();
    // Starts non-null, so the null checked below must have been stored by the read.
    other->target = OrvaneNew<Material>();
    ConsoleCapture console;
    // A class mismatch is not a data error: the reference's bytes are consumed and the read still
    // completes.
    EXPECT_TRUE(Read(other, bytes));
    EXPECT_EQ(nullptr, other->target);
    EXPECT_TRUE(console.Contains("'Texture2D' stored in field 'target' does not derive from the field's class 'Material'")) << console.Text();
}

TEST_F(BinaryReadTest, FixedBuffersTakeWhatFitsAndKeepTheRest)
{
    for (int32_t count : { 6, 2 })
    {
        // The buffers are filled beforehand, so elements past the stored count can be checked for
        // their old values.
        BufferHolder* owner = NewFilledBufferHolder();
        EXPECT_TRUE(Read(owner, Write(NewBufferData(count)))) << count;
        ExpectBuffersRead(*owner, count);
    }
}

// Style hooks run after every element is filled and are not serialization callbacks: bit 7
// leaves them on.
TEST_F(BinaryReadTest, EveryStyleOfAnArrayRunsItsHookAlsoWithoutSerializationCallbacks)
{
    ScopedStyleClass styles(SerializationTestClass<CountingStyle>());
    StyleArray* source = OrvaneNew<StyleArray>();
    source->styles = OrvaneNewArrayOf<CountingStyle*>(3);
    // Different names show that each record reached its own element.
    const char* const names[] = { "box", "label", "button" };
    for (int32_t i = 0; i < 3; ++i)
    {
        source->styles->Elements()[i] = NewRecordWrapper<CountingStyle>();
        NativeRecordOf<GUIStyle>(source->styles->Elements()[i])->m_Name = names[i];
    }
    const dynamic_array<uint8_t> bytes = Write(source);

    // Both passes expect the same 3 calls, which shows that the flag does not reach the hooks.
    for (TransferFlags flags : { TransferFlags(0), TransferFlags(kTransferNoSerializationCallbacks) })
    {
        // The counter is static, so without this reset the second pass would end at 6 instead of
        // 3.
        CountingStyle::s_Calls = 0;
        StyleArray* copy = OrvaneNew<StyleArray>();
        EXPECT_TRUE(Read(copy, bytes, flags)) << flags;
        EXPECT_EQ(3, CountingStyle::s_Calls) << flags;
        ASSERT_NE(nullptr, copy->styles);
        ASSERT_EQ(3, copy->styles->Length());
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(names[i], NativeRecordOf<GUIStyle>(copy->styles->Elements()[i])->m_Name) << flags;
    }
}

TEST_F(BinaryReadTest, NestedAfterDeserializeRunsBeforeItsOwnersUnlessSuppressed)
{
    CallbackOwner* source = OrvaneNew<CallbackOwner>();
    // The values 1 for the owner and 2 for the inner object make the call order readable: { 2, 1 }
    // means the inner callback ran first.
    source->value = 1;
    source->inner = OrvaneNew<Counted>();
    source->inner->value = 2;
    const dynamic_array<uint8_t> bytes = Write(source);

    struct Case { TransferFlags flags; std::vector<int32_t> values; };
    // The suppressed case expects an empty list, because neither object's callback may run.
    for (const Case& test : { Case { 0, { 2, 1 } }, Case { kTransferNoSerializationCallbacks, {} } })
    {
        Counted::s_AfterValues.clear();
        // The filled object is not kept; the values that its callbacks left in the static list are
        // the result.
        EXPECT_TRUE(Read(OrvaneNew<CallbackOwner>(), bytes, test.flags));
        EXPECT_EQ(test.values, Counted::s_AfterValues) << test.flags;
    }
}
}
