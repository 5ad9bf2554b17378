/*
 * Checks what the destruction functions free, in which order, and what they log when they refuse.
 * Destruction events are gathered in s_Destroyed and component callbacks in RecordingComponent's
 * journal; both outlive a single test, so the fixture's SetUp empties them before a test starts.
 * Tests build small hierarchies, destroy them and compare the texts, and the last one uses a very
 * deep chain.
 */
#include "Runtime/Misc/ObjectDestruction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Transform/Transform.h"

namespace
{
std::string s_Destroyed;

void RecordDestruction(void*, Object* object, int32_t kind)
{
    // Other event kinds are passed over. Type and name are copied into the text here, because the
    // object is gone when the test compares.
    if (kind == kObjectEventWillDestroy)
        s_Destroyed += std::string(object->GetTypeRecord()->className) + ":" + object->GetName() + " ";
}

class ObjectDestructionTest : public ::testing::Test
{
protected:
    // Runs once for the suite, ahead of the first test, so that the type is registered before
    // AddRecording is used.
    static void SetUpTestSuite() { RecordingComponent::EnsureRegistered(); }
    void SetUp() override
    {
        RecordingComponent::Journal().clear();
        s_Destroyed.clear();
    }

    static void Watch(Object& object) { object.AddEvent(RecordDestruction, nullptr); }
    static void WatchAll(GameObject& gameObject)
    {
        for (uint32_t i = 0; i < gameObject.GetComponentCount(); ++i)
            Watch(gameObject.GetComponentAtIndex(i));
        Watch(gameObject);
    }
};

TEST_F(ObjectDestructionTest, AHierarchyGoesInOneBatchChildrenFirst)
{
    GameObject* parent = MakeGameObject("P");
    WatchAll(*parent);
    for (const char* name : { "A", "B", "C" })
    {
        GameObject* child = MakeGameObject(name, parent);
        AddRecording(*child, name);
        WatchAll(*child);
    }
    const InstanceID parentID = parent->GetInstanceID();
    // Building the tree may have journalled entries of its own; from here on the text holds just
    // the destruction.
    RecordingComponent::Journal().clear();

    DestroyObjectImmediate(parent);
    // Eleven entries: three for each child and two for the parent, which has no
    // RecordingComponent. Components come in index order ahead of their game object.
    EXPECT_EQ(s_Destroyed,
        "Transform:A RecordingComponent:A GameObject:A Transform:B RecordingComponent:B GameObject:B "
        "Transform:C RecordingComponent:C GameObject:C Transform:P GameObject:P ");
    // The whole tree is deactivated before the first component is destroyed, so the two phases
    // must not interleave.
    EXPECT_EQ(RecordingComponent::Journal(), "A:deactivate B:deactivate C:deactivate A:destroy B:destroy C:destroy ");
    EXPECT_EQ(Object::IDToPointerThreadSafe(parentID, kIDToPointerNoLoad), nullptr);
}

TEST_F(ObjectDestructionTest, RefusalsAreLoggedAndLeaveTheObject)
{
    GameObject* gameObject = MakeGameObject("Door");
    Component* body = AddComponentByClassName(*gameObject, "Rigidbody", nullptr);
    AddComponentByClassName(*gameObject, "HingeJoint", nullptr);
    {
        ConsoleCapture console;
        DestroyObjectImmediate(body);
        EXPECT_TRUE(console.Contains("Can't remove Rigidbody because HingeJoint depends on it"));
        DestroyObjectImmediate(gameObject->QueryTransform());
        EXPECT_TRUE(console.Contains("Can't destroy Transform component of 'Door'."));
        // Transform, Rigidbody and HingeJoint: both refusals left the list as it was.
        EXPECT_EQ(gameObject->GetComponentCount(), 3u);
    }
    {
        // Marks the game object as being destroyed without freeing it, which makes the next
        // component removal hit the destroyed-twice refusal.
        gameObject->WillDestroyGameObject();
        ConsoleCapture console;
        DestroyObjectImmediate(&gameObject->GetComponentAtIndex(2));
        EXPECT_TRUE(console.Contains("Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy."));
        EXPECT_EQ(gameObject->GetComponentCount(), 3u);
    }
    // DestroyObjectImmediate would refuse the marked object, so the clean-up calls the hierarchy
    // function directly.
    DestroyGameObjectHierarchy(*gameObject);
}

TEST_F(ObjectDestructionTest, ForcedRemovalDestroysARequiredComponent)
{
    GameObject* gameObject = MakeGameObject("Door");
    AddRecording(*gameObject, "r");
    Component* body = AddComponentByClassName(*gameObject, "Rigidbody", nullptr);
    AddComponentByClassName(*gameObject, "HingeJoint", nullptr);
    RecordingComponent::Journal().clear();
    DestroyObjectImmediate(body, kDontCheckDependencies);
    // Four components less the Rigidbody. The flag skipped the dependency check, so the HingeJoint
    // stays behind without the body it depends on.
    EXPECT_EQ(gameObject->GetComponentCount(), 3u);
    EXPECT_EQ(RecordingComponent::Journal(), "r:OnDidRemoveComponent(Rigidbody) ");
    DestroyObjectImmediate(gameObject);
}

TEST_F(ObjectDestructionTest, ObjectsAreNamedForMessages)
{
    GameObject* root = MakeGameObject("World");
    GameObject* crate = MakeGameObject("Crate", root);
    Component* collider = AddComponentByClassName(*crate, "BoxCollider", nullptr);
    EXPECT_STREQ(ObjectToString(collider).c_str(), "Crate (VorelEngine.BoxCollider)");
    EXPECT_STREQ(ObjectToString(nullptr).c_str(), "null");
    EXPECT_STREQ(GetHierarchyPath(collider).c_str(), "World/Crate");
    EXPECT_STREQ(GetHierarchyPathForMessage(crate).c_str(), "Scene hierarchy path \"World/Crate\"");
    EXPECT_STREQ(GetHierarchyPathForMessage(nullptr).c_str(), "");
    DestroyObjectImmediate(root);
}

TEST_F(ObjectDestructionTest, HideFlag64ForbidsScriptDestruction)
{
    GameObject* gameObject = MakeGameObject("Locked");
    gameObject->SetHideFlags(64);
    ConsoleCapture console;
    EXPECT_FALSE(CheckDestroyAllowedNow(gameObject));
    EXPECT_TRUE(console.Contains("Destroying object \"Locked\" is not allowed at this time."));
    EXPECT_TRUE(CheckDestroyAllowedNow(nullptr));
    gameObject->SetHideFlags(0);
    DestroyObjectImmediate(gameObject);
}
}

// A file may hold a game-object chain far deeper than a thread's stack could walk by recursion:
// activation, hierarchy paths and destruction keep their own stacks.
TEST_F(ObjectDestructionTest, AVeryDeepHierarchyIsDeactivatedNamedAndDestroyed)
{
    const uint32_t depth = 200000;
    std::vector<GameObject*> chain;
    chain.reserve(depth);
    for (uint32_t i = 0; i < depth; ++i)
    {
        GameObject* gameObject = CreateGameObject(i + 1 == depth ? "Leaf" : "N", "Transform", nullptr);
        ASSERT_NE(gameObject, nullptr);
        Transform* transform = gameObject->QueryTransform();
        // The links are set by hand below, so the transform's own hierarchy storage is dropped
        // first; EnsureHierarchy on the root rebuilds it once the chain is complete.
        transform->DestroyHierarchy();
        if (!chain.empty())
        {
            Transform* father = chain.back()->QueryTransform();
            transform->m_Father = father;
            father->m_Children.push_back(transform);
        }
        chain.push_back(gameObject);
    }
    chain.front()->QueryTransform()->EnsureHierarchy();

    chain.front()->SetActive(false);
    EXPECT_FALSE(chain.back()->IsActive());
    chain.front()->SetActive(true);
    EXPECT_TRUE(chain.back()->IsActive());
    // The 199999 ancestors give an N and a slash each, 399998 characters, and Leaf adds 4, which
    // makes 400002.
    EXPECT_EQ(GetHierarchyPath(chain.back()).size(), 2u * (depth - 1) + 4u);

    // Without the tree's storage, as a read leaves it: each removal is then constant work.
    const InstanceID leaf = chain.back()->GetInstanceID();
    chain.front()->QueryTransform()->DestroyHierarchy();
    DestroyObjectImmediate(chain.front());
    EXPECT_EQ(Object::IDToPointerThreadSafe(leaf, kIDToPointerNoLoad), nullptr);
}
