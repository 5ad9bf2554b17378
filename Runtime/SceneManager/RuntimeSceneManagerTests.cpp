/*
 * Tests root linking on single scenes, then a scene manager's path lookup, refused loads,
 * activation, unloading, don't-destroy scene and merging. Scenes are locals or come from
 * CreateScene rather than from scene files, and a temporary build-settings object in the manager
 * table supplies the scene paths. The fixture's transforms outlive the scenes of a test body, so a
 * test can inspect a root after its scene has gone. Error text is read back through a console
 * capture opened around the refused call.
 */
#include "Runtime/SceneManager/RuntimeSceneManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/Settings/BuildSettings.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Bare transforms that tests link into scenes; destroyed after the scenes are gone.
class VorelSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The loop variable is a reference to the pointer, so each new transform is stored in the
        // array itself.
        for (Transform*& transform : m_Transforms)
            transform = static_cast<Transform*>(Object::Produce(&Transform::s_TypeRecord, &Transform::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    }
    void TearDown() override
    {
        for (Transform* transform : m_Transforms)
        {
            // Unlinking comes before destruction so that no scene's list can still reach the
            // transform's node; for a transform in no scene it does nothing.
            VorelScene::RemoveRoot(*transform);
            Object::DestroySingleObject(transform);
        }
    }

    // Copies the roots into a std::vector, which EXPECT_EQ can compare with a braced list, order
    // included.
    static std::vector<Transform*> Roots(const VorelScene& scene)
    {
        dynamic_array<Transform*> roots(kMemTempAlloc);
        scene.GetRoots(roots);
        return std::vector<Transform*>(roots.begin(), roots.end());
    }

    Transform* m_Transforms[3] = {};
};
}

TEST_F(VorelSceneTest, RootsAreListedInAddingOrderAndMoveBetweenScenes)
{
    Transform& a = *m_Transforms[0];
    Transform& b = *m_Transforms[1];
    Transform& c = *m_Transforms[2];
    VorelScene first;
    VorelScene second;
    VorelScene::AddRoot(first, a);
    VorelScene::AddRoot(first, b);
    VorelScene::AddRoot(first, c);
    EXPECT_EQ(Roots(first), (std::vector<Transform*> { &a, &b, &c }));
    EXPECT_EQ(b.m_Scene, &first);

    // b is added without being removed from first, so AddRoot itself has to unlink it: first
    // closes up to a, c and second holds b alone.
    VorelScene::AddRoot(second, b);
    EXPECT_EQ(Roots(first), (std::vector<Transform*> { &a, &c }));
    EXPECT_EQ(Roots(second), (std::vector<Transform*> { &b }));
    EXPECT_EQ(b.m_Scene, &second);

    VorelScene::RemoveRoot(a);
    // The repeated call checks that removing an unlisted root is harmless. Of three roots, b moved
    // away and a was removed once, which leaves a count of 1.
    VorelScene::RemoveRoot(a);
    EXPECT_EQ(a.m_SceneRootNode.previous, nullptr);
    EXPECT_EQ(a.m_Scene, nullptr);
    EXPECT_EQ(first.GetRootCount(), 1u);
}

TEST_F(VorelSceneTest, DestroyedSceneReleasesItsRoots)
{
    {
        // The inner block ends the scene's life while the transform lives on, so the checks below
        // see what the destructor left in the root.
        VorelScene scene;
        VorelScene::AddRoot(scene, *m_Transforms[0]);
    }
    EXPECT_EQ(m_Transforms[0]->m_SceneRootNode.previous, nullptr);
    EXPECT_EQ(m_Transforms[0]->m_Scene, nullptr);
}

namespace
{
// A build of five scenes in manager slot 10 for the test's lifetime.
class ScopedFiveSceneBuild
{
public:
    // Remembers what the slot held so that the destructor can put it back; tests declare this
    // object first so that it outlasts their manager.
    ScopedFiveSceneBuild()
    {
        m_Previous = GetManagerFromContext(kBuildSettingsSlot);
        m_Settings = static_cast<BuildSettings*>(Object::Produce(&BuildSettings::s_TypeRecord, &BuildSettings::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        for (const char* path : { "Assets/Intro.scene", "Assets/Menu.scene", "Assets/Town.scene", "Assets/Cave.scene", "Assets/End.scene" })
            m_Settings->scenes.push_back(core::string(path));
        // The list is filled before this call, so the awake step sees all five paths.
        m_Settings->AwakeFromLoad(0);
        SetManagerInContext(kBuildSettingsSlot, m_Settings);
    }
    ~ScopedFiveSceneBuild()
    {
        Object::DestroySingleObject(m_Settings);
        SetManagerInContext(kBuildSettingsSlot, m_Previous);
    }

private:
    BuildSettings* m_Settings;
    Object* m_Previous;
};

// Scenes made loaded by hand, in a manager of their own.
VorelScene* AddLoadedScene(RuntimeSceneManager& manager)
{
    // CreateScene must hand back a scene that already counts as loaded, because SetActiveScene
    // accepts no other and the tests activate the result directly.
    return manager.CreateScene();
}
}

TEST(RuntimeSceneManagerTest, SceneFilePathsComeFromTheBuild)
{
    ScopedFiveSceneBuild build;
    SceneFilePaths paths;
    // Indices start at 0, so 3 picks the fourth path, Cave, and the same number goes into both
    // file names.
    ASSERT_TRUE(RuntimeSceneManager::GetSceneFilePaths("", 3, paths));
    EXPECT_STREQ(paths.path.c_str(), "Assets/Cave.scene");
    EXPECT_STREQ(paths.filePath.c_str(), "level3");
    EXPECT_STREQ(paths.sharedAssetsPath.c_str(), "sharedassets3.assets");
    EXPECT_EQ(paths.buildIndex, 3);

    ASSERT_TRUE(RuntimeSceneManager::GetSceneFilePaths("Menu", -1, paths));
    EXPECT_EQ(paths.buildIndex, 1);
    // Five scenes have indices 0 to 4, so 5 is the first one outside. The same struct still holds
    // the Menu result, so the empty path below shows that a failed lookup clears it.
    EXPECT_FALSE(RuntimeSceneManager::GetSceneFilePaths("", 5, paths));
    EXPECT_TRUE(paths.sharedAssetsPath.empty());
}

TEST(RuntimeSceneManagerTest, ScenesOutsideTheBuildLogWhyAndGiveNoOperation)
{
    ScopedFiveSceneBuild build;
    RuntimeSceneManager manager;
    struct Case
    {
        const char* name;
        int32_t buildIndex;
        const char* message;
    };
    const Case cases[] = {
        { "", -1, "Cannot load scene: Invalid scene name (empty string) and invalid build index -1" },
        { "Nowhere", -1, "Scene 'Nowhere' couldn't be loaded because it has not been added to the build settings or the AssetBundle has not been loaded." },
        { "", 5, "Scene with build index: 5 couldn't be loaded because it has not been added to the build settings." },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.message);
        // A new capture for each case keeps an earlier case's message from satisfying this one.
        ConsoleCapture console;
        EXPECT_EQ(manager.LoadSceneByNameOrIndex(test.name, test.buildIndex, kLoadSceneSingle, false), nullptr);
        EXPECT_TRUE(console.Contains(test.message));
    }
    EXPECT_TRUE(manager.GetScenes().empty());
}

TEST(RuntimeSceneManagerTest, TheLastLoadedSceneCannotBeUnloaded)
{
    RuntimeSceneManager manager;
    VorelScene* first = AddLoadedScene(manager);
    first->path = core::string("Assets/Only.scene");
    ASSERT_TRUE(manager.SetActiveScene(first));
    {
        ConsoleCapture console;
        EXPECT_FALSE(manager.UnloadScene(first));
        EXPECT_TRUE(console.Contains("Unloading the last loaded scene Assets/Only.scene(build index: -1), is not supported."));
    }

    VorelScene* second = AddLoadedScene(manager);
    // False because first is already active, which also shows that the refused unload left it so.
    EXPECT_FALSE(manager.SetActiveScene(first));
    ASSERT_TRUE(manager.UnloadScene(first));
    // The next loaded scene takes over as the active one.
    EXPECT_EQ(manager.GetActiveScene(), second);
    EXPECT_EQ(manager.GetScenes().size(), 1u);
    // The don't-destroy scene is not in the list, yet its handle must still find it.
    EXPECT_EQ(manager.GetSceneByHandle(manager.GetDontDestroyOnLoadScene().handle), &manager.GetDontDestroyOnLoadScene());
}

TEST(RuntimeSceneManagerTest, DontDestroyOnLoadTakesRootsOnly)
{
    RuntimeSceneManager manager;
    VorelScene* scene = AddLoadedScene(manager);
    GameObject* root = MakeGameObject("Root");
    GameObject* child = MakeGameObject("Child", root);
    VorelScene::AddRoot(*scene, *root->QueryTransform());

    {
        ConsoleCapture console;
        EXPECT_FALSE(manager.DontDestroyOnLoad(child));
        EXPECT_TRUE(console.Contains("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects."));
    }
    EXPECT_EQ(root->QueryTransform()->GetScene(), scene);

    // Passes a component instead of the game object; it counts because it sits on a root.
    EXPECT_TRUE(manager.DontDestroyOnLoad(root->QueryTransform()));
    EXPECT_EQ(root->QueryTransform()->GetScene(), &manager.GetDontDestroyOnLoadScene());
    EXPECT_EQ(scene->GetRootCount(), 0u);
    dynamic_array<InstanceID> kept(kMemTempAlloc);
    manager.CollectDontDestroyOnLoadObjects(kept);
    // Only the root is listed in the scene, so the child's ID shows that collecting goes down the
    // hierarchy, parent first.
    EXPECT_EQ(std::vector<InstanceID>(kept.begin(), kept.end()), (std::vector<InstanceID> { root->GetInstanceID(), child->GetInstanceID() }));
    DestroyObjectImmediate(root);
    EXPECT_EQ(manager.GetDontDestroyOnLoadScene().GetRootCount(), 0u);
}

TEST(RuntimeSceneManagerTest, MergingMovesTheRootsAndUnloadsTheSource)
{
    RuntimeSceneManager manager;
    VorelScene* source = AddLoadedScene(manager);
    VorelScene* destination = AddLoadedScene(manager);
    GameObject* moved = MakeGameObject("Moved");
    VorelScene::AddRoot(*source, *moved->QueryTransform());

    EXPECT_TRUE(manager.MergeScenes(source, destination));
    EXPECT_EQ(moved->QueryTransform()->GetScene(), destination);
    EXPECT_EQ(manager.GetScenes().size(), 1u);
    // Looks the object up by ID instead of using its pointer, so an object destroyed along with
    // the source would show up as null.
    EXPECT_NE(Object::IDToPointer(moved->GetInstanceID()), nullptr);
    DestroyObjectImmediate(moved);
}
