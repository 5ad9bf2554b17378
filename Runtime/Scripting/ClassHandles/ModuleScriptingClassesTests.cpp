#include <gtest/gtest.h>

#include <thread>

#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"

namespace
{
TEST(ModuleScriptingClasses, TableIsBuiltOnFirstUseAndThenAtEverySetUp)
{
    {
        ScopedFixtureMonoManager manager;
        // Nothing in these tests asks for the navigation table.
        EXPECT_EQ(nullptr, PeekAIScriptingClasses());

        const AudioScriptingClasses& audio = GetAudioScriptingClasses();
        EXPECT_EQ(&audio, PeekAudioScriptingClasses());
        for (uint32_t slot = 0; slot < AudioScriptingClasses::kSlotCount; ++slot)
            EXPECT_NE(nullptr, audio.handles[slot]) << slot;
        EXPECT_STREQ("InvokeOnAudioSourcePlay", GetScriptingMethodName(audio.Method(7)));
    }
    EXPECT_EQ(nullptr, PeekAudioScriptingClasses());
    {
        ScopedFixtureMonoManager manager;
        ASSERT_NE(nullptr, PeekAudioScriptingClasses());
        EXPECT_NE(nullptr, PeekAudioScriptingClasses()->Class(0));
        EXPECT_EQ(nullptr, PeekAIScriptingClasses());
    }
    EXPECT_EQ(nullptr, PeekAudioScriptingClasses());
}

TEST(ModuleScriptingClasses, OnlyReportedMissingEntriesAreLogged)
{
    ScopedFixtureMonoManager manager;
    ConsoleCapture console;
    const XRScriptingClasses& xr = GetXRScriptingClasses();
    EXPECT_TRUE(console.Contains("Unable to find type [VorelEngine.XRModule.dll]VorelEngine.XR.InputTracking")) << console.Text();
    EXPECT_FALSE(console.Contains("XRExampleSubsystem"));
    EXPECT_EQ(nullptr, xr.handles[21]);  // XRExampleSubsystem, quiet
    EXPECT_EQ(nullptr, xr.handles[39]);  // InputTracking
    EXPECT_NE(nullptr, xr.handles[0]);
}

TEST(ModuleScriptingClasses, InvocationHandsOverItsArgument)
{
    ScopedFixtureMonoManager manager;
    ScriptingExceptionPtr exception = nullptr;
    InvokeAudioSettingsOnAudioConfigurationChanged(true, &exception);
    EXPECT_EQ(nullptr, exception);
    EXPECT_EQ(1, GetManagedModuleFixtureCalls().audioConfigurationChanged);
    EXPECT_TRUE(GetManagedModuleFixtureCalls().lastDeviceWasChanged);
}

TEST(ModuleScriptingClasses, OnlyTheMainThreadBuildsATable)
{
    ScopedFixtureMonoManager manager;
    ASSERT_EQ(nullptr, PeekAIScriptingClasses());
    LogRecorder log;
    const AIScriptingClasses* seenByWorker = nullptr;
    std::thread([&] { seenByWorker = &GetAIScriptingClasses(); }).join();
    EXPECT_EQ(nullptr, PeekAIScriptingClasses()) << "no build without a lock off the main thread";
    for (uint32_t slot = 0; slot < AIScriptingClasses::kSlotCount; ++slot)
        EXPECT_EQ(nullptr, seenByWorker->handles[slot]) << slot;
    EXPECT_EQ(log.WithPrefix("Scripting class handles were first asked for off the main thread").size(), 1u);

    const AIScriptingClasses& built = GetAIScriptingClasses();
    EXPECT_EQ(&built, PeekAIScriptingClasses());
    EXPECT_NE(nullptr, built.handles[0]);
}
}
