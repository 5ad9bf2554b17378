/*
 * Checks how a script class's fields become a flat list of serialization commands: which fields
 * are taken, in what order, with which callback and flags, and how the finished list is cached.
 * The script classes are plain structs whose managed side is described by the ORVANE_CLASS blocks,
 * and the flags and attributes given there drive the selection. The command for a nested class is
 * followed directly by those of its own fields. The fixture builds a list straight from a class,
 * while the last test goes through the script cache. Handler rows depend on the style class, so
 * tests that need it set it before they build.
 */
#include "Runtime/Scripting/Serialization/SerializationCommandBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ManagedRuntime/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ManagedRuntime/ClassLibrary/Delegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Serialization/ManagedFieldTypeTable.h"
#include "Runtime/Scripting/Serialization/ManagedSerializationTestClasses.h"
#include "Runtime/Scripting/Serialization/ScriptingTransferHandlerTable.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/EngineRecordWrappers.h"
#include "managed/engine-api/imgui/GUIStyle.h"
#include "managed/engine-api/ValueTypes.h"

namespace CommandListTests
{
// Three levels with one field each, so the order of the names shows the order in which the
// hierarchy is walked.
struct Top : VorelEngine::MonoBehaviour { int32_t top; };
struct Middle : Top { int32_t middle; };
struct Leaf : Middle { int32_t leaf; };

// The enums differ only in their underlying type: the 32-bit one is serialized, the 64-bit one is
// refused with a message.
enum class SmallMode : int32_t { A, B };
enum class WideMode : int64_t { A, B };

// Refers to its own type, to show that such a field is dropped inside the class itself.
struct Node : OrvaneObject { Node* next; int32_t value; };
struct Callback : System::MulticastDelegate {};

// Holds one field for each selection rule. The registration below decides how the builder sees a
// field, so a public C++ member such as privateInt is still private to it.
struct Selection : VorelEngine::MonoBehaviour
{
    int32_t publicInt;
    int32_t privateInt;
    int32_t privateMarked;
    static int32_t s_Static;
    int32_t readOnlyInt;
    int32_t notSerialized;
    int32_t dotted;
    Node* node;
    Callback* callback;
    System::Collections::Generic::Dictionary<OrvaneString*, OrvaneObject*>* dictionary;
    OrvaneObject* anything;
    SmallMode small;
    WideMode wide;
    uint8_t byteValue;
    bool boolValue;
    OrvaneArrayOf<OrvaneArrayOf<int32_t>*>* jagged;
    System::Collections::Generic::List<OrvaneObject*>* objects;
    VorelEngine::Vector3 position;
};
int32_t Selection::s_Static = 0;

struct Private : VorelEngine::MonoBehaviour { int32_t hidden; };

// Declared ahead because the two classes point at each other.
struct CycleB;
struct CycleA : OrvaneObject { CycleB* b; };
struct CycleB : OrvaneObject { CycleA* a; };
struct Cycle : VorelEngine::MonoBehaviour { CycleA* a; };

// The two structs differ in what they hold, plain numbers against an object reference, which
// decides whether they survive a references-only build.
struct Numbers { int32_t count; float scale; };
struct WithReference { VorelEngine::Object* target; };
struct Referencing : VorelEngine::MonoBehaviour
{
    Numbers numbers;
    WithReference reference;
    OrvaneString* name;
    System::Collections::Generic::List<VorelEngine::GUIStyle*>* styles;
    System::Collections::Generic::List<int32_t>* values;
};
}

using namespace CommandListTests;
using System::Collections::Generic::DescribeList;
using System::Collections::Generic::List;

// Registers the closed list type used by Referencing::styles and ties it to the generic List it is
// inflated from.
ORVANE_CLASS(List<VorelEngine::GUIStyle*>, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(List<OrvaneGenericParameter<0>>, VorelEngine::GUIStyle*);
    DescribeList<VorelEngine::GUIStyle*>(builder);
}

ORVANE_CLASS(CommandListTests::Top, "CommandListTests", "Top", kTestScriptImage, VorelEngine::MonoBehaviour) { ORVANE_FIELD(top, kOrvaneFieldPublic); }
ORVANE_CLASS(CommandListTests::Middle, "CommandListTests", "Middle", kTestScriptImage, CommandListTests::Top) { ORVANE_FIELD(middle, kOrvaneFieldPublic); }
ORVANE_CLASS(CommandListTests::Leaf, "CommandListTests", "Leaf", kTestScriptImage, CommandListTests::Middle) { ORVANE_FIELD(leaf, kOrvaneFieldPublic); }
ORVANE_CLASS(CommandListTests::SmallMode, "CommandListTests", "SmallMode", kTestScriptImage, System::Enum) {}
ORVANE_CLASS(CommandListTests::WideMode, "CommandListTests", "WideMode", kTestScriptImage, System::Enum) {}
ORVANE_CLASS(CommandListTests::Node, "CommandListTests", "Node", kTestScriptImage, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(next, kOrvaneFieldPublic);
    ORVANE_FIELD(value, kOrvaneFieldPublic);
}
ORVANE_CLASS(CommandListTests::Callback, "CommandListTests", "Callback", kTestScriptImage, System::MulticastDelegate) {}
ORVANE_CLASS(CommandListTests::Selection, "CommandListTests", "Selection", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(publicInt, kOrvaneFieldPublic);
    ORVANE_FIELD(privateInt, kOrvaneFieldPrivate);
    ORVANE_FIELD(privateMarked, kOrvaneFieldPrivate);
    // The attribute is the only difference from privateInt, and it alone gets this field into the
    // list.
    ORVANE_FIELD_ATTRIBUTE(privateMarked, VorelEngine::SerializeField);
    ORVANE_STATIC_FIELD(s_Static, kOrvaneFieldPublic);
    ORVANE_FIELD(readOnlyInt, kOrvaneFieldPublic | kOrvaneFieldReadOnly);
    ORVANE_FIELD(notSerialized, kOrvaneFieldPublic | kOrvaneFieldNotSerialized);
    // Registered by hand because a name with a dot in it cannot be a C++ member name; the offset
    // still points at the real member.
    builder.Field("hidden.dotted", offsetof(CommandListTests::Selection, dotted), OrvaneTypeOf<int32_t>(), kOrvaneFieldPublic);
    ORVANE_FIELD(node, kOrvaneFieldPublic);
    ORVANE_FIELD(callback, kOrvaneFieldPublic);
    ORVANE_FIELD(dictionary, kOrvaneFieldPublic);
    ORVANE_FIELD(anything, kOrvaneFieldPublic);
    ORVANE_FIELD(small, kOrvaneFieldPublic);
    ORVANE_FIELD(wide, kOrvaneFieldPublic);
    ORVANE_FIELD(byteValue, kOrvaneFieldPublic);
    ORVANE_FIELD(boolValue, kOrvaneFieldPublic);
    ORVANE_FIELD(jagged, kOrvaneFieldPublic);
    ORVANE_FIELD(objects, kOrvaneFieldPublic);
    ORVANE_FIELD(position, kOrvaneFieldPublic);
}
ORVANE_CLASS(CommandListTests::Private, "CommandListTests", "Private", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    // The class attribute covers the private field, which carries no attribute of its own.
    ORVANE_ATTRIBUTE(VorelEngine::SerializePrivateVariables);
    ORVANE_FIELD(hidden, kOrvaneFieldPrivate);
}
ORVANE_CLASS(CommandListTests::CycleA, "CommandListTests", "CycleA", kTestScriptImage, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(b, kOrvaneFieldPublic);
}
ORVANE_CLASS(CommandListTests::CycleB, "CommandListTests", "CycleB", kTestScriptImage, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(a, kOrvaneFieldPublic);
}
ORVANE_CLASS(CommandListTests::Cycle, "CommandListTests", "Cycle", kTestScriptImage, VorelEngine::MonoBehaviour) { ORVANE_FIELD(a, kOrvaneFieldPublic); }
ORVANE_CLASS(CommandListTests::Numbers, "CommandListTests", "Numbers", kTestScriptImage, System::ValueType)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(count, kOrvaneFieldPublic);
    ORVANE_FIELD(scale, kOrvaneFieldPublic);
}
ORVANE_CLASS(CommandListTests::WithReference, "CommandListTests", "WithReference", kTestScriptImage, System::ValueType)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(target, kOrvaneFieldPublic);
}
ORVANE_CLASS(CommandListTests::Referencing, "CommandListTests", "Referencing", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(numbers, kOrvaneFieldPublic);
    ORVANE_FIELD(reference, kOrvaneFieldPublic);
    ORVANE_FIELD(name, kOrvaneFieldPublic);
    ORVANE_FIELD(styles, kOrvaneFieldPublic);
    ORVANE_FIELD(values, kOrvaneFieldPublic);
}

namespace
{
// Finds a class by its registered name, so the text must match the ORVANE_CLASS entry and not just
// the struct.
ScriptingClassPtr TestClass(const char* name)
{
    return FindScriptingClass(kTestScriptImage, "CommandListTests", name);
}

// Skips commands without a field name, so the result can be shorter than the command list. Nested
// fields appear under their bare name: the value field of node is listed as "value", not with a
// path.
std::vector<std::string> FieldNames(const SerializationCommandList& list)
{
    std::vector<std::string> names;
    for (const SerializationCommand& command : list.commands)
    {
        if (command.fieldName != nullptr)
            names.push_back(command.fieldName);
    }
    return names;
}

ScriptingClassPtr StyleClass()
{
    return SerializationTestClass<VorelEngine::GUIStyle>();
}

class CommandListTest : public ::testing::Test
{
protected:
    SerializationCommandList Build(const char* className, ScriptingTransferKindKey key = kTransferKindBinaryStreamRead)
    {
        return Build(TestClass(className), key);
    }

    // The key goes into the build state as given, with any extra bits, while the handlers are
    // those of the binary read kind for every key. A references-only build thus picks fewer fields
    // but uses the same callbacks.
    SerializationCommandList Build(ScriptingClassPtr klass, ScriptingTransferKindKey key = kTransferKindBinaryStreamRead)
    {
        SerializationCommandList list;
        SerializationBuildState state { klass, &GetCoreScriptingClasses(), 0, key, GetTransferKindHandlers(kTransferKindBinaryStreamRead), nullptr };
        BuildSerializationCommands(state, list, false, nullptr);
        return list;
    }

    // Returns the first command with that name, or null. The pointer leads into the list, so the
    // caller must keep the list in a variable and leave it unchanged while using the result.
    const SerializationCommand* Find(const SerializationCommandList& list, const char* fieldName)
    {
        for (const SerializationCommand& command : list.commands)
        {
            if (command.fieldName != nullptr && std::strcmp(command.fieldName, fieldName) == 0)
                return &command;
        }
        return nullptr;
    }

    // Made anew for each test, since gtest constructs a fresh fixture object every time.
    ScopedFixtureMonoManager m_Manager;
};

TEST_F(CommandListTest, BaseClassFieldsComeFirstAndStopBelowMonoBehaviour)
{
    // The walk starts at the topmost script class: top from Top, then middle, then leaf. Nothing
    // from MonoBehaviour itself is listed.
    EXPECT_EQ((std::vector<std::string> { "top", "middle", "leaf" }), FieldNames(Build("Leaf")));
}

TEST_F(CommandListTest, SelectionRulesKeepOnlySerializableFields)
{
    // Must exist before the build to catch what the build logs.
    ConsoleCapture console;
    const SerializationCommandList list = Build("Selection");
    // Node's own Node field is refused inside Node, so only its value follows the node command.
    EXPECT_EQ((std::vector<std::string> { "publicInt", "privateMarked", "node", "value", "small", "byteValue", "boolValue", "position" }), FieldNames(list));
    // The refused enum is reported together with the name of its field.
    EXPECT_TRUE(console.Contains("Unsupported enum type")) << console.Text();
    EXPECT_TRUE(console.Contains("'wide'")) << console.Text();
    EXPECT_EQ((std::vector<std::string> { "hidden" }), FieldNames(Build("Private")));
}

TEST_F(CommandListTest, RowsGiveSharedCallbacksAndMetaFlags)
{
    const SerializationCommandList list = Build("Selection");
    const SerializationCommand* byteCommand = Find(list, "byteValue");
    const SerializationCommand* boolCommand = Find(list, "boolValue");
    const SerializationCommand* intCommand = Find(list, "publicInt");
    const SerializationCommand* enumCommand = Find(list, "small");
    // Stops here if a lookup failed, since the pointers are followed below.
    ASSERT_TRUE(byteCommand && boolCommand && intCommand && enumCommand);
    // Byte and Boolean share one callback, so only the flag word 0x100 tells the commands apart.
    EXPECT_EQ(byteCommand->callback, boolCommand->callback);
    EXPECT_EQ(0u, byteCommand->metaFlags);
    EXPECT_EQ(0x100u, boolCommand->metaFlags);
    // An enum over int32_t is transferred by the same callback as a plain int.
    EXPECT_EQ(intCommand->callback, enumCommand->callback);
}

TEST_F(CommandListTest, ReferencingCycleStopsAtTheDepthLimitWithOneWarning)
{
    ConsoleCapture console;
    const SerializationCommandList list = Build("Cycle");
    const std::string text = console.Text();
    const std::string warning = "Serialization depth limit 7 exceeded at 'CommandListTests::CycleB.a'";
    EXPECT_NE(std::string::npos, text.find(warning)) << text;
    // Searches again from one past the first hit, so a second copy of the warning would be found.
    EXPECT_EQ(std::string::npos, text.find(warning, text.find(warning) + 1)) << text;
    // The printed chain counts from 1 at the outermost field, Cycle.a at depth 0, up to 8 at
    // CycleA.b at depth 7. The refused CycleB.a would have been at depth 8.
    EXPECT_TRUE(console.Contains("8: CommandListTests::CycleA.b\n")) << console.Text();
    EXPECT_TRUE(console.Contains("1: CommandListTests::Cycle.a\n")) << console.Text();
    EXPECT_FALSE(console.Contains("0: ")) << console.Text();
    EXPECT_EQ(1, list.depthWarningLogged);
    // a, then b, a, ... down to depth 7: eight nested-class commands.
    EXPECT_EQ(8u, list.commands.size());
}

TEST_F(CommandListTest, ReferencesOnlyKeyKeepsOnlyReferenceHoldingFields)
{
    // Set before the build, because the styles field is matched through the handler row that
    // exists only with this class.
    ScopedStyleClass imgui(StyleClass());
    // The key is the transfer kind with the references-only bit set on top. The numbers, the
    // string and the int list hold no object references and drop out; the struct stays along with
    // its target field.
    const SerializationCommandList list = Build("Referencing", static_cast<uint32_t>(kTransferKindBinaryStreamRead) | kTransferKindKeyReferencesOnly);
    EXPECT_EQ((std::vector<std::string> { "reference", "target", "styles" }), FieldNames(list));
}

// A buffer's command carries its row's flag word and the fixed-buffer flag, and is kept with the
// struct declaring it when only references are asked for.
TEST_F(CommandListTest, FixedBuffersCarryTheirFlagsAndSurviveTheReferencesOnlyKey)
{
    const ScriptingClassPtr owner = SerializationTestClass<SerializationTests::BufferHolder>();
    const SerializationCommandList list = Build(owner);
    const SerializationCommand* ints = Find(list, "ints");
    const SerializationCommand* chars = Find(list, "chars");
    ASSERT_TRUE(ints && chars);
    // A buffer of ints has only the fixed-buffer flag, 0x8000000. The char buffer adds the
    // 0x2000000 of row 15, which makes 0xA000000.
    EXPECT_EQ(0x8000000u, ints->metaFlags);
    EXPECT_EQ(0x2000000u | 0x8000000u, chars->metaFlags);
    // A buffer uses the fixedBuffer callback of its element's row, not the singleField one.
    EXPECT_EQ(GetTransferKindHandlers(kTransferKindBinaryStreamRead)->rows[15].fixedBuffer, chars->callback);

    const SerializationCommandList references = Build(owner, static_cast<uint32_t>(kTransferKindBinaryStreamRead) | kTransferKindKeyReferencesOnly);
    // The first name is the field whose struct declares the two buffers; it has to stay for them
    // to be reached.
    EXPECT_EQ((std::vector<std::string> { "data", "ints", "chars" }), FieldNames(references));
}

TEST_F(CommandListTest, RowCountFollowsTheIMGUIModule)
{
    {
        // The inner block ends this setting before the real style class is set, so each table is
        // fetched under just one of them.
        ScopedStyleClass imgui(nullptr);
        EXPECT_EQ(kManagedFieldRowCountWithoutIMGUI, GetTransferKindHandlers(kTransferKindBinaryStreamRead)->rows.size());
    }
    ScopedStyleClass imgui(StyleClass());
    const ScriptingTransferHandlerTable& table = *GetTransferKindHandlers(kTransferKindBinaryStreamRead);
    ASSERT_EQ(kManagedFieldRowCountWithIMGUI, table.rows.size());
    // With the module present the style class takes row 31, and its reference mark is what keeps
    // the styles list in a references-only build.
    EXPECT_EQ(StyleClass(), table.rows[31].klass);
    EXPECT_EQ(1u, table.rows[31].holdsObjectReferences);
    EXPECT_EQ(table.rows[1].singleField, table.rows[12].singleField);  // Boolean and Byte
    EXPECT_EQ(table.rows[15].singleField, table.rows[27].singleField); // Char and UInt16
    EXPECT_EQ(0x2000000u, table.rows[15].metaFlags);
    // A null fixedBuffer means that the row offers no callback for buffers of its type.
    EXPECT_EQ(nullptr, table.rows[4].fixedBuffer);
    EXPECT_NE(nullptr, table.rows[0].fixedBuffer);
}

TEST_F(CommandListTest, ConcurrentFirstRequestsShareOneCacheAndLaterOnesReflectNothing)
{
    MonoScriptCache* cache = MonoScriptCache::Build(TestClass("Leaf"), nullptr, 0);
    const SerializationCommandList* lists[2] = {};
    // Each thread writes its own slot of lists and has its own warning variable, so the test
    // itself shares nothing unguarded; the competition is inside the cache.
    std::thread other([&] {
        // The new thread must be attached to the scripting domain before it touches managed
        // classes.
        ScopedThreadAttach attach(GetScriptingDomain());
        uint8_t warning = 0;
        lists[1] = GetSerializationCommandList(cache, kTransferKindBinaryStreamRead, warning);
    });
    uint8_t warning = 0;
    lists[0] = GetSerializationCommandList(cache, kTransferKindBinaryStreamRead, warning);
    // Joining comes before lists[1] is read, as nothing else orders that write with the checks
    // below.
    other.join();
    // Checked first, because two null results would also compare equal.
    ASSERT_NE(nullptr, lists[0]);
    EXPECT_EQ(lists[0], lists[1]);
    // The counter goes up whenever class fields are enumerated, so an unchanged value proves that
    // the later request came from the cache.
    const uint64_t before = orvane_class_field_enumeration_count();
    EXPECT_EQ(lists[0], GetSerializationCommandList(cache, kTransferKindBinaryStreamRead, warning));
    EXPECT_EQ(before, orvane_class_field_enumeration_count());
    EXPECT_EQ(nullptr, GetSerializationCommandList(nullptr, kTransferKindBinaryStreamRead, warning));
    // Released only after the last request, since the calls above still use the cache.
    cache->Release();
}
}
