/*
 * Runs the managed transform and rect transform against the engine's own bindings and checks
 * results, exceptions, log entries and the number of internal calls. A counting layer sits on ten
 * of those calls and passes them on. The fixture registers the bindings once, makes game objects,
 * hands out the managed wrappers of their transforms and destroys the root objects after the test.
 * Child objects go with their parents, so a test that detaches one has to list it as a root
 * itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/ClassLibrary/Collections/IEnumerator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/DebugBindings.h"
#include "Runtime/Export/MathBindings.h"
#include "Runtime/Export/TransformBindings.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/InternalCallFake.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Testing/Managed/ScopedEmptiedField.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Geometry/Rect.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Transform/Transform.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/core/RectTransform.h"

using VorelEngine::Quaternion;
using VorelEngine::Vector3;

// The transform bindings copy these records through the managed references as they stand.
static_assert(sizeof(Vector3) == sizeof(Vector3f) && offsetof(Vector3, z) == offsetof(Vector3f, z));
// Equal size and an equal offset of the last field stop the build when either side grows, gains
// padding or moves that field.
static_assert(sizeof(VorelEngine::Vector2) == sizeof(Vector2f) && offsetof(VorelEngine::Vector2, y) == offsetof(Vector2f, y));
static_assert(sizeof(Quaternion) == sizeof(Quaternionf) && offsetof(Quaternion, w) == offsetof(Quaternionf, w));
static_assert(sizeof(VorelEngine::Rect) == sizeof(Rectf) && offsetof(VorelEngine::Rect, m_Height) == offsetof(Rectf, height));
// With m10 one float from the start, the elements of a column lie next to each other. In a
// row-by-row layout m01 would stand there.
static_assert(sizeof(VorelEngine::Matrix4x4) == sizeof(Matrix4x4f) && offsetof(VorelEngine::Matrix4x4, m10) == sizeof(float), "column-major");

namespace
{
// Internal calls made through the counting layer, which stands between the managed members and
// the transform bindings while a test of this file runs.
int s_InternalCalls = 0;

// Objects and value records alike cross the counting layer as plain pointers, since it passes them
// on without looking inside.
typedef void* Ptr;
using GetPositionCall = InternalCallFake<"VorelEngine.Transform::get_position_Injected(VorelEngine.Vector3&)", void (*)(Ptr, Ptr)>;
using SetPositionCall = InternalCallFake<"VorelEngine.Transform::set_position_Injected(VorelEngine.Vector3&)", void (*)(Ptr, Ptr)>;
using GetLocalRotationCall = InternalCallFake<"VorelEngine.Transform::get_localRotation_Injected(VorelEngine.Quaternion&)", void (*)(Ptr, Ptr)>;
using SetLocalRotationCall = InternalCallFake<"VorelEngine.Transform::set_localRotation_Injected(VorelEngine.Quaternion&)", void (*)(Ptr, Ptr)>;
using TransformDirectionCall =
    InternalCallFake<"VorelEngine.Transform::TransformDirection_Injected(VorelEngine.Vector3&,VorelEngine.Vector3&)", void (*)(Ptr, Ptr, Ptr)>;
using ChildCountCall = InternalCallFake<"VorelEngine.Transform::get_childCount()", int32_t (*)(Ptr)>;
using GetParentCall = InternalCallFake<"VorelEngine.Transform::GetParent()", Ptr (*)(Ptr)>;
using GetPivotCall = InternalCallFake<"VorelEngine.RectTransform::get_pivot_Injected(VorelEngine.Vector2&)", void (*)(Ptr, Ptr)>;
using GetRotationCall = InternalCallFake<"VorelEngine.Transform::get_rotation_Injected(VorelEngine.Quaternion&)", void (*)(Ptr, Ptr)>;
using SetRotationCall = InternalCallFake<"VorelEngine.Transform::set_rotation_Injected(VorelEngine.Quaternion&)", void (*)(Ptr, Ptr)>;
const GetPositionCall kGetPositionCall;
const SetPositionCall kSetPositionCall;
const GetLocalRotationCall kGetLocalRotationCall;
const SetLocalRotationCall kSetLocalRotationCall;
const TransformDirectionCall kTransformDirectionCall;
const ChildCountCall kChildCountCall;
const GetParentCall kGetParentCall;
const GetPivotCall kGetPivotCall;
const GetRotationCall kGetRotationCall;
const SetRotationCall kSetRotationCall;

// Counts each call and hands it on to the engine's binding while it lives.
template<class Call, class Function = typename Call::Function>
struct Counted;

// Takes the function pointer type apart, so that Count gets exactly the signature of the call it
// replaces. The primary template has no body, so any other kind of type fails to compile.
template<class Call, class R, class... A>
struct Counted<Call, R (*)(A...)>
{
    // Static, because the scope below needs a plain function address. That is also why the count
    // lives in a global and not in the object.
    static R Count(A... arguments)
    {
        // Counted before the call goes on, so a call that raises an exception is counted too.
        ++s_InternalCalls;
        // Goes straight to the engine's binding. Making the managed call here would lead back into
        // Count.
        return Call::Engine()(arguments...);
    }
    typename Call::Scope scope { &Count };
};

// Calls without a member here, such as set_localPosition or LookAt, pass uncounted. A test that
// counts another member needs its call added to this list.
struct CountingLayer
{
    Counted<GetPositionCall> getPosition;
    Counted<SetPositionCall> setPosition;
    Counted<GetLocalRotationCall> getLocalRotation;
    Counted<SetLocalRotationCall> setLocalRotation;
    Counted<TransformDirectionCall> transformDirection;
    Counted<ChildCountCall> childCount;
    Counted<GetParentCall> getParent;
    Counted<GetPivotCall> getPivot;
    Counted<GetRotationCall> getRotation;
    Counted<SetRotationCall> setRotation;
};

void RegisterBindingsOnce()
{
    // SetUp runs for each test of the fixture, but the registration holds for the whole process,
    // so the flag lets it happen just once.
    static bool s_Registered = false;
    if (s_Registered)
        return;
    s_Registered = true;
    RegisterTransformBindings();
    RegisterDebugBindings();
    RegisterMathBindings();
}

constexpr float kHalfSqrt2 = 0.70710678f;
// A turn of 90 degrees about y. A quaternion holds the sine and cosine of half the angle, and for
// 45 degrees both are 0.7071.
const Quaternion kYaw90 { 0.0f, kHalfSqrt2, 0.0f, kHalfSqrt2 };

// The tolerance is absolute for each component, which suits the small coordinates used in these
// tests.
void ExpectNear(Vector3 actual, Vector3 expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

class ManagedTransformTest : public ::testing::Test
{
protected:
    // The fixture's members already exist at this point, so the counting layer is in place before
    // the bindings are first registered.
    void SetUp() override { RegisterBindingsOnce(); }
    void TearDown() override
    {
        // By id, all read first: a root a test put under another goes with that one.
        std::vector<InstanceID> ids;
        for (::GameObject* gameObject : m_Roots)
            ids.push_back(gameObject->GetInstanceID());
        for (InstanceID id : ids)
        {
            if (::Object* object = ::Object::IDToPointer(id))
                DestroyObjectImmediate(object);
        }
    }

    // The managed wrapper of a new game object's transform; a root is destroyed after the test.
    template<class T = VorelEngine::Transform>
    T* Make(const char* name, const char* transformType = "Transform", VorelEngine::Transform* parent = nullptr)
    {
        ::GameObject* gameObject = CreateGameObject(name, transformType, nullptr);
        // The cast is unchecked, so T has to fit transformType: asking for a RectTransform needs
        // the type name "RectTransform" as well.
        T* transform = reinterpret_cast<T*>(GetOrCreateScriptingWrapper(gameObject->QueryTransform()));
        // A child keeps its local placement under the parent and stays out of m_Roots, because it
        // is destroyed along with that parent.
        if (parent != nullptr)
            transform->SetParent(parent, false);
        else
            m_Roots.push_back(gameObject);
        return transform;
    }

    // TearDown runs before the members are destroyed, so the game objects go while the script
    // manager and the counting layer still stand.
    ScopedFixtureMonoManager m_Manager;
    CountingLayer m_Counting;
    std::vector<::GameObject*> m_Roots;
};

// Holds the simple accessors to one crossing into the engine and the compound moves to a fixed
// number, so that an extra read or write shows up.
TEST_F(ManagedTransformTest, EachPropertyAccessIsOneInternalCall)
{
    VorelEngine::Transform* transform = Make("Counted");
    auto* rect = Make<VorelEngine::RectTransform>("Rect", "RectTransform");
    const struct
    {
        const char* member;
        std::function<void()> access;
    } cases[] = {
        { "get_position", [&] { transform->get_position(); } },
        { "set_position", [&] { transform->set_position({ 1.0f, 2.0f, 3.0f }); } },
        { "get_localRotation", [&] { transform->get_localRotation(); } },
        { "set_localRotation", [&] { transform->set_localRotation(kYaw90); } },
        { "TransformDirection", [&] { transform->TransformDirection({ 1.0f, 0.0f, 0.0f }); } },
        { "get_childCount", [&] { transform->get_childCount(); } },
        { "get_parent", [&] { transform->get_parent(); } },
        { "get_pivot", [&] { rect->get_pivot(); } },
    };
    for (const auto& test : cases)
    {
        // Set back for each case, which also drops the calls made while the objects were created.
        s_InternalCalls = 0;
        test.access();
        EXPECT_EQ(s_InternalCalls, 1) << test.member;
    }
    s_InternalCalls = 0;
    transform->Translate({ 1.0f, 0.0f, 0.0f });
    EXPECT_EQ(s_InternalCalls, 3) << "read, turn the direction, write";
    const Vector3 noTurn { 0.0f, 0.0f, 0.0f };
    // Runs before the counter is set back, so only the second world turn is measured.
    transform->Rotate(noTurn, VorelEngine::Space_World);
    s_InternalCalls = 0;
    transform->Rotate(noTurn, VorelEngine::Space_World);
    // The reads are the three get_rotation calls in Rotate's world branch. Building the turn and
    // inverting a rotation use none of the counted calls.
    EXPECT_EQ(s_InternalCalls, 4) << "three reads and one write of the transform";
}

// The value 5 names no space. Rotate looks for Space_Local alone, so 5 has to behave like world.
TEST_F(ManagedTransformTest, RotateTreatsOnlySpaceOneAsLocal)
{
    const Quaternion kRoll90 { 0.0f, 0.0f, kHalfSqrt2, kHalfSqrt2 };
    const struct
    {
        int32_t space;
        bool local;
    } cases[] = { { VorelEngine::Space_World, false }, { VorelEngine::Space_Local, true }, { 5, false } };
    for (const auto& test : cases)
    {
        VorelEngine::Transform* transform = Make("Turned");
        // Starting from a roll makes the order of the factors matter. From no rotation at all, the
        // local and the world turn would give the same result.
        transform->set_rotation(kRoll90);
        transform->Rotate({ 0.0f, 90.0f, 0.0f }, static_cast<VorelEngine::Space>(test.space));
        // Local: the turn about the rolled y axis, which points along world -x; world: about world y.
        const Quaternion expected = test.local ? kRoll90 * kYaw90 : kYaw90 * kRoll90;
        const Quaternion actual = transform->get_rotation();
        // A quaternion and its negative are the same turn, so the size of the dot product is
        // compared with one, and the sign is ignored.
        EXPECT_NEAR(std::fabs(Quaternion::Dot(actual, expected)), 1.0f, 1e-5f) << test.space;
    }
}

TEST_F(ManagedTransformTest, RotateAroundMovesThePositionAndAddsTheTurn)
{
    VorelEngine::Transform* transform = Make("Orbiting");
    transform->set_position({ 1.0f, 0.0f, 0.0f });
    transform->RotateAround({ 0.0f, 0.0f, 0.0f }, { 0.0f, 1.0f, 0.0f }, 90.0f);
    // The offset from the pivot point, (1, 0, 0), turned 90 degrees about y gives (0, 0, -1).
    ExpectNear(transform->get_position(), { 0.0f, 0.0f, -1.0f });
    EXPECT_NEAR(std::fabs(Quaternion::Dot(transform->get_rotation(), kYaw90)), 1.0f, 1e-5f);
    ExpectNear(transform->get_eulerAngles(), { 0.0f, 90.0f, 0.0f });
    // Forward goes from +z to +x and right from +x to -z, which together pin down the sense of the
    // turn.
    ExpectNear(transform->get_forward(), { 1.0f, 0.0f, 0.0f });
    ExpectNear(transform->get_right(), { 0.0f, 0.0f, -1.0f });
}

TEST_F(ManagedTransformTest, TranslateTreatsEverySpaceButWorldAsLocal)
{
    // After a yaw of 90 degrees the transform's own x axis points along world -z, so a local step
    // of (1, 0, 0) moves by (0, 0, -1). The value 5 must do the same, as anything but world counts
    // as local.
    const struct
    {
        int32_t space;
        Vector3 moved;
    } cases[] = { { VorelEngine::Space_World, { 1.0f, 0.0f, 0.0f } }, { VorelEngine::Space_Local, { 0.0f, 0.0f, -1.0f } }, { 5, { 0.0f, 0.0f, -1.0f } } };
    for (const auto& test : cases)
    {
        VorelEngine::Transform* transform = Make("Turned");
        transform->set_rotation(kYaw90);
        transform->set_position({ 10.0f, 0.0f, 0.0f });
        transform->Translate({ 1.0f, 0.0f, 0.0f }, static_cast<VorelEngine::Space>(test.space));
        ExpectNear(transform->get_position(), Vector3::op_Addition({ 10.0f, 0.0f, 0.0f }, test.moved));
    }
    VorelEngine::Transform* local = Make("Default");
    local->set_rotation(kYaw90);
    // With the space left out the step is local. From the origin it leads to (0, 0, -1).
    local->Translate({ 1.0f, 0.0f, 0.0f });
    ExpectNear(local->get_position(), { 0.0f, 0.0f, -1.0f });
}

TEST_F(ManagedTransformTest, ChildrenAreReachedByIndexAndBadIndexesRaise)
{
    VorelEngine::Transform* parent = Make("Parent");
    VorelEngine::Transform* child = Make("Child", "Transform", parent);
    EXPECT_EQ(parent->get_childCount(), 1);
    // Compares wrapper addresses: the engine must give back the same managed object for a child
    // and not a fresh one.
    EXPECT_EQ(parent->GetChild(0), child);
    EXPECT_EQ(child->get_parent(), parent);
    // The two indexes just outside the valid range, which for a single child is 0 alone.
    for (int32_t index : { -1, 1 })
        EXPECT_EQ(DescribeRaised([&] { parent->GetChild(index); }), "VorelEngine.VorelException: Transform child out of bounds") << index;

    EXPECT_TRUE(child->IsChildOf(child));
    EXPECT_TRUE(child->IsChildOf(parent));
    EXPECT_FALSE(parent->IsChildOf(child));
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins with the exception's name and leaves the message open.
    EXPECT_EQ(DescribeRaised([&] { child->IsChildOf(nullptr); }).rfind("System.ArgumentNullException", 0), 0u);

    child->SetParent(nullptr);
    EXPECT_EQ(child->get_parent(), nullptr);
    EXPECT_EQ(parent->get_childCount(), 0);
    // Detached above, the child no longer goes with its parent, so it has to be listed for
    // TearDown.
    m_Roots.push_back(static_cast<::Transform*>(child->m_CachedPtr)->GetGameObjectPtr());
}

TEST_F(ManagedTransformTest, IsChildOfANullParentNamesTheParameter)
{
    VorelEngine::Transform* transform = Make("Alone");
    // Caught by hand because the parameter name is read from the exception object itself, while
    // DescribeRaised gives only a text.
    try
    {
        transform->IsChildOf(nullptr);
        FAIL() << "no exception";
    }
    catch (const OrvaneExceptionWrapper& wrapper)
    {
        // The cast gives null for an exception of another class, and the assertion then stops the
        // test before the name is read.
        auto* exception = OrvaneAs<System::ArgumentNullException>(wrapper.Exception());
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(OrvaneStringToUTF8(exception->get_ParamName()), "parent");
    }
}

TEST_F(ManagedTransformTest, EnumeratorWalksTheChildrenInOrderAndStartsAgainAfterReset)
{
    VorelEngine::Transform* parent = Make("Parent");
    // A braced list is evaluated from left to right, so A, B and C are attached in this order. The
    // comparison further down relies on it.
    std::vector<VorelEngine::Transform*> children = { Make("A", "Transform", parent), Make("B", "Transform", parent), Make("C", "Transform", parent) };
    System::Collections::IEnumerator* enumerator = parent->GetEnumerator();
    std::vector<OrvaneObject*> seen;
    while (enumerator->MoveNext())
        seen.push_back(enumerator->get_Current());
    ASSERT_EQ(seen.size(), 3u);
    for (size_t index = 0; index < seen.size(); ++index)
        EXPECT_EQ(seen[index], children[index]);
    // The MoveNext that ended the loop left the index at 3, one past the last child.
    EXPECT_EQ(DescribeRaised([&] { enumerator->get_Current(); }), "VorelEngine.VorelException: Transform child out of bounds");
    enumerator->Reset();
    // Reset puts the index before the first child again, so one step is needed before get_Current.
    ASSERT_TRUE(enumerator->MoveNext());
    EXPECT_EQ(enumerator->get_Current(), children[0]);
}

TEST_F(ManagedTransformTest, SettingTheParentPropertyOfARectTransformWarnsOnceAndStillReparents)
{
    VorelEngine::Transform* parent = Make("Parent");
    auto* rect = Make<VorelEngine::RectTransform>("Rect", "RectTransform");
    auto* other = Make<VorelEngine::RectTransform>("Other", "RectTransform");
    VorelEngine::Transform* plain = Make("Plain");
    // Made after the objects, so that only what the calls below log is looked at.
    LogRecorder recorder;
    rect->set_parent(parent);
    EXPECT_EQ(rect->get_parent(), parent);
    ASSERT_EQ(recorder.OfType(kLogTypeWarning).size(), 1u);
    EXPECT_EQ(recorder.OfType(kLogTypeWarning)[0].instanceID, static_cast<::Object*>(rect->m_CachedPtr)->GetInstanceID()) << "the receiver is the context";

    // Neither these two ways of setting the parent nor the parent property of a plain transform
    // may add a warning, so the count has to stay at one.
    other->SetParent(parent);
    other->set_parentDirect(nullptr);
    plain->set_parent(parent);
    EXPECT_EQ(plain->get_parent(), parent);
    EXPECT_EQ(recorder.OfType(kLogTypeWarning).size(), 1u);
    // Make has listed this object already, so its id comes up twice in TearDown, where the second
    // lookup finds nothing left to destroy.
    m_Roots.push_back(static_cast<::Transform*>(other->m_CachedPtr)->GetGameObjectPtr());
}

TEST_F(ManagedTransformTest, LookAtWithoutATargetOrDirectionChangesNothing)
{
    VorelEngine::Transform* looker = Make("Looker");
    looker->set_rotation(kYaw90);
    ::GameObject* gone = CreateGameObject("Gone", "Transform", nullptr);
    // The wrapper is taken while the game object still exists. After the destruction it is a
    // managed object with no engine object behind it.
    auto* goneTransform = reinterpret_cast<VorelEngine::Transform*>(GetOrCreateScriptingWrapper(gone->QueryTransform()));
    DestroyObjectImmediate(gone);
    looker->LookAt(nullptr);
    looker->LookAt(goneTransform);
    const Quaternion rotation = looker->get_rotation();
    // The components are compared directly, sign included, because the rotation must not have been
    // touched at all.
    EXPECT_NEAR(rotation.y, kHalfSqrt2, 1e-6f);
    EXPECT_NEAR(rotation.w, kHalfSqrt2, 1e-6f);

    // The line to its own position has no length and so gives no direction to face.
    looker->LookAt(looker->get_position(), Vector3::get_up());
    EXPECT_NEAR(looker->get_rotation().y, kHalfSqrt2, 1e-6f) << "a target at its own position turns nothing";

    VorelEngine::Transform* target = Make("Target");
    target->set_position({ 0.0f, 0.0f, 5.0f });
    looker->LookAt(target);
    const Quaternion facing = looker->get_rotation();
    // Looking from the origin to (0, 0, 5) is the unturned facing, where w is 1 or -1.
    EXPECT_NEAR(std::fabs(facing.w), 1.0f, 1e-5f) << "facing +z is no turn";
}

TEST_F(ManagedTransformTest, RectTransformAccessorsReadWhatTheyWrite)
{
    auto* rect = Make<VorelEngine::RectTransform>("Rect", "RectTransform");
    rect->set_anchorMin({ 0.25f, 0.5f });
    rect->set_anchorMax({ 0.75f, 1.0f });
    rect->set_pivot({ 0.0f, 1.0f });
    rect->set_sizeDelta({ 40.0f, 20.0f });
    rect->set_anchoredPosition({ 3.0f, 4.0f });
    // The numbers used here are exact in binary, so they can be compared without a tolerance.
    EXPECT_EQ(rect->get_anchorMin().x, 0.25f);
    EXPECT_EQ(rect->get_anchorMax().y, 1.0f);
    EXPECT_EQ(rect->get_pivot().y, 1.0f);
    EXPECT_EQ(rect->get_sizeDelta().x, 40.0f);
    EXPECT_EQ(rect->get_anchoredPosition().y, 4.0f);
    const VorelEngine::Rect area = rect->get_rect();
    EXPECT_EQ(area.m_Width, 40.0f) << "no parent: the anchors span nothing";
    EXPECT_EQ(area.m_Height, 20.0f);

    // Clockwise from the lower left, through the placement; a short array is left alone.
    rect->set_position({ 10.0f, 0.0f, 0.0f });
    // One element more than the four corners, so that a write past them would show.
    auto* corners = OrvaneNewArrayOf<Vector3>(5);
    rect->GetWorldCorners(corners);
    // The pivot (0, 1) is the upper-left corner, which stands at x 10 and y 0. With a size of 40
    // by 20 the rectangle runs from 10 to 50 across and from -20 to 0 upwards.
    const float expected[4][2] = { { 10, -20 }, { 10, 0 }, { 50, 0 }, { 50, -20 } };
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(corners->Elements()[i].x == expected[i][0] && corners->Elements()[i].y == expected[i][1]) << i;
    EXPECT_EQ(corners->Elements()[4].x, 0.0f);
    // One element too few: the call has to log and write nothing, not fill the three it could.
    auto* shortArray = OrvaneNewArrayOf<Vector3>(3);
    LogRecorder log;
    rect->GetLocalCorners(shortArray);
    EXPECT_EQ(log.WithPrefix("Calling GetLocalCorners").size(), 1u);
    EXPECT_EQ(shortArray->Elements()[0].x, 0.0f);
}

TEST_F(ManagedTransformTest, CompoundLayoutSettersMoveWhatTheyNameAndKeepTheRest)
{
    using VorelEngine::Vector2;
    auto* rect = Make<VorelEngine::RectTransform>("Rect", "RectTransform");
    // Puts the rect back to a 100 by 100 square with both anchors at the middle, so that no case
    // builds on the one before.
    auto start = [&](Vector2 pivot) {
        rect->set_anchorMin({ 0.5f, 0.5f });
        rect->set_anchorMax({ 0.5f, 0.5f });
        rect->set_pivot(pivot);
        rect->set_sizeDelta({ 100.0f, 100.0f });
        rect->set_anchoredPosition({ 0.0f, 0.0f });
    };
    // In the offsetMin case the lower-left corner starts at (-50, -50) and moves by (10, -10). The
    // size shrinks by that to (90, 110), and the centred pivot follows by half, to (5, -5). In the
    // second case the upper-right corner is at (50, 50) already, so nothing may change.
    const struct
    {
        const char* change;
        Vector2 pivot;
        std::function<void()> apply;
        // At the right edge the pivot sits the inset of 10 plus half the size of 30 inside the
        // edge, which gives -25. At the bottom edge the pivot lies on the rectangle's lower side,
        // so the inset of 10 alone remains. The other axis keeps its values.
        Vector2 anchorMin, anchorMax, sizeDelta, anchoredPosition;
    } cases[] = {
        { "offsetMin (-40, -60)", { 0.5f, 0.5f }, [&] { rect->set_offsetMin({ -40.0f, -60.0f }); }, { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 90.0f, 110.0f },
            { 5.0f, -5.0f } },
        { "offsetMax at the corner already", { 0.5f, 0.5f }, [&] { rect->set_offsetMax({ 50.0f, 50.0f }); }, { 0.5f, 0.5f }, { 0.5f, 0.5f },
            { 100.0f, 100.0f }, { 0.0f, 0.0f } },
        { "right edge", { 0.5f, 0.5f }, [&] { rect->SetInsetAndSizeFromParentEdge(1, 10.0f, 30.0f); }, { 1.0f, 0.5f }, { 1.0f, 0.5f },
            { 30.0f, 100.0f }, { -25.0f, 0.0f } },
        { "bottom edge", { 0.5f, 0.0f }, [&] { rect->SetInsetAndSizeFromParentEdge(3, 10.0f, 30.0f); }, { 0.5f, 0.0f }, { 0.5f, 0.0f },
            { 100.0f, 30.0f }, { 0.0f, 10.0f } },
    };
    for (const auto& test : cases)
    {
        start(test.pivot);
        test.apply();
        EXPECT_EQ(rect->get_anchorMin(), test.anchorMin) << test.change;
        EXPECT_EQ(rect->get_anchorMax(), test.anchorMax) << test.change;
        EXPECT_EQ(rect->get_sizeDelta(), test.sizeDelta) << test.change;
        EXPECT_EQ(rect->get_anchoredPosition(), test.anchoredPosition) << test.change;
    }

    // The parent's share between the anchors counts only when the parent is a rect transform.
    auto* rectParent = Make<VorelEngine::RectTransform>("RectParent", "RectTransform");
    rectParent->set_sizeDelta({ 200.0f, 80.0f });
    VorelEngine::Transform* plainParent = Make("PlainParent");
    for (VorelEngine::Transform* parent : { static_cast<VorelEngine::Transform*>(rectParent), plainParent })
    {
        rect->SetParent(parent, false);
        rect->set_anchorMin({ 0.0f, 0.0f });
        rect->set_anchorMax({ 0.5f, 1.0f });
        rect->SetSizeWithCurrentAnchors(0, 150.0f);
        // The anchors 0 and 0.5 span half of the parent's width of 200, so 150 less 100 leaves 50.
        // The plain parent counts as size zero, and the full 150 stays.
        EXPECT_EQ(rect->get_sizeDelta().x, parent == plainParent ? 150.0f : 50.0f);
    }

    // Exactly four corners are written, clockwise from the lower left; the fifth keeps its value.
    rect->SetParent(nullptr, false);
    auto* corners = OrvaneNewArrayOf<Vector3>(5);
    // Seven matches no corner coordinate and not the zero of a new array, so any write to this
    // element would be noticed.
    corners->Elements()[4] = Vector3 { 7.0f, 7.0f, 7.0f };
    rect->set_pivot({ 0.0f, 0.0f });
    rect->set_sizeDelta({ 40.0f, 20.0f });
    rect->GetLocalCorners(corners);
    // With the pivot at the lower-left corner that corner is the local origin, and the others
    // follow from the size of 40 by 20.
    const float expected[4][2] = { { 0, 0 }, { 0, 20 }, { 40, 20 }, { 40, 0 } };
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(corners->Elements()[i].x == expected[i][0] && corners->Elements()[i].y == expected[i][1]) << i;
    EXPECT_EQ(corners->Elements()[4].x, 7.0f);

    // Nobody listening: the engine's call changes nothing and raises nothing.
    const ScopedEmptiedField<VorelEngine::RectTransform::ReapplyDrivenProperties> listeners(VorelEngine::RectTransform::reapplyDrivenProperties);
    // An empty text means that the call raised nothing.
    EXPECT_EQ("", DescribeRaised([&] { VorelEngine::RectTransform::SendReapplyDrivenProperties(rect); }));
}

TEST_F(ManagedTransformTest, DestroyedTransformRaisesNullReferenceAtItsFirstCall)
{
    ::GameObject* gone = CreateGameObject("Gone", "Transform", nullptr);
    auto* transform = reinterpret_cast<VorelEngine::Transform*>(GetOrCreateScriptingWrapper(gone->QueryTransform()));
    DestroyObjectImmediate(gone);
    // get_position makes no check of its own, so the exception has to come out of the internal
    // call.
    EXPECT_EQ(DescribeRaised([&] { transform->get_position(); }).rfind("System.NullReferenceException", 0), 0u);
    // Translate reads the position first and so fails there, before it writes anything.
    EXPECT_EQ(DescribeRaised([&] { transform->Translate({ 1.0f, 0.0f, 0.0f }); }).rfind("System.NullReferenceException", 0), 0u);
}
}
