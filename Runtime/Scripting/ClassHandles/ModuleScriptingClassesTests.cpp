/*
 * Drives class-handle tables through scripting managers built on a managed fixture, checking when
 * a table exists, which failed look-ups are logged and that an invocation reaches managed code. A
 * table's registration outlives the manager it was made under, so what one test asks for changes
 * what later tests in the same process find. The two tests that need an untouched process
 * therefore carry gtest's DISABLED_ prefix, which keeps them out of a normal run, and the last two
 * tests start them by name in child processes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Testing/ChildProcess.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"

namespace
{
// A table once built is built again at every later set-up of the process, so the tests that need
// the navigation table never asked for run in a process of their own.
TEST(ModuleScriptingClasses, DISABLED_ChildTableIsBuiltOnFirstUseAndThenAtEverySetUp)
{
    {
        // The manager's scope stands for one domain: its constructor runs the set-up callbacks and
        // its destructor the tear-down ones, so the checks after each closing brace see freed
        // tables.
        ScopedFixtureMonoManager manager;
        // Nothing in these tests asks for the navigation table.
        EXPECT_EQ(nullptr, PeekAIScriptingClasses());

        // First use, so this call both builds the table and registers its callbacks. The reference
        // dangles once the manager goes out of scope.
        const AudioScriptingClasses& audio = GetAudioScriptingClasses();
        EXPECT_EQ(&audio, PeekAudioScriptingClasses());
        for (uint32_t slot = 0; slot < AudioScriptingClasses::kSlotCount; ++slot)
            EXPECT_NE(nullptr, audio.handles[slot]) << slot;
        EXPECT_STREQ("InvokeOnAudioSourcePlay", GetScriptingMethodName(audio.Method(7)));
    }
    EXPECT_EQ(nullptr, PeekAudioScriptingClasses());
    {
        ScopedFixtureMonoManager manager;
        // No getter has run under this second manager, so a table found here can only come from
        // the callback registered under the first one. ASSERT stops the test before the next line
        // would read through null.
        ASSERT_NE(nullptr, PeekAudioScriptingClasses());
        EXPECT_NE(nullptr, PeekAudioScriptingClasses()->Class(0));
        EXPECT_EQ(nullptr, PeekAIScriptingClasses());
    }
    EXPECT_EQ(nullptr, PeekAudioScriptingClasses());
}

TEST(ModuleScriptingClasses, OnlyReportedMissingEntriesAreLogged)
{
    // The set-up here runs before the capture starts. The test thus relies on nothing earlier in
    // the process having asked for the XR table, or its misses would be logged too soon to be
    // captured.
    ScopedFixtureMonoManager manager;
    ConsoleCapture console;
    const XRScriptingClasses& xr = GetXRScriptingClasses();
    // The second call finds the record and does no look-ups, so it must add no second message.
    GetXRScriptingClasses();
    const std::string missing = "Unable to find type [VorelEngine.XRModule.dll]VorelEngine.XR.InputTracking";
    const std::string& text = console.Text();
    const size_t first = text.find(missing);
    EXPECT_NE(first, std::string::npos) << text;
    // Searching from first + 1 finds only a repeat. Had the first search failed, npos + 1 wraps to
    // 0 and this check passes, leaving the failure to the one above.
    EXPECT_EQ(text.find(missing, first + 1), std::string::npos) << "reported once, when the table is built: " << text;
    EXPECT_FALSE(console.Contains("XRExampleSubsystem"));
    EXPECT_EQ(nullptr, xr.handles[21]);  // XRExampleSubsystem, quiet
    EXPECT_EQ(nullptr, xr.handles[39]);  // InputTracking
    // A resolved slot shows that the two nulls are misses of single entries, not of the whole
    // assembly.
    EXPECT_NE(nullptr, xr.handles[0]);
}

// The fixture makes up every class the engine API lacks, so a reported entry whose class only the
// fixture has would be reported missing by the player when its module builds the table.
TEST(ModuleScriptingClasses, EveryReportedEntryHasAnEngineApiClass)
{
    ScopedFixtureMonoManager manager;
    std::string missing;
    // Walks the descriptions only, so no table is built or registered by this test.
    for (uint32_t table = 0; table < GetModuleScriptingClassesDescCount(); ++table)
    {
        const ScriptingClassTableDesc& desc = GetModuleScriptingClassesDesc(table);
        for (uint32_t slot = 0; slot < desc.slotCount; ++slot)
        {
            const ScriptingClassTableSlot& entry = desc.slots[slot];
            const std::string_view className(entry.className);
            // "Outer/Inner" is cut to "Outer"; without a slash, find gives npos and substr keeps
            // the whole name.
            const std::string topLevel(className.substr(0, className.find('/')));
            // The engine API has no XR classes: the game makes no XR subsystem, so nothing builds that table.
            if (entry.quiet || std::strcmp(desc.assemblyFile, "VorelEngine.XRModule.dll") == 0)
                continue;
            // The method look-up takes the full nested name, unlike the class check, and a class
            // entry passes on the class check alone.
            const bool found = HasEngineApiClass(desc.assemblyFile, entry.nameSpace, topLevel.c_str())
                && (entry.methodName == nullptr || FindScriptingMethod(desc.assemblyFile, entry.nameSpace, entry.className, entry.methodName) != nullptr);
            if (!found)
                missing += std::string("[") + desc.assemblyFile + "]" + entry.nameSpace + "." + entry.className + (entry.methodName != nullptr ? std::string(".") + entry.methodName : "") + "\n";
        }
    }
    // Misses are gathered into one string so that a single failure lists them all.
    EXPECT_EQ("", missing);
}

TEST(ModuleScriptingClasses, InvocationHandsOverItsArgument)
{
    ScopedFixtureMonoManager manager;
    ScriptingExceptionPtr exception = nullptr;
    InvokeAudioSettingsOnAudioConfigurationChanged(true, &exception);
    EXPECT_EQ(nullptr, exception);
    // A method whose look-up failed is skipped and leaves the exception null as well, so only the
    // fixture's count proves that the call happened.
    EXPECT_EQ(1, GetManagedModuleFixtureCalls().audioConfigurationChanged);
    EXPECT_TRUE(GetManagedModuleFixtureCalls().lastDeviceWasChanged);
}

TEST(ModuleScriptingClasses, DISABLED_ChildOnlyTheMainThreadBuildsATable)
{
    ScopedFixtureMonoManager manager;
    // With a table already present the worker would simply be given it, and the path under test
    // would not run.
    ASSERT_EQ(nullptr, PeekAIScriptingClasses());
    LogRecorder log;
    const AIScriptingClasses* seenByWorker = nullptr;
    // The join comes before the checks, so seenByWorker is read without a race.
    std::thread([&] { seenByWorker = &GetAIScriptingClasses(); }).join();
    EXPECT_EQ(nullptr, PeekAIScriptingClasses()) << "no build without a lock off the main thread";
    for (uint32_t slot = 0; slot < AIScriptingClasses::kSlotCount; ++slot)
        EXPECT_EQ(nullptr, seenByWorker->handles[slot]) << slot;
    EXPECT_EQ(log.WithPrefix("Scripting class handles were first asked for off the main thread").size(), 1u);

    // The worker's attempt stored nothing in the record, so the main thread's first call still
    // builds it.
    const AIScriptingClasses& built = GetAIScriptingClasses();
    EXPECT_EQ(&built, PeekAIScriptingClasses());
    EXPECT_NE(nullptr, built.handles[0]);
}

TEST(ModuleScriptingClasses, TableIsBuiltOnFirstUseAndThenAtEverySetUp)
{
    const ChildProcessResult child = RunTestInChildProcess("ModuleScriptingClasses.DISABLED_ChildTableIsBuiltOnFirstUseAndThenAtEverySetUp");
    EXPECT_EQ(child.exitCode, 0) << child.output;
    // gtest can exit with 0 when a filter matches no test, so the exit code alone would hide a
    // renamed child; the summary line proves that one test ran.
    EXPECT_NE(child.output.find("[  PASSED  ] 1 test."), std::string::npos) << child.output;
}

TEST(ModuleScriptingClasses, OnlyTheMainThreadBuildsATable)
{
    const ChildProcessResult child = RunTestInChildProcess("ModuleScriptingClasses.DISABLED_ChildOnlyTheMainThreadBuildsATable");
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_NE(child.output.find("[  PASSED  ] 1 test."), std::string::npos) << child.output;
}
}
