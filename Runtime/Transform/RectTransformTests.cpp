/*
 * Exercises the rectangle transform through its public calls: layout under different parents,
 * change messages, stored bytes, and the animation binding. A shared fixture builds game objects,
 * destroys the parentless ones after the test, and installs recording handlers on first use. The
 * handlers append to one journal string shared by the tests, so a test clears it after its set-up
 * and then compares the whole text, which checks both order and count of messages. Class-wide
 * state, such as the change system and the binding registration, is redone through a clean-up and
 * initialisation pair, and a test that installs its own animation module has to restore the null
 * one.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/Testing/NullAnimation.h"
#include "Runtime/Animation/IAnimationBinding.h"
#include "Runtime/BaseClasses/EngineRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/SpriteFrame.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/SerializedData/TransferFlags.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/ManagedModuleFixture.h"
#include "Runtime/Testing/ManagedTestClasses.h"
#include "Runtime/Testing/RecordingComponent.h"
#include "Runtime/Testing/SerializationTestUtilities.h"
#include "Runtime/Transform/RectTransform.h"
#include "managed/engine-api/core/RectTransform.h"

using UI::RectTransform;

namespace
{
// Builds entries of the form "label:MessageName " in arrival order. The trailing space is part of
// the format, so expected strings in the tests end with a space too. The cast relies on the
// handler being registered for RecordingComponent's type.
void RecordRectMessage(void* receiver, int32_t messageIndex, MessageData&)
{
    const RecordingComponent& component = *static_cast<RecordingComponent*>(receiver);
    RecordingComponent::Journal() += component.m_Label + ":" + GetMessageIdentifierByIndex(messageIndex).name + " ";
}

// Runs the class's clean-up and initialisation with the given animation module in place.
void ReinitializeClassWith(IAnimation* animation)
{
    // The order matters: the old registration goes first, and the module has to be installed
    // before InitializeClass, which is the step that looks for it.
    RectTransform::CleanupClass();
    SetIAnimation(animation);
    RectTransform::InitializeClass();
    // The pointer goes back to null at once, so a module living on a test's stack is not left
    // installed globally.
    SetIAnimation(nullptr);
}

// Fixture for tests that need live game objects. Set-up of the message handlers happens once per
// process, while the journal and the list of owned objects start empty for each test.
class RectTransformTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RecordingComponent::EnsureRegistered();
        // A function-level static, because the handler table outlives the fixture object;
        // registering again for each test would repeat the same callbacks.
        static bool s_Handlers = false;
        if (!s_Handlers)
        {
            MessageHandler& handler = GetMessageHandler();
            handler.RegisterMessageCallback(&RecordingComponent::s_TypeRecord, kRectTransformDimensionsChange, RecordRectMessage, nullptr);
            handler.RegisterMessageCallback(&RecordingComponent::s_TypeRecord, kRectTransformRemoved, RecordRectMessage, nullptr);
            handler.Initialize();
            s_Handlers = true;
            // Registering test classes renumbers the runtime types; the class's change system
            // is registered again so that its interest follows the current numbers.
            ReinitializeClassWith(nullptr);
        }
        // The journal is static and still holds whatever the previous test recorded, including
        // messages sent while its objects were destroyed.
        RecordingComponent::Journal().clear();
    }
    void TearDown() override
    {
        // Runs front to back, so the position in m_Owned decides the destruction order.
        for (Object* object : m_Owned)
            DestroyObjectImmediate(object);
    }

    // A game object with a RectTransform, destroyed after the test unless it has a parent.
    RectTransform& Rect(const char* name, Transform* parent = nullptr)
    {
        GameObject* gameObject = CreateGameObject(name, "RectTransform", nullptr);
        // The cast holds because the object was created with a RectTransform as its transform
        // component.
        RectTransform& rect = static_cast<RectTransform&>(*gameObject->QueryTransform());
        if (parent != nullptr)
            EXPECT_TRUE(rect.SetParent(parent, false));
        else
            m_Owned.push_back(gameObject);
        return rect;
    }

    // Attaches a recorder to the transform's game object; from then on its rect messages appear in
    // the journal under this label. Set-up writes made afterwards are recorded too, hence the
    // clear before the step under test.
    void Record(Transform& transform, const char* label)
    {
        AddRecording(transform.GetGameObject(), label);
    }

    // Parentless game objects and loose assets, in destruction order. Parented objects made by
    // Rect are not entered here.
    std::vector<Object*> m_Owned;
};

// EXPECT_FLOAT_EQ allows four units in the last place, so an expected zero needs an almost exact
// zero. The vector overloads below use an absolute 1e-4 instead, which suits values left over
// after adding and subtracting larger ones.
void ExpectRect(const Rectf& expected, const Rectf& actual)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x);
    EXPECT_FLOAT_EQ(expected.y, actual.y);
    EXPECT_FLOAT_EQ(expected.width, actual.width);
    EXPECT_FLOAT_EQ(expected.height, actual.height);
}

void ExpectVector(const Vector2f& expected, const Vector2f& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f);
    EXPECT_NEAR(expected.y, actual.y, 1e-4f);
}

void ExpectVector(const Vector3f& expected, const Vector3f& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-4f);
    EXPECT_NEAR(expected.y, actual.y, 1e-4f);
    EXPECT_NEAR(expected.z, actual.z, 1e-4f);
}

// Drops z, since the anchors and the anchored position act on x and y.
Vector2f LocalXY(Transform& transform)
{
    const Vector3f position = transform.GetLocalPosition();
    return Vector2f(position.x, position.y);
}

// ---------------------------------------------------------------------------------------------
// Geometry

TEST_F(RectTransformTest, RectAndPivotPositionUnderARectParent)
{
    // One layout: five inputs, then the rect relative to the own pivot and the pivot's place
    // relative to the parent's pivot.
    struct Case
    {
        Vector2f anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot;
        Rectf rect;
        Vector2f localPosition;
    };
    // Size is the parent's size times the anchor span plus sizeDelta, and the rect starts at minus
    // pivot times size. In the last row the width is 100 * (1 - 0) + 10 = 110, so with pivot 1 the
    // rect starts at x = -110, and the pivot lands on the parent's right edge at x = 50. In the
    // row before it, the corner (-50, -50) plus (10, 5) gives (-40, -45).
    const Case cases[] = {
        // Construction values: the parent's rect, centred.
        { { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 0, 0 }, { 100, 100 }, { 0.5f, 0.5f }, { -50, -50, 100, 100 }, { 0, 0 } },
        // Stretched over the parent.
        { { 0, 0 }, { 1, 1 }, { 0, 0 }, { 0, 0 }, { 0.5f, 0.5f }, { -50, -50, 100, 100 }, { 0, 0 } },
        { { 0, 0 }, { 1, 1 }, { 0, 0 }, { -20, -20 }, { 0.5f, 0.5f }, { -40, -40, 80, 80 }, { 0, 0 } },
        // Anchored to the parent's lower left corner, pivot at the own lower left corner.
        { { 0, 0 }, { 0, 0 }, { 10, 5 }, { 20, 30 }, { 0, 0 }, { 0, 0, 20, 30 }, { -40, -45 } },
        // Stretched horizontally with the pivot at the top right.
        { { 0, 0.5f }, { 1, 0.5f }, { 0, 0 }, { 10, 40 }, { 1, 1 }, { -110, -40, 110, 40 }, { 50, 0 } },
    };
    RectTransform& parent = Rect("Parent");
    // Checks the parent's own rect first: the expected values in the table are worked out from a
    // 100 by 100 parent centred on its pivot.
    ExpectRect(Rectf(-50, -50, 100, 100), parent.GetRect());
    for (size_t index = 0; index < sizeof(cases) / sizeof(cases[0]); ++index)
    {
        SCOPED_TRACE(index);
        const Case& test = cases[index];
        RectTransform& child = Rect("Child", &parent);
        child.SetAnchorMin(test.anchorMin);
        child.SetAnchorMax(test.anchorMax);
        child.SetAnchoredPosition(test.anchoredPosition);
        child.SetSizeDelta(test.sizeDelta);
        child.SetPivot(test.pivot);
        // Read after all five writes, so the result has to reflect their combination and not the
        // state after one setter.
        ExpectRect(test.rect, child.GetRect());
        ExpectVector(test.localPosition, LocalXY(child));
    }
}

// Covers both ways of having no parent rect: a scene root, and a child of a plain transform.
// Anchors from (0.25, 0.75) to (1, 1) would add 75 by 25 under a 100 by 100 parent; here they add
// nothing, so the size stays 100 by 100 and the local position equals the anchored position (3,
// 4).
TEST_F(RectTransformTest, WithoutARectParentTheAnchorsCollapseOntoTheOrigin)
{
    GameObject* plain = CreateGameObject("Plain", "Transform", nullptr);
    m_Owned.push_back(plain);
    RectTransform& root = Rect("Root");
    RectTransform& child = Rect("Child", plain->QueryTransform());
    for (RectTransform* rect : { &root, &child })
    {
        rect->SetAnchorMin(Vector2f(0.25f, 0.75f));
        rect->SetAnchorMax(Vector2f(1, 1));
        rect->SetAnchoredPosition(Vector2f(3, 4));
        ExpectVector(Vector2f(3, 4), LocalXY(*rect));
        ExpectRect(Rectf(-50, -50, 100, 100), rect->GetRect());
    }
}

// Adding a RectTransform to an object that has a plain transform replaces it, and a sprite on the
// same object sets the starting size and pivot. For the offset sprite the size is 200 / 100 by 100
// / 100 = (2, 1), and the pivot is 0.5 + 50 / 200 = 0.75 and 0.5 - 20 / 100 = 0.3.
TEST_F(RectTransformTest, AddedBesideATransformItTakesTheRectDefaults)
{
    struct Case
    {
        const char* name;
        bool spriteRenderer;
        Rectf spriteRect;  // zero width: no sprite
        Vector2f offset;
        float pixelsToUnits;
        Vector2f sizeDelta, pivot;
    };
    // The last row has a sprite but zero pixels per unit: no size can be derived by division, so
    // the ordinary 100 by 100 default is expected together with a logged message.
    const Case cases[] = {
        { "no sprite renderer", false, {}, {}, 0, { 100, 100 }, { 0.5f, 0.5f } },
        { "no sprite", true, { 0, 0, 0, 0 }, {}, 0, { 1, 1 }, { 0.5f, 0.5f } },
        { "centred sprite", true, { 0, 0, 200, 100 }, { 0, 0 }, 100, { 2, 1 }, { 0.5f, 0.5f } },
        { "offset sprite", true, { 16, 32, 200, 100 }, { 50, -20 }, 100, { 2, 1 }, { 0.75f, 0.3f } },
        { "no pixels per unit", true, { 0, 0, 200, 100 }, { 0, 0 }, 0, { 100, 100 }, { 0.5f, 0.5f } },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Created anew for each case, so a message logged by one case cannot satisfy or spoil the
        // next.
        ConsoleCapture console;
        GameObject* gameObject = CreateGameObject("Image", "Transform", nullptr);
        m_Owned.push_back(gameObject);
        if (test.spriteRenderer)
        {
            SpriteRenderer* renderer = static_cast<SpriteRenderer*>(AddComponentByClassName(*gameObject, "SpriteRenderer", nullptr));
            ASSERT_NE(nullptr, renderer);
            if (test.spriteRect.width != 0.0f)
            {
                Sprite* sprite = static_cast<Sprite*>(Object::Produce(&Sprite::s_TypeRecord, &Sprite::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
                // Inserted at the front so that TearDown destroys the sprite before the game
                // object whose renderer refers to it.
                m_Owned.insert(m_Owned.begin(), sprite);
                sprite->m_Rect = test.spriteRect;
                sprite->m_Offset = test.offset;
                sprite->m_PixelsToUnits = test.pixelsToUnits;
                renderer->m_Sprite = PPtr<Sprite>(sprite);
            }
        }
        ASSERT_NE(nullptr, AddComponentByType(*gameObject, &RectTransform::s_TypeRecord, nullptr, nullptr));
        ASSERT_EQ(&RectTransform::s_TypeRecord, gameObject->QueryTransform()->GetTypeRecord());
        // Fetched again after the component was added, because the game object's transform is now
        // a different object.
        RectTransform& rect = static_cast<RectTransform&>(*gameObject->QueryTransform());
        ExpectVector(test.sizeDelta, rect.GetSizeDelta());
        ExpectVector(test.pivot, rect.GetPivot());
        ExpectVector(Vector2f(0.5f, 0.5f), rect.GetAnchorMin());
        ExpectVector(Vector2f(0.5f, 0.5f), rect.GetAnchorMax());
        // The message is expected in exactly one situation: a renderer with a sprite whose pixels
        // per unit are zero. The other rows must stay silent.
        EXPECT_EQ(test.spriteRenderer && test.pixelsToUnits == 0.0f && test.spriteRect.width != 0.0f, console.Contains("must be positive")) << console.Text();
    }
}

// Swaps a plain transform for a RectTransform in three places and checks that parent, child, pose
// and root order survive. Under the rect parent the anchors sit at (50, 50), so keeping local
// position (3, 4) needs an anchored position of (3 - 50, 4 - 50) = (-47, -46).
TEST_F(RectTransformTest, ReplacingATransformKeepsItsPlaceAndLocalPose)
{
    // Pivot (0, 0) puts the parent's rect at (0, 0, 100, 100), so the default anchors sit at (50, 50).
    RectTransform& rectParent = Rect("RectParent");
    // Must precede the cases: the expected anchored position depends on where this pivot puts the
    // parent's rect.
    rectParent.SetPivot(Vector2f(0, 0));
    GameObject* plainParent = CreateGameObject("PlainParent", "Transform", nullptr);
    m_Owned.push_back(plainParent);
    struct Case
    {
        const char* name;
        Transform* parent;
        Vector2f anchoredPosition;
    };
    const Case cases[] = {
        { "scene root", nullptr, { 3, 4 } },
        { "under a plain transform", plainParent->QueryTransform(), { 3, 4 } },
        { "under a rect transform", &rectParent, { -47, -46 } },
    };
    const Vector3f position(3, 4, 5);
    // Already of unit length, as 0.36 + 0.64 = 1, so normalising on write does not alter it.
    const Quaternionf rotation(0, 0.6f, 0, 0.8f);
    const Vector3f scale(2, 3, 4);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        VorelScene scene;
        GameObject* before = CreateGameObject("Before", "Transform", nullptr);
        GameObject* gameObject = CreateGameObject("Image", "Transform", nullptr);
        GameObject* after = CreateGameObject("After", "Transform", nullptr);
        GameObject* child = CreateGameObject("Child", "Transform", nullptr);
        m_Owned.insert(m_Owned.end(), { before, after });
        Transform& old = *gameObject->QueryTransform();
        if (test.parent != nullptr)
            ASSERT_TRUE(old.SetParent(test.parent, false));
        else
            m_Owned.push_back(gameObject);
        // The object under test is added between two others, so a replacement that was removed and
        // appended again would show up as a wrong root order.
        VorelScene::AddRoot(scene, *before->QueryTransform());
        if (test.parent == nullptr)
            VorelScene::AddRoot(scene, old);
        VorelScene::AddRoot(scene, *after->QueryTransform());
        ASSERT_TRUE(child->QueryTransform()->SetParent(&old, false));
        // Written after parenting with keepWorldPose false, so these are plain local values in
        // each of the three cases.
        old.SetLocalPosition(position);
        old.SetLocalRotation(rotation);
        old.SetLocalScale(scale);

        ASSERT_NE(nullptr, AddComponentByType(*gameObject, &RectTransform::s_TypeRecord, nullptr, nullptr));
        RectTransform& rect = static_cast<RectTransform&>(*gameObject->QueryTransform());
        ASSERT_EQ(&RectTransform::s_TypeRecord, rect.GetTypeRecord());
        EXPECT_EQ(test.parent, rect.GetParent());
        ExpectVector(position, rect.GetLocalPosition());
        ExpectVector(scale, rect.GetLocalScale());
        const Quaternionf kept = rect.GetLocalRotation();
        // A quaternion and its negation describe the same rotation, so the absolute dot product is
        // compared with 1 instead of comparing components.
        EXPECT_NEAR(1.0f, std::fabs(kept.x * rotation.x + kept.y * rotation.y + kept.z * rotation.z + kept.w * rotation.w), 1e-4f);
        ExpectVector(test.anchoredPosition, rect.GetAnchoredPosition());
        ASSERT_EQ(1u, rect.GetChildCount());
        EXPECT_EQ(child->QueryTransform(), rect.GetChild(0));

        dynamic_array<Transform*> roots(kMemTempAlloc);
        scene.GetRoots(roots);
        std::vector<Transform*> expected { before->QueryTransform(), after->QueryTransform() };
        // A root replacement has to take the middle place; a parented one must not appear among
        // the roots at all.
        if (test.parent == nullptr)
            expected.insert(expected.begin() + 1, &rect);
        EXPECT_EQ(expected, std::vector<Transform*>(roots.begin(), roots.end()));
        // Only a root carries the scene pointer itself; a child has null there.
        EXPECT_EQ(test.parent == nullptr ? &scene : nullptr, rect.m_Scene);
    }
}

// ---------------------------------------------------------------------------------------------
// Changes

TEST(RectTransform, ApproximatelyEqualWithinTenUnitsInTheLastPlace)
{
    struct Case
    {
        float a, b;
        bool equal;
    };
    const float one = 1.0f;
    const float minusOne = -1.0f;
    // Moves a float by whole representable steps through its bit pattern. For a negative value a
    // positive count goes away from zero, since the sign is a separate bit. memcpy is used because
    // reading a float through an int pointer is undefined.
    auto ulps = [](float value, int32_t count) {
        int32_t bits;
        memcpy(&bits, &value, sizeof(bits));
        bits += count;
        memcpy(&value, &bits, sizeof(bits));
        return value;
    };
    // The limit is ten steps inclusive, on both sides of zero. Zero and minus zero count as equal
    // although their bit patterns are far apart, while the smallest positive and negative values
    // are unequal although they are next to zero.
    const Case cases[] = {
        { one, ulps(one, 1), true },
        { one, ulps(one, 10), true },
        { one, ulps(one, 11), false },
        { minusOne, ulps(minusOne, 10), true },
        { minusOne, ulps(minusOne, 11), false },
        { 0.0f, -0.0f, true },
        { ulps(0.0f, 1), -ulps(0.0f, 1), false },
        { 1.0f, -1.0f, false },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.a << " " << test.b);
        // The pair goes into x first and then, with the arguments swapped, into y, so both
        // components and both argument orders are covered.
        EXPECT_EQ(test.equal, RectTransform::ApproximatelyEqual(Vector2f(test.a, 0), Vector2f(test.b, 0)));
        EXPECT_EQ(test.equal, RectTransform::ApproximatelyEqual(Vector2f(0, test.b), Vector2f(0, test.a)));
    }
}

// A write within the tolerance must leave the stored value untouched, which is why the getters are
// compared exactly and not approximately.
TEST_F(RectTransformTest, AnAlmostEqualWriteChangesNothingAndSendsNothing)
{
    RectTransform& rect = Rect("Panel");
    Record(rect, "panel");
    rect.SetAnchoredPosition(Vector2f(1.5f, 2.0f));
    rect.SetSizeDelta(Vector2f(40, 30));
    // The size write above changed the rect and so sent a message; only what follows counts.
    RecordingComponent::Journal().clear();

    // nextafter moves one representable step, well inside the ten-step tolerance.
    rect.SetAnchoredPosition(Vector2f(std::nextafter(1.5f, 2.0f), 2.0f));
    rect.SetSizeDelta(Vector2f(std::nextafter(40.0f, 50.0f), 30));
    EXPECT_EQ(1.5f, rect.GetAnchoredPosition().x);
    EXPECT_EQ(40.0f, rect.GetSizeDelta().x);
    EXPECT_EQ("", RecordingComponent::Journal());

    // Counter-check with a real change, 40 to 41: exactly one message, which also shows that the
    // recorder was attached.
    rect.SetSizeDelta(Vector2f(41, 30));
    EXPECT_EQ("panel:OnRectTransformDimensionsChange ", RecordingComponent::Journal());
}

// Something other than the rect setters may write the local position, and the anchored position
// has to follow. With centred anchors in a centred parent the two are equal. One rect takes the
// change in through its getter, the other through the explicit processing pass.
TEST_F(RectTransformTest, ForeignLocalPositionWritesFoldIntoTheAnchoredPosition)
{
    RectTransform& parent = Rect("Parent");
    RectTransform& read = Rect("Read", &parent);
    RectTransform& pending = Rect("Pending", &parent);
    ExpectVector(Vector2f(0, 0), read.GetAnchoredPosition());
    ExpectVector(Vector2f(0, 0), pending.GetAnchoredPosition());

    read.SetLocalPosition(Vector3f(10, 0, 0));
    ExpectVector(Vector2f(10, 0), read.GetAnchoredPosition());

    pending.SetLocalPosition(Vector3f(0, -7, 3));
    RectTransform::ProcessPendingPositionChanges();
    const TransformAccess access = pending.GetTransformAccessNoSync();
    // Taken without synchronising, so that looking does not itself consume the change; the bit of
    // the rect system must already be cleared by the processing pass.
    EXPECT_EQ(0u, access.hierarchy->hasChangedMask[access.index] & (uint64_t(1) << RectTransform::GetChangeSystem()));
    ExpectVector(Vector2f(0, -7), pending.GetAnchoredPosition());
    // Folding in x and y must leave z alone.
    ExpectVector(Vector3f(0, -7, 3), pending.GetLocalPosition());
}

// The stretched child keeps sizeDelta (100, 100), so a 200 by 100 parent makes it 200 + 100 by 100
// + 100, starting at (-150, -100). The fixed child has coinciding anchors, its rect does not
// change, and it is therefore absent from the journal.
TEST_F(RectTransformTest, DimensionChangesReachChildrenBeforeTheParent)
{
    RectTransform& parent = Rect("Parent");
    RectTransform& child = Rect("Child", &parent);
    RectTransform& fixed = Rect("Fixed", &parent);
    child.SetAnchorMin(Vector2f(0, 0));
    child.SetAnchorMax(Vector2f(1, 1));
    Record(parent, "parent");
    Record(child, "child");
    Record(fixed, "fixed");
    RecordingComponent::Journal().clear();

    parent.SetSizeDelta(Vector2f(200, 100));
    EXPECT_EQ("child:OnRectTransformDimensionsChange parent:OnRectTransformDimensionsChange ", RecordingComponent::Journal());
    ExpectRect(Rectf(-150, -100, 300, 200), child.GetRect());
    ExpectRect(Rectf(-50, -50, 100, 100), fixed.GetRect());
}

// The moved rect is 100 - 20 = 80 on each side under the small parent. Under the 300 by 50 parent
// its sizeDelta has to be adapted to keep 80 by 80, and its anchored position becomes (5 - 20, 7 -
// 10) = (-15, -3) so that the world position stays (5, 7).
TEST_F(RectTransformTest, KeepingTheWorldPoseKeepsSizeAndPosition)
{
    RectTransform& small = Rect("Small");
    RectTransform& large = Rect("Large");
    large.SetSizeDelta(Vector2f(300, 50));
    large.SetAnchoredPosition(Vector2f(20, 10));
    RectTransform& moved = Rect("Moved", &small);
    moved.SetAnchorMin(Vector2f(0, 0));
    moved.SetAnchorMax(Vector2f(1, 1));
    moved.SetSizeDelta(Vector2f(-20, -20));
    moved.SetAnchoredPosition(Vector2f(5, 7));
    ExpectVector(Vector3f(5, 7, 0), moved.GetPosition());

    ASSERT_TRUE(moved.SetParent(&large, true));
    const Rectf rect = moved.GetRect();
    EXPECT_NEAR(80.0f, rect.width, 1e-3f);
    EXPECT_NEAR(80.0f, rect.height, 1e-3f);
    ExpectVector(Vector3f(5, 7, 0), moved.GetPosition());
    ExpectVector(Vector2f(-15, -3), moved.GetAnchoredPosition());
}

// Mode 0 sends nothing. Mode 1 reaches the rect and its children, parent first, which is the
// reverse of the order for dimension changes.
TEST_F(RectTransformTest, RemovalBroadcastsOnlyInModeOne)
{
    RectTransform& parent = Rect("Parent");
    RectTransform& child = Rect("Child", &parent);
    Record(parent, "parent");
    Record(child, "child");
    RecordingComponent::Journal().clear();

    parent.Deactivate(0);
    EXPECT_EQ("", RecordingComponent::Journal());
    parent.Deactivate(1);
    EXPECT_EQ("parent:OnRectTransformRemoved child:OnRectTransformRemoved ", RecordingComponent::Journal());
}

// File-level counters, because the delegate is a plain function that receives nothing but the
// driven object.
int32_t s_ReappliedCount = 0;
void* s_LastReapplied = nullptr;
void RecordReapplied(VorelEngine::RectTransform* driven)
{
    ++s_ReappliedCount;
    s_LastReapplied = driven;
}

// The first part runs before the scripting manager exists and expects no call; the rest runs with
// it and a listener attached.
TEST_F(RectTransformTest, DrivenPropertiesAreReappliedByManagedCodeOnlyWhileScriptingRuns)
{
    RectTransform& rect = Rect("Rect");
    s_ReappliedCount = 0;
    rect.Deactivate(0);
    EXPECT_EQ(0, s_ReappliedCount);

    ScopedFixtureMonoManager manager;
    ASSERT_STREQ("SendReapplyDrivenProperties", GetScriptingMethodName(GetCoreScriptingClasses().Method(kCoreRectTransformSendReapplyDrivenProperties)));
    auto* listener = OrvaneNewDelegate<VorelEngine::RectTransform::ReapplyDrivenProperties>(nullptr, &RecordReapplied);
    VorelEngine::RectTransform::add_reapplyDrivenProperties(listener);
    // The wrapper is obtained beforehand so that the object passed to the listener can be compared
    // by identity.
    ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(&rect);
    ASSERT_NE(nullptr, wrapper);
    rect.Deactivate(0);
    EXPECT_EQ(1, s_ReappliedCount);
    EXPECT_EQ(static_cast<void*>(wrapper), s_LastReapplied);

    // Waking from a load: after a plain load and the mode-8 wake, not after the quiet ones.
    const struct
    {
        int32_t mode;
        int32_t calls;
    } wakes[] = { { 0, 1 }, { 8, 1 }, { 1, 0 }, { 4, 0 }, { 8 | 1, 0 } };
    // The combined mode 8 | 1 expects no call although mode 8 alone does, so the mode has to match
    // as a whole and not by testing one bit.
    for (const auto& wake : wakes)
    {
        s_ReappliedCount = 0;
        rect.AwakeFromLoad(wake.mode);
        EXPECT_EQ(wake.calls, s_ReappliedCount) << "mode " << wake.mode;
    }
    // The event is static, so the listener is detached while the scripting manager is still in
    // scope.
    VorelEngine::RectTransform::remove_reapplyDrivenProperties(listener);
}

// ---------------------------------------------------------------------------------------------
// Serialization

void SetSample(RectTransform& rect)
{
    // Ten distinct numbers, so that two exchanged fields or components cannot go unnoticed.
    rect.SetAnchorMin(Vector2f(0.1f, 0.2f));
    rect.SetAnchorMax(Vector2f(0.3f, 0.4f));
    rect.SetAnchoredPosition(Vector2f(5, 6));
    rect.SetSizeDelta(Vector2f(70, 80));
    rect.SetPivot(Vector2f(0.9f, 1.0f));
}

// Values held as stored are compared exactly; the anchored position gets a tolerance. With no
// parent rect the size is just sizeDelta, and the rect starts at (-0.9 * 70, -1 * 80) = (-63,
// -80).
void ExpectSample(RectTransform& rect)
{
    EXPECT_EQ(Vector2f(0.1f, 0.2f), rect.GetAnchorMin());
    EXPECT_EQ(Vector2f(0.3f, 0.4f), rect.GetAnchorMax());
    EXPECT_EQ(Vector2f(0.9f, 1.0f), rect.GetPivot());
    EXPECT_EQ(Vector2f(70, 80), rect.GetSizeDelta());
    ExpectVector(Vector2f(5, 6), rect.GetAnchoredPosition());
    // Read values mark the rect for recomputation.
    ExpectRect(Rectf(-63, -80, 70, 80), rect.GetRect());
}

// Fixes the byte layout: the last 40 bytes are ten floats in the order anchor min, anchor max,
// anchored position, size delta, pivot. Reordering the transferred fields would break data already
// written.
TEST_F(RectTransformTest, TenFloatsFollowTheTransformFields)
{
    RectTransform& rect = Rect("Panel");
    SetSample(rect);
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(rect, kTransferSkipHierarchyReferences);
    ASSERT_GE(bytes.size(), 40u);
    float tail[10];
    memcpy(tail, bytes.data() + bytes.size() - sizeof(tail), sizeof(tail));
    const float expected[10] = { 0.1f, 0.2f, 0.3f, 0.4f, 5, 6, 70, 80, 0.9f, 1.0f };
    for (int index = 0; index < 10; ++index)
        EXPECT_EQ(expected[index], tail[index]) << index;
}

// Writes once and reads three ways: directly, converted along a type tree, and converted from
// swapped byte order.
TEST_F(RectTransformTest, RoundTripThroughEverySerializer)
{
    RectTransform& source = Rect("Source");
    SetSample(source);
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(source, kTransferSkipHierarchyReferences);
    TypeTree tree;
    BuildTypeTree(source, tree, kTransferSkipHierarchyReferences);

    RectTransform& binary = Rect("Binary");
    ASSERT_TRUE(ReadBinaryBytes(binary, bytes, kTransferSkipHierarchyReferences));
    RectTransform& converted = Rect("Converted");
    ASSERT_TRUE(ReadConvertingBytes(converted, bytes, tree, kTransferSkipHierarchyReferences));
    // Swaps the buffer in place, so this has to come after the two reads that need the original
    // order.
    SwapBytesAlongTree(bytes, tree);
    RectTransform& swapped = Rect("Swapped");
    ASSERT_TRUE(ReadConvertingBytes(swapped, bytes, tree, kTransferSkipHierarchyReferences | kTransferSwapEndianness));
    for (RectTransform* copy : { &binary, &converted, &swapped })
        ExpectSample(*copy);
}

// Imitates older data by renaming the field in the type tree while the bytes stay the same; the
// reader must then match the former name.
TEST_F(RectTransformTest, ConvertingReadFindsTheAnchoredPositionUnderItsFormerName)
{
    RectTransform& source = Rect("Source");
    SetSample(source);
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(source, kTransferSkipHierarchyReferences);
    TypeTree tree;
    BuildTypeTree(source, tree, kTransferSkipHierarchyReferences);
    TypeTreeIterator field = tree.Root().Children();
    // Walks the top-level fields; the assertion after the loop catches a field that no longer
    // exists, in which case the rename would test nothing.
    while (!field.IsNull() && strcmp(field.Name(), "m_AnchoredPosition") != 0)
        field = field.Next();
    ASSERT_FALSE(field.IsNull());
    tree.SetName(field, "m_Position");

    RectTransform& target = Rect("Target");
    ASSERT_TRUE(ReadConvertingBytes(target, bytes, tree, kTransferSkipHierarchyReferences));
    ExpectSample(target);
}

// ---------------------------------------------------------------------------------------------
// Animation binding

class RecordingAnimation : public NullAnimation
{
public:
    // Stores what the class registers, so that a test can check it and then call the binding
    // directly.
    void RegisterBindingInterface(const TypeRecord* type, int32_t bindingKind, IAnimationBinding* binding) override
    {
        registrations.push_back({ type, bindingKind, binding });
    }

    struct Registration
    {
        const TypeRecord* type;
        int32_t kind;
        IAnimationBinding* binding;
    };
    std::vector<Registration> registrations;
};

// For each animatable path the test goes through generating a binding, binding it to the rect,
// reading, writing and reading back.
TEST_F(RectTransformTest, ElevenFloatPropertiesAreAnimatableWhenTheModuleIsPresent)
{
    RecordingAnimation animation;
    ReinitializeClassWith(&animation);
    ASSERT_EQ(1u, animation.registrations.size());
    EXPECT_EQ(&RectTransform::s_TypeRecord, animation.registrations[0].type);
    EXPECT_EQ(28, animation.registrations[0].kind);
    // Belongs to the class registration and is used until the closing reinitialisation.
    const IAnimationBinding& binding = *animation.registrations[0].binding;

    RectTransform& rect = Rect("Animated");
    // z is not part of the sample, so it gets its own value before the sample is written.
    rect.SetLocalPosition(Vector3f(0, 0, 2));
    SetSample(rect);
    const struct
    {
        const char* path;
        float value;
    } cases[] = {
        { "m_LocalPosition.z", 2 }, { "m_AnchoredPosition.x", 5 }, { "m_AnchoredPosition.y", 6 },
        { "m_AnchorMin.x", 0.1f }, { "m_AnchorMin.y", 0.2f }, { "m_AnchorMax.x", 0.3f }, { "m_AnchorMax.y", 0.4f },
        { "m_SizeDelta.x", 70 }, { "m_SizeDelta.y", 80 }, { "m_Pivot.x", 0.9f }, { "m_Pivot.y", 1.0f },
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.path);
        GenericBinding generic;
        ASSERT_TRUE(binding.GenerateBinding(test.path, false, generic));
        EXPECT_EQ(0, generic.customType);
        BoundValue bound;
        EXPECT_EQ(&PlainTypes::Float, binding.BindValue(rect, generic, bound));
        // Filled in by the test, because the value accessors take only the bound value and need to
        // know the object.
        bound.targetObject = &rect;
        EXPECT_NEAR(test.value, binding.GetFloatValue(bound), 1e-4f);
        // Each property is raised by one and left that way, so the checks after the loop can
        // confirm that the writes reached the rect: (5, 6) became (6, 7), and z went from 2 to 3.
        binding.SetFloatValue(bound, test.value + 1.0f);
        EXPECT_NEAR(test.value + 1.0f, binding.GetFloatValue(bound), 1e-4f);
        EXPECT_EQ(0, binding.GetPPtrValue(bound));
    }
    ExpectVector(Vector2f(6, 7), rect.GetAnchoredPosition());
    EXPECT_NEAR(3.0f, rect.GetLocalPosition().z, 1e-4f);
    GenericBinding reference;
    // Two refusals: a float path requested as an object reference, and local x, which is not
    // offered because the anchored position covers it.
    EXPECT_FALSE(binding.GenerateBinding("m_Pivot.x", true, reference));
    EXPECT_FALSE(binding.GenerateBinding("m_LocalPosition.x", false, reference));
    // Registers the class again without a module before the local animation object goes out of
    // scope.
    ReinitializeClassWith(nullptr);
}
}
