/*
 * Checks the assembly manager's class look-ups, managed start-up, type tables, stored form and
 * hold on its manager slot. Tests that need loaded assemblies build a ScopedFixtureMonoManager,
 * whose construction runs the start-up, then read what the fixture counted or query the tables.
 * The stored-form tests use bare managers from ProduceMonoManager and hand them back to
 * DestroyMonoManager. Starting and stopping the runtime happens in child processes: a DISABLED_
 * test does the work and prints a result line, and a partner test starts it by name and searches
 * its output for that line.
 */
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>

#include <string>

#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/BaseClasses/Managers/TagManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Runtime/Testing/ChildProcess.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/ScopedCurrentDirectory.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"
#include "Runtime/Testing/TemporaryFolder.h"

namespace
{
struct AssemblyLookup
{
    const char* assembly;
    const char* nameSpace;
    const char* className;
    bool found;
};

class MonoManagerClassLookup : public testing::TestWithParam<AssemblyLookup>
{
};

// A manager is built anew for each row. The name check after the found flag makes sure that a hit
// is the class asked for and not just some non-null handle.
TEST_P(MonoManagerClassLookup, FindsClassesByAssemblyFile)
{
    const AssemblyLookup& lookup = GetParam();
    ScopedFixtureMonoManager manager;
    ScriptingClassPtr klass = FindScriptingClassInAssembly(lookup.assembly, lookup.nameSpace, lookup.className);
    ASSERT_EQ(lookup.found, klass != nullptr);
    if (klass != nullptr)
    {
        EXPECT_STREQ(lookup.className, GetScriptingClassName(klass));
    }
}

// The row without an extension must still hit, through the bare name kept beside the listed one.
// An exact module name is not widened to other modules, so AudioClipPlayable is missed in the core
// module though VorelEngine.dll finds it. Terrain is missed because its module is listed but not
// loaded, and Unlisted.dll because no entry names it.
INSTANTIATE_TEST_SUITE_P(Assemblies, MonoManagerClassLookup,
    testing::Values(AssemblyLookup { "mscorlib.dll", "System", "String", true },
        AssemblyLookup { "VorelEngine.CoreModule.dll", "VorelEngine", "Object", true },
        AssemblyLookup { "VorelEngine.CoreModule", "VorelEngine", "Object", true },
        // The first listed assembly stands for those typed 2 or 4, not for those typed 0.
        AssemblyLookup { "VorelEngine.dll", "VorelEngine", "Object", true },
        AssemblyLookup { "VorelEngine.dll", "VorelEngine.Audio", "AudioClipPlayable", true },
        AssemblyLookup { "VorelEngine.dll", "ScriptingTests", "Plain", false },
        AssemblyLookup { "Assembly-CSharp.dll", "ScriptingTests", "Plain", true },
        AssemblyLookup { "VorelEngine.CoreModule.dll", "VorelEngine.Audio", "AudioClipPlayable", false },
        AssemblyLookup { "VorelEngine.TerrainModule.dll", "VorelEngine", "Terrain", false },
        AssemblyLookup { "Unlisted.dll", "VorelEngine", "Object", false }));

TEST(MonoManager, AwakeFromLoadRunsTheManagedStartUpOnce)
{
    ScopedFixtureMonoManager manager;
    const ManagedModuleFixtureCalls& calls = GetManagedModuleFixtureCalls();
    // The counts are exact, so a skipped step and a repeated one both fail.
    EXPECT_EQ(1, calls.initializeSynchronizationContext);
    EXPECT_EQ(1, calls.registerCatcher);
    EXPECT_EQ(1, calls.setProjectFolder);
    EXPECT_EQ(&manager.Get(), GetMonoManager());
    // Index 1 is checked both ways: it yields the core module's name here, and the image of the
    // managed Object class yields 1 again below.
    EXPECT_EQ(core::string("VorelEngine.CoreModule.dll"), manager.Get().GetAssemblyName(1));
    EXPECT_EQ(core::string(), manager.Get().GetAssemblyName(14));  // the terrain module did not load
    EXPECT_EQ(1, manager.Get().GetAssemblyIndexOfImage(GetScriptingClassImage(GetCoreScriptingClasses().Class(kCoreObject))));
}

TEST(MonoManager, ProjectFolderIsTheCurrentDirectoryWithASlash)
{
    // Declared outside both scopes, so the folder is removed only after the scope that makes it
    // the current directory has ended.
    TemporaryFolder folder;
    {
        // The directory must change before the manager is built, because the project folder is
        // passed on during that construction.
        ScopedCurrentDirectory current(folder.Path());
        ScopedFixtureMonoManager manager;
        EXPECT_EQ(std::string(folder.Path()) + "/", GetManagedModuleFixtureCalls().projectFolder);
    }
    {
        // An empty directory gives an empty project folder, not a lone slash.
        ScopedCurrentDirectory current("");
        ScopedFixtureMonoManager manager;
        EXPECT_EQ("", GetManagedModuleFixtureCalls().projectFolder);
    }
}

TEST(MonoManager, CommonClassesComeFromTheClassLibrary)
{
    // The capture starts before the manager because the class-library look-ups run while the
    // manager is built; started later, it would miss their messages.
    ConsoleCapture console;
    ScopedFixtureMonoManager manager;
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    EXPECT_FALSE(console.Contains("Unable to find corlib")) << console.Text();
    EXPECT_FALSE(console.Contains(" in corlib ")) << console.Text();
    for (ScriptingClassPtr klass : { common.hashtable, common.arrayList, common.iDictionary, common.iList,
             common.fixedBufferAttribute, common.attributeUsageAttribute, common.dateTime, common.iEnumerator })
        EXPECT_NE(klass, nullptr);
    EXPECT_NE(common.iEnumeratorMoveNext, nullptr);
    EXPECT_NE(common.iDisposableDispose, nullptr);
    // From here on handles are compared, not names: a field must hold the very class or image that
    // a separate look-up returns.
    EXPECT_EQ(GetScriptingClassImage(GetCoreScriptingClasses().Class(kCoreObject)), common.coreModuleImage);
    EXPECT_EQ(GetCorlibScriptingClass("System", "String"), common.string);
    EXPECT_EQ(GetCorlibScriptingClass("System", "Int32"), common.int32);
    EXPECT_EQ(GetScriptingArrayClass(common.floatClass, 1), common.floatArray);
    EXPECT_EQ(GetCorlibScriptingClass("System", "Boolean"), common.boolean);
}

// Checks both directions. TagManager resolves forward to the managed Object class, yet that class
// resolves back to Object's own record, because a borrowed class adds no reverse pair. The int
// check shows that a plain value type has a pair too, while String, with no native type, gives
// null.
TEST(MonoManager, NativeTypeTableMapsEachTypeToItsNearestManagedClass)
{
    ScopedFixtureMonoManager manager;
    ScriptingManager& scripting = manager.Get();
    ScriptingClassPtr managedObject = GetCoreScriptingClasses().Class(kCoreObject);
    ScriptingClassPtr managedBehaviour = FindScriptingClassInAssembly("VorelEngine.CoreModule.dll", "VorelEngine", "Behaviour");

    EXPECT_EQ(managedObject, scripting.GetClassForNativeType(&Object::s_TypeRecord));
    EXPECT_EQ(managedBehaviour, scripting.GetClassForNativeType(FindTypeByName("Behaviour", 0)));
    // No managed class of its own: its nearest base's, and no pair back.
    EXPECT_EQ(managedObject, scripting.GetClassForNativeType(FindTypeByName("TagManager", 0)));
    EXPECT_EQ(&Object::s_TypeRecord, scripting.GetNativeTypeForClass(managedObject));
    EXPECT_EQ(FindTypeByName("Behaviour", 0), scripting.GetNativeTypeForClass(managedBehaviour));
    EXPECT_EQ(FindTypeByName("int", 0), scripting.GetNativeTypeForClass(GetCommonScriptingClasses().int32));
    EXPECT_EQ(nullptr, scripting.GetNativeTypeForClass(GetCorlibScriptingClass("System", "String")));
}

TEST(MonoManager, StoredFieldsRoundTrip)
{
    MonoManager* written = ProduceMonoManager();
    FillFixtureAssemblyList(*written);
    // A reference with instance ID 0 still counts as an entry, so the list must come back with one
    // element.
    written->m_Scripts.push_back(PPtr<MonoScript>(InstanceID(0)));
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(*written);
    DestroyMonoManager(written);

    MonoManager* read = ProduceMonoManager();
    ASSERT_TRUE(ReadBinaryBytes(*read, bytes));
    // The comparison needs a newly filled manager because the written one is already destroyed.
    MonoManager* expected = ProduceMonoManager();
    FillFixtureAssemblyList(*expected);
    EXPECT_EQ(1u, read->m_Scripts.size());
    // Stops the test on a mismatch, as the loop indexes both name lists up to the read size.
    ASSERT_EQ(expected->m_AssemblyNames.size(), read->m_AssemblyNames.size());
    for (size_t index = 0; index < read->m_AssemblyNames.size(); ++index)
    {
        EXPECT_EQ(expected->m_AssemblyNames[index], read->m_AssemblyNames[index]);
        EXPECT_EQ(expected->m_AssemblyTypes[index], read->m_AssemblyTypes[index]);
    }
    EXPECT_EQ(0u, bytes.size() % 4);
    DestroyMonoManager(expected);
    DestroyMonoManager(read);
}

TEST(MonoManager, StoredFormIsScriptsNamesThenAlignedTypes)
{
    MonoManager* manager = ProduceMonoManager();
    manager->m_AssemblyNames.push_back(core::string("abc"));
    manager->m_AssemblyTypes.push_back(7);
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(*manager);
    DestroyMonoManager(manager);
    // Six little-endian words, 24 bytes: script count 0, name count 1, name length 3, 'abc' with
    // one zero byte of padding, type count 1, type 7. Without the padding the type count would
    // start at offset 15 instead of 16.
    const uint8_t expected[] = { 0, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c', 0, 1, 0, 0, 0, 7, 0, 0, 0 };
    // The sizes must agree first, or memcmp could read past the shorter buffer.
    ASSERT_EQ(sizeof(expected), bytes.size());
    EXPECT_EQ(0, memcmp(expected, bytes.data(), sizeof(expected)));
}

TEST(MonoManager, TypeTreeNamesTheStoredContainersAndReadsBack)
{
    MonoManager* written = ProduceMonoManager();
    FillFixtureAssemblyList(*written);
    written->m_Scripts.push_back(PPtr<MonoScript>(InstanceID(0)));
    TypeTree tree;
    BuildTypeTree(*written, tree);
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(*written);
    DestroyMonoManager(written);

    std::string fields;
    // Joins the root's direct children only, in tree order. A space follows each one, hence the
    // trailing space in the expected text.
    for (TypeTreeIterator field = tree.Root().Children(); !field.IsNull(); field = field.Next())
        fields += std::string(field.Name()) + ":" + field.Type() + " ";
    EXPECT_EQ("m_Scripts:set m_AssemblyNames:vector m_AssemblyTypes:vector ", fields);

    MonoManager* read = ProduceMonoManager();
    // The bytes are read with the tree that describes them, so a tree that disagrees with the
    // written layout shows up as a failed read or wrong values.
    EXPECT_TRUE(ReadConvertingBytes(*read, bytes, tree));
    EXPECT_EQ(1u, read->m_Scripts.size());
    EXPECT_EQ(core::string("VorelEngine.CoreModule.dll"), read->m_AssemblyNames[1]);
    EXPECT_EQ(4, read->m_AssemblyTypes[2]);
    DestroyMonoManager(read);
}

TEST(MonoManager, SlotFiveHoldsTheLatestManagerUntilItIsDestroyed)
{
    MonoManager* manager = ProduceMonoManager();
    EXPECT_EQ(manager, GetMonoManager());
    EXPECT_EQ(manager, GetScriptingManager());
    DestroyMonoManager(manager);
    // Destroying the holder empties the slot, and a class look-up then returns null because there
    // is no manager to ask.
    EXPECT_EQ(nullptr, GetMonoManager());
    EXPECT_EQ(nullptr, FindScriptingClassInAssembly("VorelEngine.CoreModule.dll", "VorelEngine", "Object"));
}

// A fresh process, whose runtime has not started yet.
TEST(MonoManager, DISABLED_ChildStartsAndStopsTheRuntime)
{
    const bool before = orvane_domain_get() != nullptr;
    const char* arguments[] = { "" };
    const bool started = MonoManager::InitializeScriptingRuntime("Data/Managed", "Data/Managed", 1, arguments);
    const bool running = orvane_domain_get() != nullptr;
    MonoManager::ShutdownScriptingRuntime();
    // The parent test searches for this text literally, so its wording and order must stay in step
    // with the string there. The flags print as 0 or 1.
    printf("before=%d started=%d running=%d after=%d\n", before, started, running, orvane_domain_get() != nullptr);
}

// A fresh process whose data folder holds a damaged metadata file: the runtime's report reaches
// the engine's log.
TEST(MonoManager, DISABLED_ChildReportsADamagedMetadataFileThroughTheLog)
{
    TemporaryFolder data;
    std::filesystem::create_directories(data.Path() + "/Metadata");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the runtime starts.
    std::ofstream(data.Path() + "/Metadata/global-metadata.dat") << "not metadata";
    const char* arguments[] = { "" };
    // Lives outside the capture's scope so that the result is printed after the capture has ended,
    // where the parent can find it in the child's output.
    bool reported = false;
    {
        ConsoleCapture console;
        MonoManager::InitializeScriptingRuntime(data.Path().c_str(), data.Path().c_str(), 1, arguments);
        reported = console.Contains("global-metadata.dat");
        MonoManager::ShutdownScriptingRuntime();
    }
    printf("reported=%d\n", reported);
}

TEST(MonoManager, InitializeScriptingRuntimeStartsTheRootDomainAndShutdownStopsIt)
{
    // Keeps a child process from starting children of its own if this test is run there.
    if (IsChildTestProcess())
        return;
    // The DISABLED_ prefix keeps the child's body out of ordinary runs, so it has to be started by
    // its full name.
    ChildProcessResult child = RunTestInChildProcess("MonoManager.DISABLED_ChildStartsAndStopsTheRuntime");
    EXPECT_EQ(0, child.exitCode) << child.output;
    EXPECT_NE(std::string::npos, child.output.find("before=0 started=1 running=1 after=0")) << child.output;
}

TEST(MonoManager, RuntimeReportsGoToTheEngineLog)
{
    if (IsChildTestProcess())
        return;
    ChildProcessResult child = RunTestInChildProcess("MonoManager.DISABLED_ChildReportsADamagedMetadataFileThroughTheLog");
    EXPECT_EQ(0, child.exitCode) << child.output;
    EXPECT_NE(std::string::npos, child.output.find("reported=1")) << child.output;
}
}
