// The hub scene of the game, as the data builder writes it from Content/ after the title, loaded
// from its Data folder as the player's first scene and stepped to the end of its first frame (awake, the
// components' set-ups and one update), beside reading the same level and shared-assets bytes from
// disk. The load must end within the next frame and well inside 50 ms. A resumed game's load (the
// saved area above 0: the director's set-up saves every bulk slot and flushes the preference file)
// must stay within 1.5 times the new game's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Benchmarks/ManagedBenchmarkSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/Settings/BuildSettings.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/Resources/PreloadData.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Testing/ScopedCurrentDirectory.h"
#include "Platform/iOS/System/Sandbox.h"
#include "Platform/iOS/Foundation/UserDefaults.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Tools/DataBuilder/Builtin/BuiltinContentWriter.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "managed/game/story-director/StoryGlobals.h"
#include "managed/game/testing/GameFrameClock.h"

namespace
{
const double kLimitMilliseconds = 50.0;
const double kResumedLoadLimit = 1.5;  // times the new game's load

struct LoadFixture
{
    TemporaryFolder folder;
    ScopedCurrentDirectory directory { folder.Path() };  // the player names scene files relative to its Data folder
    DataFolderWriter writer { folder.Path() };
    BuildSettings* build = nullptr;
    Object* previousBuild = nullptr;
    GameFrameClock* clock = nullptr;
};

LoadFixture* s_Fixture = nullptr;

template<class T>
T* Produce()
{
    return static_cast<T*>(Object::Produce(&T::s_TypeRecord, &T::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
}

const int32_t kHubIndex = 1;

// Scene 0 is the title, whose shared assets hold the mixer the hub's sources play through; scene 1
// is the hub; with the default resources their objects refer to.
bool WriteHub(LoadFixture& fixture)
{
    BuiltinContent builtin;
    std::string error;
    std::vector<Object*> made;
    SceneTextSharedAssets earlier;
    bool written = builtin.Make(VOREL_CONTENT_FOLDER, error) && fixture.writer.WriteDefaultResources(builtin.GetObjects());
    const char* const scenes[] = { VOREL_CONTENT_FOLDER "/Scenes/Title.txt", VOREL_CONTENT_FOLDER "/Scenes/Stage03.txt" };
    for (int32_t index = 0; index <= kHubIndex && written; ++index)
    {
        std::vector<DataFolderObject> level;
        PreloadData* preload = Produce<PreloadData>();
        made.push_back(preload);
        std::vector<DataFolderObject> shared { { 1, preload } };
        written = AddSceneText(fixture.writer, index, scenes[index], builtin, level, made, error, &shared, &earlier)
            && fixture.writer.WriteLevel(index, level) && fixture.writer.WriteSharedAssets(index, shared);
    }
    DestroySceneTextObjects(made);
    if (!error.empty())
        std::fprintf(stderr, "GameSceneLoad: %s\n", error.c_str());
    GetPersistentManager().SetPathRemap(kBuiltinResourcesBindingPath, fixture.writer.PathOf(DataFolderWriter::kDefaultResourcesName).c_str());
    return written;
}

// The hub loaded as the player loads its first scene.
LoadSceneOperation* LoadHub()
{
    GetSceneManager().CreateAndActivateEmptyScene();
    GetGlobalCallbacks().firstSceneAboutToLoad.Invoke();
    if (TimeManager* time = GetTimeManager())
        time->Restart(true);
    return GetSceneManager().LoadSceneByNameOrIndex(nullptr, kHubIndex, kLoadSceneFirstScene, false);
}

void Start()
{
    RegisterAllInternalCalls();
    s_Fixture = new LoadFixture();
    LoadGameLiterals(s_Fixture->folder.Path());
    s_Fixture->previousBuild = GetManagerFromContext(kBuildSettingsSlot);
    s_Fixture->build = Produce<BuildSettings>();
    s_Fixture->build->scenes.push_back(core::string("Assets/Scenes/Title.scene"));
    s_Fixture->build->scenes.push_back(core::string("Assets/Scenes/Stage03.scene"));
    s_Fixture->build->AwakeFromLoad(0);
    SetManagerInContext(kBuildSettingsSlot, s_Fixture->build);
    s_Fixture->clock = new GameFrameClock();
    // The preference file the resumed load flushes lives in the fixture's folder.
    SetSandboxRoot(s_Fixture->folder.Path());
    if (!WriteHub(*s_Fixture))
        std::fprintf(stderr, "GameSceneLoad: the hub could not be written\n");
}

void Stop()
{
    UnloadOldScenes();
    delete s_Fixture->clock;
    SetManagerInContext(kBuildSettingsSlot, s_Fixture->previousBuild);
    Object::DestroySingleObject(s_Fixture->build);
    delete s_Fixture;
    s_Fixture = nullptr;
}

std::vector<char> ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The floor under any load: the bytes of the level and its shared assets.
void ReadHubBytes(benchmark::State& state)
{
    const std::string level = s_Fixture->writer.PathOf(DataFolderWriter::LevelName(kHubIndex));
    const std::string shared = s_Fixture->writer.PathOf(DataFolderWriter::SharedAssetsName(kHubIndex));
    size_t bytes = 0;
    for (auto _ : state)
    {
        const std::vector<char> levelBytes = ReadWholeFile(level);
        const std::vector<char> sharedBytes = ReadWholeFile(shared);
        bytes = levelBytes.size() + sharedBytes.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
}

// The player's first-scene load, finished as the next frame finishes it, then the first frame;
// a new game (area 0) or a resumed one (as the title leaves the story state).
void LoadHubFrames(benchmark::State& state, int32_t area)
{
    size_t objects = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        StoryGlobals::Slot(0) = area;
        StoryGlobals::Slot(1) = 1;
        StoryGlobals::Slot(9) = area > 0 ? 6 : 0;
        state.ResumeTiming();
        if (LoadSceneOperation* operation = LoadHub())
            operation->Release();
        while (GetPreloadManager().HasPendingOperations())
            GetPreloadManager().UpdatePreloading();
        s_Fixture->clock->Frame();
        state.PauseTiming();
        dynamic_array<Object*> loaded(kMemTempAlloc);
        Object::FindAllDerivedObjects(&GameObject::s_TypeRecord, loaded, false);
        objects = loaded.size();
        UnloadOldScenes();
        for (const std::string& name : { DataFolderWriter::LevelName(kHubIndex), DataFolderWriter::SharedAssetsName(kHubIndex) })
            GetPersistentManager().UnloadStream(s_Fixture->writer.PathOf(name).c_str(), true);
        state.ResumeTiming();
    }
    state.counters["objects"] = double(objects);
    // 1 once a bulk save has written the preference file (the new game, measured first, writes none).
    state.counters["saved"] = std::filesystem::exists(StandardUserDefaultsPath()) ? 1.0 : 0.0;
}

void LoadHubToFirstFrame(benchmark::State& state)
{
    LoadHubFrames(state, 0);
}

void LoadResumedHubToFirstFrame(benchmark::State& state)
{
    LoadHubFrames(state, 41);
}

void PrintLimits(const MedianCollector& times)
{
    const double read = times.Median("ReadHubBytes") / 1e6;
    const double load = times.Median("LoadHubToFirstFrame") / 1e6;
    const double resumed = times.Median("LoadResumedHubToFirstFrame") / 1e6;
    std::printf("hub bytes read: %.3f ms; hub load and first frame: %.2f ms (limit %.0f ms): %s\n", read, load, kLimitMilliseconds,
        load <= kLimitMilliseconds ? "within" : "over");
    std::printf("resumed hub load and first frame: %.2f ms, %.2f times the new game's (limit %.1f): %s\n", resumed, resumed / load, kResumedLoadLimit,
        resumed <= kResumedLoadLimit * load ? "within" : "over");
}
}

BENCHMARK(ReadHubBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadHubToFirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadResumedHubToFirstFrame)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 3;
    program.afterStart = Start;
    program.beforeStop = Stop;
    program.limits = PrintLimits;
    return RunManagedBenchmarks(argc, argv, program, { "Assembly-CSharp-firstpass.dll", "VorelEngine.UI.dll" });
}
