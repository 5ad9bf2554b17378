/*
 * Tests the player from start-up to shutdown, its frames, and the unloading of old scenes. Tests
 * that start a player come in pairs: a DISABLED_Child test does the work in a fresh process, and
 * an enabled one prepares the Data folder, runs the child and examines its output. The start-up
 * child appends a word to s_Events from every callback it registers, then compares the whole
 * string, so a missing, extra or misplaced step fails. The unload tests run in this process and
 * use the recording components' journal in the same way.
 */
#include "Runtime/Misc/Player.h"

#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Misc/PlayerTestSupport.h"

namespace
{
// The parent counts these texts in the child's output, so they have to match what the player
// prints.
const char kNativeAlert[] = "You can attach a native debugger now if you want";
const char kManagedAlert[] = "You can attach a managed debugger now if you want";
const char kEngineVersionLine[] = "Initialize engine version: ";

// What the start-up and shutdown did, in order.
std::string s_Events;
// Set by the child after the first stage; the shutdown recorders use it to ask whether that object
// still exists.
InstanceID s_PlayerSettingsID = 0;

// Without loading: the stored object would come back from its file.
bool IsAlive(InstanceID id)
{
    return Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad) != nullptr;
}

void RecordList(void* label)
{
    // The label is the user data given at registration, a string literal that outlives the list.
    s_Events += static_cast<const char*>(label);
    s_Events += ' ';
}

void RecordQuitMessage(void*, int32_t, MessageData&)
{
    s_Events += "quit ";
}

// The module initialisation runs inside the engine's initialisation, before the screen manager
// and the default loop's steps exist.
void RecordModuleInitialization()
{
    s_Events += GetScreenManager() == nullptr ? "modules " : "modules-late ";
    // This word is added only when the steps already exist, so the expected string leaves it out.
    if (GetPlayerLoopStepTable().nativeSteps[0] != nullptr)
        s_Events += "steps-early ";
}

void RecordSceneObjectsDestroyed(void*)
{
    // After the label, "managers " is added only if all three conditions hold; otherwise the final
    // comparison fails for lack of the word.
    RecordList(const_cast<char*>("21"));
    // The managers outlive the scene objects; player settings stays in its slot.
    if (IsAlive(s_PlayerSettingsID) && HasManagerInContext(kPlayerSettingsSlot) && HasManagerInContext(kInputManagerSlot))
        s_Events += "managers ";
}

void RecordAllObjectsDestroyed(void*)
{
    RecordList(const_cast<char*>("22"));
    if (!IsAlive(s_PlayerSettingsID) && !HasManagerInContext(kPlayerSettingsSlot))
        s_Events += "settings-gone ";
}

void RegisterList(CallbackArray<>& list, const char* label)
{
    // The list carries a void*, hence the const_cast; RecordList turns it back into a const char*
    // and only reads it.
    list.Register(nullptr, RecordList, const_cast<char*>(label));
}

size_t CountOf(const std::string& text, const char* part)
{
    size_t count = 0;
    // The search resumes one character after each match, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

}

// The player's stages on a fresh engine runtime, then the forced quit and the runtime clean-up.
TEST(PlayerStartup, DISABLED_ChildStagesInOrderThenForcedQuit)
{
    // Does nothing when someone runs the disabled tests directly in the parent process.
    if (!IsChildTestProcess())
        return;
    // The alerts' lines reach the output beside the console's, in the order they are made.
    SetDeviceLogEcho(true);
    const std::string folder = DataFolderArgument();
    ASSERT_FALSE(folder.empty());
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    // The labels show the order in which the lists are invoked, not the order of registration: 35
    // is registered before 20 and 21, but the quit message comes ahead of all three.
    RegisterList(callbacks.afterFirstGlobalManagersLoaded, "14");
    RegisterList(callbacks.afterGraphicsInitialized, "16");
    RegisterList(callbacks.afterGraphicsStartup, "17");
    RegisterList(callbacks.firstSceneAboutToLoad, "41");
    RegisterList(callbacks.applicationQuit, "35");
    RegisterList(callbacks.beforeObjectsDestroyedAtShutdown, "20");
    callbacks.afterSceneObjectsDestroyedAtShutdown.Register(nullptr, RecordSceneObjectsDestroyed, nullptr);
    callbacks.afterAllObjectsDestroyedAtShutdown.Register(nullptr, RecordAllObjectsDestroyed, nullptr);
    // Registered before the first stage, because the modules are initialised inside it.
    GetModuleRegistry().m_InitializeCallbacks.Register(RecordModuleInitialization);

    ASSERT_TRUE(PlayerInitEngineNoGraphics(folder.c_str(), folder.c_str()));
    EXPECT_NE(GetScreenManager(), nullptr);
    EXPECT_NE(GetPlayerLoopStepTable().nativeSteps[0], nullptr);
    // The native debugger is offered once per process.
    WaitForNativeDebugger();
    ASSERT_NE(GetManagerFromContext(kPlayerSettingsSlot), nullptr);
    // The id is kept rather than the pointer, since the quit destroys the object and IsAlive must
    // still be able to ask for it.
    s_PlayerSettingsID = GetManagerFromContext(kPlayerSettingsSlot)->GetInstanceID();

    // Set only after the first stage and before the graphics stage, which shows the managed alert.
    setenv("VOREL_GIVE_CHANCE_TO_ATTACH_DEBUGGER", "1", 1);
    InitializeGfxDevice(NewObjectWithLabel<GfxDeviceNull>(kMemGfxDevice));
    ASSERT_TRUE(PlayerInitEngineGraphics());
    EXPECT_EQ(PlayerLoadFirstScene(false), nullptr);

    RecordingComponent::EnsureRegistered();
    GetMessageHandler().RegisterMessageCallback(&RecordingComponent::s_TypeRecord, kApplicationQuit, RecordQuitMessage, nullptr);
    GetMessageHandler().Initialize();
    // The one object with a recording component, so the quit message adds "quit " exactly once.
    GameObject* listener = MakeGameObject("Listener");
    AddRecording(*listener, "listener");
    // The renderers' hidden identity object goes with every other object at the quit.
    ASSERT_NE(Renderer::GetIdentityTransform(), nullptr);

    EXPECT_TRUE(PlayerQuit(true));
    EXPECT_EQ(GetPlayerPause(), kPlayerPausedByApplication);
    // 14 comes from the first stage, 16 and 17 from the graphics stage and 41 from the first
    // scene. The rest is the quit: the message to the objects, the quit list, then the
    // destruction, scene objects before managers.
    EXPECT_EQ(s_Events, "modules 14 16 17 41 quit 35 20 21 managers 22 settings-gone ");
    // The device and the runtime are still there after the quit, so the child takes them down
    // itself, device first.
    DestroyGfxDevice();
    CleanupEngineRuntime();
}

TEST(PlayerStartup, StagesRunTheirCallbackListsInOrderAndTheQuitTearsDownInOrder)
{
    TemporaryFolder folder;
    WriteStartupDataFolder(folder);
    const ChildProcessResult child = RunTestInChildProcess("PlayerStartup.DISABLED_ChildStagesInOrderThenForcedQuit",
        { "-runtime-only", "-wait-for-native-debugger", "-test-data-folder", folder.Path().c_str() });
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << child.output;
    // Nothing is destroyed twice on the way out.
    EXPECT_EQ(CountOf(child.output, "Destroying object multiple times"), 0u) << child.output;

    // The native alert belongs to the first stage, the managed one to the graphics stage.
    EXPECT_EQ(CountOf(child.output, kNativeAlert), 1u) << child.output;
    EXPECT_EQ(CountOf(child.output, kManagedAlert), 1u) << child.output;
    EXPECT_EQ(CountOf(child.output, kEngineVersionLine), 1u) << child.output;
    // Positions in the output stand for time: the native alert must come before the version line
    // and the managed alert after it.
    EXPECT_LT(child.output.find(kNativeAlert), child.output.find(kEngineVersionLine));
    EXPECT_GT(child.output.find(kManagedAlert), child.output.find(kEngineVersionLine));
}

TEST(PlayerStartup, DISABLED_ChildFirstStageWithoutGlobalManagers)
{
    if (!IsChildTestProcess())
        return;
    const std::string folder = DataFolderArgument();
    // The parent leaves the folder empty, so the stage must return false, and no player settings
    // may reach the manager table.
    EXPECT_FALSE(PlayerInitEngineNoGraphics(folder.c_str(), folder.c_str()));
    EXPECT_EQ(GetManagerFromContext(kPlayerSettingsSlot), nullptr);
}

TEST(PlayerStartup, FirstStageWithoutGlobalManagersNamesTheFolderAndFails)
{
    TemporaryFolder folder;
    const ChildProcessResult child = RunTestInChildProcess("PlayerStartup.DISABLED_ChildFirstStageWithoutGlobalManagers",
        { "-runtime-only", "-test-data-folder", folder.Path().c_str() });
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << child.output;
    // The whole line is compared, folder path included, and must appear exactly once.
    const std::string message = "No GlobalGameManagers file was found at " + folder.Path() + ", quitting player!\n";
    EXPECT_EQ(CountOf(child.output, message.c_str()), 1u) << child.output;
    // Without the wait asked for, no alert shows.
    EXPECT_EQ(CountOf(child.output, kNativeAlert), 0u) << child.output;
}

// Frames of a started player whose build uses mouse events: the managed dispatcher runs in each
// and reaches the engine through its bindings.
TEST(PlayerFrames, DISABLED_ChildFramesDispatchMouseEvents)
{
    if (!IsChildTestProcess())
        return;
    StartPlayerWithScripting(DataFolderArgument());
    // A failed ASSERT inside the helper returns only from the helper; without this check the test
    // would go on with a half-started player.
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(GetScriptingDomain(), nullptr);
    // Without this flag the frames below would prove nothing about the mouse event dispatcher.
    ASSERT_TRUE(GetBuildSettings()->usesOnMouseEvents);

    ScriptingExceptionPtr exception = nullptr;
    // Called directly first, so that an exception is handed back to the test; for the frames that
    // follow, the parent searches the output for logged ones.
    InvokeSendMouseEvents(1, &exception);
    EXPECT_EQ(exception, nullptr);
    for (int frame = 0; frame < 3; ++frame)
        PlayerLoop();
    EXPECT_TRUE(PlayerQuit(true));
    DestroyGfxDevice();
    CleanupEngineRuntime();
}

TEST(PlayerFrames, FramesOfABuildThatUsesMouseEventsLogNoException)
{
    TemporaryFolder folder;
    // With scripting on, the folder also holds the script manager and its assembly names.
    WriteStartupDataFolder(folder, true);
    const ChildProcessResult child = RunTestInChildProcess("PlayerFrames.DISABLED_ChildFramesDispatchMouseEvents",
        { "-runtime-only", "-test-data-folder", folder.Path().c_str() });
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << child.output;
    // A logged managed exception names its class, or at least the file that managed code has none of.
    EXPECT_EQ(child.output.find("MissingMethodException"), std::string::npos) << child.output;
    EXPECT_EQ(child.output.find("currently not available on orvane"), std::string::npos) << child.output;
}

namespace
{
void RecordSceneUnloaded(VorelScene*)
{
    // Goes into the same journal as the components' entries, so destruction and unloading can be
    // compared by position.
    RecordingComponent::Journal() += "unloaded ";
}

void RecordOldScenesUnloaded()
{
    RecordingComponent::Journal() += "after ";
}

GameObject* MakeRecordedGameObject(const char* name, GameObject* parent = nullptr)
{
    GameObject* gameObject = MakeGameObject(name, parent);
    // The name doubles as the journal label, which gives entries such as "root:destroy".
    AddRecording(*gameObject, name);
    return gameObject;
}
}

TEST(UnloadOldScenes, DestroysEveryUnkeptGameObjectBeforeTheScenesAreForgotten)
{
    RecordingComponent::EnsureRegistered();
    RuntimeSceneManager& scenes = GetSceneManager();
    VorelScene* old = scenes.CreateScene();
    GameObject* root = MakeRecordedGameObject("root");
    GameObject* child = MakeRecordedGameObject("child", root);
    VorelScene::AddRoot(*old, *root->QueryTransform());
    // In no scene at all: still one of the old objects.
    GameObject* stray = MakeRecordedGameObject("stray");
    VorelScene::RemoveRoot(*stray->QueryTransform());
    // Hide flag 4 keeps a root, but not its child that lacks the flag.
    GameObject* kept = MakeRecordedGameObject("kept");
    kept->SetHideFlags(4);
    VorelScene::AddRoot(*old, *kept->QueryTransform());
    GameObject* keptChild = MakeRecordedGameObject("keptChild", kept);
    GameObject* stored = MakeRecordedGameObject("stored");
    stored->SetIsPersistent(true);
    // The ids are taken now because these pointers are dead after the unload.
    const InstanceID doomed[] = { root->GetInstanceID(), child->GetInstanceID(), stray->GetInstanceID(), keptChild->GetInstanceID() };

    // The selection is checked on its own first, so a wrong choice of objects can be told from a
    // failure to destroy them.
    dynamic_array<InstanceID> collected(kMemTempAlloc);
    CollectSceneGameObjects(collected);
    for (InstanceID id : doomed)
        EXPECT_NE(std::find(collected.begin(), collected.end(), id), collected.end()) << id;
    for (const GameObject* survivor : { kept, stored })
        EXPECT_EQ(std::find(collected.begin(), collected.end(), survivor->GetInstanceID()), collected.end()) << survivor->GetInstanceID();

    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.sceneUnloaded.Register(RecordSceneUnloaded);
    callbacks.afterOldScenesUnloaded.Register(RecordOldScenesUnloaded);
    RecordingComponent::Journal().clear();
    {
        ConsoleCapture console;
        UnloadOldScenes();
        EXPECT_EQ(CountOf(console.Text(), "UnloadTime: "), 1u) << console.Text();
        EXPECT_TRUE(console.Contains(" ms\n")) << console.Text();
    }
    callbacks.sceneUnloaded.Unregister(RecordSceneUnloaded);
    callbacks.afterOldScenesUnloaded.Unregister(RecordOldScenesUnloaded);

    for (InstanceID id : doomed)
        EXPECT_FALSE(IsAlive(id)) << id;
    EXPECT_TRUE(IsAlive(kept->GetInstanceID()));
    EXPECT_TRUE(IsAlive(stored->GetInstanceID()));
    // The objects are gone before the scenes hear of their unloading.
    const std::string& journal = RecordingComponent::Journal();
    // A missing entry gives npos, the largest value, so an object that was never destroyed fails
    // here. If "unloaded " itself were missing, the comparison with "after " below would fail.
    for (const char* destroyed : { "root:destroy", "child:destroy", "stray:destroy", "keptChild:destroy" })
        EXPECT_LT(journal.find(destroyed), journal.find("unloaded ")) << journal;
    EXPECT_LT(journal.find("unloaded "), journal.find("after ")) << journal;
    // The old scene's pointer is only compared, never followed, as the scene may be gone.
    EXPECT_EQ(std::find(scenes.GetScenes().begin(), scenes.GetScenes().end(), old), scenes.GetScenes().end());
    // The kept root survives its scene and ends up in none.
    EXPECT_EQ(kept->QueryTransform()->GetScene(), nullptr);

    stored->SetIsPersistent(false);
    // Removed by hand, so that neither survivor is left over for later tests.
    DestroyObjectImmediate(stored);
    DestroyObjectImmediate(kept);
}

TEST(UnloadOldScenes, TimeIsPrintedOncePerSingleModeLoad)
{
    TemporaryFolder folder;
    // The scene path is relative, and in this empty folder no level9 file exists.
    ScopedCurrentDirectory directory(folder.Path());
    RuntimeSceneManager& scenes = GetSceneManager();
    // A missing scene file completes its load with no objects.
    SceneFilePaths paths;
    paths.path = "Assets/Missing.scene";
    paths.filePath = "level9";
    ConsoleCapture console;
    // Every mode but the additive one unloads the old scenes, so the four loads print 1 + 0 + 1 +
    // 1 = 3 times.
    for (int32_t mode : { kLoadSceneSingle, kLoadSceneAdditive, kLoadSceneSingle, kLoadSceneFirstScene })
    {
        LoadSceneOperation* operation = scenes.LoadSceneAsync(paths, GUID {}, mode, false);
        ASSERT_NE(operation, nullptr);
        // Each load is pumped to its end before the next starts, so the prints cannot merge.
        ASSERT_TRUE(WaitUntil([] {
            GetPreloadManager().UpdatePreloading();
            return !GetPreloadManager().HasPendingOperations();
        }));
        EXPECT_TRUE(operation->IsDone());
        operation->Release();
    }
    // The console is still capturing here, so the count of 3 also shows that this clean-up prints
    // no time.
    GetPersistentManager().UnloadStream(paths.filePath.c_str(), true);
    scenes.UnloadAllLoadedScenes();
    EXPECT_EQ(CountOf(console.Text(), "UnloadTime: "), 3u) << console.Text();
}
