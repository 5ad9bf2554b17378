#include "Tools/DataBuilder/Scenes/SceneTextWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Modules/AI/NavMeshAgent.h"
#include "Modules/AI/NavMeshData.h"
#include "Modules/AI/NavMeshSettings.h"
#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Modules/Audio/Public/mixer/AudioMixerGroup.h"
#include "Modules/Audio/Public/components/AudioSource.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Controllers/AnimatorController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/BaseClasses/Managers/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/Dynamics/Colliders/BoxCollider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/Colliders/SphereCollider.h"
#include "Runtime/Misc/Settings/BuildSettings.h"
#include "Runtime/Misc/GenericSlowGarbageCollector.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRendererManager.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"
#include "Runtime/Misc/Resources/PreloadData.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/SerializedData/BatchDelete.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Testing/ScopedCurrentDirectory.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Runtime/Testing/WaitUntil.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Tools/DataBuilder/Animation/CharacterRig.h"
#include "Tools/DataBuilder/Builtin/BuiltinContentWriter.h"
#include "managed/engine-api/events/VorelEvent.h"
#include "managed/game/story-director/StoryGlobals.h"
#include "managed/game/story-world/characters/SceneExitTrigger.h"
#include "managed/game/testing/GameFrameClock.h"
#include "managed/ui-package/layout/CanvasScaler.h"
#include "managed/ui-package/text/Text.h"
#include "managed/ui-package/text/UiFontData.h"
#include "managed/ui-package/widgets/Slider.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/game/story-world/movers/Followers.h"

// Scene descriptions of one or two objects, written as the data builder writes a level and read
// back by the player's scene loading, managed fields through the managed transfer.
namespace
{
template<class T>
T* Produce()
{
    return static_cast<T*>(Object::Produce(&T::s_TypeRecord, &T::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
}

class SceneTextLoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartManagedTestRuntime();
        // The components' messages reach the engine as in the player.
        RegisterAllInternalCalls();
        m_PreviousBuild = GetManagerFromContext(kBuildSettingsSlot);
        m_Build = Produce<BuildSettings>();
        m_Build->scenes.push_back(core::string("Assets/Scene.scene"));
        m_Build->scenes.push_back(core::string("Assets/Second.scene"));
        m_Build->AwakeFromLoad(0);
        SetManagerInContext(kBuildSettingsSlot, m_Build);
        m_Folder.WriteFile("Content/Shaders/Program.glsl", "#ifdef VERTEX\n#endif\n#ifdef FRAGMENT\n#endif\n");
        m_Folder.WriteFile("Content/Shaders/Program.metal", "vertex float4 programVertex() { return float4(0.0); }\nfragment float4 programFragment() { return float4(1.0); }\n");
        m_Folder.WriteFile("Content/Shaders/BuiltinShaders.txt", "shader 17 Hidden/InternalErrorShader\npass - Program.glsl\n");
        std::filesystem::copy_file(VOREL_CONTENT_FOLDER "/GameLiterals.txt", m_Folder.Child("Content/GameLiterals.txt"));
        // Script components set themselves up with the game's texts as they load.
        ASSERT_TRUE(LoadGameLiterals(m_Folder.Path()));
    }

    void TearDown() override
    {
        UnloadOldScenes();
        DestroyLoadedAssets();
        for (int32_t index : { 0, 1 })
        {
            // The builder binds the files by path, the player by name.
            for (const std::string& name : { DataFolderWriter::LevelName(index), DataFolderWriter::SharedAssetsName(index) })
            {
                GetPersistentManager().UnloadStream(m_Writer.PathOf(name).c_str(), true);
                GetPersistentManager().UnloadStream(name.c_str(), true);
            }
        }
        SetManagerInContext(kBuildSettingsSlot, m_PreviousBuild);
        Object::DestroySingleObject(m_Build);
    }

    // Destroys what is still loaded from the shared assets the test wrote: the next test binds its
    // new objects to the same files and ids.
    static void DestroyLoadedAssets()
    {
        dynamic_array<Object*> live(kMemTempAlloc);
        Object::FindAllDerivedObjects(&Object::s_TypeRecord, live, false);
        dynamic_array<InstanceID> loaded(kMemTempAlloc);
        for (Object* object : live)
        {
            SerializedObjectIdentifier stored;
            if (!GetPersistentManager().InstanceIDToSerializedObjectIdentifier(object->GetInstanceID(), stored))
                continue;
            const std::string path = GetPersistentManager().FileIndexToPath(stored.fileIndex).c_str();
            if (path == DataFolderWriter::SharedAssetsName(0) || path == DataFolderWriter::SharedAssetsName(1))
                loaded.push_back(object->GetInstanceID());
        }
        DestroyObjectsBatchedByInstanceID(loaded.data(), uint32_t(loaded.size()));
    }

    // Writes scene 0 from the description; false, with error set, when the builder refuses it.
    bool Write(const std::string& description, std::string& error) { return WriteScenes({ description }, error); }

    // Writes the scenes 0, 1, ... from the descriptions ("Content/Scene.txt", "Content/Scene1.txt",
    // ...) as the data builder writes a build list, each referring to what the earlier ones keep
    // in their shared assets.
    bool WriteScenes(const std::vector<std::string>& descriptions, std::string& error)
    {
        BuiltinContent builtin;
        if (!builtin.Make(m_Folder.Child("Content"), error))
            return false;
        m_UserTags = builtin.GetUserTags();
        std::vector<Object*> made;
        SceneTextSharedAssets earlier;
        bool written = true;
        for (size_t index = 0; index < descriptions.size() && written; ++index)
        {
            const std::string name = index == 0 ? "Content/Scene.txt" : "Content/Scene" + std::to_string(index) + ".txt";
            const std::string path = m_Folder.WriteFile(name, descriptions[index]);
            std::vector<DataFolderObject> level;
            PreloadData* preload = Produce<PreloadData>();
            made.push_back(preload);
            std::vector<DataFolderObject> assets { { 1, preload } };
            const int32_t buildIndex = int32_t(index);
            written = AddSceneText(m_Writer, buildIndex, path, builtin, level, made, error, &assets, &earlier) && m_Writer.WriteLevel(buildIndex, level)
                && m_Writer.WriteSharedAssets(buildIndex, assets);
        }
        DestroySceneTextObjects(made);
        return written;
    }

    // Loads the scene of the build index in place of the loaded ones.
    static void LoadScene(int32_t buildIndex)
    {
        if (LoadSceneOperation* operation = GetSceneManager().LoadSceneByNameOrIndex(nullptr, buildIndex, kLoadSceneSingle, false))
            operation->Release();
        ASSERT_TRUE(WaitUntil([] {
            GetPreloadManager().UpdatePreloading();
            return !GetPreloadManager().HasPendingOperations();
        }));
    }

    // Writes and loads scene 0 as the player's first scene.
    void Load(const std::string& description)
    {
        std::string error;
        ASSERT_TRUE(Write(description, error)) << error;
        if (LoadSceneOperation* operation = PlayerLoadFirstScene(true))
            operation->Release();
        ASSERT_TRUE(WaitUntil([] {
            GetPreloadManager().UpdatePreloading();
            return !GetPreloadManager().HasPendingOperations();
        }));
    }

    // The one loaded game object of the name; null when there is none or several.
    static GameObject* Find(const char* name)
    {
        dynamic_array<Object*> found(kMemTempAlloc);
        Object::FindAllDerivedObjects(&GameObject::s_TypeRecord, found, false);
        GameObject* only = nullptr;
        for (Object* object : found)
        {
            if (std::string(object->GetName()) != name)
                continue;
            if (only != nullptr)
                return nullptr;
            only = static_cast<GameObject*>(object);
        }
        return only;
    }

    // The object's component of the native class; null without one.
    template<class T>
    static T* Get(GameObject* gameObject)
    {
        return static_cast<T*>(gameObject->QueryComponentByType(&T::s_TypeRecord));
    }

    // The object's script component of the class; null without one.
    static MonoBehaviour* ScriptComponent(GameObject* gameObject, const char* className)
    {
        for (uint32_t i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            Component& component = gameObject->GetComponentAtIndex(i);
            if (component.IsDerivedFrom(&MonoBehaviour::s_TypeRecord) && static_cast<MonoBehaviour&>(component).GetScriptClassName() == className)
                return &static_cast<MonoBehaviour&>(component);
        }
        return nullptr;
    }

    // The managed instance of the object's script component of the class; null without one.
    template<class T>
    static T* Script(GameObject* gameObject, const char* className)
    {
        MonoBehaviour* component = ScriptComponent(gameObject, className);
        return component != nullptr ? reinterpret_cast<T*>(component->GetInstance()) : nullptr;
    }

    static Object* Target(void* wrapper)
    {
        return Object::IDToPointer(GetInstanceIDFromScriptingWrapper(static_cast<ScriptingObjectPtr>(wrapper)));
    }

    ScopedFixtureMonoManager m_Scripting { { "Assembly-CSharp-firstpass.dll", "VorelEngine.UI.dll" } };
    TemporaryFolder m_Folder;
    ScopedCurrentDirectory m_Directory { m_Folder.Path() };
    DataFolderWriter m_Writer { m_Folder.Path() };
    BuildSettings* m_Build = nullptr;
    Object* m_PreviousBuild = nullptr;
    std::vector<std::string> m_UserTags;
};
}

// Tags are the game's tag literals at 20000 + their position, or built-in; a child keeps its
// parent and its own inactive flag; layers are as written.
TEST_F(SceneTextLoad, ParentInactiveTagAndLayerLoad)
{
    Load("empty Root tag TagTappableA layer 5\n"
         "box\n"
         "empty Child parent Root inactive tag MainCamera layer 2 position 0 1 0\n"
         "empty Last tag TagTappableE\n"
         "sphere\n");
    GameObject* root = Find("Root");
    GameObject* child = Find("Child");
    GameObject* last = Find("Last");
    ASSERT_TRUE(root != nullptr && child != nullptr && last != nullptr);
    EXPECT_EQ(child->QueryTransform()->GetParent(), root->QueryTransform());
    EXPECT_TRUE(root->IsSelfActive());
    EXPECT_FALSE(child->IsSelfActive());
    EXPECT_EQ(root->GetTag(), TagManager::kFirstUserTag);
    EXPECT_EQ(child->GetTag(), 5u);
    ASSERT_EQ(m_UserTags.size(), 37u);
    EXPECT_EQ(last->GetTag(), TagManager::kFirstUserTag + 36u);
    EXPECT_EQ(m_UserTags.front(), "TappableA");
    EXPECT_EQ(m_UserTags.back(), "TappableE");
    EXPECT_EQ(root->GetLayer(), 5u);
    EXPECT_EQ(child->GetLayer(), 2u);
}

// Each physics, navigation and audio line adds its component with what the line sets; an agent
// is 0.4 by 1.8 unless told otherwise.
TEST_F(SceneTextLoad, CollidersBodiesAgentsAndSourcesLoadWithTheirSettings)
{
    Load("empty Crate\n"
         "box center 0 0.5 0 size 2 1 3 trigger\n"
         "rigidbody mass 4 kinematic nogravity\n"
         "empty Ball\n"
         "sphere radius 0.25\n"
         "agent speed 2\n"
         "audio loop volume 0.5\n");
    GameObject* crate = Find("Crate");
    GameObject* ball = Find("Ball");
    ASSERT_TRUE(crate != nullptr && ball != nullptr);
    const BoxCollider* box = Get<BoxCollider>(crate);
    const Rigidbody* body = Get<Rigidbody>(crate);
    ASSERT_TRUE(box != nullptr && body != nullptr);
    EXPECT_EQ(box->GetCenter(), Vector3f(0, 0.5f, 0));
    EXPECT_EQ(box->GetSize(), Vector3f(2, 1, 3));
    EXPECT_TRUE(box->GetIsTrigger());
    EXPECT_EQ(body->GetMass(), 4.0f);
    EXPECT_TRUE(body->IsKinematic());
    EXPECT_FALSE(body->GetUseGravity());

    const SphereCollider* sphere = Get<SphereCollider>(ball);
    const NavMeshAgent* agent = Get<NavMeshAgent>(ball);
    const AudioSource* source = Get<AudioSource>(ball);
    ASSERT_TRUE(sphere != nullptr && agent != nullptr && source != nullptr);
    EXPECT_EQ(sphere->GetRadius(), 0.25f);
    EXPECT_FALSE(sphere->GetIsTrigger());
    EXPECT_EQ(agent->m_Radius, 0.4f);
    EXPECT_EQ(agent->m_Height, 1.8f);
    EXPECT_EQ(agent->m_Speed, 2.0f);
    EXPECT_TRUE(source->GetLoop());
    EXPECT_FALSE(source->GetPlayOnAwake());
}

// Clips and mixers go to the shared assets, the clips' samples beside them; audio sources and
// script fields refer to them there, and a persistent listener keeps its receiver and method.
TEST_F(SceneTextLoad, ClipsMixersAndListenersLoadFromTheSharedAssets)
{
    Load("clip Chime 0.5 440\n"
         "clip Bell 0.25 880\n"
         "mixer Board Master Music Effects exposed effectsVolume Effects snapshot Calm snapshot Loud\n"
         "empty Speaker\n"
         "audio clip @Chime group @Effects\n"
         "component StoryGlobals clip01 @Chime clip02 @Bell snapshotB @Loud mixer @Board\n"
         "ui Bar\n"
         "component Slider m_RangeMin -40 m_RangeMax 0\n"
         "listener m_ValueChanged Speaker StoryGlobals.SetMixerFloatB\n");
    GameObject* speaker = Find("Speaker");
    GameObject* bar = Find("Bar");
    ASSERT_TRUE(speaker != nullptr && bar != nullptr);
    AudioSource* source = Get<AudioSource>(speaker);
    ASSERT_NE(source, nullptr);
    AudioClip* clip = source->GetClip();
    AudioMixerGroup* group = source->GetOutputAudioMixerGroup();
    ASSERT_TRUE(clip != nullptr && group != nullptr);
    EXPECT_STREQ(clip->GetName(), "Chime");
    EXPECT_NEAR(clip->GetLength(), 0.5f, 0.001f);
    EXPECT_STREQ(group->GetName(), "Effects");
    SerializedObjectIdentifier stored;
    ASSERT_TRUE(GetPersistentManager().InstanceIDToSerializedObjectIdentifier(clip->GetInstanceID(), stored));
    // The level names its shared assets by file name, which the player opens in its Data folder.
    EXPECT_EQ(GetPersistentManager().FileIndexToPath(stored.fileIndex), DataFolderWriter::SharedAssetsName(0).c_str());
    EXPECT_STREQ(clip->GetResource().m_Source.c_str(), "sharedassets0.resource");
    EXPECT_TRUE(std::filesystem::exists(m_Writer.PathOf("sharedassets0.resource")));

    StoryGlobals* globals = Script<StoryGlobals>(speaker, "StoryGlobals");
    ASSERT_NE(globals, nullptr);
    EXPECT_EQ(Target(globals->clip01), clip);
    Object* mixer = Target(globals->mixer);
    Object* snapshot = Target(globals->snapshotB);
    ASSERT_TRUE(mixer != nullptr && snapshot != nullptr);
    EXPECT_STREQ(mixer->GetName(), "Board");
    EXPECT_STREQ(snapshot->GetName(), "Loud");
    EXPECT_EQ(globals->snapshotA, nullptr);
    // What only the script's stored fields refer to stays when unused assets go.
    const InstanceID bell = GetInstanceIDFromScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(globals->clip02));
    ASSERT_NE(Target(globals->clip02), nullptr);
    UnloadUnusedAssets(true, false);
    EXPECT_NE(Object::IDToPointerThreadSafe(bell, kIDToPointerNoLoad), nullptr);

    auto* slider = Script<VorelEngine::UI::Slider>(bar, "Slider");
    ASSERT_TRUE(slider != nullptr && slider->m_ValueChanged != nullptr);
    VorelEngine::Events::PersistentListenerList* records = slider->m_ValueChanged->m_Persistent->m_Records;
    ASSERT_EQ(records->get_Count(), 1);
    VorelEngine::Events::PersistentListener* record = records->get_Item(0);
    EXPECT_EQ(Target(record->m_Receiver), Get<MonoBehaviour>(speaker));
    EXPECT_EQ(ScriptingStringToUTF8(reinterpret_cast<ScriptingStringPtr>(record->m_Method)), "SetMixerFloatB");
}

// A prefab's hierarchy is kept in the shared assets, with its material, and stays out of the
// scene: not active, not found by name, not awakened. Instantiating it through a script field
// makes a working copy in the scene whose script keeps its fields, whose references point into the
// copy and whose renderer shares the prefab's material.
TEST_F(SceneTextLoad, PrefabsStayOutOfTheSceneAndInstantiateAsWorkingCopies)
{
    Load("prefab Lantern\n"
         "empty Lantern position 0 1 0\n"
         "sphere radius 0.5\n"
         "component ActivatingFollower target Flame triggerDistance 0 speed 0\n"
         "material Glass Hidden/InternalErrorShader 1 1 1 0.5\n"
         "object Flame Sphere.fbx Glass parent Lantern position 0 0.5 0\n"
         "end\n"
         "empty Player\n"
         "component ActivatingFollower spawnPrefab @Lantern\n"
         "empty Rig\n"
         "component OffsetFollower target @Lantern\n");
    GameObject* player = Find("Player");
    ASSERT_NE(player, nullptr);
    auto* spawner = Script<ActivatingFollower>(player, "ActivatingFollower");
    ASSERT_TRUE(spawner != nullptr && spawner->spawnPrefab != nullptr);
    auto* prefab = static_cast<GameObject*>(Target(spawner->spawnPrefab));
    ASSERT_NE(prefab, nullptr);
    SerializedObjectIdentifier stored;
    ASSERT_TRUE(GetPersistentManager().InstanceIDToSerializedObjectIdentifier(prefab->GetInstanceID(), stored));
    EXPECT_EQ(GetPersistentManager().FileIndexToPath(stored.fileIndex), DataFolderWriter::SharedAssetsName(0).c_str());
    EXPECT_TRUE(prefab->IsSelfActive());
    EXPECT_FALSE(prefab->IsActive());
    EXPECT_EQ(FindGameObjectByPath("Lantern"), nullptr);
    EXPECT_EQ(FindGameObjectByPath("Flame"), nullptr);
    auto* prefabFollower = Script<ActivatingFollower>(prefab, "ActivatingFollower");
    ASSERT_NE(prefabFollower, nullptr);
    EXPECT_EQ(prefabFollower->playerObject, nullptr) << "the prefab was awakened";
    // A component-typed field takes the root's component.
    auto* rig = Script<OffsetFollower>(Find("Rig"), "OffsetFollower");
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(Target(rig->target), prefab->QueryTransform());

    VorelEngine::Object* copyWrapper = VorelEngine::Object::Instantiate(
        reinterpret_cast<VorelEngine::Object*>(spawner->spawnPrefab), VorelEngine::Vector3 { 4, 0, 2 }, VorelEngine::Quaternion { 0, 0, 0, 1 });
    auto* copy = static_cast<GameObject*>(Target(copyWrapper));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetName(), "Lantern(Clone)");
    EXPECT_TRUE(copy->IsActive());
    EXPECT_EQ(FindGameObjectByPath("Lantern(Clone)"), copy->QueryTransform());
    EXPECT_EQ(copy->QueryTransform()->GetPosition(), Vector3f(4, 0, 2));
    const SphereCollider* sphere = Get<SphereCollider>(copy);
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->GetRadius(), 0.5f);
    ASSERT_EQ(copy->QueryTransform()->GetChildCount(), 1u);
    ASSERT_EQ(prefab->QueryTransform()->GetChildCount(), 1u);
    Transform* flame = copy->QueryTransform()->GetChild(0);
    EXPECT_NE(flame, prefab->QueryTransform()->GetChild(0));
    EXPECT_EQ(flame->GetPosition(), Vector3f(4, 0.5f, 2));
    const MeshRenderer* renderer = Get<MeshRenderer>(flame->GetGameObjectPtr());
    ASSERT_TRUE(renderer != nullptr && renderer->GetMaterialCount() == 1);
    Object* glass = Object::IDToPointer(renderer->GetMaterialID(0));
    ASSERT_NE(glass, nullptr);
    EXPECT_STREQ(glass->GetName(), "Glass");
    ASSERT_TRUE(GetPersistentManager().InstanceIDToSerializedObjectIdentifier(glass->GetInstanceID(), stored));
    EXPECT_EQ(GetPersistentManager().FileIndexToPath(stored.fileIndex), DataFolderWriter::SharedAssetsName(0).c_str());
    auto* follower = Script<ActivatingFollower>(copy, "ActivatingFollower");
    ASSERT_NE(follower, nullptr);
    EXPECT_EQ(Target(follower->target), flame->GetGameObjectPtr());
    EXPECT_EQ(follower->triggerDistance, 0.0f);
    EXPECT_EQ(Target(follower->playerObject), player) << "the copy is awakened";
    EXPECT_EQ(prefabFollower->playerObject, nullptr);
}

// A scene and its own prefab refer to the mixer group and the prefab of an earlier scene's shared
// assets, whether that file is loaded (the first scene came before, its globals kept with the
// mixer) or not; the scene's source plays through the group.
TEST_F(SceneTextLoad, ScenesReferToAnEarlierScenesSharedAssets)
{
    ScopedManager<AudioManager, kAudioManagerSlot> audio;
    audio.Get().Reset();
    audio.Get().AwakeFromLoad(0);
    std::string error;
    ASSERT_TRUE(WriteScenes({ "mixer Board Master Music Effects snapshot Calm\n"
                              "prefab Spark\n"
                              "empty Spark\n"
                              "end\n"
                              "empty Globals\n"
                              "component StoryGlobals mixer @Board\n",
                            "clip Steps 1 90\n"
                            "prefab Echo\n"
                            "empty Echo\n"
                            "audio group @Effects\n"
                            "end\n"
                            "empty Walker\n"
                            "audio loop clip @Steps group @Effects\n"
                            "component ActivatingFollower spawnPrefab @Spark linkedObject @Echo\n" },
        error))
        << error;
    for (bool firstSceneLoaded : { false, true })
    {
        SCOPED_TRACE(firstSceneLoaded ? "after the first scene" : "on its own");
        if (firstSceneLoaded)
            LoadScene(0);
        LoadScene(1);
        GameObject* walker = Find("Walker");
        ASSERT_NE(walker, nullptr);
        AudioSource* source = Get<AudioSource>(walker);
        ASSERT_TRUE(source != nullptr && source->GetOutputAudioMixerGroup() != nullptr);
        AudioMixerGroup* group = source->GetOutputAudioMixerGroup();
        EXPECT_STREQ(group->GetName(), "Effects");
        SerializedObjectIdentifier stored;
        ASSERT_TRUE(GetPersistentManager().InstanceIDToSerializedObjectIdentifier(group->GetInstanceID(), stored));
        EXPECT_EQ(GetPersistentManager().FileIndexToPath(stored.fileIndex), DataFolderWriter::SharedAssetsName(0).c_str());
        AudioMixer* mixer = group->GetAudioMixer();
        ASSERT_NE(mixer, nullptr);
        if (firstSceneLoaded)
        {
            GameObject* globals = Find("Globals");
            ASSERT_NE(globals, nullptr);
            StoryGlobals* story = Script<StoryGlobals>(globals, "StoryGlobals");
            ASSERT_NE(story, nullptr);
            EXPECT_EQ(Target(story->mixer), mixer);
        }
        source->Play(0.0);
        AudioKit::ChannelGroup* parent = nullptr;
        ASSERT_NE(source->GetWetGroup(), nullptr);
        source->GetWetGroup()->getParentGroup(&parent);
        EXPECT_NE(parent, nullptr);
        EXPECT_EQ(parent, mixer->FindGroupChannel(group->GetGroupID()));
        EXPECT_TRUE(source->GetIsPlaying());
        source->Stop(true);

        auto* follower = Script<ActivatingFollower>(walker, "ActivatingFollower");
        ASSERT_NE(follower, nullptr);
        auto* spark = static_cast<GameObject*>(Target(follower->spawnPrefab));
        ASSERT_NE(spark, nullptr);
        EXPECT_STREQ(spark->GetName(), "Spark");
        EXPECT_FALSE(spark->IsActive());
        auto* echo = static_cast<GameObject*>(Target(follower->linkedObject));
        ASSERT_NE(echo, nullptr);
        ASSERT_NE(Get<AudioSource>(echo), nullptr);
        EXPECT_EQ(Get<AudioSource>(echo)->GetOutputAudioMixerGroup(), group);
    }
    // The sources and the mixer go before the audio manager they play on.
    UnloadOldScenes();
    DestroyLoadedAssets();
}

// "animator actor" plays the figures' shared controller, written once among the shared assets with
// its clips; a bare animator plays nothing, and any other word is refused.
TEST_F(SceneTextLoad, ActorAnimatorsShareOneControllerInTheSharedAssets)
{
    Load("empty Walker\n"
         "animator actor\n"
         "empty Body parent Walker\n"
         "empty Talker\n"
         "animator actor\n"
         "empty Listener\n"
         "animator\n");
    GameObject* walker = Find("Walker");
    GameObject* talker = Find("Talker");
    GameObject* listener = Find("Listener");
    ASSERT_TRUE(walker != nullptr && talker != nullptr && listener != nullptr);
    Animator* walking = Get<Animator>(walker);
    Animator* talking = Get<Animator>(talker);
    ASSERT_TRUE(walking != nullptr && talking != nullptr && Get<Animator>(listener) != nullptr);
    EXPECT_EQ(Get<Animator>(listener)->m_Controller, 0);
    EXPECT_EQ(walking->m_Controller, talking->m_Controller);
    AnimatorController* controller = dynamic_cast<AnimatorController*>(Object::IDToPointer(walking->m_Controller));
    ASSERT_NE(controller, nullptr);
    EXPECT_STREQ(controller->GetName(), "Actor");
    EXPECT_EQ(controller->GetAnimationClips().size(), 17u);
    SerializedObjectIdentifier stored;
    ASSERT_TRUE(GetPersistentManager().InstanceIDToSerializedObjectIdentifier(controller->GetInstanceID(), stored));
    EXPECT_EQ(GetPersistentManager().FileIndexToPath(stored.fileIndex), DataFolderWriter::SharedAssetsName(0).c_str());
    ASSERT_NE(walking->GetControllerPlayable(), nullptr) << "the walker binds its Body";

    std::string error;
    EXPECT_FALSE(Write("empty A\nanimator dance\n", error));
    EXPECT_EQ(error, m_Folder.Child("Content/Scene.txt") + ":2: an animator line takes nothing or actor");
}

// The game has one actor controller: a later scene's actors play the one the first scene that
// used it keeps, and write no copy of their own.
TEST_F(SceneTextLoad, LaterScenesPlayTheFirstScenesActorController)
{
    std::string error;
    ASSERT_TRUE(WriteScenes({ "empty Figure\nanimator actor\nempty Body parent Figure\n", "empty Walker\nanimator actor\nempty Body parent Walker\n" }, error)) << error;
    LoadScene(1);
    GameObject* walker = Find("Walker");
    ASSERT_NE(walker, nullptr);
    Animator* animator = Get<Animator>(walker);
    ASSERT_NE(animator, nullptr);
    AnimatorController* controller = dynamic_cast<AnimatorController*>(Object::IDToPointer(animator->m_Controller));
    ASSERT_NE(controller, nullptr);
    SerializedObjectIdentifier stored;
    ASSERT_TRUE(GetPersistentManager().InstanceIDToSerializedObjectIdentifier(controller->GetInstanceID(), stored));
    EXPECT_EQ(GetPersistentManager().FileIndexToPath(stored.fileIndex), DataFolderWriter::SharedAssetsName(0).c_str());
    EXPECT_NE(animator->GetControllerPlayable(), nullptr) << "the walker binds its Body";
}

// A rig block makes one skinned mesh in the level; a character line draws it with a material a
// slot on the figures' skeleton below its object, which the actor controller binds to.
TEST_F(SceneTextLoad, CharactersDrawTheirRigOnTheSkeletonBelowThem)
{
    Load("material Cloth Hidden/InternalErrorShader 1 0 0 1\n"
         "material Skin Hidden/InternalErrorShader 1 0.8 0.6 1\n"
         "rig Figure\n"
         "part 0 0 1.2 0 0.4 0.4 0.2 low 0 0.5 1 0.5 high 1 0.6 3 0.2 6 0.2\n"
         "part 1 0 1.66 0 0.26 0.26 0.26 low 2 1\n"
         "end\n"
         "empty Walker\n"
         "animator actor\n"
         "character Body Figure Cloth Skin parent Walker\n");
    GameObject* body = Find("Body");
    ASSERT_NE(body, nullptr);
    SkinnedMeshRenderer* renderer = Get<SkinnedMeshRenderer>(body);
    ASSERT_NE(renderer, nullptr);
    Mesh* mesh = renderer->GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetVertexCount(), 48u);
    EXPECT_EQ(mesh->GetSubMeshCount(), 2);
    EXPECT_EQ(mesh->GetSharedData().bindPose.size(), size_t(GetCharacterBoneCount()));
    ASSERT_EQ(renderer->m_Bones.size(), size_t(GetCharacterBoneCount()));
    for (int32_t bone = 0; bone < GetCharacterBoneCount(); ++bone)
    {
        Transform* transform = renderer->m_Bones[size_t(bone)];
        ASSERT_NE(transform, nullptr);
        EXPECT_EQ(transform->BuildPath(Find("Walker")->QueryTransform()), GetCharacterBonePath(bone).c_str());
        EXPECT_NEAR(Magnitude(transform->GetLocalPosition() - GetCharacterSkeleton()[size_t(bone)].position), 0.0f, 1e-6f) << GetCharacterBonePath(bone);
    }
    EXPECT_EQ(renderer->GetRootBoneTransform(), static_cast<Transform*>(renderer->m_Bones[0]));
    ASSERT_EQ(renderer->GetMaterialCount(), 2);
    EXPECT_STREQ(Object::IDToPointer(renderer->GetMaterialID(1))->GetName(), "Skin");
    EXPECT_EQ(renderer->GetBonesPerVertex(false), 4);
    // Stored with fresh bounds in the root bone's space, so the renderer gets its hierarchy record
    // and is updated in the transform jobs, not on the main thread every frame.
    EXPECT_FALSE(renderer->m_DirtyAABB);
    EXPECT_NEAR(renderer->m_AABB.m_Center.y, 0.5f * (1.0f + 1.79f) - GetCharacterBoneRestPosition(0).y, 1e-4f);
    SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager();
    ASSERT_TRUE(manager != nullptr && renderer->m_ManagerSlot >= 0);
    manager->RebuildInvalidRecords();
    EXPECT_FALSE(manager->IsInvalid(renderer->m_ManagerSlot));
    EXPECT_NE(Get<Animator>(Find("Walker"))->GetControllerPlayable(), nullptr) << "the walker binds its Body";
}

// "skybox MATERIAL" gives the level render settings that draw the material, whose floats the
// material line set; a scene has one sky, of a material described before it.
TEST_F(SceneTextLoad, SkyboxLineGivesTheLevelItsSkyMaterial)
{
    Load("material Sky Hidden/InternalErrorShader 1 1 1 1 _Rotation 30 _Exposure 1.5\n"
         "skybox Sky\n"
         "camera Sky position 0 0 -5\n"
         "camera Flat clear color\n"
         "camera Over clear depth\n"
         "camera Still clear nothing\n");
    const std::pair<const char*, uint32_t> clears[] = { { "Sky", Camera::kClearSkybox }, { "Flat", Camera::kClearSolidColor },
        { "Over", Camera::kClearDepthOnly }, { "Still", Camera::kClearNothing } };
    for (const auto& [name, flags] : clears)
    {
        GameObject* camera = Find(name);
        ASSERT_TRUE(camera != nullptr && Get<Camera>(camera) != nullptr) << name;
        EXPECT_EQ(Get<Camera>(camera)->GetClearFlags(), flags) << name;
    }
    RenderSettings* settings = GetRenderSettings();
    ASSERT_NE(settings, nullptr);
    Material* sky = settings->m_SkyboxMaterial;
    ASSERT_NE(sky, nullptr);
    EXPECT_STREQ(sky->GetName(), "Sky");
    FastPropertyName rotation, exposure;
    rotation.Init("_Rotation");
    exposure.Init("_Exposure");
    EXPECT_EQ(sky->GetSavedProperties().m_Floats[rotation.index], 30.0f);
    EXPECT_EQ(sky->GetSavedProperties().m_Floats[exposure.index], 1.5f);

    const std::pair<const char*, const char*> refused[] = {
        { "skybox Sky\n", ":1: a skybox line names a material described before it" },
        { "material Sky Hidden/InternalErrorShader 1 1 1 1\nskybox Sky\nskybox Sky\n", ":3: a scene has one skybox" },
        { "material Sky Hidden/InternalErrorShader 1 1 1 1 _Rotation\n", ":1: a material's float _Rotation takes a value" },
        { "material Sky Hidden/InternalErrorShader 1 1 1 1 _MainTex @Grid\n", ":1: no texture Grid is described before the material" },
        { "texture Grid 100 255 0 0\n", ":1: a texture takes a power-of-two size and at least one colour" },
        { "texture Grid 64 255 0\n", ":1: a texture takes a power-of-two size and at least one colour" },
        { "camera Eye clear sky\n", ":1: cannot read \"camera Eye clear sky\"" },
    };
    for (const auto& [description, cause] : refused)
    {
        std::string error;
        EXPECT_FALSE(Write(description, error)) << description;
        EXPECT_EQ(error, m_Folder.Child("Content/Scene.txt") + cause) << description;
    }
}

// "texture NAME SIZE round" keeps the soft round sprite in the level: white, opaque at its centre,
// clear at its corners and past the rim of its circle, clamped at its edges; each mip level the
// mean of the one above, down to the one pixel.
TEST_F(SceneTextLoad, RoundTextureLineKeepsTheSoftSpriteWithItsMips)
{
    Load("texture Soft 16 round\n"
         "material Glow Hidden/InternalErrorShader 1 1 1 1 _MainTex @Soft\n"
         "object Dot Sphere.fbx Glow\n");
    const MeshRenderer* renderer = Get<MeshRenderer>(Find("Dot"));
    ASSERT_TRUE(renderer != nullptr && renderer->GetMaterialCount() == 1);
    Material* glow = dynamic_cast<Material*>(Object::IDToPointer(renderer->GetMaterialID(0)));
    ASSERT_NE(glow, nullptr);
    FastPropertyName mainTex;
    mainTex.Init("_MainTex");
    Texture2D* soft = dynamic_cast<Texture2D*>(static_cast<Texture*>(glow->GetSavedProperties().m_TexEnvs[mainTex.index].m_Texture));
    ASSERT_NE(soft, nullptr);
    EXPECT_STREQ(soft->GetName(), "Soft");
    ASSERT_EQ(soft->GetDataWidth(), 16);
    ASSERT_EQ(soft->GetMipmapCount(), 5);
    EXPECT_EQ(soft->GetSettings().m_WrapU, 1);
    EXPECT_EQ(soft->GetSettings().m_WrapV, 1);
    std::vector<std::vector<PackedColorRGBA>> levels;
    for (int32_t mip = 0, side = 16; mip < 5; ++mip, side /= 2)
    {
        levels.emplace_back(size_t(side) * side);
        ASSERT_TRUE(soft->GetPixels32(mip, levels.back().data(), side * side)) << mip;
    }
    const auto at = [&](int32_t mip, int32_t x, int32_t y) { return levels[size_t(mip)][size_t(y * (16 >> mip) + x)]; };
    EXPECT_GE(at(0, 8, 8).a, 240);
    EXPECT_EQ(at(0, 0, 0).a, 0);
    EXPECT_EQ(at(0, 15, 0).a, 0);
    EXPECT_EQ(at(0, 8, 0).a, at(0, 0, 8).a) << "round, not square";
    EXPECT_GT(at(0, 8, 4).a, at(0, 8, 2).a) << "fading out from the centre";
    EXPECT_GT(at(0, 8, 2).a, 0);
    for (int32_t mip = 0; mip < 5; ++mip)
    {
        for (const PackedColorRGBA& pixel : levels[size_t(mip)])
            ASSERT_TRUE(pixel.r == 255 && pixel.g == 255 && pixel.b == 255) << mip;
    }
    for (int32_t mip = 1; mip < 5; ++mip)
    {
        const int32_t sum = at(mip - 1, 0, 0).a + at(mip - 1, 1, 0).a + at(mip - 1, 0, 1).a + at(mip - 1, 1, 1).a;
        EXPECT_NEAR(at(mip, 0, 0).a, sum / 4.0, 0.5) << mip;
    }
    EXPECT_GT(at(4, 0, 0).a, 0);
    EXPECT_LT(at(4, 0, 0).a, 255);

    for (const char* description : { "texture Soft 2 round\n", "texture Soft 48 round\n", "texture Soft 2048 round\n", "texture Soft 16 round 255\n" })
    {
        std::string error;
        EXPECT_FALSE(Write(description, error)) << description;
        EXPECT_EQ(error, m_Folder.Child("Content/Scene.txt") + ":1: a round texture takes a power-of-two size from 4 to 1024 and nothing after round") << description;
    }
}

// Numbers, bools, texts, vectors and references to objects and to components (a transform here)
// are read back from the managed fields; a reference may name an object described later.
TEST_F(SceneTextLoad, ScriptComponentFieldsLoadThroughTheManagedTransfer)
{
    Load("empty Rig\n"
         "component OffsetFollower target Player speed 2.5 placePlayerAtStart true offset 0 3.5 -6\n"
         "component RangeFollower target Player caption \"the red lantern\"\n"
         "component SceneExitTrigger exitCode 91 radius 2 extraCue 1 blinkerObject Player rotatorObject none\n"
         "empty Player position 1 2 3\n");
    GameObject* rig = Find("Rig");
    GameObject* player = Find("Player");
    ASSERT_TRUE(rig != nullptr && player != nullptr);
    OffsetFollower* follower = Script<OffsetFollower>(rig, "OffsetFollower");
    RangeFollower* ranger = Script<RangeFollower>(rig, "RangeFollower");
    SceneExitTrigger* exit = Script<SceneExitTrigger>(rig, "SceneExitTrigger");
    ASSERT_TRUE(follower != nullptr && ranger != nullptr && exit != nullptr);
    EXPECT_EQ(Target(follower->target), player->QueryTransform());
    EXPECT_EQ(follower->speed, 2.5f);
    EXPECT_TRUE(follower->placePlayerAtStart);
    EXPECT_EQ(follower->offset.x, 0.0f);
    EXPECT_EQ(follower->offset.y, 3.5f);
    EXPECT_EQ(follower->offset.z, -6.0f);
    ASSERT_NE(ranger->caption, nullptr);
    EXPECT_EQ(ScriptingStringToUTF8(reinterpret_cast<ScriptingStringPtr>(ranger->caption)), "the red lantern");
    EXPECT_EQ(Target(ranger->target), player);
    EXPECT_EQ(exit->exitCode, 91);
    EXPECT_EQ(exit->radius, 2.0f);
    EXPECT_TRUE(exit->extraCue);
    EXPECT_FALSE(exit->armed);
    EXPECT_EQ(Target(exit->blinkerObject), player);
    EXPECT_EQ(exit->rotatorObject, nullptr);
}

// A component line can store its behaviour switched off, for story code to enable later; its
// fields load all the same, and the object's other components stay on.
TEST_F(SceneTextLoad, ScriptComponentsLoadDisabledWhenTheLineSaysSo)
{
    Load("empty Player\n"
         "empty Rig\n"
         "component OffsetFollower disabled target Player speed 2.5\n"
         "component RangeFollower target Player enabled 0\n"
         "component SceneExitTrigger exitCode 91 enabled 1\n");
    GameObject* rig = Find("Rig");
    ASSERT_NE(rig, nullptr);
    MonoBehaviour* follower = ScriptComponent(rig, "OffsetFollower");
    MonoBehaviour* ranger = ScriptComponent(rig, "RangeFollower");
    MonoBehaviour* exit = ScriptComponent(rig, "SceneExitTrigger");
    ASSERT_TRUE(follower != nullptr && ranger != nullptr && exit != nullptr);
    EXPECT_FALSE(follower->GetEnabled());
    EXPECT_FALSE(ranger->GetEnabled());
    EXPECT_TRUE(exit->GetEnabled());
    EXPECT_FALSE(follower->IsAddedToManager());
    EXPECT_TRUE(exit->IsAddedToManager());
    OffsetFollower* followerScript = Script<OffsetFollower>(rig, "OffsetFollower");
    ASSERT_NE(followerScript, nullptr);
    EXPECT_EQ(followerScript->speed, 2.5f);
    EXPECT_EQ(Target(followerScript->target), Find("Player")->QueryTransform());
}

// The navigation mesh covers the grounds' top faces with tiles of eight units, each at the
// height of the highest face over it and none where no face lies, and the level's navigation
// settings load referring to it.
TEST_F(SceneTextLoad, NavigationMeshCoversTheGroundsTopFaces)
{
    Load("empty Ground position 0 -0.5 0 scale 16 1 8\n"
         "box\n"
         "empty Ground position 12 0 0\n"
         "box size 8 2 8\n"
         "empty Ground position 4 -10.5 20 scale 8 1 8\n"
         "box\n"
         "navmesh Ground\n");
    const NavMeshSettings* settings = nullptr;
    dynamic_array<Object*> found(kMemTempAlloc);
    Object::FindAllDerivedObjects(&NavMeshSettings::s_TypeRecord, found, false);
    ASSERT_EQ(found.size(), 1u);
    settings = static_cast<const NavMeshSettings*>(found[0]);
    const NavMeshData* data = settings->m_NavMeshData;
    ASSERT_NE(data, nullptr);
    // x from -8 to 16 and z from -4 to 4: three tiles by two, two at height 0 and one at 1 along
    // x; the pit floor one tile at height -10; the empty tiles between them are left out.
    EXPECT_EQ(data->m_NavMeshTiles.size(), 7u);
    EXPECT_FLOAT_EQ(data->m_SourceBounds.m_Center.y, -4.5f);
    EXPECT_FLOAT_EQ(data->m_SourceBounds.m_Extent.y, 5.5f);
}

// A UI element is a rect transform with what its line sets; its canvas, group, scaler and text
// load with their settings, and the text gets the canvas renderer it draws through.
TEST_F(SceneTextLoad, UIElementsLoadOnTheirCanvas)
{
    Load("ui TitleCanvas\n"
         "canvas overlay order 2\n"
         "canvasgroup alpha 0\n"
         "component CanvasScaler m_ScalingMode 1 m_DesignResolution 750 1334 m_WidthHeightBlend 0.5\n"
         "ui StatusText parent TitleCanvas anchors 0 0 1 0.2 pivot 0.5 0 size -40 0 at 0 20\n"
         "component Text m_Content \"Tap the lantern\" m_FontSettings.m_PointSize 24 m_FontSettings.m_Face @font\n");
    GameObject* canvasObject = Find("TitleCanvas");
    GameObject* status = Find("StatusText");
    ASSERT_TRUE(canvasObject != nullptr && status != nullptr);
    const UI::Canvas* canvas = Get<UI::Canvas>(canvasObject);
    const UI::CanvasGroup* group = Get<UI::CanvasGroup>(canvasObject);
    ASSERT_TRUE(canvas != nullptr && group != nullptr);
    EXPECT_EQ(canvas->GetRenderMode(), UI::kRenderModeScreenSpaceOverlay);
    EXPECT_EQ(canvas->GetSortingOrder(), 2);
    EXPECT_EQ(group->GetAlpha(), 0.0f);
    VorelEngine::UI::CanvasScaler* scaler = Script<VorelEngine::UI::CanvasScaler>(canvasObject, "CanvasScaler");
    ASSERT_NE(scaler, nullptr);
    EXPECT_EQ(scaler->m_DesignResolution.x, 750.0f);
    EXPECT_EQ(scaler->m_DesignResolution.y, 1334.0f);
    EXPECT_EQ(scaler->m_WidthHeightBlend, 0.5f);

    const UI::RectTransform* rect = dynamic_cast<const UI::RectTransform*>(status->QueryTransform());
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->GetParent(), canvasObject->QueryTransform());
    EXPECT_EQ(rect->GetAnchorMin(), Vector2f(0, 0));
    EXPECT_EQ(rect->GetAnchorMax(), Vector2f(1, 0.2f));
    EXPECT_EQ(rect->GetPivot(), Vector2f(0.5f, 0));
    EXPECT_EQ(rect->GetSizeDelta(), Vector2f(-40, 0));
    EXPECT_NE(Get<UI::CanvasRenderer>(status), nullptr);
    VorelEngine::UI::Text* text = Script<VorelEngine::UI::Text>(status, "Text");
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->m_Content, nullptr);
    EXPECT_EQ(ScriptingStringToUTF8(reinterpret_cast<ScriptingStringPtr>(text->m_Content)), "Tap the lantern");
    EXPECT_EQ(text->m_FontSettings->m_PointSize, 24);
}

// A world-space box keeps where its description puts it: its pose, scale and size, and a child's
// rect within it.
TEST_F(SceneTextLoad, WorldSpaceElementKeepsItsPlaceAndScale)
{
    Load("ui Box position -2.2 3.2 -2 rotation 0 30 0 size 400 160 scale 0.01 0.01 0.01\n"
         "canvas world\n"
         "ui Line parent Box anchors 0 0 1 0.5 size -20 0\n");
    GameObject* box = Find("Box");
    GameObject* line = Find("Line");
    ASSERT_TRUE(box != nullptr && line != nullptr);
    UI::RectTransform* rect = dynamic_cast<UI::RectTransform*>(box->QueryTransform());
    ASSERT_NE(rect, nullptr);
    const Vector3f position = rect->GetPosition();
    EXPECT_NEAR(position.x, -2.2f, 1e-5f);
    EXPECT_NEAR(position.y, 3.2f, 1e-5f);
    EXPECT_NEAR(position.z, -2.0f, 1e-5f);
    EXPECT_NEAR(rect->GetLocalScale().x, 0.01f, 1e-7f);
    EXPECT_NEAR(rect->GetLocalScale().z, 0.01f, 1e-7f);
    EXPECT_NEAR(rect->GetLocalRotation().y, 0.258819f, 1e-5f) << "sin 15 degrees: a half turn of 30 about y";
    EXPECT_EQ(rect->GetRect().width, 400.0f);
    EXPECT_EQ(rect->GetRect().height, 160.0f);
    UI::RectTransform* lineRect = dynamic_cast<UI::RectTransform*>(line->QueryTransform());
    ASSERT_NE(lineRect, nullptr);
    EXPECT_EQ(lineRect->GetRect().width, 380.0f);
    EXPECT_EQ(lineRect->GetRect().height, 80.0f);
}

// What the builder refuses names the file and line and why.
TEST_F(SceneTextLoad, MalformedDescriptionsNameTheLineAndTheCause)
{
    struct Case
    {
        const char* description;
        const char* error;  // after the file's path
    };
    const Case cases[] = {
        { "empty A\nglow 1\n", ":2: unknown line glow" },
        { "empty A\ncomponent NoSuchScript\n", ":2: unknown class NoSuchScript" },
        { "empty A\ncomponent TitleMenu noSuchField 1\n", ":2: TitleMenu has no field noSuchField" },
        { "empty A\ncomponent TitleMenu idleStep many\n", ":2: wrong value for TitleMenu.idleStep" },
        { "empty A\ncomponent TitleMenu enabled maybe\n", ":2: a component's enabled takes 0 or 1" },
        { "empty A\ncomponent TitleMenu enabled\n", ":2: a component's enabled takes 0 or 1" },
        { "empty A tag TagNoSuchTag\n", ":1: unknown tag TagNoSuchTag" },
        { "empty A parent B\n", ":1: no object is named B" },
        { "empty A\nempty B\ncomponent TitleMenu titleModel Missing\n", ":3: no object is named Missing" },
        { "empty A\nempty A\nempty B\ncomponent TitleMenu titleModel A\n", ":4: several objects are named A" },
        { "empty A\ncomponent TitleMenu statusText A\n", ":2: A has no Text" },
        { "box size 1 1 1\n", ":1: box before any object" },
        { "empty A layer 32\n", ":1: a layer is 0 to 31" },
        { "empty Ground\nnavmesh Ground\n", ":2: no object named Ground has a box collider" },
        { "ui A\ncomponent Text m_FontSettings.m_Face @nothing\n", ":2: no asset @nothing for Font" },
        { "clip A 0 440\n", ":1: a clip line takes NAME SECONDS HZ (at most 60 s)" },
        { "clip A 1 440\nclip A 1 220\n", ":2: several assets are named A" },
        { "mixer M Master exposed volume Music snapshot S\n", ":1: no group Music for volume" },
        { "empty A\naudio clip @Missing\n", ":2: an audio source takes loop, awake, volume V, clip @CLIP and group @GROUP of clips and groups described before it" },
        { "ui A\ncomponent Slider\nlistener m_NoEvent A Slider.set_value\n", ":3: Slider has no event m_NoEvent" },
        { "ui A\ncomponent Slider\nlistener m_ValueChanged A Nothing.Run\n", ":3: unknown class Nothing" },
        { "ui A\nlistener m_ValueChanged A Slider.set_value\n", ":2: a listener line follows a component line of its object" },
        { "ui A\ncomponent Slider\nlistener m_ValueChanged Missing Slider.set_value\n", ":3: no object is named Missing" },
        { "empty A\ncomponent ActivatingFollower spawnPrefab @Nothing\n", ":2: no asset @Nothing for GameObject" },
        { "prefab P\nempty P\n", ":1: prefab P has no end" },
        { "prefab P\nempty P\nprefab Q\n", ":3: prefab Q inside prefab P: blocks do not nest" },
        { "prefab P\nempty P\nend\nprefab P\n", ":4: several assets are named P" },
        { "clip P 1 440\nprefab P\n", ":2: several assets are named P" },
        { "end\n", ":1: end without a prefab block" },
        { "prefab P\nend\n", ":2: prefab P holds no object" },
        { "prefab P\nempty A\nempty B\nend\n", ":4: prefab P has one root: B needs a parent in the block" },
        { "prefab P\nclip C 1 440\n", ":2: a prefab block holds objects, the lines that add to them and materials, not clip" },
        // A prefab's names are its own, and it refers to nothing in the level.
        { "empty L\nprefab P\nempty P parent L\n", ":3: no object is named L" },
        { "empty L\nprefab P\nempty P\ncomponent ActivatingFollower target L\nend\n", ":4: no object is named L" },
        { "material M Hidden/InternalErrorShader 1 1 1 1\nprefab P\nobject P Cube.fbx M\n",
            ":3: material M is the level's: a prefab's objects use materials described in prefab blocks" },
        // Skinned figures' rigs and the characters that draw them.
        { "rig R\npart 0 0 1 0 0.2 0.2 0.2 low 15 1\nend\n", ":2: bone 15 is beyond the skeleton of 15 bones (0 to 14)" },
        { "rig R\npart 0 0 1 0 0.2 0.2 0.2 low 0 1 high 0 0.5\nend\n", ":2: the weights of the box's high end add up to 0.500000, not 1" },
        { "rig R\npart 0 0 1 0 0.2 0.2 0.2 low 0 0.2 1 0.2 2 0.2 3 0.2 4 0.2\n", ":2: a part's end takes at most four bones" },
        { "rig R\npart 0 0 1 0 0.2 0.2 low 0 1\n", ":2: a part line takes SLOT CX CY CZ SX SY SZ, then low B W [B W]... and optionally high B W [B W]..." },
        { "rig R\npart 0 0 1 0 0.2 0.2 0.2 low 0 1\n", ":1: rig R has no end" },
        { "rig R\nempty A\n", ":2: a rig block holds part lines, not empty" },
        { "rig R\nend\n", ":2: rig R: a figure's skin needs at least one box" },
        { "empty A\ncharacter Body Missing M\n", ":2: a character line names a rig described before it" },
        { "material M Hidden/InternalErrorShader 1 1 1 1\nrig R\npart 1 0 1 0 0.2 0.2 0.2 low 0 1\nend\ncharacter Body R M\n",
            ":5: rig R takes 2 materials described before it" },
        { "prefab P\nempty P\nrig R\n", ":3: a rig block is not inside a prefab block" },
        // The game's build checks.
        { "empty Exit\ncomponent SceneExitTrigger exitCode 90\n", ":2: exit code 90 leads to no scene" },
        { "empty Lantern tag TagTappableA\nrigidbody\n", ":1: Lantern is tagged TagTappableA but has no collider" },
        { "empty T\ncomponent TitleMenu blinkerObject T viewRotatorObject T viewA T viewB T titleModel T titleCanvas T introObject T globalsObject T\n",
            ":2: TitleMenu.statusText is empty" },
    };
    for (const Case& test : cases)
    {
        std::string error;
        EXPECT_FALSE(Write(test.description, error)) << test.description;
        EXPECT_EQ(error, m_Folder.Child("Content/Scene.txt") + test.error) << test.description;
    }
    // What passes the checks: a table exit, a tagged object with a collider, a built-in tag alone.
    std::string error;
    EXPECT_TRUE(Write("empty Exit91\ncomponent SceneExitTrigger exitCode 91\nempty Lantern tag TagTappableA\nsphere\nempty Eye tag MainCamera\n", error))
        << error;

    // A name that two earlier scenes keep is refused, unless the scene has one of its own.
    const std::string twice[] = { "clip Tick 1 440\n", "clip Tick 1 220\n" };
    EXPECT_FALSE(WriteScenes({ twice[0], twice[1], "empty A\naudio clip @Tick\n" }, error));
    EXPECT_EQ(error, m_Folder.Child("Content/Scene2.txt") + ":2: @Tick is in several earlier scenes' shared assets: sharedassets0.assets sharedassets1.assets");
    EXPECT_FALSE(WriteScenes({ twice[0], twice[1], "empty A\ncomponent StoryGlobals clip01 @Tick\n" }, error));
    EXPECT_EQ(error, m_Folder.Child("Content/Scene2.txt") + ":2: @Tick is in several earlier scenes' shared assets: sharedassets0.assets sharedassets1.assets");
    EXPECT_TRUE(WriteScenes({ twice[0], twice[1], "clip Tick 1 880\nempty A\naudio clip @Tick\n" }, error)) << error;
}

// A number that what it sets cannot hold is refused with the line and why before anything is made
// of it: a canvas's order takes 16 bits, and a navigation ground's tiles are bounded in number
// and lie within whole-number tile indices. The largest of each is written.
TEST_F(SceneTextLoad, NumbersPastWhatTheySetAreRefused)
{
    const char* const order = ":2: a canvas takes overlay or world and order N, N from -32768 to 32767";
    const char* const spans = ":3: the ground Ground spans more than 4096 navigation tiles of 8 by 8 units";
    const char* const beyond = ":3: the ground Ground lies beyond the navigation tiles' range";
    struct Case
    {
        const char* description;
        const char* error;  // after the file's path; null: written
    };
    const Case cases[] = {
        { "ui C\ncanvas overlay order 32767\n", nullptr },
        { "ui C\ncanvas overlay order -32768\n", nullptr },
        { "ui C\ncanvas overlay order 32768\n", order },
        { "ui C\ncanvas overlay order -32769\n", order },
        { "ui C\ncanvas overlay order nan\n", order },
        { "ui C\ncanvas overlay order inf\n", order },
        { "ui C\ncanvas overlay order 1e300\n", order },
        // One row of 4096 tiles, then 4098.
        { "empty Ground position 0 0 4 scale 32768 1 8\nbox\nnavmesh Ground\n", nullptr },
        { "empty Ground position 0 0 4 scale 32776 1 8\nbox\nnavmesh Ground\n", spans },
        { "empty Ground scale 10000 1 10000\nbox\nnavmesh Ground\n", spans },
        { "empty Ground position -1e12 0 0\nbox\nnavmesh Ground\n", beyond },
        { "empty Ground\nbox size nan 1 1\nnavmesh Ground\n", beyond },
        { "empty Ground\nbox size inf 1 1\nnavmesh Ground\n", beyond },
        { "empty Ground\nbox size 1e300 1 1\nnavmesh Ground\n", beyond },
    };
    for (const Case& test : cases)
    {
        std::string error;
        const bool written = Write(test.description, error);
        EXPECT_EQ(written, test.error == nullptr) << test.description << error;
        if (!written && test.error != nullptr)
        {
            EXPECT_EQ(error, m_Folder.Child("Content/Scene.txt") + test.error) << test.description;
        }
    }
}
