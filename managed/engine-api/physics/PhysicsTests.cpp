/*
 * Runs the managed ray queries against real colliders in a native physics scene. Counting
 * functions sit in front of three of the query internal calls, note the arguments in s_Calls and
 * pass the call on, so a test can check both the engine's answer and what was sent to it. The
 * fixture registers the bindings, starts scripting and resets the counts for each test. The last
 * test uses the plain physics fixture instead, because it must change the assembly list itself.
 */
#include "managed/engine-api/physics/Physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"
#include "Runtime/Dynamics/Colliders/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsBindings.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/RigidbodyBindings.h"
#include "Runtime/Export/DebugBindings.h"
#include "Runtime/Export/ObjectBindings.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/InternalCallFake.h"
#include "Runtime/Testing/Managed/InternalCallTestSupport.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "managed/engine-api/physics/Colliders.h"
#include "managed/engine-api/physics/Rigidbody.h"

namespace
{
using VorelEngine::Physics;
using VorelEngine::QueryTriggerInteraction;
using VorelEngine::Ray;
using VorelEngine::RaycastHit;
using VorelEngine::Vector3;

// What the query internal calls received, counted in front of the real bindings.
struct QueryCalls
{
    int count = 0;
    float maxDistance = 0.0f;
    int32_t layerMask = 0;
    // Starts at -1, which is no enumerator, so a recorded 0 proves that a call arrived with the
    // global trigger rule.
    int32_t triggerInteraction = -1;

    void Record(float distance, int32_t mask, QueryTriggerInteraction trigger)
    {
        ++count;
        maxDistance = distance;
        layerMask = mask;
        triggerInteraction = trigger;
    }
};
// Shared by the three counting functions, because plain function pointers cannot carry a fixture
// pointer. It holds the arguments of the latest call only, while the count adds up over the test.
QueryCalls s_Calls;

using RaycastTestCall = InternalCallFake<"VorelEngine.Physics::Query_RaycastTest_Injected(VorelEngine.Ray&,System.Single,System.Int32,"
                                         "VorelEngine.QueryTriggerInteraction)",
    bool (*)(Ray*, float, int32_t, QueryTriggerInteraction)>;
using RaycastHitCall = InternalCallFake<"VorelEngine.Physics::Internal_Raycast_Injected(VorelEngine.Ray&,System.Single,VorelEngine.RaycastHit&,"
                                        "System.Int32,VorelEngine.QueryTriggerInteraction)",
    bool (*)(Ray*, float, RaycastHit*, int32_t, QueryTriggerInteraction)>;
using RaycastAllCall = InternalCallFake<"VorelEngine.Physics::Internal_RaycastAll_Injected(VorelEngine.Ray&,System.Single,System.Int32,"
                                        "VorelEngine.QueryTriggerInteraction)",
    OrvaneArrayOf<RaycastHit>* (*)(Ray*, float, int32_t, QueryTriggerInteraction)>;
const RaycastTestCall kRaycastTestCall;
const RaycastHitCall kRaycastHitCall;
const RaycastAllCall kRaycastAllCall;

// Recording comes first, then the engine's own binding supplies the answer, so counting does not
// alter any result.
bool CountedTest(Ray* ray, float distance, int32_t mask, QueryTriggerInteraction trigger)
{
    s_Calls.Record(distance, mask, trigger);
    return RaycastTestCall::Engine()(ray, distance, mask, trigger);
}

bool CountedHit(Ray* ray, float distance, RaycastHit* hit, int32_t mask, QueryTriggerInteraction trigger)
{
    s_Calls.Record(distance, mask, trigger);
    return RaycastHitCall::Engine()(ray, distance, hit, mask, trigger);
}

OrvaneArrayOf<RaycastHit>* CountedAll(Ray* ray, float distance, int32_t mask, QueryTriggerInteraction trigger)
{
    s_Calls.Record(distance, mask, trigger);
    return RaycastAllCall::Engine()(ray, distance, mask, trigger);
}

// The flag outlives the fixtures, so the bindings are registered once per process however many
// tests run.
void RegisterBindingsOnce()
{
    static bool s_Registered = false;
    if (s_Registered)
        return;
    s_Registered = true;
    RegisterPhysicsBindings();
    RegisterRigidbodyBindings();
    RegisterObjectBindings();
    RegisterDebugBindings();
}

// A byte comparison is sound here because the fields fill all 44 bytes of the record, leaving no
// padding with stray values.
bool IsAllZero(const RaycastHit& hit)
{
    unsigned char zero[sizeof(RaycastHit)] = {};
    return std::memcmp(&hit, zero, sizeof(RaycastHit)) == 0;
}

Ray MakeRay(Vector3 origin, Vector3 direction)
{
    Ray ray {};
    ray.ctor(origin, direction);
    return ray;
}

class ManagedPhysicsTest : public PhysicsTest
{
protected:
    // Members are constructed before this body runs, so scripting and the counting scopes are
    // already in place when the bindings are registered and the counts cleared.
    ManagedPhysicsTest()
    {
        RegisterBindingsOnce();
        s_Calls = QueryCalls();
    }

    template<class Managed>
    static Managed* Wrapper(::Object& native)
    {
        return reinterpret_cast<Managed*>(GetOrCreateScriptingWrapper(&native));
    }

    // Declared ahead of the counting scopes, so it is destroyed after them and they are undone
    // while scripting is still up.
    ScopedFixtureMonoManager m_Scripting;
    // Every query call is counted in front of the real binding.
    RaycastTestCall::Scope m_CountedTest { &CountedTest };
    RaycastHitCall::Scope m_CountedHit { &CountedHit };
    RaycastAllCall::Scope m_CountedAll { &CountedAll };
};

TEST_F(ManagedPhysicsTest, UnusableDirectionsAnswerEmptyWithoutAnEngineCall)
{
    Add<BoxCollider>(Vector3f(0, 0, 0));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float tiny = std::numeric_limits<float>::denorm_min();
    // Zero, NaN and the smallest denormal each fail the length test in MakeQueryRay, the last
    // because its length is not strictly greater than that limit.
    const Vector3 directions[] = { { 0, 0, 0 }, { nan, 0, 0 }, { 0, tiny, 0 } };
    for (const Vector3& direction : directions)
    {
        const Vector3 origin { 0, 0, -5 };
        RaycastHit hit;
        // Filling the record with 0xAB shows that the query itself zeroes it; a record that was
        // zero beforehand would prove nothing.
        std::memset(&hit, 0xAB, sizeof(hit));
        EXPECT_FALSE(Physics::Raycast(origin, direction, &hit, 100.0f));
        EXPECT_TRUE(IsAllZero(hit));
        EXPECT_EQ(hit.get_collider(), nullptr);
        EXPECT_FALSE(Physics::Raycast(origin, direction));
        OrvaneArrayOf<RaycastHit>* all = Physics::RaycastAll(origin, direction);
        ASSERT_NE(all, nullptr);
        EXPECT_EQ(all->Length(), 0);
    }
    // Nine queries were made, three per direction, and none of them may have reached the engine.
    EXPECT_EQ(s_Calls.count, 0);
}

// The box is centred at z = 10 and its near face is half a unit closer, hence 9.5. A direction of
// length 5 must give the same bytes as the unit one; had it gone through unscaled, the distance
// could have come back as 1.9.
TEST_F(ManagedPhysicsTest, HitOnABoxReadsBackAndDirectionIsNormalised)
{
    BoxCollider& box = Add<BoxCollider>(Vector3f(0, 0, 10));
    RaycastHit unit;
    RaycastHit longer;
    ASSERT_TRUE(Physics::Raycast(MakeRay({ 0, 0, 0 }, { 0, 0, 1 }), &unit, 100.0f));
    ASSERT_TRUE(Physics::Raycast(Vector3 { 0, 0, 0 }, Vector3 { 0, 0, 5 }, &longer, 100.0f));
    EXPECT_EQ(std::memcmp(&unit, &longer, sizeof(RaycastHit)), 0);
    EXPECT_NEAR(unit.get_distance(), 9.5f, 1e-4f);
    EXPECT_NEAR(unit.get_point().z, 9.5f, 1e-4f);
    EXPECT_NEAR(unit.get_normal().z, -1.0f, 1e-4f);
    EXPECT_EQ(unit.m_FaceID, 0xFFFFFFFFu);
    EXPECT_EQ(unit.get_collider(), Wrapper<VorelEngine::Collider>(box));

    // The short reach stops before the box; every hit of the all-hits form is the same record.
    EXPECT_FALSE(Physics::Raycast(MakeRay({ 0, 0, 0 }, { 0, 0, 1 }), 5.0f));
    // Uses the default infinite reach where the first query used 100, which must not affect the
    // record.
    OrvaneArrayOf<RaycastHit>* all = Physics::RaycastAll(MakeRay({ 0, 0, 0 }, { 0, 0, 1 }));
    ASSERT_EQ(all->Length(), 1);
    EXPECT_EQ(std::memcmp(&all->Elements()[0], &unit, sizeof(RaycastHit)), 0);

    // The record outlives its collider; only the collider look-up notices.
    DestroyObjectImmediate(&box);
    EXPECT_EQ(unit.get_collider(), nullptr);
    EXPECT_NEAR(unit.get_distance(), 9.5f, 1e-4f);
    EXPECT_NEAR(unit.get_point().z, 9.5f, 1e-4f);
}

// The default mask is -5, which is ~(1 << 2): every bit set except bit 2. The box is on layer 2,
// so all default queries miss it until a mask with that bit is given.
TEST_F(ManagedPhysicsTest, DefaultsReachEverythingButLayerTwo)
{
    Add<BoxCollider>(Vector3f(0, 0, 1000), Vector3f(1, 1, 1), 2);
    const Ray ray = MakeRay({ 0, 0, 0 }, { 0, 0, 1 });
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(ray));
    // These three values are the defaults declared in the header, seen as the engine received
    // them.
    EXPECT_EQ(s_Calls.maxDistance, std::numeric_limits<float>::infinity());
    EXPECT_EQ(s_Calls.layerMask, -5);
    EXPECT_EQ(s_Calls.triggerInteraction, 0);
    EXPECT_FALSE(Physics::Raycast(ray, &hit));
    EXPECT_EQ(Physics::RaycastAll(ray)->Length(), 0);
    EXPECT_FALSE(Physics::Raycast(Vector3 { 0, 0, 0 }, Vector3 { 0, 0, 1 }));

    // Asked for by mask, the far box answers at an infinite reach.
    EXPECT_TRUE(Physics::Raycast(ray, &hit, Physics::kInfinity, 1 << 2));
    // The near face lies at 1000 - 0.5; the tolerance is wider than elsewhere because floats are
    // coarser at this distance.
    EXPECT_NEAR(hit.get_distance(), 999.5f, 1e-2f);
    EXPECT_TRUE(Physics::Raycast(ray, Physics::kInfinity, -1));
    EXPECT_EQ(Physics::RaycastAll(ray, Physics::kInfinity, -1)->Length(), 1);
    // Four queries with the default mask and three with an explicit one, each making exactly one
    // engine call.
    EXPECT_EQ(s_Calls.count, 7);
}

// The centre offset moves the box from z = 10 to z = 9, and a size of 4 puts the near face 2 units
// before that, at z = 7.
TEST_F(ManagedPhysicsTest, BoxGeometryChangesWhatTheRayHits)
{
    BoxCollider& box = Add<BoxCollider>(Vector3f(0, 0, 10));
    VorelEngine::BoxCollider* managed = Wrapper<VorelEngine::BoxCollider>(box);
    managed->set_size(Vector3 { 4, 4, 4 });
    managed->set_center(Vector3 { 0, 0, -1 });
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3 { 0, 0, 0 }, Vector3 { 0, 0, 1 }, &hit));
    EXPECT_NEAR(hit.get_distance(), 7.0f, 1e-4f);

    DestroyObjectImmediate(&box);
    // The managed wrapper outlives the native box, so the setter has to raise. rfind with position
    // 0 returns 0 only when the text begins with the exception's name.
    EXPECT_EQ(RaisedException([&] { managed->set_size(Vector3 { 1, 1, 1 }); }).rfind("NullReferenceException", 0), 0u);
}

TEST_F(ManagedPhysicsTest, HitsIntoAnArrayStopAtItsLength)
{
    // The boxes stand at z = 5, 8, 11, 14, 17 and 20, with near faces at 4.5, 7.5 and so on, all
    // within a reach of 100.
    for (int i = 0; i < 6; ++i)
        Add<BoxCollider>(Vector3f(0, 0, 5.0f + 3.0f * i));
    const Ray ray = MakeRay({ 0, 0, 0 }, { 0, 0, 1 });
    OrvaneArrayOf<RaycastHit>* four = OrvaneNewArrayOf<RaycastHit>(4);
    EXPECT_EQ(Physics::RaycastNonAlloc(ray, four, 100.0f, -1), 4);
    // Only the presence of a collider is checked, since which four of the six are kept, and in
    // what order, is not promised.
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(four->Elements()[i].get_collider(), nullptr) << i;
    OrvaneArrayOf<RaycastHit>* eight = OrvaneNewArrayOf<RaycastHit>(8);
    EXPECT_EQ(Physics::RaycastNonAlloc(ray, eight, 100.0f, -1), 6);
    // Six hits fill indices 0 to 5, so index 6 still has the zero id of a new array, which finds
    // no collider.
    EXPECT_EQ(eight->Elements()[6].get_collider(), nullptr);
    // A reach of 7 takes in the face at 4.5 but not the next one at 7.5.
    EXPECT_EQ(Physics::RaycastNonAlloc(ray, eight, 7.0f, -1), 1);
    EXPECT_EQ(Physics::RaycastNonAlloc(MakeRay({ 0, 0, 0 }, { 0, 0, 0 }), eight, 100.0f, -1), 0);
    EXPECT_EQ(RaisedException([&] { Physics::RaycastNonAlloc(ray, nullptr); }).rfind("ArgumentNullException", 0), 0u);
}

TEST_F(ManagedPhysicsTest, SingleHitAndTestFormsAllocateNothingAndAllHitsOneArray)
{
    Add<BoxCollider>(Vector3f(0, 0, 10));
    Add<BoxCollider>(Vector3f(0, 0, 20));
    const Ray ray = MakeRay({ 0, 0, 0 }, { 0, 0, 1 });
    RaycastHit hit;
    // Nothing between the two readings may allocate, so no collider is looked up from the hit
    // there.
    uint64_t before = OrvaneThreadAllocationCount();
    EXPECT_TRUE(Physics::Raycast(ray, &hit, 100.0f));
    EXPECT_TRUE(Physics::Raycast(Vector3 { 0, 0, 0 }, Vector3 { 0, 0, 1 }, &hit, 100.0f));
    EXPECT_TRUE(Physics::Raycast(ray, 100.0f));
    EXPECT_TRUE(Physics::Raycast(Vector3 { 0, 0, 0 }, Vector3 { 0, 0, 1 }));
    EXPECT_EQ(before, OrvaneThreadAllocationCount());

    before = OrvaneThreadAllocationCount();
    // Two hits still cost one allocation, because the records are values stored inside the array.
    EXPECT_EQ(Physics::RaycastAll(ray, 100.0f)->Length(), 2);
    EXPECT_EQ(before + 1, OrvaneThreadAllocationCount()) << "the result array only";
}

// A domain whose assembly list lacks the physics module has no RaycastHit class to fill.
using ManagedPhysicsWithoutModuleTest = PhysicsTest;
TEST_F(ManagedPhysicsWithoutModuleTest, AllHitsRaise)
{
    // The plain fixture does not register the bindings, so the test does it before looking one up.
    RegisterBindingsOnce();
    Add<BoxCollider>(Vector3f(0, 0, 10));
    ScopedFixtureMonoManager scripting;
    MonoManager& manager = scripting.Get();
    // The name is replaced before AwakeFromLoad, so the manager wakes with a list in which the
    // physics assembly cannot be found.
    for (size_t index = 0; index < manager.m_AssemblyNames.size(); ++index)
    {
        if (manager.m_AssemblyNames[index] == "VorelEngine.PhysicsModule.dll")
            manager.m_AssemblyNames[index] = "Missing.dll";
    }
    manager.AwakeFromLoad(0);
    // Calls the binding directly, by its name without the parameter list, and so skips the managed
    // direction check; the ray must already be of unit length. The trigger argument is int32_t,
    // the enum's underlying type.
    const auto raycastAll = ResolveInternalCallAs<OrvaneArrayOf<RaycastHit>* (*)(Ray*, float, int32_t, int32_t)>(
        "VorelEngine.Physics::Internal_RaycastAll_Injected");
    Ray ray = MakeRay({ 0, 0, 0 }, { 0, 0, 1 });
    EXPECT_EQ(RaisedException([&] { raycastAll(&ray, 100.0f, -1, 0); }), "ArgumentException: Cannot unmarshal. No scripting class type for element!");
}
}
