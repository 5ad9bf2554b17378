#include "Runtime/Misc/ObjectDestruction.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/RecordingComponent.h"
#include "Runtime/Transform/Transform.h"

namespace
{
std::string s_Destroyed;

void RecordDestruction(void*, Object* object, int32_t kind)
{
    if (kind == kObjectEventWillDestroy)
        s_Destroyed += std::string(object->GetTypeRecord()->className) + ":" + object->GetName() + " ";
}

class ObjectDestructionTest : public ::testing::Test
{
protected:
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
    RecordingComponent::Journal().clear();

    DestroyObjectImmediate(parent);
    EXPECT_EQ(s_Destroyed,
        "Transform:A RecordingComponent:A GameObject:A Transform:B RecordingComponent:B GameObject:B "
        "Transform:C RecordingComponent:C GameObject:C Transform:P GameObject:P ");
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
        EXPECT_EQ(gameObject->GetComponentCount(), 3u);
    }
    {
        gameObject->WillDestroyGameObject();
        ConsoleCapture console;
        DestroyObjectImmediate(&gameObject->GetComponentAtIndex(2));
        EXPECT_TRUE(console.Contains("Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy."));
        EXPECT_EQ(gameObject->GetComponentCount(), 3u);
    }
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
