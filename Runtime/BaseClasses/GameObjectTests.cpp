/*
 * Exercises game objects and their components by driving them through public calls and comparing
 * what a recording component wrote to a shared journal, or what a console capture caught, with the
 * expected text. The journal is static state shared by the tests, so it is cleared before each
 * test and again just before the call being observed. Test objects come either complete with a
 * transform or bare, as loading leaves them, for the consistency repairs. The later tests write an
 * object out and read it back, including data in an older layout described by its own type tree.
 */
#include "Runtime/BaseClasses/GameObject.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/SerializedData/TypeTrees/TypeTree.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Owns the root objects a test creates and destroys them when the test ends. A test that destroys
// its object itself must keep it out of m_Created, or it would be destroyed twice.
class GameObjectTest : public ::testing::Test
{
protected:
    // gtest runs this once per suite, and the fixture serves two suites through the typedef
    // further down, so the registration has to tolerate a second call.
    static void SetUpTestSuite() { RecordingComponent::EnsureRegistered(); }
    void SetUp() override { RecordingComponent::Journal().clear(); }
    void TearDown() override
    {
        for (GameObject* gameObject : m_Created)
            DestroyObjectImmediate(gameObject);
    }

    // Records only objects made without a parent. A child is left to the destruction of its root,
    // so listing it as well would leave TearDown with a dangling pointer.
    GameObject* Make(const char* name, GameObject* parent = nullptr)
    {
        GameObject* gameObject = MakeGameObject(name, parent);
        if (parent == nullptr)
            m_Created.push_back(gameObject);
        return gameObject;
    }

    // A bare game object with the given components, as loading leaves it.
    GameObject* MakeLoaded(std::initializer_list<Component*> components)
    {
        // Producing the object directly skips the setup of MakeGameObject, so it starts with no
        // transform and holds exactly the components passed in, in that order, duplicates
        // included.
        GameObject* gameObject = static_cast<GameObject*>(Object::Produce(&GameObject::s_TypeRecord, &GameObject::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        for (Component* component : components)
            gameObject->AddComponentPairNoAwake(component);
        m_Created.push_back(gameObject);
        return gameObject;
    }

    // The produced component belongs to no game object yet. The caller either puts it into one or
    // destroys it itself.
    static Component* Produce(const TypeRecord* type)
    {
        return static_cast<Component*>(Object::Produce(&Component::s_TypeRecord, type, 0, kMemBaseObject, kCreateObjectDefault));
    }

    std::vector<GameObject*> m_Created;
};

// The cases run on one object and build on each other: 31 is accepted, 32 is refused and leaves
// the 31 from the case before, then 0 is accepted. The refused call must also send nothing, hence
// the empty journal expected there.
TEST_F(GameObjectTest, SetLayerAcceptsZeroToThirtyOneAndTellsTheComponents)
{
    GameObject* gameObject = Make("Layered");
    AddRecording(*gameObject, "r");
    struct Case { uint32_t layer; uint32_t expected; bool error; };
    for (const Case& c : { Case { 31, 31, false }, Case { 32, 31, true }, Case { 0, 0, false } })
    {
        ConsoleCapture console;
        RecordingComponent::Journal().clear();
        gameObject->SetLayer(c.layer);
        EXPECT_EQ(gameObject->GetLayer(), c.expected) << c.layer;
        EXPECT_EQ(console.Contains("A game object can only be in one layer. The layer needs to be in the range [0...31]"), c.error) << c.layer;
        EXPECT_EQ(RecordingComponent::Journal(), c.error ? "" : "r:OnLayersChanged ") << c.layer;
    }
}

// A tag change moves an active object between the two lists: tag 5 puts it in list 0, tag 0 puts
// it back in list 1. Only the node right behind each head is looked at, so the check relies on a
// newly linked object coming first.
TEST_F(GameObjectTest, SetTagSendsLayersChangedAndListsTheObjectByTag)
{
    GameObject* gameObject = Make("Tagged");
    AddRecording(*gameObject, "r");
    RecordingComponent::Journal().clear();
    gameObject->SetTag(5);
    EXPECT_EQ(RecordingComponent::Journal(), "r:OnLayersChanged ");
    GameObjectListNode* lists = GameObject::GetActiveObjectLists();
    ASSERT_NE(lists, nullptr);
    EXPECT_EQ(lists[0].next->owner, gameObject);
    gameObject->SetTag(0);
    EXPECT_EQ(lists[1].next->owner, gameObject);
}

// Deactivating the root walks to the deepest object first, giving g, c, p. The child becomes
// inactive in the hierarchy while its own flag stays set, and that flag is what lets activating
// the parent bring the whole branch back.
TEST_F(GameObjectTest, DeactivationReachesChildrenBeforeTheParent)
{
    GameObject* parent = Make("Parent");
    GameObject* child = Make("Child", parent);
    GameObject* grandChild = Make("GrandChild", child);
    AddRecording(*parent, "p");
    AddRecording(*child, "c");
    AddRecording(*grandChild, "g");
    RecordingComponent::Journal().clear();

    parent->Deactivate(0);
    EXPECT_EQ(RecordingComponent::Journal(), "g:deactivate c:deactivate p:deactivate ");
    EXPECT_FALSE(child->IsActive());
    EXPECT_TRUE(child->IsSelfActive());

    RecordingComponent::Journal().clear();
    parent->Activate();
    EXPECT_TRUE(grandChild->IsActive());
    // The 8 is kActivateAwakeFromLoad, the mode in which components awake when their object is
    // activated.
    EXPECT_NE(RecordingComponent::Journal().find("g:awake8"), std::string::npos);
}

// The child is switched off by itself before the parent, so its own flag is really clear.
// Activating it then sets the flag alone: with an inactive parent it stays inactive and its
// components hear nothing.
TEST_F(GameObjectTest, ActivatingUnderAnInactiveParentOnlySetsTheOwnFlag)
{
    GameObject* parent = Make("Parent");
    GameObject* child = Make("Child", parent);
    AddRecording(*child, "c");
    child->Deactivate(0);
    parent->Deactivate(0);
    RecordingComponent::Journal().clear();

    child->Activate();
    EXPECT_TRUE(child->IsSelfActive());
    EXPECT_FALSE(child->IsActive());
    EXPECT_EQ(RecordingComponent::Journal(), "");
}

TEST_F(GameObjectTest, PersistentGameObjectsAreNeverActive)
{
    GameObject* gameObject = Make("Prefab");
    // Deactivated while not yet persistent, so that the later Activate has a cleared flag to set.
    gameObject->Deactivate(0);
    gameObject->SetIsPersistent(true);
    gameObject->Activate();
    EXPECT_TRUE(gameObject->IsSelfActive());
    EXPECT_FALSE(gameObject->IsActive());
    // Cleared again so that TearDown destroys an ordinary, non-persistent object.
    gameObject->SetIsPersistent(false);
}

TEST_F(GameObjectTest, CheckConsistencyRepairsTheComponentList)
{
    {
        Component* transform = Produce(&Transform::s_TypeRecord);
        Component* other = Produce(&RecordingComponent::s_TypeRecord);
        // The same pointer is listed twice, so three entries shrink to two: the transform and one
        // recording component.
        GameObject* gameObject = MakeLoaded({ transform, other, other });
        ConsoleCapture console;
        gameObject->CheckConsistency();
        EXPECT_EQ(gameObject->GetComponentCount(), 2u);
        EXPECT_TRUE(console.Contains("has multiple entries of the same RecordingComponent component. Removing it!"));
    }
    {
        Component* other = Produce(&RecordingComponent::s_TypeRecord);
        // With no transform in the list, one is added at the front, which moves the recording
        // component to index 1. A missing transform must not also be reported as multiple ones.
        GameObject* gameObject = MakeLoaded({ other });
        ConsoleCapture console;
        gameObject->CheckConsistency();
        ASSERT_EQ(gameObject->GetComponentCount(), 2u);
        EXPECT_EQ(gameObject->GetComponentAtIndex(0).GetTypeRecord(), &Transform::s_TypeRecord);
        EXPECT_TRUE(console.Contains("Transform component could not be found on game object. Adding one!"));
        EXPECT_FALSE(console.Contains("multiple Transform components"));
    }
    {
        // The rect transform is kept and takes the plain transform's pose.
        Component* transform = Produce(&Transform::s_TypeRecord);
        Component* rect = Produce(&UI::RectTransform::s_TypeRecord);
        // The pose is written straight into the field, as loaded data would be, before either
        // transform belongs to a game object.
        static_cast<Transform*>(transform)->m_LocalPosition = Vector3f(4, 5, 6);
        GameObject* gameObject = MakeLoaded({ transform, rect });
        ConsoleCapture console;
        gameObject->CheckConsistency();
        ASSERT_EQ(gameObject->GetComponentCount(), 1u);
        EXPECT_EQ(&gameObject->GetComponentAtIndex(0), rect);
        EXPECT_TRUE(console.Contains("GameObject has multiple Transform components! Merged into single one."));
        const Vector3f position = static_cast<Transform*>(rect)->GetLocalPosition();
        EXPECT_EQ(position.x, 4.0f);
        EXPECT_EQ(position.z, 6.0f);
        // The x and y of the merged position, 4 and 5, must also arrive as the anchored position,
        // so that the rect's own placement agrees with its local position.
        const Vector2f anchored = static_cast<UI::RectTransform*>(rect)->GetAnchoredPosition();
        EXPECT_EQ(anchored.x, 4.0f);
        EXPECT_EQ(anchored.y, 5.0f);
    }
    {
        // A merged transform not yet checked itself may list children that did not resolve.
        Component* kept = Produce(&Transform::s_TypeRecord);
        Component* merged = Produce(&Transform::s_TypeRecord);
        // The merge has to skip this null child rather than dereference it or hand it on, so the
        // kept transform ends with no children. Both transforms are of the same plain type here,
        // and the first one listed is kept.
        static_cast<Transform*>(merged)->m_Children.push_back(nullptr);
        GameObject* gameObject = MakeLoaded({ kept, merged });
        ConsoleCapture console;
        gameObject->CheckConsistency();
        ASSERT_EQ(gameObject->GetComponentCount(), 1u);
        EXPECT_EQ(&gameObject->GetComponentAtIndex(0), kept);
        EXPECT_TRUE(static_cast<Transform*>(kept)->m_Children.empty());
    }
}

TEST_F(GameObjectTest, DeliveryStopsOnceAReceiverDestroyedTheGameObject)
{
    // Made without the fixture's Make, because the object is destroyed during the test and must
    // not be in m_Created.
    GameObject* gameObject = MakeGameObject("Doomed");
    AddRecording(*gameObject, "first")->m_DestroyGameObjectOnMessage = true;
    AddRecording(*gameObject, "second");
    RecordingComponent::Journal().clear();

    // The pointer is dangling once this returns, so the checks read only the journal. They search
    // for entries instead of comparing the whole text, which leaves room for whatever else
    // destruction records.
    gameObject->SetLayer(3);
    EXPECT_EQ(RecordingComponent::Journal().find("second:OnLayersChanged"), std::string::npos) << RecordingComponent::Journal();
    EXPECT_NE(RecordingComponent::Journal().find("first:OnLayersChanged"), std::string::npos);
}

// A component without a game object answers with its class name, an attached one with the name of
// its game object. A transform refuses SetEnabled with an error and stays enabled.
TEST_F(GameObjectTest, ComponentBasics)
{
    Component* detached = Produce(&RecordingComponent::s_TypeRecord);
    EXPECT_STREQ(detached->GetName(), "RecordingComponent");
    Object::DestroySingleObject(detached);

    GameObject* gameObject = Make("Named");
    Transform* transform = gameObject->QueryTransform();
    EXPECT_STREQ(transform->GetName(), "Named");
    ConsoleCapture console;
    transform->SetEnabled(false);
    EXPECT_TRUE(transform->GetEnabled());
    EXPECT_TRUE(console.Contains("Component of class 'Transform' does not support SetEnabled calls. Do not call SetEnabled on this class."));
}

TEST_F(GameObjectTest, ComponentCheckConsistencyAppendsAnUnlistedComponentOnce)
{
    GameObject* gameObject = Make("Owner");
    Component* loose = Produce(&RecordingComponent::s_TypeRecord);
    // Sets only the link from component to game object, so the object's list does not know the
    // component yet. That is the one-sided state CheckConsistency repairs.
    loose->SetGameObjectInternal(gameObject);
    ConsoleCapture console;
    loose->CheckConsistency();
    // The second call must find the component listed and append nothing, so the count stays at
    // two, the transform and this one at index 1.
    loose->CheckConsistency();
    EXPECT_EQ(gameObject->GetComponentCount(), 2u);
    EXPECT_EQ(gameObject->GetComponentIndex(loose), 1);
    EXPECT_TRUE(console.Contains("CheckConsistency: GameObject does not reference component RecordingComponent. Fixing."));
}

// Serialization

// A game object as versions before 5 stored it, for the converting read.
struct LegacyGameObject
{
    struct Pair
    {
        // Written for each entry but not checked after the read; the tests look only at the
        // component that "second" leads to.
        int32_t first = 0;
        PPtr<Component> second;
        static const char* GetTypeString() { return "pair"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(first, "first");
            transfer.Transfer(second, "second");
        }
    };

    // Overwritten per case, so the same layout can be written as version 3 or 4.
    int16_t version = 4;
    dynamic_array<Pair> components { kMemTempAlloc };
    uint32_t layer = 0;
    core::string name { kMemTempAlloc };
    uint16_t tag = 0;
    bool isActive = false;

    static const char* GetTypeString() { return "GameObject"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(components, "m_Component");
        transfer.Transfer(layer, "m_Layer");
        transfer.Transfer(name, "m_Name");
        // The name can end at any byte, so the stream is padded before the 16-bit tag. The type
        // tree is built from this same method and carries the alignment, which lets the converting
        // read skip the same padding.
        transfer.Align();
        transfer.Transfer(tag, "m_Tag");
        transfer.Transfer(isActive, "m_IsActive");
    }
};

// A bare game object for reading into; it only borrows the components it reads, so it is
// destroyed alone.
GameObject* ProduceBareGameObject()
{
    return static_cast<GameObject*>(Object::Produce(&GameObject::s_TypeRecord, &GameObject::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
}

// The alias gives the serialization tests their own suite name while they share the fixture class,
// since gtest does not allow one suite to mix fixtures.
typedef GameObjectTest GameObjectTransferTest;

TEST_F(GameObjectTransferTest, FieldsTravelThroughEverySerializer)
{
    GameObject* original = Make("Crate");
    Component* recording = AddRecording(*original, "r");
    original->SetLayer(9);
    original->SetTag(3);

    TypeTree tree;
    BuildTypeTree(*original, tree);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 6);
    std::vector<std::string> fields;
    for (TypeTreeIterator field = tree.Root().Children(); !field.IsNull(); field = field.Next())
        fields.push_back(std::string(field.Name()) + ":" + field.Type());
    EXPECT_EQ(fields, (std::vector<std::string> { "m_Component:vector", "m_Layer:unsigned int", "m_Name:string", "m_Tag:UInt16", "m_IsActive:bool" }));
    // Steps from the root to m_Component, into its array node, onto the array's size and then to
    // the next sibling, which describes one element.
    EXPECT_STREQ(tree.Root().Children().Children().Children().Next().Type(), "ComponentPair");

    // The lambda reduces an object to one line of text, beginning "Crate layer 9 tag 3 active", so
    // a field lost by a serializer shows up as different text. Components are listed by instance
    // ID and type index, which shows that the reference came back to the same component and that
    // its type index was filled in.
    CheckObjectThroughEverySerializer(*original, ProduceBareGameObject, [](GameObject& gameObject) {
        std::string text = std::string(gameObject.GetName()) + " layer " + std::to_string(gameObject.GetLayer()) + " tag " + std::to_string(gameObject.GetTag()) + (gameObject.IsSelfActive() ? " active" : " inactive");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 reports a false overlap when a literal is joined to a temporary string
        for (uint32_t i = 0; i < gameObject.GetComponentCount(); ++i)
            text += " " + std::to_string(gameObject.GetComponentAtIndex(i).GetInstanceID()) + "/" + std::to_string(gameObject.GetComponentTypeIndexAtIndex(i));
#pragma GCC diagnostic pop
        return text;
    });
    // Reading into the copies must not have taken the component out of the original's list.
    EXPECT_EQ(original->GetComponentIndex(recording), 1);
}

// With the flag set, the component list is neither written nor expected by the read, so both sides
// must pass the same flag. Otherwise the read would take the layer's bytes for the start of the
// list.
TEST_F(GameObjectTransferTest, HierarchyFlagLeavesTheComponentsOutAndALayerOutOfRangeIsRefused)
{
    GameObject* original = Make("Crate");
    original->SetLayer(4);
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(*original, kTransferSkipHierarchyReferences);
    EXPECT_EQ(bytes[0], 4);  // the layer comes first

    GameObject* copy = MakeLoaded({});
    EXPECT_TRUE(ReadBinaryBytes(*copy, bytes, kTransferSkipHierarchyReferences));
    EXPECT_EQ(copy->GetComponentCount(), 0u);
    EXPECT_EQ(copy->GetLayer(), 4u);

    // Patches the low byte of the stored layer to 40, beyond the limit of 31. The read still
    // succeeds and reports the error, and the copy keeps the 4 it got from the previous read.
    bytes[0] = 40;
    ConsoleCapture console;
    EXPECT_TRUE(ReadBinaryBytes(*copy, bytes, kTransferSkipHierarchyReferences));
    EXPECT_EQ(copy->GetLayer(), 4u);
    EXPECT_TRUE(console.Contains("The layer needs to be in the range [0...31]"));
}

// The stored active flag is false in all cases. It turns true only for version 3 read into a
// persistent object; version 4, or version 3 without persistence, keeps the stored value.
TEST_F(GameObjectTransferTest, OldVersionsListPairsAndOldestMakePersistentObjectsActive)
{
    GameObject* owner = Make("Owner");
    Component* recording = AddRecording(*owner, "r");
    struct Case { int16_t version; bool persistent; bool expectedActive; };
    for (const Case& c : { Case { 4, true, false }, Case { 3, false, false }, Case { 3, true, true } })
    {
        LegacyGameObject legacy;
        legacy.version = c.version;
        legacy.components.push_back({ 7, PPtr<Component>(recording) });
        // A pair whose reference is null is dropped, so two stored pairs give one component.
        legacy.components.push_back({ 8, PPtr<Component>() });
        legacy.layer = 2;
        legacy.name = "Old";
        TypeTree tree;
        BuildTypeTree(legacy, tree);
        dynamic_array<uint8_t> bytes = WriteBinaryBytes(legacy);

        GameObject* copy = ProduceBareGameObject();
        // Has to be set before reading, because the conversion of the active flag depends on it.
        copy->SetIsPersistent(c.persistent);
        EXPECT_TRUE(ReadConvertingBytes(*copy, bytes, tree)) << c.version;
        ASSERT_EQ(copy->GetComponentCount(), 1u) << c.version;
        EXPECT_EQ(&copy->GetComponentAtIndex(0), recording) << c.version;
        EXPECT_EQ(copy->GetLayer(), 2u) << c.version;
        EXPECT_STREQ(copy->GetName(), "Old") << c.version;
        EXPECT_EQ(copy->IsSelfActive(), c.expectedActive) << c.version;
        copy->SetIsPersistent(false);
        Object::DestroySingleObject(copy);
    }
}
}
