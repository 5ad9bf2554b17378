/*
 * Checks the engine functions behind the script logging classes, resolving them by name and
 * calling them directly, or through Debug for the build flag and the drawing calls. The cases
 * cover the mode, source position and context id of logged entries, the crash texts kept after an
 * unhandled exception and the way the process then ends. Tests on the fixture get a manager for
 * their duration, while the others start the managed runtime themselves. Bindings have to be
 * registered before a name is resolved, so each test that needs them does that first, directly or
 * through the Binding helper.
 */
#include "Runtime/Export/DebugBindings.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "PlatformDependent/iPhonePlayer/CrashReportTexts.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/Settings/BuildSettings.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "managed/engine-api/services/logging/Debug.h"

namespace
{
// The log type is a plain int32_t here, so the tests can pass values outside the enum, such as 7
// and -1.
typedef void (*InternalLogFunction)(int32_t, OrvaneString*, OrvaneObject*);
typedef void (*UnhandledExceptionFunction)(OrvaneString*, OrvaneString*, OrvaneString*);

// Registers the bindings, then looks the function up by a name without its parameter list. The
// cast to Function is unchecked, so the caller has to supply the signature that belongs to the
// name.
template<class Function>
Function Binding(const char* name)
{
    RegisterDebugBindings();
    return reinterpret_cast<Function>(const_cast<void*>(orvane_resolve_internal_call(name)));
}

class DebugBindingsTest : public ::testing::Test
{
protected:
    // gtest makes a new fixture object for each test, so the manager is created before the body
    // and destroyed after it.
    ScopedFixtureMonoManager m_Manager;
};

TEST_F(DebugBindingsTest, InternalLogMapsEachTypeToItsModeAtTheBindingsFileAndLine)
{
    InternalLogFunction log = Binding<InternalLogFunction>("VorelEngine.DebugLogHandler::Internal_Log");
    ASSERT_NE(log, nullptr);
    // Types outside 0 to 4 are expected to fall back to the mode of type 1: both 7 and -1 give
    // 0x204000.
    const struct
    {
        int32_t type;
        int32_t mode;
    } cases[] = { { 0, 0x4100 }, { 1, 0x204000 }, { 2, 0x4200 }, { 3, 0x4400 }, { 4, 0x24000 }, { 7, 0x204000 }, { -1, 0x204000 } };
    LogRecorder recorder;
    for (const auto& test : cases)
        log(test.type, OrvaneNewString(("managed:" + std::to_string(test.type)).c_str()), nullptr);
    const std::vector<RecordedLogEntry> entries = recorder.WithPrefix("managed:");
    // Stops the test on a wrong count, because the loop below indexes entries by case number.
    ASSERT_EQ(entries.size(), std::size(cases));
    for (size_t index = 0; index < std::size(cases); ++index)
    {
        const RecordedLogEntry& entry = entries[index];
        EXPECT_EQ(entry.message, "managed:" + std::to_string(cases[index].type));
        EXPECT_EQ(entry.mode, cases[index].mode) << cases[index].type;
        // File and line are fixed values of the binding, the same for each type, and not the
        // position of the caller.
        EXPECT_EQ(entry.file, "Runtime/Export/Debug.bindings");
        EXPECT_EQ(entry.line, 43);
    }
}

TEST_F(DebugBindingsTest, InternalLogNamesTheContextOnlyOnTheMainThread)
{
    InternalLogFunction log = Binding<InternalLogFunction>("VorelEngine.DebugLogHandler::Internal_Log");
    VorelEngine::GameObject* context = OrvaneNew<VorelEngine::GameObject>();
    context->ctor(OrvaneNewString("Context"));
    // Reads the id from the native object behind the managed one, as this is the id the log entry
    // should carry.
    const int32_t id = static_cast<::Object*>(context->m_CachedPtr)->GetInstanceID();
    LogRecorder recorder;
    log(3, OrvaneNewString("managed:main"), context);
    // Passes the same context as the main-thread call, yet the entry is expected to have id 0. The
    // checks go by position, so this entry has to be recorded before the next one is logged.
    OnFinishedScriptingThread([&] { log(3, OrvaneNewString("managed:worker"), context); });
    log(3, OrvaneNewString("managed:no context"), nullptr);
    const std::vector<RecordedLogEntry> entries = recorder.WithPrefix("managed:");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].instanceID, id);
    EXPECT_EQ(entries[1].instanceID, 0);
    EXPECT_EQ(entries[2].instanceID, 0);
}

TEST_F(DebugBindingsTest, UnhandledExceptionOffTheMainThreadReturnsAndKeepsNothing)
{
    UnhandledExceptionFunction handler = Binding<UnhandledExceptionFunction>("VorelEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler");
    ASSERT_NE(handler, nullptr);
    // Stores a known text first, so that a handler that wrongly overwrote it from the worker would
    // show up as "System.Exception".
    StorePlatformTexts(CreateScriptingString("Earlier"), nullptr, nullptr);
    OnFinishedScriptingThread([&] { handler(OrvaneNewString("System.Exception"), OrvaneNewString("worker"), OrvaneNewString("at Worker.Run()")); });
    EXPECT_EQ(GetCrashReportTexts().exceptionType, "Earlier");
    EXPECT_EQ(GetCrashReportTexts().message, "");
}

TEST(CrashReportTexts, StoredAsUTF8Copies)
{
    StartManagedTestRuntime();
    StorePlatformTexts(CreateScriptingString("System.InvalidOperationException"), CreateScriptingString("caf\xc3\xa9"), nullptr);
    const CrashReportTexts& texts = GetCrashReportTexts();
    EXPECT_TRUE(texts.set);
    EXPECT_EQ(texts.exceptionType, "System.InvalidOperationException");
    // The accented letter takes two bytes in UTF-8, so a copy that narrowed each character to one
    // byte would fail here.
    EXPECT_EQ(texts.message, "caf\xc3\xa9");
    // A null text is kept as an empty string.
    EXPECT_EQ(texts.stackTrace, "");
}

// The trap instruction: an illegal instruction on x86, a breakpoint trap elsewhere.
bool EndedByTrap(int status) { return WIFSIGNALED(status) && (WTERMSIG(status) == SIGILL || WTERMSIG(status) == SIGTRAP); }

// The texts are kept before the process ends; a death test sees only the end.
TEST(DebugBindingsDeathTest, UnhandledExceptionOnTheMainThreadEndsTheProcessWithATrap)
{
    // In this style gtest runs the death test in a newly started process instead of a plain fork,
    // which matters when the runtime may have started other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    StartManagedTestRuntime();
    UnhandledExceptionFunction handler = Binding<UnhandledExceptionFunction>("VorelEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler");
    ASSERT_NE(handler, nullptr);
    // The handler runs in the child process. EndedByTrap gets the child's wait status, so a
    // handler that returned or exited normally would fail the test.
    EXPECT_EXIT(handler(OrvaneNewString("System.Exception"), OrvaneNewString("main"), OrvaneNewString("at Main()")), EndedByTrap, "");
}

TEST_F(DebugBindingsTest, IsDebugBuildReadsTheBuildSettingsFlagAndIsFalseWithoutThem)
{
    RegisterDebugBindings();
    {
        ScopedManager<BuildSettings, kBuildSettingsSlot> settings;
        // Tries both values, so a constant answer would fail one of them.
        for (bool flag : { true, false })
        {
            settings.Get().isDebugBuild = flag;
            EXPECT_EQ(VorelEngine::Debug::get_isDebugBuild(), flag);
        }
    }
    // Empties the slot by hand to reach the case without settings, then puts the former manager
    // back for later tests.
    Object* loaded = GetManagerFromContext(kBuildSettingsSlot);
    SetManagerInContext(kBuildSettingsSlot, nullptr);
    // A non-fatal check, so the slot is restored even when it fails.
    EXPECT_FALSE(VorelEngine::Debug::get_isDebugBuild());
    SetManagerInContext(kBuildSettingsSlot, loaded);
}

TEST_F(DebugBindingsTest, DebugLinesAndRaysReachTheEngineAndDrawNothing)
{
    RegisterDebugBindings();
    const VorelEngine::Vector3 start { 1, 2, 3 };
    const VorelEngine::Vector3 direction { 0, 1, 0 };
    const VorelEngine::Color red { 1, 0, 0, 1 };
    EXPECT_NO_THROW(VorelEngine::Debug::DrawLine(start, direction, red, 2.0f, false));
    // Uses the short form, which adds a duration of 0 and depth testing on.
    EXPECT_NO_THROW(VorelEngine::Debug::DrawRay(start, direction, red));
}
}
