/*
 * Checks when a behaviour joins and leaves its managers and how its stored form is laid out.
 * RecordingBehaviour writes entries such as "b:add" and "b:remove" to a shared static journal, and
 * the tests compare that journal with the expected calls. The fixture clears the journal before
 * each test and destroys the game objects handed out by Make afterwards. Behaviours from
 * ProduceDetached belong to no game object, so the tests that make one directly destroy it
 * themselves.
 */
#include "Runtime/BaseClasses/Behaviour.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/SerializedData/TypeTrees/TypeTree.h"
#include "Runtime/Testing/Objects/RecordingBehaviour.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"

namespace
{
typedef std::vector<std::string> Journal;

class BehaviourTest : public ::testing::Test
{
protected:
    void SetUp() override { RecordingBehaviour::Journal().clear(); }
    void TearDown() override
    {
        for (GameObject* gameObject : m_Created)
            DestroyObjectImmediate(gameObject);
    }

    GameObject* Make(const char* name)
    {
        GameObject* gameObject = MakeGameObject(name);
        m_Created.push_back(gameObject);
        return gameObject;
    }

    static RecordingBehaviour* ProduceDetached()
    {
        return static_cast<RecordingBehaviour*>(Object::Produce(&RecordingBehaviour::s_TypeRecord, &RecordingBehaviour::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    }

    std::vector<GameObject*> m_Created;
};

TEST_F(BehaviourTest, SettingTheCurrentValueCallsNothing)
{
    RecordingBehaviour* behaviour = AddRecordingBehaviour(*Make("Holder"), "b");
    ASSERT_TRUE(behaviour->IsAddedToManager());
    // Adding the behaviour has already registered it and written "b:add"; clearing leaves only
    // what SetEnabled causes.
    RecordingBehaviour::Journal().clear();

    behaviour->SetEnabled(true);
    EXPECT_TRUE(RecordingBehaviour::Journal().empty());

    behaviour->SetEnabled(false);
    // The second call finds the flag already at 0 and returns before UpdateEnabledState, so the
    // journal has one removal, not two.
    behaviour->SetEnabled(false);
    EXPECT_EQ(RecordingBehaviour::Journal(), (Journal { "b:remove" }));
    EXPECT_FALSE(behaviour->IsInAnyList());
    EXPECT_TRUE(behaviour->CanBeEnabled());
}

TEST_F(BehaviourTest, InactiveGameObjectOnlyStoresTheFlagUntilActivated)
{
    GameObject* gameObject = Make("Sleeper");
    RecordingBehaviour* behaviour = AddRecordingBehaviour(*gameObject, "b");
    behaviour->SetEnabled(false);
    gameObject->Deactivate(0);
    RecordingBehaviour::Journal().clear();

    // The game object is inactive, so UpdateEnabledState wants "not registered", which is already
    // the case. Only the flag changes.
    behaviour->SetEnabled(true);
    EXPECT_TRUE(behaviour->GetEnabled());
    EXPECT_FALSE(behaviour->IsAddedToManager());
    EXPECT_TRUE(RecordingBehaviour::Journal().empty());

    // Activation awakens the components, and Behaviour::AwakeFromLoad then finds both conditions
    // met and registers.
    gameObject->Activate();
    EXPECT_TRUE(behaviour->IsAddedToManager());
    EXPECT_EQ(RecordingBehaviour::Journal(), (Journal { "b:add" }));

    gameObject->Deactivate(0);
    EXPECT_FALSE(behaviour->IsAddedToManager());
    EXPECT_FALSE(behaviour->IsInAnyList());
}

TEST_F(BehaviourTest, BehaviourWithoutGameObjectIsNeverRegistered)
{
    RecordingBehaviour* behaviour = ProduceDetached();
    behaviour->m_Label = "loose";
    // Without a game object IsGameObjectActive gives false, so neither the awakening nor the
    // switch off and on reaches AddToManager.
    behaviour->AwakeFromLoad(kDefaultAwakeFromLoad);
    behaviour->SetEnabled(false);
    behaviour->SetEnabled(true);
    EXPECT_FALSE(behaviour->IsAddedToManager());
    EXPECT_TRUE(RecordingBehaviour::Journal().empty());
    Object::DestroySingleObject(behaviour);
}

TEST_F(BehaviourTest, DestroyingARegisteredBehaviourLeavesNoNode)
{
    GameObject* gameObject = Make("Holder");
    RecordingBehaviour* destroyed = AddRecordingBehaviour(*gameObject, "gone");
    RecordingBehaviour* unlinkedDirectly = AddRecordingBehaviour(*gameObject, "direct");
    DestroyObjectImmediate(destroyed);
    // Destroyed without the destruction guards, still registered.
    gameObject->RemoveComponentAtIndex(static_cast<uint32_t>(gameObject->GetComponentIndex(unlinkedDirectly)));
    // Behaviour::Deactivate looks only at m_AddedToManagers, so the removal does not depend on the
    // game object, from which this behaviour is already detached.
    Object::DestroySingleObject(unlinkedDirectly);
    EXPECT_EQ(RecordingBehaviour::Journal(), (Journal { "gone:add", "direct:add", "gone:remove", "direct:remove" }));

    RecordingBehaviour::Journal().clear();
    // A node left behind in the manager would show up here as a call on a destroyed behaviour.
    GetBehaviourManager().Update();
    EXPECT_TRUE(RecordingBehaviour::Journal().empty());
}

TEST_F(BehaviourTest, EnabledFlagAndGameObjectReferenceTravelThroughEverySerializer)
{
    GameObject* gameObject = Make("Holder");
    RecordingBehaviour* original = AddRecordingBehaviour(*gameObject, "b");
    original->SetEnabled(false);

    TypeTree tree;
    BuildTypeTree(*original, tree);
    const TypeTreeIterator gameObjectField = tree.Root().Children();
    const TypeTreeIterator enabledField = gameObjectField.Next();
    EXPECT_STREQ(gameObjectField.Name(), "m_GameObject");
    EXPECT_STREQ(gameObjectField.Type(), "PPtr<GameObject>");
    // The mask keeps the low twelve bits, so higher flag bits do not take part in the comparison.
    // The 257 expected below is the value given in Behaviour::Transfer.
    EXPECT_EQ(gameObjectField.GetNode().m_MetaFlag & 0xFFF, 65u);
    EXPECT_STREQ(enabledField.Name(), "m_Enabled");
    EXPECT_STREQ(enabledField.Type(), "UInt8");
    EXPECT_EQ(enabledField.GetNode().m_ByteSize, 1);
    EXPECT_EQ(enabledField.GetNode().m_MetaFlag & 0xFFF, 257u);

    EXPECT_EQ(WriteBinaryBytes(*original).size(), 12u + 4u);  // file and path ids, then the flag aligned to 4

    // Each result is compared as text, here "disabled of Holder". A fresh behaviour starts enabled
    // and detached, so both halves of that text have to come from the transferred data.
    CheckObjectThroughEverySerializer(static_cast<Behaviour&>(*original), [] { return static_cast<Behaviour*>(ProduceDetached()); }, [](Behaviour& behaviour) {
        return std::string(behaviour.GetEnabled() ? "enabled" : "disabled") + " of " + (behaviour.GetGameObjectPtr() != nullptr ? behaviour.GetGameObjectPtr()->GetName() : "none");
    });
}

TEST_F(BehaviourTest, HierarchyFlagLeavesTheGameObjectOut)
{
    GameObject* gameObject = Make("Holder");
    RecordingBehaviour* original = AddRecordingBehaviour(*gameObject, "b");
    original->SetEnabled(false);
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(*original, kTransferSkipHierarchyReferences);
    // Only the flag byte and its three bytes of padding remain of the 16 bytes a full write gives.
    EXPECT_EQ(bytes.size(), 4u);

    RecordingBehaviour* copy = ProduceDetached();
    EXPECT_TRUE(ReadBinaryBytes(*copy, bytes, kTransferSkipHierarchyReferences));
    EXPECT_FALSE(copy->GetEnabled());
    EXPECT_EQ(copy->GetGameObjectPtr(), nullptr);
    Object::DestroySingleObject(copy);
}

TEST_F(BehaviourTest, DataWithoutTheEnabledFieldStaysEnabled)
{
    // A plain component stores no m_Enabled, so its data and type tree stand for input that lacks
    // the field. The converting read then leaves the flag at its initial 1.
    RecordingComponent::EnsureRegistered();
    Component* plain = static_cast<Component*>(Object::Produce(&Component::s_TypeRecord, &RecordingComponent::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    TypeTree tree;
    BuildTypeTree(*plain, tree);
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(*plain);

    RecordingBehaviour* copy = ProduceDetached();
    EXPECT_TRUE(ReadConvertingBytes(*copy, bytes, tree));
    EXPECT_TRUE(copy->GetEnabled());
    Object::DestroySingleObject(copy);
    Object::DestroySingleObject(plain);
}
}
