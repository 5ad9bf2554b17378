#include "Runtime/SceneManager/RuntimeSceneManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Transform/Transform.h"

namespace
{
// Bare transforms that tests link into scenes; destroyed after the scenes are gone.
class VorelSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (Transform*& transform : m_Transforms)
            transform = static_cast<Transform*>(Object::Produce(&Transform::s_TypeRecord, &Transform::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    }
    void TearDown() override
    {
        for (Transform* transform : m_Transforms)
        {
            VorelScene::RemoveRoot(*transform);
            Object::DestroySingleObject(transform);
        }
    }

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

    VorelScene::AddRoot(second, b);
    EXPECT_EQ(Roots(first), (std::vector<Transform*> { &a, &c }));
    EXPECT_EQ(Roots(second), (std::vector<Transform*> { &b }));
    EXPECT_EQ(b.m_Scene, &second);

    VorelScene::RemoveRoot(a);
    VorelScene::RemoveRoot(a);
    EXPECT_EQ(a.m_SceneRootNode.previous, nullptr);
    EXPECT_EQ(a.m_Scene, nullptr);
    EXPECT_EQ(first.GetRootCount(), 1u);
}

TEST_F(VorelSceneTest, DestroyedSceneReleasesItsRoots)
{
    {
        VorelScene scene;
        VorelScene::AddRoot(scene, *m_Transforms[0]);
    }
    EXPECT_EQ(m_Transforms[0]->m_SceneRootNode.previous, nullptr);
    EXPECT_EQ(m_Transforms[0]->m_Scene, nullptr);
}

TEST(RuntimeSceneManagerTest, TracksTheActiveAndTheLastLoadedScene)
{
    RuntimeSceneManager manager;
    VorelScene first;
    VorelScene second;
    EXPECT_EQ(manager.GetLastLoadedScene(), nullptr);

    manager.AddLoadedScene(&first);
    manager.AddLoadedScene(&second);
    manager.SetActiveScene(&first);
    EXPECT_EQ(manager.GetActiveScene(), &first);
    EXPECT_EQ(manager.GetLastLoadedScene(), &second);

    manager.AddLoadedScene(&first);
    EXPECT_EQ(manager.GetLastLoadedScene(), &first);
    EXPECT_EQ(manager.GetActiveScene(), &first);

    manager.RemoveLoadedScene(&first);
    EXPECT_EQ(manager.GetActiveScene(), nullptr);
    EXPECT_EQ(manager.GetLastLoadedScene(), &second);
}
