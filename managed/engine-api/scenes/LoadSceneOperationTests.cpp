/*
 * Runs scene loads end to end against data folders written during the test and checks what comes
 * in, in which order and on which thread. The fixture writes level and shared asset files into a
 * temporary folder that is also the current directory, queues a load through the scene manager or
 * the player's start-up path, then steps the preload manager on the test's own thread until
 * nothing is pending. Probes, recording components, managed listeners and initialize-on-load hooks
 * append to global journals, which the tests compare as text or value lists. Because these are
 * shared, set-up clears them and tear-down removes objects, scenes and file streams left behind.
 */
#include "Runtime/PreloadManager/LoadSceneOperation.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Modules/AI/NavMeshAgent.h"
#include "Modules/AI/NavMeshAgentTestFixture.h"
#include "Modules/AI/NavMeshBindings.h"
#include "Modules/AI/NavMeshSettings.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "PlatformDependent/iPhonePlayer/Input/ShellKeyboard.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Jobs/JobTestHelpers.h"
#include "Runtime/Misc/Settings/BuildSettings.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/Resources/PreloadData.h"
#include "Runtime/Misc/Resources/ResourceManager.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/PreloadManager/SceneLoadTimes.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Testing/ChildProcess.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Testing/Objects/NullEnlighten.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Testing/ScopedCurrentDirectory.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Runtime/Testing/Objects/TestTypeRegistration.h"
#include "Runtime/Testing/WaitUntil.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataBuilder/Files/ArchiveWriter.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "managed/engine-api/ai/NavMeshAgent.h"
#include "managed/engine-api/scenes/SceneManager.h"

namespace SceneLoadTests
{
// What scene loading did, in order: probe awakes, managed scene notifications and
// initialize-on-load methods.
std::string s_Events;
}
using SceneLoadTests::s_Events;

namespace SceneLoadTests
{
// Handles from the latest managed notification. SetUp does not clear them, so a test may compare
// them only after it has seen its own load or unload.
int32_t s_LoadedHandle = 0;
int32_t s_UnloadedHandle = 0;

// Listeners of the engine API's scene events, added once for the test binary.
void RecordSceneLoaded(VorelEngine::SceneManagement::Scene scene, VorelEngine::SceneManagement::LoadSceneMode mode)
{
    s_LoadedHandle = scene.m_Handle;
    // The mode goes in as its number: a single load leaves "loaded0 " in the journal and the
    // start-up load of the first scene leaves "loaded2 ".
    s_Events += "loaded" + std::to_string(static_cast<int32_t>(mode)) + " ";
}

void RecordSceneUnloaded(VorelEngine::SceneManagement::Scene scene)
{
    s_UnloadedHandle = scene.m_Handle;
    s_Events += "unloaded ";
}

// Adds the listeners through the initializer of a function-local static, which runs once however
// many tests call this. Nothing removes them again, so adding them per test would write every
// later event several times.
void ListenToSceneLoads()
{
    using VorelEngine::SceneManagement::SceneManager;
    static const bool listening = [] {
        SceneManager::add_sceneLoaded(OrvaneNewDelegate<SceneManager::SceneLoadedListener>(nullptr, &RecordSceneLoaded));
        SceneManager::add_sceneUnloaded(OrvaneNewDelegate<SceneManager::SceneUnloadedListener>(nullptr, &RecordSceneUnloaded));
        return true;
    }();
    (void)listening;
}
}
using SceneLoadTests::s_LoadedHandle;

namespace SceneLoadTests
{
// Initialize-on-load targets.
struct Hooks : OrvaneObject
{
    static void Before() { s_Events += "before "; }
    static void After() { s_Events += "after "; }
};
}

// The class and method names here have to match the ones MakeInitializeOnLoadManager stores,
// because its lists name the hooks by text and hold no pointers to them.
ORVANE_CLASS(SceneLoadTests::Hooks, "SceneLoadTests", "Hooks", kTestScriptImage, System::Object)
{
    ORVANE_METHOD("Before", &SceneLoadTests::Hooks::Before, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("After", &SceneLoadTests::Hooks::After, kOrvaneStatic, kOrvaneNotVirtual);
}

namespace
{
// A copy of a probe's state at its awake. Tests read it after the probe may already have been
// destroyed, for instance by a single load, so it holds the id and no pointer.
struct ProbeRecord
{
    InstanceID id;
    int32_t value;
    bool persistent;
    std::string readOnThread;
};
// In awake order, which the tests compare directly. Tear-down also walks the ids to destroy the
// probes that are still alive.
std::vector<ProbeRecord> s_Awoken;
std::string s_LastReadThread;

// A stored object that remembers the thread that read it and reports its awake.
class SceneProbe : public Object
{
    DECLARE_OBJECT_CLASS(SceneProbe, Object)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit SceneProbe(MemLabelId label) : Object(label) {}
    static Object* Create(MemLabelId label, ObjectCreationMode) { return NewObjectWithLabel<SceneProbe>(label, label); }
    void AwakeFromLoad(int32_t) override
    {
        // The snapshot and the event text are taken in the same call, so the order of s_Awoken
        // agrees with the order of the "awake" entries in s_Events.
        s_Awoken.push_back({ GetInstanceID(), value, IsPersistent(), readOnThread });
        s_Events += "awake" + std::to_string(value) + " ";
    }

    // The only field that is stored in the file. It doubles as the probe's identity in the journal
    // and in the expected lists, so each test gives its probes distinct values.
    int32_t value = 0;
    // Filled while reading from a file and never written to one. A probe made by Produce and not
    // read keeps it empty.
    std::string readOnThread;
};

TypeRecord SceneProbe::s_TypeRecord {};

// One function serves both directions. The writing side stores the value alone, and the reading
// side also notes which thread is running it.
template<class TransferFunction>
void SceneProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(value, "value");
    // Decided at compile time, so the thread look-up is compiled only into the transfers that
    // read.
    if constexpr (TransferFunction::IsReading())
    {
        // The zeroed buffer leaves an empty name if the thread has none or the look-up fails, and
        // the comparison with the loading thread's name then fails instead of reading stray bytes.
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        readOnThread = name;
    }
}

IMPLEMENT_OBJECT_SERIALIZE(SceneProbe)

// "<label>:OnLevelWasLoaded(<build index>)" into the recording journal.
void RecordLevelWasLoaded(void* receiver, int32_t, MessageData& data)
{
    // The cast relies on SetUpTestSuite registering this callback for the recording component's
    // type. The message data carries the build index of the scene that was loaded.
    const RecordingComponent& component = *static_cast<RecordingComponent*>(receiver);
    RecordingComponent::Journal() += component.m_Label + ":OnLevelWasLoaded(" + std::to_string(data.GetData<int32_t>()) + ") ";
}

// Makes an object with id 0, so unlike ProduceStored it binds no place in a file. The object gets
// its local id from the list handed to the writer, and the caller destroys it afterwards.
template<class T>
T* Produce()
{
    return static_cast<T*>(Object::Produce(&T::s_TypeRecord, &T::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
}

// An object whose id the persistent manager binds to local id localID of the file at path, so
// that references to it are written as references into that file.
template<class T>
T* ProduceStored(const std::string& path, int64_t localID)
{
    // The path and local id must be the ones the object is later written under. A node made at
    // local id 3 of level0, for example, must also be listed at 3 in WriteLevel, otherwise stored
    // references to it lead nowhere.
    const InstanceID id = GetPersistentManager().GetInstanceIDFromPathAndLocalID(path.c_str(), localID);
    return static_cast<T*>(Object::Produce(&T::s_TypeRecord, &T::s_TypeRecord, id, kMemBaseObject, kCreateObjectDefault));
}

// A game object at local id gameObjectID with its transform at gameObjectID + 1, bound to the
// file at path; its transform lists the given children, and is theirs as parent.
struct StoredNode
{
    GameObject* gameObject;
    Transform* transform;
};
// A node takes two local ids in a row, so neighbouring nodes have to start at least two apart: one
// at 1 uses 1 and 2, and the next can start at 3.
StoredNode MakeStoredNode(const std::string& path, int64_t gameObjectID, const char* name, std::initializer_list<Transform*> children)
{
    StoredNode node { ProduceStored<GameObject>(path, gameObjectID), ProduceStored<Transform>(path, gameObjectID + 1) };
    node.gameObject->SetName(name);
    node.gameObject->AddComponentPairNoAwake(node.transform);
    for (Transform* child : children)
    {
        // Both sides of the link are set directly in the fields. That lets a test build graphs
        // that do not hold together, such as a child that is never written or a loop of parents.
        node.transform->m_Children.push_back(child);
        child->m_Father = node.transform;
    }
    return node;
}

// Searches all live game objects and returns the first match, so names must be unique within a
// test. Tests also use the null result to prove that an object was destroyed, which is why they
// destroy the originals they wrote before loading.
GameObject* FindGameObjectNamed(const char* name)
{
    dynamic_array<Object*> found(kMemTempAlloc);
    Object::FindAllDerivedObjects(&GameObject::s_TypeRecord, found, false);
    for (Object* object : found)
    {
        if (std::strcmp(static_cast<GameObject*>(object)->GetName(), name) == 0)
            return static_cast<GameObject*>(object);
    }
    return nullptr;
}

void RegisterLoadSceneTestTypes()
{
    RegisterTestType(&SceneProbe::s_TypeRecord, "LoadSceneTestProbe", 991201, &Object::s_TypeRecord, SceneProbe::Create);
}
const TestTypesAtStartUp s_LoadSceneTestTypes(RegisterLoadSceneTestTypes);

// Gives each test its own data folder, build settings with three scenes and empty journals. A test
// writes its files first, starts a load, and then calls IntegrateUntilIdle before it checks
// anything that the main thread has to integrate.
class LoadSceneOperationTest : public ::testing::Test
{
protected:
    // Runs once for each test suite, so it runs again for DataFolderLoadTest, which inherits it.
    static void SetUpTestSuite()
    {
        RecordingComponent::EnsureRegistered();
        GetMessageHandler().RegisterMessageCallback(&RecordingComponent::s_TypeRecord, kLevelWasLoaded, RecordLevelWasLoaded, nullptr);
        GetMessageHandler().Initialize();
    }

    void SetUp() override
    {
        s_Awoken.clear();
        s_Events.clear();
        RecordingComponent::Journal().clear();
        // The runtime has to be up before the listeners are added, since they are wrapped in
        // managed delegates.
        StartManagedTestRuntime();
        SceneLoadTests::ListenToSceneLoads();
        m_PreviousBuild = GetManagerFromContext(kBuildSettingsSlot);
        m_Build = Produce<BuildSettings>();
        // The position in this list is the build index, which in turn picks the file: First is 0
        // and loads level0, Second is 1 and loads level1, Third is 2 and loads level2.
        for (const char* path : { "Assets/First.scene", "Assets/Second.scene", "Assets/Third.scene" })
            m_Build->scenes.push_back(core::string(path));
        m_Build->AwakeFromLoad(0);
        SetManagerInContext(kBuildSettingsSlot, m_Build);
    }

    void TearDown() override
    {
        // Watchers are kept by id because a single load may have destroyed them already. The
        // look-up without loading then gives null and the entry is skipped.
        for (InstanceID id : m_GameObjects)
        {
            if (Object* object = Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad))
                DestroyObjectImmediate(object);
        }
        GetSceneManager().UnloadAllLoadedScenes();
        // Catches the probes that unloading the scenes did not take along, such as persistent
        // shared assets. The look-up must not load, or it could bring back from the file what was
        // just destroyed.
        for (const ProbeRecord& record : s_Awoken)
        {
            if (Object* object = Object::IDToPointerThreadSafe(record.id, kIDToPointerNoLoad))
                Object::DestroySingleObject(object);
        }
        // The slot gets its earlier manager back before the installed one is destroyed, so the
        // context never points at a destroyed object. When both are the same object there is
        // nothing to destroy.
        for (const auto& [slot, previous] : m_SavedManagers)
        {
            Object* installed = GetManagerFromContext(slot);
            SetManagerInContext(slot, previous);
            if (installed != nullptr && installed != previous)
                Object::DestroySingleObject(installed);
        }
        GetPersistentManager().UnloadStream(DataFolderWriter::kGlobalGameManagersName, true);
        // Scenes name their files relative to the data folder, which every test makes anew.
        for (int32_t index = 0; index < 3; ++index)
        {
            GetPersistentManager().UnloadStream(DataFolderWriter::LevelName(index).c_str(), true);
            GetPersistentManager().UnloadStream(DataFolderWriter::SharedAssetsName(index).c_str(), true);
        }
        // After a DataFolderLoadTest the loop over the saved managers has already put m_Build back
        // into this slot and destroyed the settings read from the file. Here the slot goes back to
        // what it held before the test, and only then is m_Build destroyed.
        SetManagerInContext(kBuildSettingsSlot, m_PreviousBuild);
        Object::DestroySingleObject(m_Build);
    }

    // Scene 0: two probes; its shared assets: the preload data and one probe asset.
    void WriteFirstScene(std::vector<DataFolderObject> extra = {})
    {
        // Collects what this function makes, so that it can be destroyed once both files are
        // written. The extra objects stay with the caller, who destroys them.
        std::vector<Object*> made;
        std::vector<DataFolderObject> level;
        // The value is also the local id, so the probes sit at 10 and 20. Extra objects must keep
        // clear of these two ids; the tests use 1 to 6 and 30 upwards.
        for (int32_t value : { 10, 20 })
        {
            SceneProbe* probe = Produce<SceneProbe>();
            probe->value = value;
            level.push_back({ value, probe });
            made.push_back(probe);
        }
        level.insert(level.end(), extra.begin(), extra.end());
        // A failed assertion returns from this helper only. The test that called it carries on,
        // but is already marked as failed.
        ASSERT_TRUE(m_Writer.WriteLevel(0, level));

        PreloadData* preload = Produce<PreloadData>();
        SceneProbe* asset = Produce<SceneProbe>();
        // A value apart from the scene's 10 and 20, so the expected lists show when the shared
        // asset awakes relative to the scene's own probes.
        asset->value = 100;
        made.insert(made.end(), { preload, asset });
        ASSERT_TRUE(m_Writer.WriteSharedAssets(0, { { 1, preload }, { 2, asset } }));
        // The originals go before any load starts, so that whatever a test finds alive afterwards
        // was read from the files.
        for (Object* object : made)
            Object::DestroySingleObject(object);
    }

    // Scene buildIndex: one probe per value at local ids 1, 2, ...; no shared assets.
    void WriteScene(int32_t buildIndex, std::initializer_list<int32_t> values)
    {
        std::vector<DataFolderObject> level;
        for (int32_t value : values)
        {
            SceneProbe* probe = Produce<SceneProbe>();
            probe->value = value;
            // The size is taken before the entry is added, so local ids start at 1: the values {
            // 30 } put a single probe with value 30 at local id 1.
            level.push_back({ static_cast<int64_t>(level.size() + 1), probe });
        }
        ASSERT_TRUE(m_Writer.WriteLevel(buildIndex, level));
        for (const DataFolderObject& entry : level)
            Object::DestroySingleObject(entry.object);
    }

    // A root game object with a recording component, destroyed after the test.
    GameObject* MakeWatcher(const char* label, bool dontDestroyOnLoad)
    {
        // The label serves as the object's name and as the prefix of its journal entries, such as
        // "kept:destroy", so tests can search the journal for one watcher.
        GameObject* gameObject = MakeGameObject(label);
        AddRecording(*gameObject, label);
        if (dontDestroyOnLoad)
        {
            EXPECT_TRUE(GetSceneManager().DontDestroyOnLoad(gameObject));
        }
        // Remembered by id for tear-down, because an object spared by single loads would otherwise
        // live on into the next test.
        m_GameObjects.push_back(gameObject->GetInstanceID());
        return gameObject;
    }

    static void ExpectSceneManagersAreCurrent(const VorelScene& scene)
    {
        // The scene counts its managers from 0, while the context holds them in consecutive slots
        // from kOcclusionCullingSettingsSlot on. Adding that base turns one index into the other.
        for (int32_t slot = 0; slot < kSceneManagerCount; ++slot)
            EXPECT_EQ(GetManagerFromContext(kOcclusionCullingSettingsSlot + slot), scene.GetManager(slot)) << slot;
    }

    // Starts the first scene's load as the shell does with a splash screen.
    static void StartFirstScene()
    {
        // The caller's reference is dropped at once, and the result may be null. Tests that need
        // to look at the operation itself start their load through LoadSceneByNameOrIndex and
        // release it after their checks.
        if (LoadSceneOperation* operation = PlayerLoadFirstScene(true))
            operation->Release();
    }

    void IntegrateUntilIdle()
    {
        // The condition does the work: each poll makes one main-thread integration step and then
        // asks whether operations remain. Waiting without UpdatePreloading would never finish a
        // scene, as BackToBackSingleLoadsParkTheLoadingThreadOnTheQueuedUnload shows.
        ASSERT_TRUE(WaitUntil([] {
            GetPreloadManager().UpdatePreloading();
            return !GetPreloadManager().HasPendingOperations();
        }));
    }

    // The shared asset first, persistent; then the scene's objects in id order, read on the
    // loading thread into the reserved (non-persistent) range.
    void ExpectFirstSceneObjectsAwoken() const
    {
        // Asserted first, because the lines after it index into s_Awoken and need all three
        // records to exist.
        ASSERT_EQ(AwokenValues(), (std::vector<int32_t> { 100, 10, 20 }));
        EXPECT_TRUE(s_Awoken[0].persistent);
        // Starts at 1 to leave out the shared asset, which is persistent and whose reading thread
        // is not checked here.
        for (size_t i = 1; i < s_Awoken.size(); ++i)
        {
            EXPECT_FALSE(s_Awoken[i].persistent);
            EXPECT_EQ(s_Awoken[i].readOnThread, "VorelPreload");
        }
    }

    std::vector<int32_t> AwokenValues() const
    {
        std::vector<int32_t> values;
        for (const ProbeRecord& record : s_Awoken)
            values.push_back(record.value);
        return values;
    }

    // The order of these members matters. The folder must exist before the process changes into
    // it, and since members are destroyed in reverse, the old current directory is restored before
    // the folder is removed.
    TemporaryFolder m_Folder;
    ScopedCurrentDirectory m_Directory { m_Folder.Path() };
    DataFolderWriter m_Writer { m_Folder.Path() };
    BuildSettings* m_Build = nullptr;
    Object* m_PreviousBuild = nullptr;
    // Ids of the watchers made by MakeWatcher, still to be destroyed by TearDown if they are alive
    // by then.
    std::vector<InstanceID> m_GameObjects;
    std::vector<std::pair<int32_t, Object*>> m_SavedManagers;  // slots the test filled, as they were
};
}

// The plain good case: one scene with one shared asset, started the way the player starts. The
// scene's name is checked as "First", which is the build path "Assets/First.scene" without folder
// and extension.
TEST_F(LoadSceneOperationTest, FirstSceneReadsOnTheLoadingThreadAndAwakesOnTheMainThread)
{
    WriteFirstScene();
    StartFirstScene();
    IntegrateUntilIdle();

    ExpectFirstSceneObjectsAwoken();
    VorelScene* active = GetSceneManager().GetActiveScene();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->buildIndex, 0);
    EXPECT_EQ(active->loadState, kSceneLoaded);
    EXPECT_STREQ(active->name.c_str(), "First");
    // The empty start-up scene was replaced.
    EXPECT_EQ(GetSceneManager().GetScenes().size(), 1u);
    EXPECT_EQ(GetSceneManager().GetLoadingSceneCount(), 0u);
}

// A scene change ends editing on the on-screen keyboard before the scene's own objects awake
// (only the shared asset before them has).
size_t s_AwokenAtKeyboardHide = 0;
// A plain global, like the count above it, because the keyboard hook is a lambda without captures
// and has nowhere else to store its result. The test sets it to 0 before it loads.
int s_KeyboardHides = 0;

TEST_F(LoadSceneOperationTest, IntegratingASceneHidesTheKeyboardFirst)
{
    ShellKeyboardCalls calls = {};
    calls.hide = [] {
        ++s_KeyboardHides;
        s_AwokenAtKeyboardHide = s_Awoken.size();
    };
    SetShellKeyboardCalls(calls);
    s_KeyboardHides = 0;
    WriteFirstScene();
    StartFirstScene();
    IntegrateUntilIdle();
    // Taken out again before the first check, so that scene loads of later tests do not run this
    // test's hook.
    SetShellKeyboardCalls(ShellKeyboardCalls {});
    ExpectFirstSceneObjectsAwoken();
    EXPECT_EQ(s_KeyboardHides, 1);
    // One awake at the moment of hiding is the shared asset with value 100. A count of 3 would
    // mean the scene's probes 10 and 20 had awoken with the keyboard still up.
    EXPECT_EQ(s_AwokenAtKeyboardHide, 1u);
}

// A damaged scene: the scene file lists a component and a child that it does not hold, and a prefab
// of its shared assets a grandchild that they do not hold. Those references read as null; the
// checks after loading drop them with their errors, and the scene loads, awakes and unloads.
TEST_F(LoadSceneOperationTest, ReferencesToObjectsTheFilesDoNotHoldAreDroppedWithTheirErrors)
{
    RecordingComponent::EnsureRegistered();
    const std::string level = m_Writer.PathOf(DataFolderWriter::LevelName(0));
    const std::string shared = m_Writer.PathOf(DataFolderWriter::SharedAssetsName(0));
    // Bound to the files' local ids 9, but written into neither file.
    Transform* missingTransform = ProduceStored<Transform>(level, 9);
    RecordingComponent* missingComponent = ProduceStored<RecordingComponent>(level, 9);
    Transform* missingPrefabTransform = ProduceStored<Transform>(shared, 9);

    const StoredNode child = MakeStoredNode(level, 3, "DamagedChild", {});
    // The child list names one transform that is written and one that is not, so the test can tell
    // dropping the broken entry from dropping the whole list.
    const StoredNode root = MakeStoredNode(level, 1, "DamagedRoot", { child.transform, missingTransform });
    root.gameObject->AddComponentPairNoAwake(missingComponent);
    const StoredNode prefabChild = MakeStoredNode(shared, 4, "PrefabChild", { missingPrefabTransform });
    const StoredNode prefab = MakeStoredNode(shared, 2, "Prefab", { prefabChild.transform });
    PreloadData* preload = Produce<PreloadData>();
    WriteFirstScene({ { 1, root.gameObject }, { 2, root.transform }, { 3, child.gameObject }, { 4, child.transform } });
    // Replaces the shared assets that WriteFirstScene has just written, so this test has the
    // prefab in that file and no probe with value 100.
    ASSERT_TRUE(m_Writer.WriteSharedAssets(0, { { 1, preload }, { 2, prefab.gameObject }, { 3, prefab.transform },
        { 4, prefabChild.gameObject }, { 5, prefabChild.transform } }));
    // Unlinked first, so that no transform's clean-up reaches one destroyed before it.
    for (Transform* transform : { root.transform, child.transform, prefab.transform, prefabChild.transform, missingTransform, missingPrefabTransform })
    {
        transform->m_Children.clear();
        transform->m_Father = nullptr;
    }
    for (Object* object : std::initializer_list<Object*> { root.transform, root.gameObject, child.transform, child.gameObject, prefab.transform,
             prefab.gameObject, prefabChild.transform, prefabChild.gameObject, missingTransform, missingComponent, missingPrefabTransform, preload })
        Object::DestroySingleObject(object);

    ConsoleCapture console;
    StartFirstScene();
    IntegrateUntilIdle();
    EXPECT_TRUE(console.Contains("Component could not be loaded when loading game object. Cleaning up!")) << console.Text();
    size_t unloadedChildren = 0;
    // Counts every occurrence of the message by starting each search one character after the last
    // hit, and stops when nothing more is found.
    for (size_t at = console.Text().find("Transform child can't be loaded"); at != std::string::npos; at = console.Text().find("Transform child can't be loaded", at + 1))
        ++unloadedChildren;
    // One message for the missing child of DamagedRoot in the scene file, and one for the missing
    // child of PrefabChild in the shared assets.
    EXPECT_EQ(unloadedChildren, 2u) << console.Text();

    GameObject* loadedRoot = FindGameObjectNamed("DamagedRoot");
    ASSERT_NE(loadedRoot, nullptr);
    // The transform is the only component left. The entry of the recording component that the file
    // does not hold has been taken out, not kept as a null.
    ASSERT_EQ(loadedRoot->GetComponentCount(), 1u);
    Transform* loaded = loadedRoot->QueryTransform();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(&loadedRoot->GetComponentAtIndex(0), loaded);
    ASSERT_EQ(loaded->GetChildCount(), 1u);
    EXPECT_STREQ(loaded->GetChild(0)->GetGameObject().GetName(), "DamagedChild");
    // The count includes the transform it is asked of, so DamagedRoot and DamagedChild make 2.
    EXPECT_EQ(loaded->CountNodesDeep(), 2u);
    EXPECT_TRUE(loaded->HasHierarchy());
    // Destroying the root has to take the child along, which the two look-ups by name then
    // confirm.
    DestroyObjectImmediate(loadedRoot);
    EXPECT_EQ(FindGameObjectNamed("DamagedRoot"), nullptr);
    EXPECT_EQ(FindGameObjectNamed("DamagedChild"), nullptr);

    // Local id 3 is where the prefab's transform was written. The relative name is used here
    // because that is how a load names the file, while the objects were bound through the full
    // path when writing.
    const InstanceID prefabID = GetPersistentManager().GetInstanceIDFromPathAndLocalID(DataFolderWriter::SharedAssetsName(0).c_str(), 3);
    // Looked up without loading, so a null result would mean that the scene load itself had not
    // brought the prefab in.
    Transform* loadedPrefab = static_cast<Transform*>(Object::IDToPointerThreadSafe(prefabID, kIDToPointerNoLoad));
    ASSERT_NE(loadedPrefab, nullptr);
    ASSERT_EQ(loadedPrefab->GetChildCount(), 1u);
    EXPECT_EQ(loadedPrefab->GetChild(0)->GetChildCount(), 0u);
    EXPECT_EQ(loadedPrefab->CountNodesDeep(), 2u);
    // The prefab is neither a watcher nor a probe, which are what TearDown looks up by id, so the
    // test destroys it itself.
    DestroyObjectImmediate(&loadedPrefab->GetGameObject());
}

// A scene whose stored transforms are each other's parent, and one its own: the checks after
// loading make one transform of each loop a root, and the scene loads, awakes and unloads.
TEST_F(LoadSceneOperationTest, StoredParentLoopsAreBrokenWithAnError)
{
    const std::string level = m_Writer.PathOf(DataFolderWriter::LevelName(0));
    const StoredNode first = MakeStoredNode(level, 1, "LoopFirst", {});
    // Makes first a child of second. The loop below then adds second as a child of first, which
    // closes a ring of two, and makes self its own parent and child.
    const StoredNode second = MakeStoredNode(level, 3, "LoopSecond", { first.transform });
    const StoredNode self = MakeStoredNode(level, 5, "LoopSelf", {});
    for (const auto& [parent, child] : { std::pair { first.transform, second.transform }, std::pair { self.transform, self.transform } })
    {
        parent->m_Children.push_back(child);
        child->m_Father = parent;
    }
    WriteFirstScene({ { 1, first.gameObject }, { 2, first.transform }, { 3, second.gameObject }, { 4, second.transform },
        { 5, self.gameObject }, { 6, self.transform } });
    // All links are cleared in a pass of their own before anything is destroyed, so that no
    // destruction walks a ring or reaches a transform that is already gone.
    for (const StoredNode& node : { first, second, self })
    {
        node.transform->m_Children.clear();
        node.transform->m_Father = nullptr;
    }
    for (const StoredNode& node : { first, second, self })
    {
        Object::DestroySingleObject(node.transform);
        Object::DestroySingleObject(node.gameObject);
    }

    ConsoleCapture console;
    StartFirstScene();
    IntegrateUntilIdle();
    size_t broken = 0;
    const std::string message = "CheckConsistency: Transform is its own ancestor; it becomes a root";
    for (size_t at = console.Text().find(message); at != std::string::npos; at = console.Text().find(message, at + 1))
        ++broken;
    // One error for each loop: breaking a single link is enough for the ring of two, and the
    // transform that is its own parent needs one more.
    EXPECT_EQ(broken, 2u) << console.Text();

    GameObject* loadedFirst = FindGameObjectNamed("LoopFirst");
    GameObject* loadedSelf = FindGameObjectNamed("LoopSelf");
    ASSERT_NE(loadedFirst, nullptr);
    ASSERT_NE(loadedSelf, nullptr);
    // Which of the two transforms becomes the root is left open, so the test asks for the root and
    // counts from there. Both must still hang together, which gives 2 nodes.
    Transform& loopRoot = loadedFirst->QueryTransform()->GetRoot();
    EXPECT_EQ(loopRoot.CountNodesDeep(), 2u);
    EXPECT_TRUE(loopRoot.HasHierarchy());
    EXPECT_EQ(loadedSelf->QueryTransform()->GetParent(), nullptr);
    EXPECT_EQ(loadedSelf->QueryTransform()->GetChildCount(), 0u);
    // Destroying whichever transform became the root must remove both objects of the former ring,
    // and the checks at the end look for both names.
    DestroyObjectImmediate(&loopRoot.GetGameObject());
    DestroyObjectImmediate(loadedSelf);
    EXPECT_EQ(FindGameObjectNamed("LoopFirst"), nullptr);
    EXPECT_EQ(FindGameObjectNamed("LoopSecond"), nullptr);
}

TEST_F(LoadSceneOperationTest, MissingSceneFileCompletesSilentlyWithNoObjects)
{
    WriteFirstScene();
    ConsoleCapture console;
    // Index 1 is in the build list, but only level0 was written, so the load is accepted and finds
    // no file. The empty name leaves the choice to the index.
    LoadSceneOperation* operation = GetSceneManager().LoadSceneByNameOrIndex("", 1, kLoadSceneAdditive, false);
    ASSERT_NE(operation, nullptr);
    IntegrateUntilIdle();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(operation->GetProgress(), 1.0f);
    EXPECT_TRUE(s_Awoken.empty());
    // Leaving out the first letter matches both "Error" and "error".
    EXPECT_EQ(console.Text().find("rror"), std::string::npos) << console.Text();
    operation->Release();
}

TEST_F(LoadSceneOperationTest, InvalidSceneFileLogsAndCompletes)
{
    // Third has build index 2, so its load reads level2. The file is there, but 64 zero bytes do
    // not make a scene, which sets this case apart from a missing file, where nothing is logged.
    m_Folder.WriteFile("level2", std::string(64, '\0'));
    ConsoleCapture console;
    LoadSceneOperation* operation = GetSceneManager().LoadSceneByNameOrIndex("Third", -1, kLoadSceneAdditive, false);
    ASSERT_NE(operation, nullptr);
    IntegrateUntilIdle();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_TRUE(console.Contains("Unknown error occurred while loading 'level2'.")) << console.Text();
    operation->Release();
}

// A scene file cut in half, loaded from a running scene as the game loads (at the next frame),
// single or additive: the load completes without its scene, the log names the damaged file and
// what is wrong with it beside the load error, and the running scene plays on as it was: its
// objects alive, still active with its managers current, nothing unloaded or announced.
TEST_F(LoadSceneOperationTest, ALoadOfADamagedSceneLeavesTheRunningSceneAsItWas)
{
    WriteFirstScene();
    WriteScene(1, { 30 });
    const std::string whole = m_Folder.ReadFile("level1");
    // The header at the start of the file survives the cut and still gives the full size, so the
    // loader can see that the file is shorter than it should be. The expected message further down
    // is built from the same two sizes.
    m_Folder.WriteFile("level1", whole.substr(0, whole.size() / 2));
    StartFirstScene();
    IntegrateUntilIdle();
    EXPECT_FALSE(PlayerFirstSceneUnreadable());
    VorelScene* running = GetSceneManager().GetActiveScene();
    ASSERT_NE(running, nullptr);
    // Stands for the objects of the running scene. The journal is searched for its "running:"
    // prefix, which a destroy or a level message would leave there.
    const InstanceID watcher = MakeWatcher("running", false)->GetInstanceID();

    // Both modes run against the same running scene, so the second pass also shows that the first
    // failed load left nothing behind.
    for (const int32_t mode : { kLoadSceneSingle, kLoadSceneAdditive })
    {
        SCOPED_TRACE(mode);
        s_Events.clear();
        RecordingComponent::Journal().clear();
        // The list of awoken probes is not cleared between the passes. Its length before the load
        // is compared with its length after it, and no growth means that no object of the damaged
        // scene awoke.
        const size_t awoken = s_Awoken.size();
        ConsoleCapture console;
        LoadSceneOperation* operation = GetSceneManager().LoadSceneByNameOrIndex("Second", -1, mode, true);
        ASSERT_NE(operation, nullptr);
        IntegrateUntilIdle();
        EXPECT_TRUE(operation->IsDone());
        EXPECT_EQ(operation->GetProgress(), 1.0f);
        // The load counts as done with full progress although no scene came in, so this flag is
        // what tells the caller about the failure.
        EXPECT_TRUE(operation->IsSceneUnreadable());
        operation->Release();

        EXPECT_TRUE(console.Contains("Unknown error occurred while loading 'level1'.")) << console.Text();
        const std::string damaged = "Scene 'Second' was not loaded: file 'level1' is damaged: truncated: header says " + std::to_string(whole.size()) +
            " bytes, file has " + std::to_string(whole.size() / 2) + "; the scenes already loaded play on.";
        EXPECT_TRUE(console.Contains(damaged.c_str())) << console.Text();
        EXPECT_NE(Object::IDToPointerThreadSafe(watcher, kIDToPointerNoLoad), nullptr);
        EXPECT_EQ(RecordingComponent::Journal().find("running:"), std::string::npos) << RecordingComponent::Journal();
        EXPECT_EQ(s_Events, "");
        EXPECT_EQ(s_Awoken.size(), awoken);
        EXPECT_EQ(GetSceneManager().GetActiveScene(), running);
        ExpectSceneManagersAreCurrent(*running);
        ASSERT_EQ(GetSceneManager().GetScenes().size(), 1u);
        EXPECT_EQ(GetSceneManager().GetScenes()[0], running);
        EXPECT_EQ(GetSceneManager().GetLoadingSceneCount(), 0u);
        // This answer concerns the first scene only. A later scene that cannot be read must not
        // make the player believe that the game failed to start.
        EXPECT_FALSE(PlayerFirstSceneUnreadable());
    }
}

// The first scene's file cut in half: no scene comes in, the empty start-up scene stays the only
// one, the log says the game cannot start, and the player is told so it can end; a later good
// first scene clears that.
TEST_F(LoadSceneOperationTest, ADamagedFirstSceneBringsNoSceneAndSaysTheGameCannotStart)
{
    WriteFirstScene();
    const std::string whole = m_Folder.ReadFile("level0");
    m_Folder.WriteFile("level0", whole.substr(0, whole.size() / 2));
    ConsoleCapture console;
    StartFirstScene();
    IntegrateUntilIdle();
    EXPECT_TRUE(PlayerFirstSceneUnreadable());
    EXPECT_TRUE(console.Contains("Unknown error occurred while loading 'level0'.")) << console.Text();
    EXPECT_TRUE(console.Contains("Scene 'First' was not loaded: file 'level0' is damaged: truncated: header says")) << console.Text();
    EXPECT_TRUE(console.Contains("the game cannot start without it")) << console.Text();
    EXPECT_TRUE(s_Awoken.empty());
    EXPECT_EQ(s_Events, "");
    ASSERT_EQ(GetSceneManager().GetScenes().size(), 1u);
    EXPECT_EQ(GetSceneManager().GetActiveScene(), GetSceneManager().GetScenes()[0]);
    // The empty start-up scene comes from no file of the build and carries index -1, so this shows
    // that the active scene is not the damaged one.
    EXPECT_EQ(GetSceneManager().GetActiveScene()->buildIndex, -1);

    GetSceneManager().UnloadAllLoadedScenes();
    // Puts the complete file back under the same name, so the second start differs from the first
    // only in the state of the file.
    m_Folder.WriteFile("level0", whole);
    StartFirstScene();
    IntegrateUntilIdle();
    EXPECT_FALSE(PlayerFirstSceneUnreadable());
    ASSERT_NE(GetSceneManager().GetActiveScene(), nullptr);
    EXPECT_EQ(GetSceneManager().GetActiveScene()->buildIndex, 0);
}

TEST_F(LoadSceneOperationTest, SceneWaitsWhileActivationIsNotAllowed)
{
    WriteFirstScene();
    // Gives the test an active scene of its own to compare with, since an additive load must leave
    // the active scene as it is.
    GetSceneManager().CreateAndActivateEmptyScene();
    VorelScene* before = GetSceneManager().GetActiveScene();
    LoadSceneOperation* operation = GetSceneManager().LoadSceneByNameOrIndex("First", -1, kLoadSceneAdditive, false);
    ASSERT_NE(operation, nullptr);
    // Has to be set before the first UpdatePreloading, or the scene could be integrated before it
    // is held back.
    operation->SetAllowSceneActivation(false);
    // Waits until the loading thread has finished its part, so that from here on only the missing
    // permission can be holding the scene back.
    ASSERT_TRUE(WaitUntil([&] {
        GetPreloadManager().UpdatePreloading();
        return operation->GetStatus() == PreloadManagerOperation::kPerformed;
    }));
    // A few more steps show that the scene is really held and was not merely one step short of
    // being integrated.
    for (int32_t frame = 0; frame < 3; ++frame)
        GetPreloadManager().UpdatePreloading();
    EXPECT_FALSE(operation->IsDone());
    // A load that is read but not yet activated reports 0.9. The full 1.0 belongs to an operation
    // that is done.
    EXPECT_FLOAT_EQ(operation->GetProgress(), 0.9f);
    // Only the directly integrated shared asset is awake; the scene waits.
    EXPECT_EQ(AwokenValues(), (std::vector<int32_t> { 100 }));

    operation->SetAllowSceneActivation(true);
    IntegrateUntilIdle();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(AwokenValues(), (std::vector<int32_t> { 100, 10, 20 }));
    // Additive: the active scene stays.
    EXPECT_EQ(GetSceneManager().GetActiveScene(), before);
    operation->Release();
}

TEST_F(LoadSceneOperationTest, SecondLightmapSettingsIsReportedAndTheFirstKept)
{
    LightmapSettings* first = Produce<LightmapSettings>();
    LightmapSettings* second = Produce<LightmapSettings>();
    // Stored at local ids 30 and 31, clear of the probes at 10 and 20.
    WriteFirstScene({ { 30, first }, { 31, second } });
    Object::DestroySingleObject(first);
    Object::DestroySingleObject(second);

    ConsoleCapture console;
    if (LoadSceneOperation* operation = LoadFirstScene(true))
        operation->Release();
    IntegrateUntilIdle();
    EXPECT_TRUE(console.Contains("Multiple managers are loaded of type: LightmapSettings")) << console.Text();
    VorelScene* scene = GetSceneManager().GetActiveScene();
    ASSERT_NE(scene, nullptr);
    // Takes the base slot off to get the scene's own manager index, the reverse of what
    // ExpectSceneManagersAreCurrent does.
    Object* kept = scene->GetManager(kLightmapSettingsSlot - kOcclusionCullingSettingsSlot);
    ASSERT_NE(kept, nullptr);
    // The scene and the context have to agree on the same object. If the second settings had
    // replaced the first in only one of the two places, they would differ.
    EXPECT_EQ(GetManagerFromContext(kLightmapSettingsSlot), kept);
}

namespace
{
// Real-time GI that counts a scene load's calls and reports the scene's GI data cached from a
// given call on.
class PreloadingGI : public NullEnlighten
{
public:
    // Says no until the call with number cachedAtCall, then yes. With cachedAtCall at 3, the calls
    // 1 and 2 return false and call 3 returns true, so the scene cannot be integrated before the
    // third step.
    bool PreloadSceneGIData(int32_t budget, int32_t, LightmapSettings* settings) override
    {
        ++preloads;
        smallestBudget = std::min(smallestBudget, budget);
        // Overwritten by every call, so it tells whether the latest call was offered settings.
        offeredSettings = settings != nullptr;
        return preloads >= cachedAtCall;
    }
    void BeginSceneLoad() override { ++begun; }

    int32_t cachedAtCall = 1;
    // Atomic, unlike the other counters, so that it can be raised from a thread other than the one
    // that reads it.
    std::atomic<int32_t> begun { 0 };
    int32_t preloads = 0;
    // Starts at the largest value so that the first budget replaces it. If no call comes it stays
    // there, which is why the test checks it only for the scene with settings.
    int32_t smallestBudget = INT32_MAX;
    bool offeredSettings = false;
};

// Installs a GI implementation for one scope and puts the previous one back. It does not own the
// object, so it must be declared after it: the destructor then runs while the object still exists.
class ScopedGI
{
public:
    explicit ScopedGI(IEnlighten* gi) : m_Previous(GetIEnlighten()) { SetIEnlighten(gi); }
    ~ScopedGI() { SetIEnlighten(m_Previous); }

private:
    IEnlighten* m_Previous;
};
}

TEST_F(LoadSceneOperationTest, ASceneWithLightmapSettingsIntegratesOnceItsGIDataIsCached)
{
    const struct
    {
        const char* name;
        bool withSettings;
        int32_t leastPreloads;  // the scene integrates only after the third call said yes
    } cases[] = { { "lightmap settings", true, 3 }, { "no lightmap settings", false, 0 } };
    for (const auto& c : cases)
    {
        PreloadingGI gi;
        gi.cachedAtCall = 3;
        ScopedGI installed(&gi);
        // Made in both cases but written only in the first. It is destroyed either way before the
        // load.
        LightmapSettings* settings = Produce<LightmapSettings>();
        WriteFirstScene(c.withSettings ? std::vector<DataFolderObject> { { 30, settings } } : std::vector<DataFolderObject> {});
        Object::DestroySingleObject(settings);
        if (LoadSceneOperation* operation = LoadFirstScene(true))
            operation->Release();
        IntegrateUntilIdle();
        // The start of a scene load is announced exactly once, whether or not the scene has
        // lightmap settings.
        EXPECT_EQ(gi.begun.load(), 1) << c.name;
        EXPECT_GE(gi.preloads, c.leastPreloads) << c.name;
        // The lower bound of 0 above accepts any count, so the case without settings needs this
        // exact check that the GI data was never asked for.
        if (!c.withSettings)
        {
            EXPECT_EQ(gi.preloads, 0) << c.name;
        }
        EXPECT_EQ(gi.offeredSettings, c.withSettings) << c.name;
        if (c.withSettings)
        {
            EXPECT_GE(gi.smallestBudget, 1) << c.name;
        }
        EXPECT_NE(GetSceneManager().GetActiveScene(), nullptr) << c.name;
        // The unload happens inside the loop, while this round's GI object is still installed. The
        // streams are closed as well because the next case writes new files under the same names.
        GetSceneManager().UnloadAllLoadedScenes();
        GetPersistentManager().UnloadStream(DataFolderWriter::LevelName(0).c_str(), true);
        GetPersistentManager().UnloadStream(DataFolderWriter::SharedAssetsName(0).c_str(), true);
    }
}

// The main thread steps the integration without pause while the loading thread fills the
// awake queue, on a machine with no idle core: the GI data look-up reads the queue only once the
// load is performed (the sanitizers report the overlap, and a grown queue read stale crashes).
TEST_F(LoadSceneOperationTest, ASceneWhoseGIDataTakesStepsLoadsAgainAndAgainOnABusyMachine)
{
    LightmapSettings* settings = Produce<LightmapSettings>();
    WriteFirstScene({ { 30, settings } });
    Object::DestroySingleObject(settings);
    // Keeps the cores occupied until the end of the test, which varies how the loading thread and
    // the main thread interleave.
    JobTestHelpers::BusyThreads busy;
    // Whether the two threads meet at the queue depends on timing, so a single pass proves little.
    // The files are written once, and closing the streams after each round makes the next one read
    // them again.
    for (int32_t round = 0; round < 8; ++round)
    {
        PreloadingGI gi;
        gi.cachedAtCall = 3;
        ScopedGI installed(&gi);
        if (LoadSceneOperation* operation = LoadFirstScene(true))
            operation->Release();
        IntegrateUntilIdle();
        EXPECT_GE(gi.preloads, 3) << round;
        EXPECT_TRUE(gi.offeredSettings) << round;
        ASSERT_NE(GetSceneManager().GetActiveScene(), nullptr) << round;
        GetSceneManager().UnloadAllLoadedScenes();
        GetPersistentManager().UnloadStream(DataFolderWriter::LevelName(0).c_str(), true);
        GetPersistentManager().UnloadStream(DataFolderWriter::SharedAssetsName(0).c_str(), true);
    }
}

TEST_F(LoadSceneOperationTest, SingleLoadReplacesTheOldScenesAndSparesDontDestroyObjects)
{
    WriteFirstScene();
    WriteScene(1, { 30 });
    StartFirstScene();
    IntegrateUntilIdle();
    const InstanceID old = MakeWatcher("old", false)->GetInstanceID();
    // The watcher named "old" belongs to the scene being replaced, while this one is marked to
    // outlive it. The checks below need opposite outcomes for the two.
    GameObject* kept = MakeWatcher("kept", true);
    // Only ids are copied, because the old scene and its managers are expected to be gone by the
    // time they are compared.
    InstanceID oldManagers[kSceneManagerCount];
    std::copy(std::begin(GetSceneManager().GetActiveScene()->managerIDs), std::end(GetSceneManager().GetActiveScene()->managerIDs), oldManagers);
    // Cleared after both watchers are made, so the journal holds only what the single load causes.
    RecordingComponent::Journal().clear();

    LoadSceneOperation* operation = GetSceneManager().LoadSceneByNameOrIndex("Second", -1, kLoadSceneSingle, false);
    ASSERT_NE(operation, nullptr);
    IntegrateUntilIdle();
    EXPECT_TRUE(operation->IsDone());
    operation->Release();

    EXPECT_EQ(Object::IDToPointerThreadSafe(old, kIDToPointerNoLoad), nullptr);
    EXPECT_EQ(Object::IDToPointerThreadSafe(kept->GetInstanceID(), kIDToPointerNoLoad), kept);
    EXPECT_EQ(kept->GetHideFlags() & 4u, 0u);
    const std::string& journal = RecordingComponent::Journal();
    EXPECT_NE(journal.find("old:destroy"), std::string::npos) << journal;
    EXPECT_EQ(journal.find("kept:destroy"), std::string::npos) << journal;
    // The first and the last occurrence are the same, so the message was sent no more than once.
    // The next check shows that it went to the spared object, with build index 1.
    EXPECT_EQ(journal.find("OnLevelWasLoaded"), journal.rfind("OnLevelWasLoaded")) << journal;
    EXPECT_NE(journal.find("kept:OnLevelWasLoaded(1)"), std::string::npos) << journal;
    EXPECT_EQ(AwokenValues(), (std::vector<int32_t> { 100, 10, 20, 30 }));

    VorelScene* active = GetSceneManager().GetActiveScene();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->buildIndex, 1);
    ASSERT_EQ(GetSceneManager().GetScenes().size(), 1u);
    EXPECT_EQ(GetSceneManager().GetScenes()[0], active);
    ExpectSceneManagersAreCurrent(*active);
    for (int32_t slot = 0; slot < kSceneManagerCount; ++slot)
    {
        // An id of 0 means that the old scene had no manager in this slot, so there is nothing to
        // compare.
        if (oldManagers[slot] == 0)
            continue;
        EXPECT_NE(active->managerIDs[slot], oldManagers[slot]) << slot;
        EXPECT_EQ(Object::IDToPointerThreadSafe(oldManagers[slot], kIDToPointerNoLoad), nullptr) << slot;
    }
}

TEST_F(LoadSceneOperationTest, BackToBackSingleLoadsParkTheLoadingThreadOnTheQueuedUnload)
{
    WriteScene(1, { 30 });
    WriteScene(2, { 40 });
    GetSceneManager().CreateAndActivateEmptyScene();
    // Both loads are queued before anything is integrated. Each single load brings an unload of
    // the old scenes with it, and that unload stands between the two scenes in the queue.
    LoadSceneOperation* second = GetSceneManager().LoadSceneByNameOrIndex("", 1, kLoadSceneSingle, false);
    LoadSceneOperation* third = GetSceneManager().LoadSceneByNameOrIndex("", 2, kLoadSceneSingle, false);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);

    // Starts the loading thread; a scene is never integrated in the step that starts it.
    GetPreloadManager().UpdatePreloading();
    // Only watches the status and does not step the preload manager, so the first scene is read
    // but stays unintegrated while the test looks at the second operation.
    ASSERT_TRUE(WaitUntil([&] { return second->GetStatus() == PreloadManagerOperation::kPerformed; }));
    // The unload queued behind the first load keeps the thread from the second one until the
    // main thread integrates it, however long that takes.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Still queued, not merely unfinished: the loading thread has not begun with the third scene.
    EXPECT_EQ(third->GetStatus(), PreloadManagerOperation::kQueued);
    EXPECT_FALSE(second->IsDone());

    IntegrateUntilIdle();
    EXPECT_TRUE(second->IsDone());
    EXPECT_TRUE(third->IsDone());
    // Both scenes awake, in the order in which they were queued, although the first of them is
    // replaced straight away by the second.
    EXPECT_EQ(AwokenValues(), (std::vector<int32_t> { 30, 40 }));
    ASSERT_EQ(GetSceneManager().GetScenes().size(), 1u);
    EXPECT_EQ(GetSceneManager().GetActiveScene()->buildIndex, 2);
    second->Release();
    third->Release();
}

namespace
{
// The first argument is the pointer given at registration, here the test's own vector.
void RecordSceneLoadTimes(void* timings, const SceneLoadTimes& times)
{
    static_cast<std::vector<SceneLoadTimes>*>(timings)->push_back(times);
}
}

TEST_F(LoadSceneOperationTest, EveryFinishedSceneLoadReportsItsNameIndexAndTimes)
{
    WriteFirstScene();
    WriteScene(1, { 30 });
    std::vector<SceneLoadTimes> timings;
    // The callback holds a pointer to a local vector, so it has to be unregistered with the same
    // function and pointer before the test returns.
    GetSceneLoadTimingCallbacks().Register(nullptr, RecordSceneLoadTimes, &timings);
    StartFirstScene();
    IntegrateUntilIdle();
    LoadSceneOperation* operation = GetSceneManager().LoadSceneByNameOrIndex("Second", -1, kLoadSceneAdditive, false);
    ASSERT_NE(operation, nullptr);
    IntegrateUntilIdle();
    operation->Release();
    // Unloaded while the callback is still registered, so the count of 2 also shows that unloading
    // reports no load times.
    GetSceneManager().UnloadAllLoadedScenes();
    GetSceneLoadTimingCallbacks().Unregister(RecordSceneLoadTimes, &timings);

    // Only scenes read from their files report: the empty start-up scene does not.
    ASSERT_EQ(timings.size(), 2u);
    // The scenes were loaded in build order, so the position in the list is also the expected
    // build index: 0 for First and 1 for Second.
    for (int32_t index = 0; index < 2; ++index)
    {
        const SceneLoadTimes& times = timings[index];
        EXPECT_EQ(times.buildIndex, index);
        EXPECT_STREQ(times.sceneName.c_str(), index == 0 ? "First" : "Second");
        // Seconds, each part within the whole.
        EXPECT_GT(times.totalTime, 0.0);
        EXPECT_LT(times.totalTime, 60.0);
        for (double part : { times.backgroundTime, times.integrateTime, times.timeSlicedIntegrateTime })
        {
            EXPECT_GE(part, 0.0);
            EXPECT_LE(part, times.totalTime);
        }
    }
}

TEST_F(LoadSceneOperationTest, AdditiveLoadKeepsTheActiveSceneAndItsManagersAndSendsNoLevelMessage)
{
    WriteFirstScene();
    WriteScene(1, { 30 });
    StartFirstScene();
    IntegrateUntilIdle();
    VorelScene* first = GetSceneManager().GetActiveScene();
    ASSERT_NE(first, nullptr);
    const InstanceID watcher = MakeWatcher("watcher", false)->GetInstanceID();
    // Leaves out what making the watcher recorded. The journal has to be empty after the load,
    // which rules out a level message and a destroy at the same time.
    RecordingComponent::Journal().clear();

    LoadSceneOperation* operation = GetSceneManager().LoadSceneByNameOrIndex("Second", -1, kLoadSceneAdditive, false);
    ASSERT_NE(operation, nullptr);
    IntegrateUntilIdle();
    operation->Release();

    EXPECT_EQ(GetSceneManager().GetActiveScene(), first);
    ExpectSceneManagersAreCurrent(*first);
    EXPECT_NE(Object::IDToPointerThreadSafe(watcher, kIDToPointerNoLoad), nullptr);
    EXPECT_EQ(RecordingComponent::Journal(), "");
    dynamic_array<VorelScene*> loaded(kMemTempAlloc);
    GetSceneManager().GetLoadedScenes(loaded);
    ASSERT_EQ(loaded.size(), 2u);
    // The loaded scenes are listed in load order, so the additive scene comes second.
    EXPECT_EQ(loaded[1]->buildIndex, 1);
    EXPECT_EQ(loaded[1]->loadState, kSceneLoaded);
}

namespace
{
// A manager of slot 16 whose user lists name the test hooks.
RuntimeInitializeOnLoadManager* MakeInitializeOnLoadManager()
{
    RuntimeInitializeOnLoadManager* manager = Produce<RuntimeInitializeOnLoadManager>();
    manager->m_AssemblyNames.push_back(core::string(kTestScriptImage));
    manager->m_NamespaceNames.push_back(core::string("SceneLoadTests"));
    RuntimeInitializeOnLoadManager::ClassInfo hooks;
    hooks.m_ClassName = "Hooks";
    manager->m_ClassInfos.push_back(hooks);
    for (const char* name : { "Before", "After" })
    {
        RuntimeInitializeOnLoadManager::ClassMethodInfo method;
        method.m_MethodName = name;
        manager->m_ClassMethodInfos.push_back(method);
    }
    // The order lists refer to methods by their position in m_ClassMethodInfos. Position 0 is
    // "Before" and goes into the list run before the scene's awake, position 1 is "After" and goes
    // into the other.
    manager->m_BeforeMethodExecutionOrders.push_back(0);
    manager->m_AfterMethodExecutionOrders.push_back(1);
    return manager;
}
}

TEST_F(LoadSceneOperationTest, FirstSceneTellsManagedCodeAndRunsInitializeOnLoadMethodsAroundTheAwake)
{
    // Puts a scripting manager over the test assemblies in place for the length of the test, so
    // that the hooks can be found by name.
    ScopedFixtureMonoManager scripting;
    Object* previous = GetManagerFromContext(kRuntimeInitializeOnLoadManagerSlot);
    RuntimeInitializeOnLoadManager* initialize = MakeInitializeOnLoadManager();
    SetManagerInContext(kRuntimeInitializeOnLoadManagerSlot, initialize);
    WriteFirstScene();
    // Spared by loads and alive throughout, so it would receive a level message if the first scene
    // sent one. The empty journal at the end shows that it does not.
    MakeWatcher("kept", true);
    RecordingComponent::Journal().clear();

    StartFirstScene();
    IntegrateUntilIdle();
    // The slot is restored before the manager is destroyed and before the checks, so a failing
    // check leaves no dangling manager behind.
    SetManagerInContext(kRuntimeInitializeOnLoadManagerSlot, previous);
    Object::DestroySingleObject(initialize);

    // The shared asset integrates first, on its own; the scene's objects awake between the
    // two lists, and managed code hears of the scene before the "after" list runs.
    EXPECT_EQ(s_Events, "awake100 unloaded before awake10 awake20 loaded2 after ");
    EXPECT_EQ(s_LoadedHandle, GetSceneManager().GetActiveScene()->handle);
    EXPECT_EQ(RecordingComponent::Journal(), "");
}

TEST_F(LoadSceneOperationTest, SingleLoadTellsManagedCodeAndRunsNoInitializeOnLoadMethods)
{
    ScopedFixtureMonoManager scripting;
    WriteScene(1, { 30 });
    GetSceneManager().CreateAndActivateEmptyScene();
    Object* previous = GetManagerFromContext(kRuntimeInitializeOnLoadManagerSlot);
    RuntimeInitializeOnLoadManager* initialize = MakeInitializeOnLoadManager();
    SetManagerInContext(kRuntimeInitializeOnLoadManagerSlot, initialize);

    // Taken before the load, because the empty scene no longer exists when its handle is compared.
    const int32_t emptyScene = GetSceneManager().GetActiveScene()->handle;
    LoadSceneOperation* operation = GetSceneManager().LoadSceneByNameOrIndex("Second", -1, kLoadSceneSingle, false);
    ASSERT_NE(operation, nullptr);
    IntegrateUntilIdle();
    operation->Release();
    SetManagerInContext(kRuntimeInitializeOnLoadManagerSlot, previous);
    Object::DestroySingleObject(initialize);
    // Set against the first scene's journal, "before" and "after" are missing even though the same
    // hooks are installed, and there is no "awake100" because this scene has no shared assets. The
    // mode is 0 for single.
    EXPECT_EQ(s_Events, "unloaded awake30 loaded0 ");
    EXPECT_EQ(SceneLoadTests::s_UnloadedHandle, emptyScene);
    EXPECT_EQ(s_LoadedHandle, GetSceneManager().GetActiveScene()->handle);
}

TEST_F(LoadSceneOperationTest, ScriptLoadOfASceneNotInTheBuildLogsAndTheSceneRunsOn)
{
    ScopedFixtureMonoManager scripting;
    GetSceneManager().CreateAndActivateEmptyScene();
    VorelScene* running = GetSceneManager().GetActiveScene();
    ConsoleCapture console;
    // The name is tried through the direct call and through the asynchronous one. The asynchronous
    // call must return null, so a script gets no operation to wait for.
    VorelEngine::SceneManagement::SceneManager::LoadScene(OrvaneNewString("Nope"));
    EXPECT_EQ(VorelEngine::SceneManagement::SceneManager::LoadSceneAsyncNameIndexInternal(OrvaneNewString("Nope"), -1, true, true), nullptr);
    IntegrateUntilIdle();
    EXPECT_TRUE(console.Contains(
        "Scene 'Nope' couldn't be loaded because it has not been added to the build settings or the AssetBundle has not been loaded."))
        << console.Text();
    EXPECT_EQ(GetSceneManager().GetActiveScene(), running);
    // An empty journal shows that the failed requests unloaded nothing and announced nothing to
    // managed code.
    EXPECT_EQ(s_Events, "");
}

// Scene 0 with two lightmaps, then scene 1 with three and a lit object on its second: the
// object's index moves past scene 0's lightmaps, and unloading scene 1 takes its lightmaps away.
TEST_F(LoadSceneOperationTest, AdditiveSceneLightmapsMergeIntoTheCurrentSettingsAndLeaveOnUnload)
{
    // The entries are left at their defaults, because the test is concerned only with how many
    // there are.
    const auto lightmaps = [](size_t count) {
        dynamic_array<LightmapData> list(kMemTempAlloc);
        list.resize_initialized(count);
        return list;
    };
    LightmapSettings* firstSettings = Produce<LightmapSettings>();
    firstSettings->Reset();
    firstSettings->SetLightmaps(lightmaps(2));
    WriteFirstScene({ { 30, firstSettings } });
    Object::DestroySingleObject(firstSettings);

    const std::string level = m_Writer.PathOf(DataFolderWriter::LevelName(1));
    const StoredNode lit = MakeStoredNode(level, 1, "LitObject", {});
    MeshRenderer* renderer = ProduceStored<MeshRenderer>(level, 3);
    // Counts within the scene's own three lightmaps, so 1 is the second of them.
    renderer->m_LightmapIndex = 1;
    lit.gameObject->AddComponentPairNoAwake(renderer);
    LightmapSettings* secondSettings = Produce<LightmapSettings>();
    secondSettings->Reset();
    secondSettings->SetLightmaps(lightmaps(3));
    ASSERT_TRUE(m_Writer.WriteLevel(1, { { 1, lit.gameObject }, { 2, lit.transform }, { 3, renderer }, { 4, secondSettings } }));
    for (Object* object : std::initializer_list<Object*> { renderer, lit.transform, lit.gameObject, secondSettings })
        Object::DestroySingleObject(object);

    StartFirstScene();
    IntegrateUntilIdle();
    // The same object is looked at again after the additive load and after the unload, since the
    // merge has to change the first scene's settings in place.
    LightmapSettings* current = GetLightmapSettings();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->GetLightmaps().size(), 2u);

    LoadSceneOperation* operation = GetSceneManager().LoadSceneByNameOrIndex("Second", -1, kLoadSceneAdditive, false);
    ASSERT_NE(operation, nullptr);
    IntegrateUntilIdle();
    operation->Release();
    // The 2 lightmaps of scene 0 followed by the 3 of scene 1.
    EXPECT_EQ(current->GetLightmaps().size(), 5u);
    GameObject* loaded = FindGameObjectNamed("LitObject");
    ASSERT_NE(loaded, nullptr);
    const Renderer* loadedRenderer = static_cast<Renderer*>(loaded->QueryComponentByType(&Renderer::s_TypeRecord));
    ASSERT_NE(loadedRenderer, nullptr);
    // Stored as 1 and moved past the 2 lightmaps already there, so 1 + 2 = 3.
    EXPECT_EQ(loadedRenderer->m_LightmapIndex, 3);

    VorelScene* second = nullptr;
    // Finds the scene by its build index without relying on its place in the list.
    for (VorelScene* scene : GetSceneManager().GetScenes())
        second = scene->buildIndex == 1 ? scene : second;
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(GetSceneManager().UnloadScene(second));
    EXPECT_EQ(current->GetLightmaps().size(), 2u);
    // After the unload 5 - 3 = 2 lightmaps remain, and the one range left is that of scene 0.
    EXPECT_EQ(current->GetLightmapRanges().size(), 1u);
}

// The game's main road through navigation: a scene brings its navigation data, its settings and a
// walker with an agent; once it is loaded the managed agent sends the walker across the floor.
TEST_F(LoadSceneOperationTest, AWalkerOfALoadedSceneArrivesWhereItsManagedAgentSendsIt)
{
    const std::string level = m_Writer.PathOf(DataFolderWriter::LevelName(0));
    // The walker's objects take the local ids 30 to 34, clear of the probes that WriteFirstScene
    // puts at 10 and 20.
    const StoredNode walker = MakeStoredNode(level, 30, "Walker", {});
    walker.gameObject->SetActive(true);
    walker.transform->SetLocalPosition(Vector3f(2.0f, 0.0f, 5.0f));
    NavMeshAgent* agent = ProduceStored<NavMeshAgent>(level, 32);
    agent->m_StoppingDistance = 0.1f;
    walker.gameObject->AddComponentPairNoAwake(agent);
    NavMeshData* data = ProduceStored<NavMeshData>(level, 33);
    FillFloorData(*data, 2);
    NavMeshSettings* settings = ProduceStored<NavMeshSettings>(level, 34);
    // Stored as a reference to local id 33 of the same file, so the settings and the data have to
    // be written together for the loaded settings to find it.
    settings->m_NavMeshData = data;
    WriteFirstScene({ { 30, walker.gameObject }, { 31, walker.transform }, { 32, agent }, { 33, data }, { 34, settings } });
    for (Object* object : std::initializer_list<Object*> { walker.transform, agent, walker.gameObject, settings, data })
        Object::DestroySingleObject(object);

    ScopedFixtureMonoManager scripting;
    // The managed agent's calls go through these bindings, so they are registered before its
    // wrapper is first used.
    RegisterNavMeshAgentBindings();
    {
        ConsoleCapture console;
        StartFirstScene();
        IntegrateUntilIdle();
        // The scene's data is live before its objects awake, so the agent finds it as it enables.
        EXPECT_FALSE(console.Contains("Failed to create agent")) << console.Text();
    }
    GameObject* loaded = FindGameObjectNamed("Walker");
    ASSERT_NE(loaded, nullptr);
    NavMeshAgent* loadedAgent = static_cast<NavMeshAgent*>(loaded->QueryComponentByType(&NavMeshAgent::s_TypeRecord));
    ASSERT_NE(loadedAgent, nullptr);
    EXPECT_EQ(GetNavMeshManager()->GetSurfaces().size(), 1u);
    auto* managed = reinterpret_cast<VorelEngine::AI::NavMeshAgent*>(GetOrCreateScriptingWrapper(loadedAgent));
    ASSERT_NE(managed, nullptr);
    ASSERT_TRUE(managed->get_isOnNavMesh()) << "the agent joined as it woke";

    managed->set_destination(VorelEngine::Vector3 { 16.0f, 0.0f, 5.0f });
    // 300 steps of a thirtieth of a second make 10 simulated seconds for the 14 units between x =
    // 2 and x = 16.
    for (int frame = 0; frame < 300; ++frame)
        GetNavMeshManager()->UpdateCrowd(1.0f / 30.0f);
    EXPECT_NEAR(managed->get_remainingDistance(), 0.0f, 0.1f);
    const Vector3f arrived = loaded->QueryTransform()->GetPosition();
    // The agent may stop anywhere within its stopping distance of 0.1, and the extra thousandth
    // allows for rounding.
    EXPECT_LE(Magnitude(arrived - Vector3f(16.0f, 0.0f, 5.0f)), 0.1f + 1e-3f) << arrived.x << " " << arrived.z;

    DestroyObjectImmediate(loaded);
    GetSceneManager().UnloadAllLoadedScenes();
    EXPECT_TRUE(GetNavMeshManager()->GetSurfaces().empty()) << "the scene's data left with it";
}

namespace
{
// The managers that WriteDataFolder stores and InstallGlobalManagers reads back. A slot listed
// here without being written there would fail on the null check.
const int32_t kDataFolderManagerSlots[] = { kBuildSettingsSlot, kMonoManagerSlot, kResourceManagerSlot, kRuntimeInitializeOnLoadManagerSlot };

// A player's Data folder: the global managers (the build settings of the fixture with three
// scenes, a scripting manager over the test assemblies, resources, initialize-on-load hooks),
// the first scene with its shared assets and the default resources.
class DataFolderLoadTest : public LoadSceneOperationTest
{
protected:
    void WriteDataFolder()
    {
        MonoManager* mono = ProduceMonoManager();
        FillFixtureAssemblyList(*mono);
        ResourceManager* resources = Produce<ResourceManager>();
        RuntimeInitializeOnLoadManager* initialize = MakeInitializeOnLoadManager();
        // A built player's data carries the data version it was built with.
        m_Build->m_Version = "5.0.0a1";
        // The fixture's own settings are written but not destroyed here. They stay in their slot
        // until InstallGlobalManagers replaces them, and TearDown destroys them.
        m_Writer.AddGlobalManager(kBuildSettingsSlot, *m_Build);
        m_Writer.AddGlobalManager(kMonoManagerSlot, *mono);
        m_Writer.AddGlobalManager(kResourceManagerSlot, *resources);
        m_Writer.AddGlobalManager(kRuntimeInitializeOnLoadManagerSlot, *initialize);
        EXPECT_TRUE(m_Writer.WriteGlobalGameManagers());
        DestroyMonoManager(mono);
        Object::DestroySingleObject(resources);
        Object::DestroySingleObject(initialize);

        WriteFirstScene();
        // Nothing in the scene refers to this resource, so it must not awake: the expected lists
        // hold 100, 10 and 20, but no 7.
        SceneProbe* resource = Produce<SceneProbe>();
        resource->value = 7;
        EXPECT_TRUE(m_Writer.WriteDefaultResources({ { 1, resource } }));
        Object::DestroySingleObject(resource);
    }

    // Start-up's part: the global managers read from their file into their slots.
    void InstallGlobalManagers()
    {
        StartManagedTestRuntime();
        for (int32_t slot : kDataFolderManagerSlots)
        {
            // Saved before the slot is overwritten, since TearDown needs the old entry both to
            // restore it and to know which manager to destroy.
            m_SavedManagers.push_back({ slot, GetManagerFromContext(slot) });
            // The manager of a slot is stored at local id slot + 1, so slot 0 would be read from
            // local id 1.
            const InstanceID id = GetPersistentManager().GetInstanceIDFromPathAndLocalID(DataFolderWriter::kGlobalGameManagersName, slot + 1);
            // Unlike the look-ups elsewhere in these tests, this one is meant to load: it reads
            // the manager from the file.
            Object* manager = Object::IDToPointer(id);
            ASSERT_NE(manager, nullptr) << slot;
            EXPECT_EQ(manager->GetTypeRecord(), GetManagerTable().types[slot]) << slot;
            SetManagerInContext(slot, manager);
        }
    }

    void LoadFirstSceneAndCheck()
    {
        ConsoleCapture console;
        InstallGlobalManagers();
        // The three scenes now come from the stored build settings. If they had not survived the
        // file, the first scene could not be found by its index.
        ASSERT_EQ(GetBuildSettings()->scenes.size(), 3u);
        StartFirstScene();
        IntegrateUntilIdle();

        EXPECT_EQ(s_Events, "awake100 unloaded before awake10 awake20 loaded2 after ");
        ExpectFirstSceneObjectsAwoken();
        VorelScene* active = GetSceneManager().GetActiveScene();
        ASSERT_NE(active, nullptr);
        EXPECT_STREQ(active->name.c_str(), "First");
        EXPECT_STREQ(active->sharedAssetsPath.c_str(), "sharedassets0.assets");
        EXPECT_EQ(s_LoadedHandle, active->handle);
        ExpectSceneManagersAreCurrent(*active);
        EXPECT_FALSE(console.Contains("build settings")) << console.Text();
    }
};
}

TEST_F(DataFolderLoadTest, WrittenDataFolderLoadsItsFirstScene)
{
    WriteDataFolder();
    LoadFirstSceneAndCheck();
}

// The archive stays mounted for the rest of the process, so this runs in a child of its own.
TEST_F(DataFolderLoadTest, DISABLED_PackedDataFolderLoadsItsFirstSceneChild)
{
    // In the normal test process this returns at once and passes, even when disabled tests are run
    // too, so the archive is never mounted there.
    if (!IsChildTestProcess())
        return;
    WriteDataFolder();
    // Packing needs the loose files, so it comes before their removal, and the archive is
    // installed only once they are gone.
    const std::string archive = m_Writer.PackArchive(ArchiveWriterSettings());
    ASSERT_FALSE(archive.empty());
    // Only the archive can answer now.
    for (const std::string& name : { std::string(DataFolderWriter::kGlobalGameManagersName), DataFolderWriter::LevelName(0),
             DataFolderWriter::SharedAssetsName(0), std::string(DataFolderWriter::kDefaultResourcesName) })
        ASSERT_EQ(std::remove(m_Folder.Child(name).c_str()), 0) << name;
    ASSERT_TRUE(GetFileSystem().InstallPlayerDataArchive(m_Folder.Path().c_str(), archive.c_str()));
    LoadFirstSceneAndCheck();
}

TEST(DataFolderLoad, PackedDataFolderLoadsItsFirstSceneLikeTheLooseOne)
{
    // The child is picked by this text, so renaming the suite or the test above means changing it
    // here too.
    const ChildProcessResult child = RunTestInChildProcess("DataFolderLoadTest.DISABLED_PackedDataFolderLoadsItsFirstSceneChild");
    EXPECT_EQ(child.exitCode, 0) << child.output;
    // An exit code of 0 alone would also come from a child in which no test matched the name, so
    // the output must say that one test ran and passed.
    EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << child.output;
}
