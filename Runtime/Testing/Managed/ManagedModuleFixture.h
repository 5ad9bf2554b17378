#pragma once

// Test assemblies with every class and method that the class-handle tables and the proxies look
// up, except for a few gaps the tests rely on: "VorelEngine.CoreModule.dll" lacks
// VorelEngine.BoneWeight, "VorelEngine.XRModule.dll" lacks
// InputTracking and XRExampleSubsystem, and "VorelEngine.TerrainModule.dll" does not exist. The
// methods engine code invokes record their calls here; all others do nothing, except the log
// listener dispatch and the exception text extraction, which run the engine API's own code. The
// fixture is made of the engine API's classes, so it is built beside them
// (managed/engine-api/testing/ManagedModuleFixture.cpp); engine tests see only this header.
#include <cstdint>
#include <string>
#include <vector>

class MonoManager;

// The answer of the quit-veto listener that every ScopedFixtureMonoManager gives the engine API's
// Application, beside a low-memory and a quitting listener that count their calls.
enum FixtureQuitAnswer
{
    kFixtureQuitYes,
    kFixtureQuitNo,
    kFixtureQuitThrows,  // raises an object that is no exception, so it escapes the quit request
};

struct ManagedModuleFixtureCalls
{
    int32_t initializeSynchronizationContext = 0;
    int32_t executeTasks = 0;
    int32_t registerCatcher = 0;
    int32_t setProjectFolder = 0;
    std::string projectFolder;
    FixtureQuitAnswer quitAnswer = kFixtureQuitYes;
    int32_t audioConfigurationChanged = 0;   // heard by a listener of AudioSettings.OnAudioConfigurationChanged
    bool lastDeviceWasChanged = false;
    std::string managedStackTrace;      // StackTraceUtility.ExtractStackTrace's answer; empty answers null
    bool exceptionTextThrows = false;   // StackTraceUtility.ExtractStringFromExceptionInternal raises
    int32_t exceptionTextCalls = 0;
    int32_t callLowMemory = 0;          // Application.CallLowMemory
    int32_t applicationQuit = 0;        // Application.Internal_ApplicationQuit
    // What a listener of the engine API's AnalyticsSessionInfo hears, one line each:
    // "state id elapsed changed".
    std::vector<std::string> sessionStateCalls;
    // Internal_SubsystemInstances.Internal_ClearManagedInstances and
    // Internal_SubsystemDescriptors.Internal_ClearManagedDescriptors, by method name; tests may
    // add lines of their own between them.
    std::vector<std::string> xrSubsystemCalls;
};

// Reset by every ScopedFixtureMonoManager.
ManagedModuleFixtureCalls& GetManagedModuleFixtureCalls();

// Whether a top-level class of that name is registered by the engine API itself, not made up by
// the fixture. The fixture also stands in for a few engine API classes to record calls to them.
bool HasEngineApiClass(const char* image, const char* nameSpace, const char* name);

// Assembly files and type words of the fixture's manager, in load order: "VorelEngine.dll" first
// (typed 0), the module assemblies (typed 2, the audio module 4), the engine API's analytics
// script assemblies and "Assembly-CSharp.dll" (typed 0).
void FillFixtureAssemblyList(MonoManager& manager);

// A scripting manager over the fixture's assemblies, awoken as after loading: class tables,
// proxies and the native-type table are set up for its lifetime and torn down with it.
// moreAssemblies (typed 0) follow the fixture's own, such as the game's and the UI package's.
class ScopedFixtureMonoManager
{
public:
    explicit ScopedFixtureMonoManager(const std::vector<const char*>& moreAssemblies = {});
    ~ScopedFixtureMonoManager();
    ScopedFixtureMonoManager(const ScopedFixtureMonoManager&) = delete;
    ScopedFixtureMonoManager& operator=(const ScopedFixtureMonoManager&) = delete;

    MonoManager& Get() { return *m_Manager; }

private:
    MonoManager* m_Manager;
};

// The stand-in render pipeline asset, "FixturePipelines.PipelineAsset" of "Assembly-CSharp.dll",
// a script component class: the pipeline it makes counts each render and hands it to the
// listener (the context's address and the native objects of the cameras, in order), then raises
// an InvalidOperationException when raise is set.
typedef void (*FixturePipelineListener)(intptr_t context, const std::vector<void*>& cameras);
struct FixturePipelineCalls
{
    int32_t renders = 0;
    FixturePipelineListener listener = nullptr;
    bool raise = false;
};
FixturePipelineCalls& GetFixturePipelineCalls();
// Forgets the pipeline the managed render pipeline manager made and resets the calls.
void ResetFixturePipeline();

// An unconnected MonoManager in slot 5, destroyed at the end of the scope.
MonoManager* ProduceMonoManager();
void DestroyMonoManager(MonoManager* manager);

