/*
 * Round-trip tests for reading stored script fields into a class whose fields may have changed
 * since. Store serializes a source object into m_Bytes and builds the matching m_Tree from the
 * same value; ReadInto then reads both into a target object, possibly of another class. Between
 * the two calls a test may rename tree nodes, swap bytes, overwrite a count or cut the data, so
 * Store has to come first. Targets are often preset to distinctive values, which tells a field
 * that was kept from one that was filled. The last fixture takes the same check through a
 * serialized file and a real MonoBehaviour, where the reader itself reports whether it converted.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/IMGUI/IIMGUI.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Math/Animation/AnimationCurve.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Serialization/ManagedFieldAccess.h"
#include "Runtime/Scripting/Serialization/ManagedSerializationTestClasses.h"
#include "Runtime/Scripting/Serialization/SerializationCallbackInvocation.h"
#include "Runtime/Scripting/Serialization/TransferScriptingObject.h"
#include "Runtime/SerializedData/SerializedFile.h"
#include "Runtime/SerializedData/Streams/ConvertingBinaryRead.h"
#include "Runtime/SerializedData/TypeTrees/RenamedFieldTable.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Tools/DataBuilder/Files/SerializedFileWriter.h"

using namespace SerializationTests;

namespace ConvertingReadTests
{
// The layout the data was stored with; Converted is the class it is read into now.
struct Stored : VorelEngine::MonoBehaviour
{
    // Fields pair up with Converted by name, so a member renamed on one side only turns into a
    // missing field instead of a type conversion.
    uint64_t fromUInt64;
    int64_t fromInt64;
    float fromFloat;
    int32_t flag256;
    int32_t flag3;
    int32_t single;
    double precise;
    float widened;
    VorelEngine::Vector3Int position;
    VorelEngine::Vector3 cell;
    int32_t becameArray;
    // Stored as a count followed by its elements. Converted has a plain int32_t under this name,
    // so the reader must pass over the whole array to reach formerName.
    OrvaneArrayOf<int32_t>* becameSingle;
    int32_t formerName;
    // Has no counterpart in Converted; its bytes still lie between formerName and text.
    int32_t dropped;
    uint8_t text;
};

// The present class. Apart from currentName and added, each field has a same-named one in Stored
// with a different type, so each exercises one conversion or the lack of one.
struct Converted : VorelEngine::MonoBehaviour
{
    // Takes the low 32 bits of the stored value: 0x100000005 arrives as 5.
    int32_t fromUInt64;
    int32_t fromInt64;
    int32_t fromFloat;
    bool flag256;
    uint8_t flag3;
    float single;
    float precise;
    double widened;
    VorelEngine::Vector3 position;
    VorelEngine::Vector3Int cell;
    OrvaneArrayOf<int32_t>* becameArray;
    int32_t becameSingle;
    // Filled from the stored formerName through the rename registered in SetUp; no stored field
    // has this name.
    int32_t currentName;
    // Nothing is stored for it, so it shows that a read leaves unmatched fields alone.
    int32_t added;
    OrvaneString* text;
};

// Covers a List, an array of class instances and a single class field. The trailing int shows that
// the reader ended up at the right place after the variable-length data.
struct Lists : VorelEngine::MonoBehaviour
{
    System::Collections::Generic::List<float>* values;
    OrvaneArrayOf<Foo*>* items;
    Foo* single;
    int32_t after;
};

// The smallest layout with a count in front, which lets tests work with exact byte offsets.
struct CountThenAfter : VorelEngine::MonoBehaviour
{
    OrvaneArrayOf<int32_t>* numbers;
    int32_t after;
};

struct CurveHolder : VorelEngine::MonoBehaviour { VorelEngine::AnimationCurve* curve; };
}

using namespace ConvertingReadTests;

// #Type gives the bare class name, with the namespace passed apart from it. The rename
// registration and the expected console messages use that bare name, 'Converted' or
// 'CountThenAfter'.
#define CONVERTING_TEST_CLASS(Type, Base) ORVANE_CLASS(ConvertingReadTests::Type, "ConvertingReadTests", #Type, kTestScriptImage, Base)

CONVERTING_TEST_CLASS(Stored, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(fromUInt64, kOrvaneFieldPublic);
    ORVANE_FIELD(fromInt64, kOrvaneFieldPublic);
    ORVANE_FIELD(fromFloat, kOrvaneFieldPublic);
    ORVANE_FIELD(flag256, kOrvaneFieldPublic);
    ORVANE_FIELD(flag3, kOrvaneFieldPublic);
    ORVANE_FIELD(single, kOrvaneFieldPublic);
    ORVANE_FIELD(precise, kOrvaneFieldPublic);
    ORVANE_FIELD(widened, kOrvaneFieldPublic);
    ORVANE_FIELD(position, kOrvaneFieldPublic);
    ORVANE_FIELD(cell, kOrvaneFieldPublic);
    ORVANE_FIELD(becameArray, kOrvaneFieldPublic);
    ORVANE_FIELD(becameSingle, kOrvaneFieldPublic);
    ORVANE_FIELD(formerName, kOrvaneFieldPublic);
    ORVANE_FIELD(dropped, kOrvaneFieldPublic);
    ORVANE_FIELD(text, kOrvaneFieldPublic);
}
// Differs from the Stored list only where formerName and dropped give way to currentName and
// added.
CONVERTING_TEST_CLASS(Converted, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(fromUInt64, kOrvaneFieldPublic);
    ORVANE_FIELD(fromInt64, kOrvaneFieldPublic);
    ORVANE_FIELD(fromFloat, kOrvaneFieldPublic);
    ORVANE_FIELD(flag256, kOrvaneFieldPublic);
    ORVANE_FIELD(flag3, kOrvaneFieldPublic);
    ORVANE_FIELD(single, kOrvaneFieldPublic);
    ORVANE_FIELD(precise, kOrvaneFieldPublic);
    ORVANE_FIELD(widened, kOrvaneFieldPublic);
    ORVANE_FIELD(position, kOrvaneFieldPublic);
    ORVANE_FIELD(cell, kOrvaneFieldPublic);
    ORVANE_FIELD(becameArray, kOrvaneFieldPublic);
    ORVANE_FIELD(becameSingle, kOrvaneFieldPublic);
    ORVANE_FIELD(currentName, kOrvaneFieldPublic);
    ORVANE_FIELD(added, kOrvaneFieldPublic);
    ORVANE_FIELD(text, kOrvaneFieldPublic);
}
CONVERTING_TEST_CLASS(Lists, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(values, kOrvaneFieldPublic);
    ORVANE_FIELD(items, kOrvaneFieldPublic);
    ORVANE_FIELD(single, kOrvaneFieldPublic);
    ORVANE_FIELD(after, kOrvaneFieldPublic);
}
CONVERTING_TEST_CLASS(CountThenAfter, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(numbers, kOrvaneFieldPublic);
    ORVANE_FIELD(after, kOrvaneFieldPublic);
}
CONVERTING_TEST_CLASS(CurveHolder, VorelEngine::MonoBehaviour) { ORVANE_FIELD(curve, kOrvaneFieldPublic); }

namespace
{
// One TypeTree node by name, depth first.
TypeTreeIterator FindStoredNode(const TypeTreeIterator& node, const char* name)
{
    // The starting node itself is not compared, only its descendants. Each child is checked before
    // its own subtree, so when a name occurs more than once the first in stored order wins.
    // Without a match the result is a null iterator, which callers must test.
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
    {
        if (strcmp(child.Name(), name) == 0)
            return child;
        TypeTreeIterator found = FindStoredNode(child, name);
        if (!found.IsNull())
            return found;
    }
    return TypeTreeIterator();
}

// Holds one stored object at a time: the bytes and the tree describing them must come from the
// same Store call, or the reader would walk the data with the wrong layout.
class ConvertingReadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The global table keeps registrations for the whole run.
        static const bool registered = (RegisterRenamedField("Converted", "formerName", "currentName"), true);
        (void)registered;
    }

    // Writes source and declares its tree, as a file stores it.
    template<class T>
    void Store(T* source)
    {
        // The bytes and the tree are both made from this one value, which keeps them in step.
        ManagedFieldsValue value = MakeManagedFieldsValue(source);
        m_Bytes = WriteBinaryBytes(value);
        // Starts from an empty tree, because tests call Store repeatedly and nodes of an earlier
        // object must not remain.
        m_Tree = TypeTree();
        BuildTypeTree(value, m_Tree);
    }

    // Makes a stored field look missing: the bytes stay as they are, but the reader no longer
    // finds a node under the old name. The ASSERT leaves only this helper, so after a failed
    // lookup the calling test carries on with an unchanged tree.
    void RenameStoredNode(const char* name, const char* newName)
    {
        TypeTreeIterator node = FindStoredNode(m_Tree.Root(), name);
        ASSERT_FALSE(node.IsNull()) << name;
        m_Tree.SetName(node, newName);
    }

    // True when the data was read without leaving it.
    template<class T>
    bool ReadInto(T* target, TransferFlags flags = 0)
    {
        ManagedFieldsValue value = MakeManagedFieldsValue(target);
        return ReadConvertingBytes(value, m_Bytes, m_Tree, flags);
    }

    // Declared first, so it is constructed before the bytes and the tree and destroyed after them.
    ScopedFixtureMonoManager m_Manager;
    dynamic_array<uint8_t> m_Bytes { kMemTempAlloc };
    TypeTree m_Tree;
};

TEST_F(ConvertingReadTest, StoredTypesConvertOrKeepTheFieldValue)
{
    Stored* source = OrvaneNew<Stored>();
    source->fromUInt64 = 0x100000005ull;
    source->fromInt64 = 77;
    source->fromFloat = 1.5f;
    source->flag256 = 256;
    source->flag3 = 3;
    source->single = 7;
    source->precise = 0.25;
    source->widened = 0.5f;
    source->position = { 1, -2, 3 };
    source->cell = { 4.5f, 5.5f, 6.5f };
    source->becameArray = 9;
    // Two elements put a count and eight bytes of element data ahead of formerName, so reading 31
    // there also proves that the unconvertible array was skipped in full.
    source->becameSingle = OrvaneNewArrayOf<int32_t>(2);
    source->formerName = 31;
    source->dropped = 5;
    source->text = 65;
    Store(source);

    Converted* target = OrvaneNew<Converted>();
    // These presets differ from both the stored values and zero, so a field that was wrongly
    // converted or cleared cannot pass as kept.
    target->fromInt64 = -1;
    target->fromFloat = -2;
    target->cell = { 10, 11, 12 };
    target->becameSingle = -3;
    target->added = 99;
    target->text = OrvaneNewString("kept");
    EXPECT_TRUE(ReadInto(target));

    EXPECT_EQ(5, target->fromUInt64);
    EXPECT_EQ(-1, target->fromInt64) << "nothing converts a stored SInt64";
    EXPECT_EQ(-2, target->fromFloat) << "nothing converts floats into integers";
    // Looks at the raw byte, since a bool would only show zero or non-zero. 256 is 0x100, whose
    // low byte is 0, so a stored non-zero int turns into false here; the stored 3 below keeps its
    // value as a byte.
    EXPECT_EQ(0, reinterpret_cast<uint8_t&>(target->flag256)) << "a stored int keeps its low byte";
    EXPECT_EQ(3, target->flag3);
    EXPECT_EQ(7.0f, target->single);
    EXPECT_EQ(0.25f, target->precise);
    EXPECT_EQ(0.5, target->widened);
    EXPECT_EQ(1.0f, target->position.x);
    EXPECT_EQ(-2.0f, target->position.y);
    EXPECT_EQ(3.0f, target->position.z);
    EXPECT_EQ(10, target->cell.m_X) << "float members do not convert into int members";
    EXPECT_EQ(12, target->cell.m_Z);
    ASSERT_NE(nullptr, target->becameArray) << "a former single value reads as an empty array";
    EXPECT_EQ(0, target->becameArray->Length());
    EXPECT_EQ(-3, target->becameSingle);
    EXPECT_EQ(31, target->currentName) << "read under its registered former name";
    EXPECT_EQ(99, target->added);
    EXPECT_EQ("kept", OrvaneStringToUTF8(target->text)) << "no conversion makes a string";
}

TEST_F(ConvertingReadTest, ByteSwappedDataReadsTheSameValues)
{
    CountThenAfter* source = OrvaneNew<CountThenAfter>();
    source->numbers = OrvaneNewArrayOf<int32_t>(3);
    // Four different bytes make a missing swap visible: unswapped, the value would read as
    // 0x04030201.
    source->numbers->Elements()[1] = 0x01020304;
    source->after = -7;
    Store(source);
    // Needs the tree from Store to know where each value begins and how wide it is. The swap flag
    // passed to ReadInto below has to match this step.
    SwapBytesAlongTree(m_Bytes, m_Tree);

    CountThenAfter* target = OrvaneNew<CountThenAfter>();
    EXPECT_TRUE(ReadInto(target, kTransferSwapEndianness));
    ASSERT_NE(nullptr, target->numbers);
    ASSERT_EQ(3, target->numbers->Length());
    EXPECT_EQ(0x01020304, target->numbers->Elements()[1]);
    EXPECT_EQ(-7, target->after);
}

TEST_F(ConvertingReadTest, EqualCountsRefillInPlaceOtherCountsGetNewArrays)
{
    Lists* source = OrvaneNew<Lists>();
    // Capacity 4 but three elements; the target below has capacity 8 and also three elements. The
    // counts that must agree for reuse are the element counts, not the capacities.
    source->values = System::Collections::Generic::List<float>::New(4);
    for (float value : { 1.0f, 2.0f, 3.0f })
        source->values->Add(value);
    source->items = OrvaneNewArrayOf<Foo*>(2);
    source->items->Elements()[0] = OrvaneNew<Foo>();
    source->items->Elements()[0]->id = 6;
    source->items->Elements()[1] = OrvaneNew<Foo>();
    source->items->Elements()[1]->id = 8;
    source->after = 5;
    Store(source);

    Lists* target = OrvaneNew<Lists>();
    target->values = System::Collections::Generic::List<float>::New(8);
    for (int i = 0; i < 3; ++i)
        target->values->Add(0.0f);
    // Remembered before the read, so that the comparison afterwards proves the same backing array
    // was refilled and not replaced by an equal one.
    auto* items = target->values->_items;
    target->items = OrvaneNewArrayOf<Foo*>(2);
    // Only element 1 exists beforehand. One read thus shows both outcomes: this instance is
    // refilled with id 8, while the null element 0 gets a new instance with id 6.
    Foo* existing = OrvaneNew<Foo>();
    target->items->Elements()[1] = existing;
    auto* itemArray = target->items;
    EXPECT_TRUE(ReadInto(target));
    EXPECT_EQ(items, target->values->_items);
    EXPECT_EQ(3.0f, items->Elements()[2]);
    EXPECT_EQ(itemArray, target->items);
    EXPECT_EQ(existing, target->items->Elements()[1]);
    EXPECT_EQ(8, existing->id);
    ASSERT_NE(nullptr, target->items->Elements()[0]) << "a null element becomes a new instance";
    EXPECT_EQ(6, target->items->Elements()[0]->id);
    ASSERT_NE(nullptr, target->single) << "a null class field receives a new constructed instance";
    EXPECT_EQ(5, target->after);

    // Now the counts differ: an empty list against three stored values, and one item against two.
    // The List object itself survives, but its backing array is replaced by one of exactly three
    // elements despite the spare capacity of 8, and the items array is replaced as well.
    Lists* other = OrvaneNew<Lists>();
    other->values = System::Collections::Generic::List<float>::New(8);
    auto* list = other->values;
    other->items = OrvaneNewArrayOf<Foo*>(1);
    auto* shorter = other->items;
    EXPECT_TRUE(ReadInto(other));
    EXPECT_EQ(list, other->values);
    ASSERT_EQ(3, other->values->_items->Length());
    EXPECT_EQ(3, other->values->_size);
    EXPECT_NE(shorter, other->items);
    ASSERT_EQ(2, other->items->Length());
    EXPECT_EQ(8, other->items->Elements()[1]->id);
}

TEST_F(ConvertingReadTest, MissingFieldsKeepTheirValues)
{
    Lists* source = OrvaneNew<Lists>();
    source->after = 5;
    Store(source);
    // The stored 5 is still in the bytes, so a reader that went by position instead of by name
    // would overwrite the 17.
    RenameStoredNode("after", "unrelated");
    RenameStoredNode("items", "unrelatedItems");

    Lists* target = OrvaneNew<Lists>();
    target->after = 17;
    EXPECT_TRUE(ReadInto(target));
    EXPECT_EQ(17, target->after);
    EXPECT_EQ(nullptr, target->items) << "a null array stays null without stored data";
}

TEST_F(ConvertingReadTest, CurveMembersMissingFromTheStoredDataTakeTheStartingValues)
{
    CurveHolder* source = OrvaneNew<CurveHolder>();
    source->curve = NewRecordWrapper<VorelEngine::AnimationCurve>();
    Store(source);
    RenameStoredNode("m_PreInfinity", "m_Gone");

    CurveHolder* target = OrvaneNew<CurveHolder>();
    target->curve = NewRecordWrapper<VorelEngine::AnimationCurve>();
    AnimationCurve* native = static_cast<AnimationCurve*>(GetScriptingWrapperNativeRecord(reinterpret_cast<ScriptingObjectPtr>(target->curve)));
    ASSERT_NE(nullptr, native);
    // Both members are zeroed so that the 2 expected for each must come from the read.
    // m_PostInfinity gets it from the stored curve, m_PreInfinity from the starting value, because
    // its node was renamed. Plain script fields behave differently: when missing they keep what
    // they had.
    native->m_PreInfinity = 0;
    native->m_PostInfinity = 0;
    EXPECT_TRUE(ReadInto(target));
    // Checked through the pointer taken before the read, so the existing native record has to be
    // the one that was filled.
    EXPECT_EQ(2, native->m_PreInfinity);
    EXPECT_EQ(2, native->m_PostInfinity);
}

TEST_F(ConvertingReadTest, StyleMembersMissingFromTheStoredDataTakeTheStartingValues)
{
    if (GetIIMGUI() == nullptr)
        GTEST_SKIP() << "the immediate-mode GUI module is not registered";
    GUIStyle record;
    record.m_Name = "box";
    // Stored as 0 while the test expects 1 at the end, so that 1 can only be the starting value
    // and not the stored one.
    record.m_RichText = 0;
    record.m_FontSize = 12;
    record.m_Margin.right = 3;
    StyleField* source = OrvaneNew<StyleField>();
    source->style = reinterpret_cast<VorelEngine::GUIStyle*>(CreateScriptingObject(GetIIMGUI()->GetGUIStyleClass()));
    source->style->m_Ptr = &record;
    // Must run while the wrapper still points at the record, since the bytes are taken from it
    // here.
    Store(source);
    // The record is the test's: the wrapper must not free it when it is collected.
    source->style->m_Ptr = nullptr;
    RenameStoredNode("m_RichText", "m_Gone");

    StyleField* target = OrvaneNew<StyleField>();
    EXPECT_TRUE(ReadInto(target));
    ASSERT_NE(nullptr, target->style) << "a null style field receives a new style";
    const GUIStyle* read = static_cast<const GUIStyle*>(GetScriptingWrapperNativeRecord(reinterpret_cast<ScriptingObjectPtr>(target->style)));
    ASSERT_NE(nullptr, read);
    EXPECT_EQ("box", read->m_Name);
    EXPECT_EQ(12, read->m_FontSize);
    EXPECT_EQ(3, read->m_Margin.right);
    EXPECT_EQ(1, read->m_RichText);
}

TEST_F(ConvertingReadTest, AfterDeserializeRunsForNestedAndOwnerUnlessSuppressed)
{
    CallbackOwner* source = OrvaneNew<CallbackOwner>();
    source->inner = OrvaneNew<Counted>();
    Store(source);

    struct Case { TransferFlags flags; int32_t calls; };
    // Without flags the count is 2, one call for the nested object and one for its owner; with
    // callbacks suppressed it is 0. Both passes read the same stored bytes.
    for (const Case& test : { Case { 0, 2 }, Case { kTransferNoSerializationCallbacks, 0 } })
    {
        // The counter is static, so without this reset calls from the previous pass would be added
        // to this one.
        Counted::s_After = 0;
        CallbackOwner* target = OrvaneNew<CallbackOwner>();
        EXPECT_TRUE(ReadInto(target, test.flags));
        EXPECT_EQ(test.calls, Counted::s_After) << test.flags;
    }
}

// Bytes of CountThenAfter {numbers [1, 2], after 9}: count at 0, elements at 4 and 8, after at 12.
TEST_F(ConvertingReadTest, InvalidOrCutDataStopsReadingAndKeepsTheValues)
{
    CountThenAfter* source = OrvaneNew<CountThenAfter>();
    source->numbers = OrvaneNewArrayOf<int32_t>(2);
    source->after = 9;

    // count replaces the stored element count, cut is the number of bytes taken off the end, and
    // field is the one the error message must name.
    struct Case { const char* what; int32_t count; size_t cut; const char* field; };
    // Of the 16 bytes, 12 follow the count. A count of 4 is below 12 and would pass a check
    // against bytes alone, but it needs 4 * 4 = 16 bytes. Cutting 2 leaves 14: the array still
    // fits, ending at 12, but only 2 of the 4 bytes of after remain.
    const Case cases[] = {
        { "count past the data", 1000000, 0, "numbers" },
        { "negative count", -1, 0, "numbers" },
        { "count times element size past the data", 4, 0, "numbers" },
        { "data cut short", 2, 2, "after" },
    };
    for (const Case& test : cases)
    {
        // Stored afresh for each case, because the two steps below alter the bytes in place.
        Store(source);
        memcpy(m_Bytes.data(), &test.count, 4);
        m_Bytes.resize_uninitialized(m_Bytes.size() - test.cut);
        CountThenAfter* target = OrvaneNew<CountThenAfter>();
        target->after = 42;
        // Created anew in each pass, before the read, so a message from an earlier case cannot
        // satisfy the check.
        ConsoleCapture console;
        EXPECT_FALSE(ReadInto(target)) << test.what;
        EXPECT_EQ(42, target->after) << test.what;
        // In the cut case the array is read before the data runs out, so numbers is left null only
        // when its count was rejected.
        if (test.cut == 0)
        {
            EXPECT_EQ(nullptr, target->numbers) << test.what;
        }
        const std::string expected = std::string("field '") + test.field + "' of class 'CountThenAfter'";
        EXPECT_TRUE(console.Contains(expected.c_str())) << test.what << "\n" << console.Text();
    }
}

TEST_F(ConvertingReadTest, ReferencesAreStoredOnlyWhenTheirClassFitsTheField)
{
    ScopedEngineObject texture(SerializationTestClass<Texture2D>());
    ScriptingObjectPtr wrapper = texture.wrapper;
    ASSERT_NE(nullptr, wrapper);
    Reference* source = OrvaneNew<Reference>();
    source->target = reinterpret_cast<Texture2D*>(wrapper);
    Store(source);

    Reference* same = OrvaneNew<Reference>();
    EXPECT_TRUE(ReadInto(same));
    EXPECT_EQ(wrapper, reinterpret_cast<ScriptingObjectPtr>(same->target));

    MaterialReference* other = OrvaneNew<MaterialReference>();
    // A non-null preset shows that a reference of the wrong class clears the field instead of
    // leaving the old one. The read still counts as successful; only the console message reports
    // the mismatch.
    other->target = OrvaneNew<Material>();
    ConsoleCapture console;
    EXPECT_TRUE(ReadInto(other));
    EXPECT_EQ(nullptr, other->target);
    EXPECT_TRUE(console.Contains("'Texture2D' stored in field 'target' does not derive from the field's class 'Material'")) << console.Text();
}

TEST_F(ConvertingReadTest, FixedBuffersTakeWhatFitsAndKeepTheRest)
{
    // The same count sets the length of the stored data and the expectation, so one helper pair
    // covers both the longer and the shorter data.
    for (int32_t count : { 6, 2 })
    {
        Store(NewBufferData(count));
        BufferHolder* owner = NewFilledBufferHolder();
        EXPECT_TRUE(ReadInto(owner)) << count;
        ExpectBuffersRead(*owner, count);
    }
}

// A script component in a file from the data builder: the same class reads its fields with the
// same-layout read; a class whose fields were renamed and retyped since takes the converting read.
class ScriptComponentFileTest : public ConvertingReadTest
{
protected:
    // Runs before the fixture's members are destroyed, so the components go while m_Manager still
    // exists.
    void TearDown() override
    {
        for (MonoBehaviour* behaviour : m_Behaviours)
            Object::DestroySingleObject(behaviour);
    }

    template<class T>
    T* NewScriptComponent()
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(&MonoBehaviour::s_TypeRecord, &MonoBehaviour::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        behaviour->SetScriptFromClass(SerializationTestClass<T>(), nullptr);
        // Recorded before the instance is fetched, so TearDown destroys the component even if the
        // script instance is null. Callers check the returned pointer for that case.
        m_Behaviours.push_back(behaviour);
        return reinterpret_cast<T*>(behaviour->GetInstance());
    }

    // Reads the file's object into the newest script component; true when it was converted.
    bool Load(const std::vector<uint8_t>& bytes)
    {
        // Building the string from an iterator pair keeps zero bytes, at which a plain C string
        // would end.
        const std::string path = m_Folder.WriteFile("level0", std::string(bytes.begin(), bytes.end()));
        SerializedFile* file = NewObjectWithLabel<SerializedFile>(kMemSerialization, kMemSerialization);
        EXPECT_EQ(kSerializedFileOpened, file->Open(path.c_str(), ResourceImageGroup {}, 7168, 0));
        bool converted = false;
        // Id 1 is the one the test passed to AddObject. The target is the last component created,
        // so NewScriptComponent has to be called right before Load.
        file->ReadObject(1, 0, false, nullptr, &converted, *m_Behaviours.back());
        file->Release();
        return converted;
    }

    TemporaryFolder m_Folder;
    std::vector<MonoBehaviour*> m_Behaviours;
};

TEST_F(ScriptComponentFileTest, SameLayoutReadsDirectlyChangedLayoutConverts)
{
    Stored* written = NewScriptComponent<Stored>();
    written->fromUInt64 = 0x100000005ull;
    written->single = 7;
    written->formerName = 31;
    // Puts an array of one element in front of formerName, so both kinds of read must get past
    // variable-length data to find 31.
    written->becameSingle = OrvaneNewArrayOf<int32_t>(1);
    SerializedFileWriter writer(true);
    // At this point the newest component is the one just filled; creating another before this line
    // would write the wrong object.
    writer.AddObject(1, *m_Behaviours.back());
    const std::vector<uint8_t> bytes = writer.Build();

    Stored* same = NewScriptComponent<Stored>();
    ASSERT_NE(nullptr, same);
    // False means that the class matched the stored layout and no conversion took place; the full
    // 64-bit value below survives for the same reason.
    EXPECT_FALSE(Load(bytes));
    EXPECT_EQ(0x100000005ull, same->fromUInt64);
    EXPECT_EQ(31, same->formerName);

    Converted* changed = NewScriptComponent<Converted>();
    ASSERT_NE(nullptr, changed);
    changed->added = 99;
    // The very same bytes now go into a different class, so the changed layout alone makes the
    // difference. The former name resolves because this fixture inherits SetUp with its rename
    // registration.
    EXPECT_TRUE(Load(bytes));
    EXPECT_EQ(5, changed->fromUInt64) << "retyped";
    EXPECT_EQ(7.0f, changed->single) << "retyped";
    EXPECT_EQ(31, changed->currentName) << "renamed";
    EXPECT_EQ(99, changed->added);
}
}
