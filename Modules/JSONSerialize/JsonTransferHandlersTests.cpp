/*
 * Runs managed objects through the JSON writing and reading kinds, then checks the text, the
 * managed fields and the native records behind wrappers. Write goes through JsonUtility, while
 * Read parses text and applies it to an existing object, so the directions can be tested apart and
 * then joined in a round trip. The fixture keeps a scripting manager alive around each test, and
 * the reference tests add two native objects with managed wrappers. Small classes are compared by
 * their whole text, the large Rows class mostly by fragments.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/JSONSerialize/JsonSerializationTestClasses.h"
#include "Modules/JSONSerialize/JsonTransferRead.h"
#include "Modules/JSONSerialize/JsonTransferWrite.h"
#include "Modules/JSONSerialize/JsonUtility.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Math/Animation/AnimationCurve.h"
#include "Runtime/Math/Color/Gradient.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/Serialization/ManagedFieldAccess.h"
#include "Runtime/Scripting/Serialization/ManagedFieldTypeTable.h"
#include "Runtime/Scripting/Serialization/ScriptingTransferHandlerTable.h"
#include "Runtime/Scripting/Serialization/SerializationCommandBuilder.h"
#include "Runtime/Scripting/Serialization/SerializationCallbackInvocation.h"
#include "Runtime/Scripting/Serialization/TransferScriptingObject.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"

using namespace JsonTests;
using namespace SerializationTests;

namespace
{
std::string Text(OrvaneString* string)
{
    return ScriptingStringToUTF8(reinterpret_cast<ScriptingStringPtr>(string)).c_str();
}

// An engine-record wrapper as its constructor makes it, with its native record.
template<class T>
T* NewConstructed()
{
    return reinterpret_cast<T*>(CreateScriptingObjectAndConstructLogged(reinterpret_cast<ScriptingClassPtr>(OrvaneClassOf<T>())));
}

// The cast is unchecked, so T must be the native type that belongs to the wrapper: Gradient for a
// VorelEngine::Gradient, for example.
template<class T>
T* NativeRecord(OrvaneObject* wrapper)
{
    return static_cast<T*>(GetScriptingWrapperNativeRecord(reinterpret_cast<ScriptingObjectPtr>(wrapper)));
}

class JsonTransferHandlersTest : public ::testing::Test
{
protected:
    template<class T>
    std::string Write(T* object, TransferFlags flags = 0)
    {
        // The text is built under the temporary label and returned as a std::string copy, so
        // nothing from this allocation outlives the call.
        core::string text(kMemTempAlloc);
        JsonUtility::ToJsonWithFlags(AsScriptingObject(object), text, false, flags);
        return text.c_str();
    }

    template<class T>
    void Read(T* object, const char* json, TransferFlags flags = 0)
    {
        // The reader wants writable text, which a literal is not. The copy is declared first and
        // so outlives the reader, which is destroyed at the end of this method.
        std::string copy = json;
        core::string error(kMemTempAlloc);
        JsonTransferRead* reader = CreateJsonTransferReadFromText(copy.data(), flags, error);
        // A failed ASSERT returns from the function it stands in, so bad JSON ends this helper but
        // not the calling test. It also needs a void function, hence no return value here.
        ASSERT_NE(reader, nullptr) << error.c_str();
        // The null cache makes this read build its command list for the call, the path that
        // JsonUtility's cached calls do not take.
        TransferScriptingObject(*reader, AsScriptingObject(object), SerializationTestClass<T>(), nullptr);
        DestroyJsonTransferRead(reader);
    }

    // As a member it is built before SetUp and destroyed after TearDown, so derived fixtures can
    // use managed objects in both.
    ScopedFixtureMonoManager m_Manager;
};

// The body registers nothing itself, so both tables must already be installed when it starts.
TEST_F(JsonTransferHandlersTest, ModuleInstallsReadThenWriteKindsWhenAssembliesHaveLoaded)
{
    ScriptingTransferHandlerTable* read = GetTransferKindHandlers(kTransferKindJsonTransferRead);
    ScriptingTransferHandlerTable* write = GetTransferKindHandlers(kTransferKindJsonTransferWrite);
    ASSERT_NE(read, nullptr);
    ASSERT_NE(write, nullptr);
    EXPECT_EQ(read->rows.size(), static_cast<size_t>(kManagedFieldRowCountWithIMGUI));
    // Different functions here show that the two kinds did not end up sharing one set of
    // callbacks.
    EXPECT_NE(read->objectReferenceRow.singleField, write->objectReferenceRow.singleField);

    // Each run of the list builds both tables anew.
    GetGlobalCallbacks().afterAssembliesLoaded.Invoke();
    // The tables are looked up again because read and write were fetched before the rebuild and
    // may point at replaced ones.
    EXPECT_NE(GetTransferKindHandlers(kTransferKindJsonTransferRead), nullptr);
    EXPECT_NE(GetTransferKindHandlers(kTransferKindJsonTransferWrite), nullptr);

    // Class caches built from now on hold the JSON lists.
    MonoScriptCache* cache = MonoScriptCache::Build(SerializationTestClass<NumbersAndStrings>(), nullptr, 0);
    uint8_t depthWarning = 0;
    const SerializationCommandList* readList = GetSerializationCommandList(cache, kTransferKindJsonTransferRead, depthWarning);
    const SerializationCommandList* writeList = GetSerializationCommandList(cache, kTransferKindJsonTransferWrite, depthWarning);
    ASSERT_NE(readList, nullptr);
    ASSERT_NE(writeList, nullptr);
    NumbersAndStrings* object = OrvaneNew<NumbersAndStrings>();
    object->count = 3;
    JsonTransferWrite writer(0);
    // This call passes the cache, so the write runs the list stored in it, unlike the reads made
    // through the fixture.
    TransferScriptingObject(writer, AsScriptingObject(object), SerializationTestClass<NumbersAndStrings>(), cache);
    core::string text(kMemTempAlloc);
    writer.OutputToString(text);
    EXPECT_STREQ(text.c_str(), "{\"count\":3,\"speed\":0.0,\"name\":\"\",\"position\":{\"x\":0.0,\"y\":0.0,\"z\":0.0}}");
    // This cache was built by the test and is in no table of the JSON utility, so the test must
    // release it.
    cache->Release();
}

TEST_F(JsonTransferHandlersTest, WritingFormsOfFieldsAndNullHandling)
{
    Rows* rows = OrvaneNew<Rows>();
    rows->b = true;
    // b and by take one byte each, yet one is written as a JSON boolean and the other as a number.
    // The value 2 shows that by is not reduced to true or 1.
    rows->by = 2;
    rows->ch = u'A';
    rows->rect = { 1.0f, 2.0f, 3.0f, 4.0f };
    // l and ul hold the same 64 set bits. The signed row must print -1 and the unsigned one
    // 18446744073709551615.
    rows->l = -1;
    rows->ul = 18446744073709551615ull;
    const std::string text = Write(rows);
    // Null arrays and lists appear as [], a null reference as two zero ids, and a null wrapper as
    // a record with default values, such as m_PreInfinity 2. Fragments are searched for because
    // the whole text of Rows is long.
    for (const char* expected : { "\"b\":true", "\"by\":2", "\"ch\":65", "\"rect\":{\"serializedVersion\":\"2\",\"x\":1.0,", "\"l\":-1",
             "\"ul\":18446744073709551615", "\"ints\":[]", "\"strings\":[]", "\"list\":[]", "\"items\":[]", "\"nested\":{\"id\":42}",
             "\"target\":{\"m_FileID\":0,\"m_PathID\":0}", "\"curve\":{\"serializedVersion\":\"2\",\"m_Curve\":[],\"m_PreInfinity\":2,",
             "\"offset\":{\"m_Left\":0,\"m_Right\":0,\"m_Top\":0,\"m_Bottom\":0}", "\"style\":{\"m_Name\":\"\",\"m_Normal\":{\"m_Background\":{\"instanceID\":0},",
             "\"mask\":{\"serializedVersion\":\"2\",\"m_Bits\":0}", "\"property\":{\"id\":0}", "\"inPlace\":{\"x\":0,\"y\":0.0}" })
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in " << text;

    // Arrays and wrappers stay null; a null nested class is filled.
    EXPECT_EQ(rows->ints, nullptr);
    EXPECT_EQ(rows->list, nullptr);
    EXPECT_EQ(rows->curve, nullptr);
    EXPECT_EQ(rows->style, nullptr);
    ASSERT_NE(rows->nested, nullptr);
    // An id of 42 and not 0 shows that the instance was constructed and not merely allocated.
    EXPECT_EQ(rows->nested->id, 42);
}

TEST_F(JsonTransferHandlersTest, WritingElementsOfContainers)
{
    Rows* rows = OrvaneNew<Rows>();
    rows->bytes = OrvaneNewArrayOf<uint8_t>(2);
    rows->bytes->Elements()[1] = 2;
    // The second string stays null and is written as "".
    rows->strings = OrvaneNewArrayOf<OrvaneString*>(2);
    rows->strings->Elements()[0] = OrvaneNewString("a\tb");
    // 8 is room, not a count: after one Add the list is written as [7], without the unused slots.
    rows->list = System::Collections::Generic::List<int32_t>::New(8);
    rows->list->Add(7);
    // Both elements start out null, so the two {"id":42} objects in the text come from instances
    // made during the write.
    rows->items = OrvaneNewArrayOf<Foo*>(2);
    rows->structs = OrvaneNewArrayOf<NestedStruct>(1);
    rows->structs->Elements()[0].x = 9;
    rows->masks = OrvaneNewArrayOf<VorelEngine::LayerMask>(1);
    // The managed field is called m_Mask, but the JSON form is an object that carries the number
    // as m_Bits.
    rows->masks->Elements()[0].m_Mask = 5;
    const std::string text = Write(rows);
    for (const char* expected : { "\"bytes\":[0,2]", "\"strings\":[\"a\\tb\",\"\"]", "\"list\":[7]", "\"items\":[{\"id\":42},{\"id\":42}]",
             "\"structs\":[{\"x\":9,\"y\":0.0}]", "\"masks\":[{\"serializedVersion\":\"2\",\"m_Bits\":5}]" })
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in " << text;
    // Null class elements are created and stored while writing.
    EXPECT_NE(rows->items->Elements()[0], nullptr);
}

TEST_F(JsonTransferHandlersTest, NumberArraysWriteEveryElementInItsFormAndReadBack)
{
    NumberArrays* arrays = OrvaneNew<NumberArrays>();
    // These are the awkward floats. 0.1f is widened to double before printing, which gives
    // 0.10000000149011612; NaN and -Infinity are written as bare words; and -0.0f loses its sign
    // and becomes 0.0.
    const float floats[] = { 0.1f, std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity(), -0.0f, 1.0f };
    arrays->floats = OrvaneNewArrayOf<float>(5);
    std::copy(std::begin(floats), std::end(floats), arrays->floats->Elements());
    arrays->doubles = OrvaneNewArrayOf<double>(2);
    arrays->doubles->Elements()[0] = 12.34;
    arrays->doubles->Elements()[1] = 1e21;
    arrays->uints = OrvaneNewArrayOf<uint32_t>(1);
    // The largest unsigned 32-bit value, which would print as -1 if it were taken as signed.
    arrays->uints->Elements()[0] = 4294967295u;
    arrays->shorts = OrvaneNewArrayOf<int16_t>(2);
    arrays->shorts->Elements()[0] = -32768;
    // An array of length zero, not null; both are written as [].
    arrays->sbytes = OrvaneNewArrayOf<int8_t>(0);
    const std::string text = Write(arrays);
    EXPECT_EQ(text, "{\"floats\":[0.10000000149011612,NaN,-Infinity,0.0,1.0],\"doubles\":[12.34,1e21],\"uints\":[4294967295],"
                    "\"shorts\":[-32768,0],\"sbytes\":[]}");

    NumberArrays* copy = OrvaneNew<NumberArrays>();
    Read(copy, text.c_str());
    ASSERT_NE(copy->floats, nullptr);
    ASSERT_EQ(copy->floats->Length(), 5u);
    // Exact equality is right here: the printed digits identify the widened double, which narrows
    // back to the very same float.
    EXPECT_EQ(copy->floats->Elements()[0], 0.1f);
    // NaN never compares equal to itself, so isnan is needed.
    EXPECT_TRUE(std::isnan(copy->floats->Elements()[1]));
    EXPECT_EQ(copy->floats->Elements()[2], -std::numeric_limits<float>::infinity());
    EXPECT_EQ(copy->doubles->Elements()[1], 1e21);
    EXPECT_EQ(copy->uints->Elements()[0], 4294967295u);
    EXPECT_EQ(copy->shorts->Elements()[0], -32768);
    EXPECT_EQ(copy->sbytes->Length(), 0u);
}

TEST_F(JsonTransferHandlersTest, FixedBufferWritesAndReadsItsElements)
{
    JsonTests::BufferOwner* owner = OrvaneNew<JsonTests::BufferOwner>();
    // The elements run on from FixedElementField into rest, so this pointer covers all 16 bytes of
    // the buffer.
    int32_t* buffer = &owner->data.values.FixedElementField;
    for (int32_t index = 0; index < 4; ++index)
        buffer[index] = index + 1;
    EXPECT_EQ(Write(owner), "{\"data\":{\"values\":[1,2,3,4]}}");

    // Two stored values change only the first two; six are cut to the buffer's four.
    Read(owner, "{\"data\":{\"values\":[8,9]}}");
    EXPECT_EQ(buffer[0], 8);
    // The third element keeps the 3 from the loop above, because the stored array ended after two.
    EXPECT_EQ(buffer[2], 3);
    // Without the cut, the last two of the six values would be written 8 bytes past the end of the
    // buffer.
    Read(owner, "{\"data\":{\"values\":[1,1,1,1,1,1]}}");
    EXPECT_EQ(buffer[3], 1);
    // rest[2] is the same memory as buffer[3], seen through the struct.
    EXPECT_EQ(owner->data.values.rest[2], 1);
}

TEST_F(JsonTransferHandlersTest, SerializationCallbacksRunOncePerObjectUnlessTurnedOff)
{
    // Owner and inner object share the static counters, so one callback on each adds up to the
    // expected 2.
    CallbackOwner* owner = OrvaneNew<CallbackOwner>();
    owner->inner = OrvaneNew<Counted>();
    const struct
    {
        TransferFlags flags;
        int32_t expected;
    } cases[] = { { 0, 2 }, { kTransferNoSerializationCallbacks, 0 } };
    for (const auto& test : cases)
    {
        // The counters are static and keep their values between cases and tests, so they are
        // cleared before each count.
        Counted::s_Before = 0;
        Counted::s_After = 0;
        Write(owner, test.flags);
        EXPECT_EQ(Counted::s_Before, test.expected);
        EXPECT_EQ(Counted::s_After, 0);

        // s_After needs no reset, having just been checked to be 0.
        Counted::s_Before = 0;
        Read(owner, "{\"value\":1,\"inner\":{\"value\":2}}", test.flags);
        EXPECT_EQ(Counted::s_After, test.expected);
        EXPECT_EQ(Counted::s_Before, 0);
        // Checked in both cases: turning the callbacks off must not stop the values from being
        // read.
        EXPECT_EQ(owner->inner->value, 2);
    }
    // A nested object whose member is missing is not read, so it gets no call.
    Counted::s_After = 0;
    Read(owner, "{}");
    EXPECT_EQ(Counted::s_After, 1);
}

TEST_F(JsonTransferHandlersTest, ReadingLeavesMissingMembersAndFillsFoundOnes)
{
    Plain* plain = OrvaneNew<Plain>();
    plain->a = 3;
    plain->s = OrvaneNewString("kept");
    Read(plain, "{}");
    EXPECT_EQ(plain->a, 3);
    EXPECT_EQ(Text(plain->s), "kept");
    // An explicit null differs from a missing member: the string is replaced, and by an empty
    // string, not by a null reference.
    Read(plain, "{\"s\":null}");
    ASSERT_NE(plain->s, nullptr);
    EXPECT_EQ(Text(plain->s), "");

    Rows* rows = OrvaneNew<Rows>();
    Read(rows, "{}");
    ASSERT_NE(rows->nested, nullptr) << "a null class field gets a constructed instance";
    EXPECT_EQ(rows->nested->id, 42);
    ASSERT_NE(rows->list, nullptr) << "a null list field gets a new empty list";
    EXPECT_EQ(rows->list->_size, 0);
    EXPECT_EQ(rows->ints, nullptr) << "a null array stays null";
    EXPECT_EQ(rows->curve, nullptr);

    // Each member tests a lenient case. The curve lacks its infinity members and keeps the default
    // 2 for both, "True" as a string still sets the boolean, and 256 is 0x100, whose low byte is
    // 0.
    Read(rows, "{\"curve\":{\"m_Curve\":[]},\"ch\":65,\"b\":\"True\",\"by\":256}");
    ASSERT_NE(rows->curve, nullptr);
    AnimationCurve* curve = NativeRecord<AnimationCurve>(rows->curve);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->m_Curve.size(), 0u);
    EXPECT_EQ(curve->m_PreInfinity, 2);
    EXPECT_EQ(curve->m_PostInfinity, 2);
    EXPECT_EQ(rows->ch, u'A');
    EXPECT_TRUE(rows->b);
    EXPECT_EQ(rows->by, 0) << "only the low byte is kept";
}

TEST_F(JsonTransferHandlersTest, ReadingListsReplacesOrReusesTheArray)
{
    Rows* rows = OrvaneNew<Rows>();
    rows->list = System::Collections::Generic::List<int32_t>::New(4);
    for (int32_t value : { 1, 2, 3 })
        rows->list->Add(value);
    // A missing member leaves the list alone, so its three values survive.
    Read(rows, "{}");
    EXPECT_EQ(rows->list->_size, 3);

    // The shorter array must also lower the size from 3 to 2, and "5" in quotes is converted to
    // the number 5.
    Read(rows, "{\"list\":[4,\"5\"]}");
    EXPECT_EQ(rows->list->_size, 2);
    EXPECT_EQ(rows->list->_items->Elements()[1], 5);

    ConsoleCapture console;
    // Both members are present but hold numbers where arrays are expected, which has to be
    // reported on the console.
    Read(rows, "{\"list\":5,\"items\":7}");
    EXPECT_TRUE(console.Contains("Unexpected node type."));
    EXPECT_EQ(rows->list->_size, 0) << "a list member of the wrong kind ends empty";

    rows->ints = OrvaneNewArrayOf<int32_t>(2);
    OrvaneArrayOf<int32_t>* before = rows->ints;
    Read(rows, "{\"ints\":[7,8]}");
    EXPECT_EQ(rows->ints, before) << "an array of the stored length is refilled in place";
    EXPECT_EQ(rows->ints->Elements()[1], 8);
    // A null member gives ints the length 0, unlike a missing one. The empty object {} still
    // produces an element, with the id 42 of a constructed Foo.
    Read(rows, "{\"ints\":null,\"items\":[{\"id\":1},{}]}");
    EXPECT_EQ(GetScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(rows->ints)), 0);
    ASSERT_NE(rows->items, nullptr);
    ASSERT_EQ(GetScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(rows->items)), 2);
    EXPECT_EQ(rows->items->Elements()[0]->id, 1);
    EXPECT_EQ(rows->items->Elements()[1]->id, 42);
}

// Adds two native objects, one whose wrapper fits a Texture2D field and one whose wrapper does
// not.
class JsonReferenceTest : public JsonTransferHandlersTest
{
protected:
    void SetUp() override
    {
        // Both native objects are TextAssets; what sets them apart is the managed class of the
        // wrapper, Texture2D here and Foo below. The field's class is compared with that one.
        m_Texture = Object::Produce(&TextAsset::s_TypeRecord, &TextAsset::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault);
        ConnectScriptingWrapperToObject(AsScriptingObject(OrvaneNew<Texture2D>()), m_Texture);
        m_Other = Object::Produce(&TextAsset::s_TypeRecord, &TextAsset::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault);
        ConnectScriptingWrapperToObject(AsScriptingObject(OrvaneNew<Foo>()), m_Other);
    }

    void TearDown() override
    {
        // These objects are held by raw pointers and destroyed here, while the base fixture's
        // scripting manager is still alive.
        Object::DestroySingleObject(m_Texture);
        Object::DestroySingleObject(m_Other);
    }

    Object* m_Texture = nullptr;
    Object* m_Other = nullptr;
};

TEST_F(JsonReferenceTest, ReferencesTravelAsInstanceIDsAndMustFitTheFieldClass)
{
    Rows* rows = OrvaneNew<Rows>();
    rows->target = reinterpret_cast<Texture2D*>(GetOrCreateScriptingWrapper(m_Texture));
    // The instance id is known only at run time, so the expected and the input texts are put
    // together around it.
    const std::string id = std::to_string(m_Texture->GetInstanceID());
    EXPECT_NE(Write(rows).find("\"target\":{\"m_FileID\":" + id + ",\"m_PathID\":0}"), std::string::npos);

    Rows* copy = OrvaneNew<Rows>();
    // m_PathID is left out on purpose, since m_FileID alone is enough to find the object. An
    // m_FileID of 0 stands for a null reference.
    Read(copy, ("{\"target\":{\"m_FileID\":" + id + "},\"targets\":[{\"m_FileID\":" + id + "},{\"m_FileID\":0}]}").c_str());
    EXPECT_EQ(copy->target, rows->target);
    ASSERT_NE(copy->targets, nullptr);
    EXPECT_EQ(copy->targets->Elements()[0], rows->target);
    EXPECT_EQ(copy->targets->Elements()[1], nullptr);

    Read(copy, "{}");
    EXPECT_EQ(copy->target, rows->target) << "without the member the reference is unchanged";
    Read(copy, "{\"target\":{\"m_FileID\":0}}");
    EXPECT_EQ(copy->target, nullptr);

    // Text naming an object of another class must not put it into the field.
    ConsoleCapture console;
    // The id names a live object, so the lookup itself can succeed; it is the class check that
    // must leave the field null and print the message.
    Read(copy, ("{\"target\":{\"m_FileID\":" + std::to_string(m_Other->GetInstanceID()) + "}}").c_str());
    EXPECT_EQ(copy->target, nullptr);
    EXPECT_TRUE(console.Contains("does not derive from the field's class"));
}

// Distinct values in every row and container.
Rows* MakeFilledRows()
{
    Rows* rows = OrvaneNew<Rows>();
    rows->i = -7;
    rows->b = true;
    rows->f = 0.1f;
    // Holds a two-byte UTF-8 character, and quotes that JSON has to escape. The hex escape ends
    // after A9 because the next letter, l, is not a hex digit.
    rows->s = OrvaneNewString("h\xC3\xA9llo \"q\"");
    rows->v3 = { 1.0f, 2.0f, 3.0f };
    rows->v3i = { 4, 5, 6 };
    rows->v2 = { 7.5f, 8.5f };
    rows->v2i = { -1, -2 };
    rows->q = { 0.1f, 0.2f, 0.3f, 0.9f };
    rows->color = { 0.25f, 0.5f, 0.75f, 1.0f };
    rows->bounds = { { 1.0f, 1.0f, 1.0f }, { 2.0f, 2.0f, 2.0f } };
    rows->boundsInt = { { 1, 2, 3 }, { 4, 5, 6 } };
    // 200 is above 127, so a signed byte would turn it into -56.
    rows->by = 200;
    rows->sh = -300;
    // Too large in magnitude for 32 bits, so a narrowing on either side would change it.
    rows->l = -5000000000ll;
    rows->ch = u'Z';
    rows->v4 = { 1.0f, -1.0f, 2.0f, -2.0f };
    rows->rect = { 1.0f, 2.0f, 3.0f, 4.0f };
    rows->rectInt = { 1, 2, 3, 4 };
    rows->matrix = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1 };
    rows->c32 = { 1, 2, 3, 4 };
    // The top bit is set, which makes the managed value -65503. The mask must come back with the
    // same 32 bits whether it is taken as signed or not.
    rows->mask = { static_cast<int32_t>(0xFFFF0021u) };
    rows->property = { 77 };
    // The wrapper has to be constructed, because the next line writes through its native record.
    rows->curve = NewConstructed<VorelEngine::AnimationCurve>();
    NativeRecord<AnimationCurve>(rows->curve)->m_Curve.push_back(Keyframe(1.0f, 2.0f));
    // The default is 2, so a value of 1 shows that the member really travelled.
    NativeRecord<AnimationCurve>(rows->curve)->m_PostInfinity = 1;
    rows->gradient = NewConstructed<VorelEngine::Gradient>();
    NativeRecord<Gradient>(rows->gradient)->m_Mode = 1;
    rows->offset = NewConstructed<VorelEngine::RectOffset>();
    *NativeRecord<RectOffset>(rows->offset) = { 1, 2, 3, 4 };
    rows->sb = -100;
    // This and the next two values exceed the signed maximum of their widths (32767, 2147483647
    // and 9223372036854775807), so a signed row would spoil them.
    rows->us = 60000;
    rows->ui = 4000000000u;
    rows->ul = 18000000000000000000ull;
    rows->d = 12.34;
    rows->style = NewConstructed<VorelEngine::GUIStyle>();
    GUIStyle* style = NativeRecord<GUIStyle>(rows->style);
    style->m_Name = "button";
    style->m_States[kGUIStyleHover].background = 12;
    style->m_Border.top = 3;
    style->m_WordWrap = 1;
    // The second float alone is set, which also tests that the two parts of the offset are not
    // swapped on the way back to the style.
    style->m_ContentOffset[1] = 2.5f;
    rows->ints = OrvaneNewArrayOf<int32_t>(3);
    rows->ints->Elements()[2] = 3;
    rows->bytes = OrvaneNewArrayOf<uint8_t>(1);
    rows->bytes->Elements()[0] = 9;
    // The first string stays null. It is written as "" and read back as an empty string, so the
    // second text still equals the first.
    rows->strings = OrvaneNewArrayOf<OrvaneString*>(2);
    rows->strings->Elements()[1] = OrvaneNewString("second");
    rows->points = OrvaneNewArrayOf<VorelEngine::Vector3>(1);
    rows->points->Elements()[0] = { 3.0f, 2.0f, 1.0f };
    rows->masks = OrvaneNewArrayOf<VorelEngine::LayerMask>(1);
    rows->masks->Elements()[0].m_Mask = 64;
    // The one element stays null, so the round trip also covers a wrapper array whose element has
    // no record yet.
    rows->offsets = OrvaneNewArrayOf<VorelEngine::RectOffset*>(1);
    rows->list = System::Collections::Generic::List<int32_t>::New(4);
    rows->list->Add(11);
    rows->nested = OrvaneNew<Foo>();
    rows->nested->id = 5;
    rows->inPlace = NestedStruct { 3, 4.5f };
    rows->items = OrvaneNewArrayOf<Foo*>(1);
    rows->structs = OrvaneNewArrayOf<NestedStruct>(2);
    // The first struct keeps its zeros, so the value must land in the second element and not at
    // the start of the array.
    rows->structs->Elements()[1].y = 6.0f;
    // target and targets are left unset, since references need live engine objects;
    // JsonReferenceTest covers them.
    return rows;
}

TEST_F(JsonTransferHandlersTest, EveryRowRoundTripsIntoAFreshInstance)
{
    Rows* source = MakeFilledRows();
    const std::string text = Write(source);
    Rows* copy = OrvaneNew<Rows>();
    Read(copy, text.c_str());
    // Comparing the texts covers every written member at once. It cannot notice a member that the
    // writer leaves out, so the fields themselves are compared below.
    EXPECT_EQ(Write(copy), text);

    EXPECT_EQ(copy->i, source->i);
    EXPECT_EQ(copy->b, source->b);
    EXPECT_EQ(copy->f, source->f);
    EXPECT_EQ(Text(copy->s), Text(source->s));
    // Relies on the order of declaration: v3 through property lie in one block before the first
    // pointer. The block includes padding, such as the byte between by and sh, so both instances
    // must start from equally cleared memory.
    EXPECT_EQ(memcmp(&copy->v3, &source->v3, offsetof(Rows, curve) - offsetof(Rows, v3)), 0) << "value fields up to the curve";
    // The second block runs from sb through d and stops before the style pointer.
    EXPECT_EQ(memcmp(&copy->sb, &source->sb, offsetof(Rows, style) - offsetof(Rows, sb)), 0) << "value fields after the offset";
    // Wrapper pointers differ between the two objects, so what counts is the content of their
    // native records.
    EXPECT_EQ(NativeRecord<AnimationCurve>(copy->curve)->m_Curve.size(), 1u);
    EXPECT_EQ(NativeRecord<AnimationCurve>(copy->curve)->m_PostInfinity, 1);
    EXPECT_EQ(NativeRecord<Gradient>(copy->gradient)->m_Mode, 1);
    EXPECT_EQ(NativeRecord<RectOffset>(copy->offset)->bottom, 4);
    GUIStyle* style = NativeRecord<GUIStyle>(copy->style);
    EXPECT_EQ(style->m_Name, core::string("button"));
    EXPECT_EQ(style->m_States[kGUIStyleHover].background, 12);
    EXPECT_EQ(style->m_Border.top, 3);
    EXPECT_EQ(style->m_WordWrap, 1);
    EXPECT_EQ(style->m_ContentOffset[1], 2.5f);
    EXPECT_EQ(copy->ints->Elements()[2], 3);
    EXPECT_EQ(Text(copy->strings->Elements()[1]), "second");
    EXPECT_EQ(copy->masks->Elements()[0].m_Mask, 64);
    // Reads the backing array directly, where the first slot holds the list's single value.
    EXPECT_EQ(copy->list->_items->Elements()[0], 11);
    EXPECT_EQ(copy->nested->id, 5);
    EXPECT_EQ(copy->inPlace.y, 4.5f);
    EXPECT_EQ(copy->structs->Elements()[1].y, 6.0f);
}
}
