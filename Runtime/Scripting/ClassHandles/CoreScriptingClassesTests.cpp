/*
 * Exercises the core module's handle table and its invocation wrappers against a fixture scripting
 * domain. Most tests start a ScopedFixtureMonoManager, take the record through the getter or the
 * peek, and compare handles, names or recorded managed calls. The place of the ConsoleCapture
 * matters: made before the manager it also sees what start-up prints, made after it sees only the
 * step under test. The record is shared by the whole process, so a test that builds, frees or
 * edits it acts on the same table the wrappers read.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"

namespace
{
size_t CountOccurrences(const std::string& text, const char* what)
{
    // The search resumes one character after each hit, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

TEST(CoreScriptingClasses, BuildFillsEverySlotAndLeavesTheQuietGapUnreported)
{
    ScopedFixtureMonoManager manager;
    // Created after the manager so that the text holds only the misses reported by the explicit
    // rebuild below.
    ConsoleCapture console;
    BuildCoreScriptingClasses();
    const CoreScriptingClasses& classes = GetCoreScriptingClasses();

    EXPECT_EQ(0u, CountOccurrences(console.Text(), "Unable to find")) << console.Text();
    // Compares both ways: slot 32, kCoreBoneWeight, has to be null and the other 317 have to be
    // filled. A newly added entry that the fixture cannot resolve fails here with its slot number.
    for (uint32_t slot = 0; slot < kCoreScriptingClassCount; ++slot)
        EXPECT_EQ(slot == kCoreBoneWeight, classes.handles[slot] == nullptr) << "slot " << slot;
    EXPECT_STREQ("LocalNotification", GetScriptingClassName(classes.Class(kCoreLocalNotification)));
}

TEST(CoreScriptingClasses, ManagerStartFindsTheNotificationRecords)
{
    // Has to come before the manager, because the look-ups under test run while the manager
    // starts.
    ConsoleCapture console;
    ScopedFixtureMonoManager manager;
    EXPECT_EQ(0u, CountOccurrences(console.Text(), "Unable to find")) << console.Text();
}

TEST(CoreScriptingClasses, TableBuiltBeforeTheAssembliesLoadIsBuiltAgainAtManagerStart)
{
    {
        // With no assemblies loaded the build reports its misses, and this capture keeps them out
        // of the test output. Its scope ends before the manager starts.
        ConsoleCapture everyEntryMissing;
        EXPECT_EQ(nullptr, GetCoreScriptingClasses().Class(kCoreObject));
    }
    ScopedFixtureMonoManager manager;
    // Peek never builds, so a non-null result shows that manager start left a record behind; the
    // getter would make one itself and prove nothing.
    ASSERT_NE(nullptr, PeekCoreScriptingClasses());
    EXPECT_NE(nullptr, PeekCoreScriptingClasses()->Class(kCoreObject));
}

TEST(CoreScriptingClasses, SlotsHoldTheirEntriesInOrder)
{
    ScopedFixtureMonoManager manager;
    const CoreScriptingClasses& classes = GetCoreScriptingClasses();
    struct ClassSlot
    {
        uint32_t slot;
        const char* name;
        int32_t declaringSlot;  // -1 for top-level classes
    };
    // Samples both ends of the table, 0 and 317, and nested classes between them. An entry
    // inserted or dropped in the middle shifts the later slots and shows up as a wrong name.
    const ClassSlot classSlots[] = {
        { 0, "Allocator", -1 },
        { 70, "EarlyUpdate", -1 },
        { 71, "ClearIntermediateRenderers", 70 },
        { 104, "XRUpdate", 70 },
        { 106, "AudioFixedUpdate", 105 },
        { 176, "MultiplayerNetworkUpdate", 166 },
        { 193, "ScriptRunDelayedTasks", 189 },
        { kCoreMonoBehaviour, "MonoBehaviour", -1 },
        { kCoreObject, "Object", -1 },
        { 317, "YieldInstruction", -1 },
    };
    for (const ClassSlot& expected : classSlots)
    {
        ScriptingClassPtr klass = classes.Class(expected.slot);
        ASSERT_NE(nullptr, klass) << expected.slot;
        EXPECT_STREQ(expected.name, GetScriptingClassName(klass)) << expected.slot;
        // For a nested class the declaring handle must be the very one stored in the parent's
        // slot, as with 71 inside 70; for a top-level class the expected value is null.
        ScriptingClassPtr declaring = expected.declaringSlot < 0 ? nullptr : classes.Class(static_cast<uint32_t>(expected.declaringSlot));
        EXPECT_EQ(declaring, GetScriptingClassDeclaringClass(klass)) << expected.slot;
    }
    // These go through the named constants, so they tie the enum's numbers to the table's order,
    // which the compiler does not check.
    const std::pair<uint32_t, const char*> methodSlots[] = {
        { kCoreApplicationWantsToQuit, "Internal_ApplicationWantsToQuit" },
        { kCoreIsLightmapBakeTypeSupportedByRef, "IsLightmapBakeTypeSupportedByRef" },
        { kCoreStackTraceUtilitySetProjectFolder, "SetProjectFolder" },
        { kCoreSynchronizationContextInitialize, "InitializeSynchronizationContext" },
    };
    for (const auto& [slot, name] : methodSlots)
    {
        ASSERT_NE(nullptr, classes.Method(slot)) << slot;
        EXPECT_STREQ(name, GetScriptingMethodName(classes.Method(slot))) << slot;
    }
}

// The fixture makes up every class the engine API lacks, so a reported entry whose class only the
// fixture has would be reported missing by the player.
TEST(CoreScriptingClasses, EveryReportedEntryHasAnEngineApiClass)
{
    ScopedFixtureMonoManager manager;
    const ScriptingClassTableDesc& desc = GetCoreScriptingClassesDesc();
    const CoreScriptingClasses& classes = GetCoreScriptingClasses();
    // Gathers the failing entries in one string, so a single run lists them all instead of
    // stopping at the first.
    std::string missing;
    for (uint32_t slot = 0; slot < desc.slotCount; ++slot)
    {
        const ScriptingClassTableSlot& entry = desc.slots[slot];
        if (entry.quiet)
            continue;
        const std::string_view className(entry.className);
        // A nested name such as "Outer/Inner" is cut to "Outer". Without a slash, find gives npos
        // and substr keeps the whole name.
        const std::string topLevel(className.substr(0, className.find('/')));
        if (!HasEngineApiClass(desc.assemblyFile, entry.nameSpace, topLevel.c_str()) || classes.handles[slot] == nullptr)
            missing += std::string(entry.nameSpace) + "." + entry.className + (entry.methodName != nullptr ? std::string(".") + entry.methodName : "") + "\n";
    }
    EXPECT_EQ("", missing);
}

TEST(CoreScriptingClasses, DomainTearDownFreesTheRecordAndSetUpBuildsOne)
{
    ScopedFixtureMonoManager manager;
    CoreScriptingClasses& first = GetCoreScriptingClasses();
    EXPECT_EQ(&first, &GetCoreScriptingClasses());

    CommonScriptingClasses common {};
    // Ends the life of the record behind `first`, which must not be used from here on.
    CleanupCommonScriptingClasses(common);
    EXPECT_EQ(nullptr, PeekCoreScriptingClasses());
    SetupCommonScriptingClasses(common);
    ASSERT_NE(nullptr, PeekCoreScriptingClasses());
    EXPECT_NE(nullptr, PeekCoreScriptingClasses()->Class(kCoreObject));
    EXPECT_EQ(GetScriptingClassImage(PeekCoreScriptingClasses()->Class(kCoreObject)), common.coreModuleImage);
}

// One row of the quit test: what the managed handler does, whether the caller passes an exception
// slot, and the answer and logging expected from that pair.
struct QuitCase
{
    FixtureQuitAnswer answer;
    bool callerSlot;
    bool expectedResult;
    bool expectedLogged;
};

class ApplicationWantsToQuit : public testing::TestWithParam<QuitCase>
{
};

TEST_P(ApplicationWantsToQuit, AnswersTrueOnlyForAManagedTrueWithoutException)
{
    const QuitCase& quit = GetParam();
    ScopedFixtureMonoManager manager;
    GetManagedModuleFixtureCalls().quitAnswer = quit.answer;
    ConsoleCapture console;
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(quit.expectedResult, InvokeApplicationWantsToQuit(quit.callerSlot ? &exception : nullptr));
    // Only a throwing handler combined with a caller's slot may fill the slot; without a slot the
    // same exception has to appear in the console instead.
    EXPECT_EQ(quit.callerSlot && quit.answer == kFixtureQuitThrows, exception != nullptr);
    // A logged managed exception's entry names no file.
    EXPECT_EQ(quit.expectedLogged, console.Contains("currently not available on orvane")) << console.Text();
}

INSTANTIATE_TEST_SUITE_P(Answers, ApplicationWantsToQuit,
    testing::Values(QuitCase { kFixtureQuitYes, false, true, false }, QuitCase { kFixtureQuitNo, true, false, false },
        QuitCase { kFixtureQuitThrows, true, false, false }, QuitCase { kFixtureQuitThrows, false, false, true }));

TEST(CoreScriptingClasses, InvocationThroughAMissingMethodIsSkipped)
{
    ScopedFixtureMonoManager manager;
    // Clearing the handles in the live record imitates a failed look-up, since the wrappers read
    // their method from this same table.
    GetCoreScriptingClasses().handles[kCoreApplicationWantsToQuit] = nullptr;
    GetCoreScriptingClasses().handles[kCoreSynchronizationContextExecuteTasks] = nullptr;
    ConsoleCapture console;
    // Any non-null address will do. Starting from a filled slot shows that the skipped call resets
    // it to null rather than leaving it alone.
    ScriptingExceptionPtr exception = reinterpret_cast<ScriptingExceptionPtr>(&console);
    EXPECT_FALSE(InvokeApplicationWantsToQuit(&exception));
    EXPECT_EQ(nullptr, exception);
    VorelSynchronizationContextProxy::ExecuteTasks();
    EXPECT_EQ(0, GetManagedModuleFixtureCalls().executeTasks);
    EXPECT_EQ("", console.Text());
}

TEST(CoreScriptingClasses, InvocationsPassTheirArguments)
{
    ScopedFixtureMonoManager manager;
    VorelSynchronizationContextProxy::ExecuteTasks();
    EXPECT_EQ(1, GetManagedModuleFixtureCalls().executeTasks);
    // The engine API's default features support bake types 1, 2 and 4.
    for (const auto& [bakeType, expected] : { std::pair { 4, true }, std::pair { 8, false } })
    {
        // Starts as the opposite of the expected answer, so the check passes only if the managed
        // method really wrote through the pointer: type 4 starts false, type 8 starts true.
        bool supported = !expected;
        InvokeIsLightmapBakeTypeSupportedByRef(bakeType, &supported);
        EXPECT_EQ(expected, supported) << bakeType;
    }
}
}
