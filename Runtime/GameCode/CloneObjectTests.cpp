/*
 * Checks cloning against a small live scene of three nested game objects, with a probe component
 * on the upper two. The probe sends a number, a flag and a reference through the serializer, so a
 * test can read from a copy what was transferred, what was remapped and what kept its default. The
 * fixture builds the scene anew for each test, and clones passed through Keep are destroyed at
 * teardown before the source tree. The tests compare copies with their sources by name, hierarchy,
 * references, hide flags and world pose, and cover the cases that give null.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Testing/Objects/TestTypeRegistration.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// A component with serialized state and references, whose awake can destroy its game object.
class CloneProbe : public Component
{
public:
    explicit CloneProbe(MemLabelId label) : Component(label) {}

    inline static TypeRecord s_TypeRecord {};
    const TypeRecord* GetTypeRecord() const override { return &s_TypeRecord; }

    static Object* Create(MemLabelId label, ObjectCreationMode) { return NewObjectWithLabel<CloneProbe>(label, label); }
    static void RegisterType()
    {
        RegisterTestType(&s_TypeRecord, "CloneProbe", 990741, &Component::s_TypeRecord, Create);
        s_TypeRecord.size = sizeof(CloneProbe);
    }
    inline static const TestTypesAtStartUp s_Registration { RegisterType };

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The base class goes first, and the order of the fields is the layout of the binary
        // stream. Writing and reading share this one function, so the two cannot disagree.
        Component::Transfer(transfer);
        transfer.Transfer(m_Value, "m_Value");
        transfer.Transfer(m_DestroyOnAwake, "m_DestroyOnAwake");
        // The bool takes a single byte; aligning after it keeps the reference that follows on an
        // aligned offset.
        transfer.Align();
        transfer.Transfer(m_Reference, "m_Reference");
    }

    // A virtual function cannot be a template, so each kind of transfer needs its own overload.
    // They all hand over to TransferRoot with this object, which leads to the one Transfer above.
    // A field added there is therefore written, read and remapped alike.
    void VirtualRedirectTransfer(BinaryStreamWrite& transfer) override { transfer.TransferRoot(*this, "CloneProbe"); }
    void VirtualRedirectTransfer(BinaryStreamRead& transfer) override { transfer.TransferRoot(*this, "CloneProbe"); }
    void VirtualRedirectTransfer(RemapPPtr& transfer) override { transfer.TransferRoot(*this, "CloneProbe"); }
    void VirtualRedirectTransfer(TypeTreeBuild& transfer) override { transfer.TransferRoot(*this, "CloneProbe"); }
    void VirtualRedirectTransfer(ConvertingBinaryRead& transfer) override { transfer.TransferRoot(*this, "CloneProbe"); }

    void AwakeFromLoad(int32_t mode) override
    {
        ++m_AwakeCount;
        m_LastAwakeMode = mode;
        // The mode test limits the destruction to instantiated copies, so other awakes leave a
        // flagged source alive. Destroying the game object takes this component with it, so no
        // member may be touched after the call.
        if (m_DestroyOnAwake && mode == kInstantiateOrCreateFromCodeAwakeFromLoad && GetGameObjectPtr() != nullptr)
            DestroyObjectImmediate(GetGameObjectPtr());
    }

    int32_t m_Value = 0;
    bool m_DestroyOnAwake = false;
    PPtr<Object> m_Reference;
    // The two awake fields are not transferred. A copy starts with 0 and -1 whatever its source
    // has recorded, so what they hold later comes from the copy's own awake.
    int32_t m_AwakeCount = 0;
    int32_t m_LastAwakeMode = -1;
};

CloneProbe* AddProbe(GameObject& gameObject, int32_t value)
{
    // The cast is unchecked and relies on the record passed here being that of CloneProbe. The
    // value is set after the component was added, so it reaches a clone only by being copied.
    CloneProbe* probe = static_cast<CloneProbe*>(AddComponentUnchecked(gameObject, &CloneProbe::s_TypeRecord));
    probe->m_Value = value;
    return probe;
}

// Counts the game objects of the whole process, not just those of the fixture. Tests therefore
// compare the count before and after a call instead of expecting a fixed number.
size_t LiveGameObjectCount()
{
    dynamic_array<Object*> found(kMemTempAlloc);
    Object::FindAllDerivedObjects(&GameObject::s_TypeRecord, found, false);
    return found.size();
}

// Accepts a game object or a component on one. Any other class would go through the unchecked
// cast, and null is not handled.
GameObject& GameObjectOf(Object* object)
{
    return object->IsDerivedFrom(&GameObject::s_TypeRecord) ? *static_cast<GameObject*>(object) : static_cast<Component*>(object)->GetGameObject();
}

Transform& TransformOf(GameObject& gameObject)
{
    return *gameObject.QueryTransform();
}

class CloneObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RecordingComponent::EnsureRegistered();
        m_Root = MakeGameObject("Root");
        m_Child = MakeGameObject("Child", m_Root);
        m_Grandchild = MakeGameObject("Grandchild", m_Child);
        // The child's local offset adds to the root's position: (1, 2, 3) + (0, 5, 0) puts the
        // child at (1, 7, 3) in the world.
        TransformOf(*m_Root).SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
        TransformOf(*m_Child).SetLocalPosition(Vector3f(0.0f, 5.0f, 0.0f));
        m_RootProbe = AddProbe(*m_Root, 11);
        m_ChildProbe = AddProbe(*m_Child, 22);
    }

    void TearDown() override
    {
        // Ids are looked up again here because a test may already have destroyed the object; a
        // pointer kept since then would dangle. Destroying the root also removes Child and
        // Grandchild.
        for (InstanceID id : m_Destroy)
        {
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectImmediate(object);
        }
        DestroyObjectImmediate(m_Root);
    }

    // The clone's game object is destroyed with the fixture.
    Object* Keep(Object* clone)
    {
        // A null clone passes through unrecorded, so the caller can still assert on the result.
        // For a component clone it is the owning game object that is noted, since destroying the
        // component alone would leave the rest of the copy behind.
        if (clone != nullptr)
            m_Destroy.push_back(GameObjectOf(clone).GetInstanceID());
        return clone;
    }

    GameObject* m_Root = nullptr;
    GameObject* m_Child = nullptr;
    GameObject* m_Grandchild = nullptr;
    CloneProbe* m_RootProbe = nullptr;
    CloneProbe* m_ChildProbe = nullptr;
    std::vector<InstanceID> m_Destroy;
};

TEST_F(CloneObjectTest, GameObjectCloneIsANewRootWithSuffixedNameAndCopiedTree)
{
    Object* clone = Keep(CloneObject(m_Root));
    ASSERT_NE(clone, nullptr);
    ASSERT_TRUE(clone->IsDerivedFrom(&GameObject::s_TypeRecord));
    GameObject& copy = *static_cast<GameObject*>(clone);
    EXPECT_STREQ(copy.GetName(), "Root(Clone)");
    EXPECT_NE(copy.GetInstanceID(), m_Root->GetInstanceID());

    Transform& root = TransformOf(copy);
    EXPECT_EQ(root.GetParent(), nullptr);
    // Having no parent is not enough: the copy must also own separate hierarchy storage, or moving
    // one tree could disturb the other.
    EXPECT_NE(root.GetTransformAccessNoSync().hierarchy, TransformOf(*m_Root).GetTransformAccessNoSync().hierarchy);
    ASSERT_EQ(root.GetChildCount(), 1u);
    Transform& child = *root.GetChild(0);
    EXPECT_EQ(child.GetParent(), &root);
    EXPECT_STREQ(child.GetGameObject().GetName(), "Child");
    ASSERT_EQ(child.GetChildCount(), 1u);
    EXPECT_STREQ(child.GetChild(0)->GetGameObject().GetName(), "Grandchild");
    const Vector3f position = child.GetPosition();
    EXPECT_FLOAT_EQ(position.x, 1.0f);
    // 2 from the root plus 5 from the child's local offset, so both levels of transform data were
    // copied.
    EXPECT_FLOAT_EQ(position.y, 7.0f);
    EXPECT_FLOAT_EQ(position.z, 3.0f);

    CloneProbe* probe = static_cast<CloneProbe*>(copy.QueryComponentExactType(&CloneProbe::s_TypeRecord));
    ASSERT_NE(probe, nullptr);
    EXPECT_NE(probe, m_RootProbe);
    EXPECT_EQ(probe->m_Value, 11);
    EXPECT_EQ(&probe->GetGameObject(), &copy);
    // Awake modes are not copied, so this value shows that the copy itself was awakened as an
    // instantiated object.
    EXPECT_EQ(probe->m_LastAwakeMode, kInstantiateOrCreateFromCodeAwakeFromLoad);

    // Cloning a clone appends a second suffix and does not replace the first. The last check makes
    // sure that the source kept its own name.
    Object* second = Keep(CloneObject(clone));
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->GetName(), "Root(Clone)(Clone)");
    EXPECT_STREQ(m_Root->GetName(), "Root");
}

TEST_F(CloneObjectTest, ComponentCloneReturnsTheMatchingComponentOfItsCopiedSubTree)
{
    Object* clone = Keep(CloneObject(m_ChildProbe));
    ASSERT_NE(clone, nullptr);
    ASSERT_TRUE(clone->IsDerivedFrom(&CloneProbe::s_TypeRecord));
    CloneProbe& probe = *static_cast<CloneProbe*>(clone);
    EXPECT_EQ(probe.m_Value, 22);
    GameObject& copy = probe.GetGameObject();
    EXPECT_NE(&copy, m_Child);
    EXPECT_STREQ(copy.GetName(), "Child(Clone)");
    // Child has a parent in the source, but Root lies outside the copied sub-tree, so the copy
    // stands alone. Grandchild lies inside it and comes along.
    EXPECT_EQ(TransformOf(copy).GetParent(), nullptr);
    ASSERT_EQ(TransformOf(copy).GetChildCount(), 1u);
    EXPECT_STREQ(TransformOf(copy).GetChild(0)->GetGameObject().GetName(), "Grandchild");
}

TEST_F(CloneObjectTest, ReferencesInsideTheSetFollowTheCopiesAndOthersStay)
{
    GameObject* outside = MakeGameObject("Outside");
    m_Destroy.push_back(outside->GetInstanceID());
    // One reference points into the cloned set and the other out of it, which covers both outcomes
    // of the remapping.
    m_RootProbe->m_Reference = PPtr<Object>(m_Grandchild);
    m_ChildProbe->m_Reference = PPtr<Object>(outside);

    GameObject& copy = *static_cast<GameObject*>(Keep(CloneObject(m_Root)));
    CloneProbe& rootProbe = *static_cast<CloneProbe*>(copy.QueryComponentExactType(&CloneProbe::s_TypeRecord));
    GameObject& childCopy = TransformOf(copy).GetChild(0)->GetGameObject();
    CloneProbe& childProbe = *static_cast<CloneProbe*>(childCopy.QueryComponentExactType(&CloneProbe::s_TypeRecord));

    GameObject& grandchildCopy = TransformOf(childCopy).GetChild(0)->GetGameObject();
    EXPECT_EQ(rootProbe.m_Reference.GetInstanceID(), grandchildCopy.GetInstanceID());
    EXPECT_EQ(childProbe.m_Reference.GetInstanceID(), outside->GetInstanceID());
    // Remapping must touch only the copied state; the source still refers to its own grandchild.
    EXPECT_EQ(m_RootProbe->m_Reference.GetInstanceID(), m_Grandchild->GetInstanceID());
}

TEST_F(CloneObjectTest, LargeTreeClonesWithEveryNodeInPlace)
{
    // 300 descendants: more cloned transforms than the stack temporaries hold.
    GameObject* big = MakeGameObject("Big");
    m_Destroy.push_back(big->GetInstanceID());
    for (int i = 0; i < 300; ++i)
        MakeGameObject(std::to_string(i).c_str(), big);

    GameObject& copy = *static_cast<GameObject*>(Keep(CloneObject(big)));
    Transform& root = TransformOf(copy);
    ASSERT_EQ(root.GetChildCount(), 300u);
    // 300 children and the root itself.
    EXPECT_EQ(root.CountNodesDeep(), 301u);
    for (uint32_t i = 0; i < 300; ++i)
    {
        Transform& child = *root.GetChild(static_cast<int32_t>(i));
        EXPECT_EQ(child.GetParent(), &root);
        EXPECT_EQ(child.GetTransformAccessNoSync().hierarchy, root.GetTransformAccessNoSync().hierarchy);
        // The names are the creation indices, so this also proves that the sibling order survived.
        // Building strings compares the characters and not the pointers.
        EXPECT_EQ(std::string(child.GetGameObject().GetName()), std::to_string(i));
    }
}

TEST_F(CloneObjectTest, HiddenSourceGivesUnhiddenClones)
{
    // Flags are set on the game object and on its components, because each object carries its own
    // and all must be cleared in the copy.
    m_Root->SetHideFlags(5);
    m_RootProbe->SetHideFlags(5);
    m_ChildProbe->SetHideFlags(5);
    GameObject& copy = *static_cast<GameObject*>(Keep(CloneObject(m_Root)));
    EXPECT_EQ(copy.GetHideFlags(), 0u);
    for (uint32_t i = 0; i < copy.GetComponentCount(); ++i)
        EXPECT_EQ(copy.GetComponentAtIndex(i).GetHideFlags(), 0u) << i;
}

TEST_F(CloneObjectTest, InstantiatePlacesTheCloneAtTheWorldPose)
{
    // A turn of 1 radian about y: a quaternion holds the sine and cosine of half the angle.
    const Quaternionf rotation(0.0f, std::sin(0.5f), 0.0f, std::cos(0.5f));
    // The source sits under a parent at (1, 2, 3). Since the clone is a root, the requested
    // position must come out unchanged, without that offset.
    Object* clone = Keep(InstantiateObject(m_ChildProbe, Vector3f(10.0f, 20.0f, 30.0f), rotation));
    ASSERT_NE(clone, nullptr);
    Transform& transform = TransformOf(GameObjectOf(clone));
    EXPECT_EQ(transform.GetParent(), nullptr);
    const Vector3f position = transform.GetPosition();
    EXPECT_NEAR(position.x, 10.0f, 1e-5f);
    EXPECT_NEAR(position.y, 20.0f, 1e-5f);
    EXPECT_NEAR(position.z, 30.0f, 1e-5f);
    const Quaternionf placed = transform.GetRotation();
    // A quaternion and its negative describe the same rotation, so the dot product may be 1 or -1.
    EXPECT_NEAR(std::abs(Dot(placed, rotation)), 1.0f, 1e-5f);
    // The clone is a component here and answers with the name of its game object.
    EXPECT_STREQ(clone->GetName(), "Child(Clone)");
}

TEST_F(CloneObjectTest, InstantiatedRectTransformsKeepThePlacedPoseThroughAwake)
{
    // Test classes renumber the runtime types; the rect systems follow the current numbers.
    UI::RectTransform::CleanupClass();
    UI::RectTransform::InitializeClass();
    GameObject* panel = CreateGameObject("Panel", "RectTransform", nullptr);
    GameObject* label = CreateGameObject("Label", "RectTransform", nullptr);
    m_Destroy.push_back(panel->GetInstanceID());
    UI::RectTransform& panelRect = static_cast<UI::RectTransform&>(TransformOf(*panel));
    UI::RectTransform& labelRect = static_cast<UI::RectTransform&>(TransformOf(*label));
    ASSERT_TRUE(labelRect.SetParent(&panelRect, false));
    panelRect.SetSizeDelta(Vector2f(200.0f, 100.0f));
    panelRect.SetAnchoredPosition(Vector2f(5.0f, 6.0f));
    labelRect.SetAnchoredPosition(Vector2f(7.0f, 8.0f));

    // A quarter turn about z.
    const Quaternionf rotation(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f));
    Object* clone = Keep(InstantiateObject(panel, Vector3f(10.0f, 20.0f, 30.0f), rotation));
    ASSERT_NE(clone, nullptr);
    UI::RectTransform& placed = static_cast<UI::RectTransform&>(TransformOf(GameObjectOf(clone)));
    // The exact type is confirmed before any rect function is used on the clone.
    ASSERT_EQ(placed.GetTypeRecord(), &UI::RectTransform::s_TypeRecord);
    ASSERT_EQ(placed.GetChildCount(), 1u);
    UI::RectTransform& child = static_cast<UI::RectTransform&>(*placed.GetChild(0));

    // x, y of the world position, x, y of the anchored position.
    const auto expectPlaced = [](UI::RectTransform& rect, const Vector4f& expected) {
        const Vector3f position = rect.GetPosition();
        const Vector2f anchored = rect.GetAnchoredPosition();
        const float actual[] = { position.x, position.y, anchored.x, anchored.y };
        // The streamed index tells which value failed: 0 and 1 are the position, 2 and 3 the
        // anchored position.
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_NEAR(actual[i], expected[i], 1e-4f) << i;
    };
    // Without a parent the anchored position equals the world position, so the panel's old (5, 6)
    // must have given way to (10, 20).
    expectPlaced(placed, Vector4f(10.0f, 20.0f, 10.0f, 20.0f));
    // The quarter turn takes the label's offset (7, 8) to (-8, 7), and adding (10, 20) gives (2,
    // 27). The anchored position is relative to the parent and stays (7, 8).
    expectPlaced(child, Vector4f(2.0f, 27.0f, 7.0f, 8.0f));
    EXPECT_NEAR(placed.GetPosition().z, 30.0f, 1e-4f);
    EXPECT_NEAR(placed.GetRect().width, 200.0f, 1e-4f);
    EXPECT_NEAR(placed.GetRect().height, 100.0f, 1e-4f);
    // The source stays where it was.
    expectPlaced(panelRect, Vector4f(5.0f, 6.0f, 5.0f, 6.0f));
}

TEST_F(CloneObjectTest, CloneDestroyedDuringAwakeGivesNull)
{
    // Set after the source was awakened, so only the copy, which receives the flag through the
    // transfer, acts on it.
    m_RootProbe->m_DestroyOnAwake = true;
    const size_t before = LiveGameObjectCount();
    EXPECT_EQ(CloneObject(m_Root), nullptr);
    // An equal count means that the copies of Child and Grandchild went away together with the
    // copied root.
    EXPECT_EQ(LiveGameObjectCount(), before);
}

TEST_F(CloneObjectTest, NullOrDestroyedSourceIsRefusedBeforeAnythingIsProduced)
{
    GameObject* doomed = MakeGameObject("Doomed");
    // Marks the object as being destroyed while its memory is still valid, so the pointer can be
    // passed to CloneObject. The actual destruction follows at the end of the test.
    doomed->WillDestroyGameObject();
    // Taken after Doomed was made, so any difference could come only from the refused calls.
    const size_t before = LiveGameObjectCount();
    ConsoleCapture console;
    EXPECT_EQ(CloneObject(nullptr), nullptr);
    EXPECT_EQ(InstantiateObject(nullptr, Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity), nullptr);
    EXPECT_EQ(CloneObject(doomed), nullptr);
    EXPECT_EQ(LiveGameObjectCount(), before);
    EXPECT_TRUE(console.Contains("null or has been destroyed"));
    DestroyObjectImmediate(doomed);
}
}
