/*
 * Calls the NavMeshAgent internal calls the way managed code does, by name and through a wrapper
 * object. The fixture registers the bindings and resolves the four function pointers before each
 * test. One test follows an agent on, off and back onto the mesh; the other passes wrappers
 * without a native agent and expects a managed exception from each call.
 */
#include "Modules/AI/NavMeshBindings.h"

#include <gtest/gtest.h>

#include <limits>

#include "Modules/AI/NavMeshAgent.h"
#include "Modules/AI/NavMeshAgentTestFixture.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/InternalCallTestSupport.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"

namespace
{
using AgentWrapper = ScriptingTests::CachedPtrWrapper;

// Passing nullptr gives a wrapper that exists but has no native object behind it, the state of a
// destroyed agent.
AgentWrapper* WrapperOf(void* native)
{
    return ScriptingTests::WrapNativeObject(native);
}

// These have to match the thunks' signatures by hand, since the lookup by name yields an untyped
// address. VectorCall serves both set_destination and Warp.
typedef bool (*VectorCall)(AgentWrapper*, const Vector3f*);
typedef float (*FloatCall)(AgentWrapper*);
typedef bool (*BoolCall)(AgentWrapper*);

class NavMeshBindingsTest : public NavMeshAgentTest
{
protected:
    NavMeshBindingsTest()
    {
        // Registration comes first, as the lookups below find the names it enters. The scripting
        // member is already constructed here, because members are initialised before the
        // constructor's body runs.
        RegisterNavMeshAgentBindings();
        setDestination = ResolveInternalCallAs<VectorCall>("VorelEngine.AI.NavMeshAgent::INTERNAL_set_destination");
        remainingDistance = ResolveInternalCallAs<FloatCall>("VorelEngine.AI.NavMeshAgent::get_remainingDistance");
        warp = ResolveInternalCallAs<VectorCall>("VorelEngine.AI.NavMeshAgent::INTERNAL_CALL_Warp");
        isOnNavMesh = ResolveInternalCallAs<BoolCall>("VorelEngine.AI.NavMeshAgent::get_isOnNavMesh");
    }

    ScopedFixtureMonoManager scripting;
    VectorCall setDestination = nullptr;
    FloatCall remainingDistance = nullptr;
    VectorCall warp = nullptr;
    BoolCall isOnNavMesh = nullptr;
};
}

TEST_F(NavMeshBindingsTest, TheFourCallsResolveAndReachTheAgent)
{
    // Asserts rather than expects: the calls below go through these pointers, and a null one would
    // crash the test.
    ASSERT_NE(nullptr, setDestination);
    ASSERT_NE(nullptr, remainingDistance);
    ASSERT_NE(nullptr, warp);
    ASSERT_NE(nullptr, isOnNavMesh);

    LoadFloor();
    NavMeshAgent& agent = Add<NavMeshAgent>(Vector3f(5.0f, 0.0f, 5.0f));
    AgentWrapper* wrapper = WrapperOf(&agent);
    EXPECT_TRUE(isOnNavMesh(wrapper));
    const Vector3f target(15.0f, 0.0f, 5.0f);
    EXPECT_TRUE(setDestination(wrapper, &target));
    const Vector3f far(500.0f, 0.0f, 500.0f);
    LogRecorder quiet;
    // The failed warp still has an effect: the agent is off the mesh afterwards, and its remaining
    // distance reads as infinity until the next warp succeeds.
    EXPECT_FALSE(warp(wrapper, &far));
    EXPECT_FALSE(isOnNavMesh(wrapper)) << "false after leaving the mesh";
    EXPECT_EQ(std::numeric_limits<float>::infinity(), remainingDistance(wrapper));
    EXPECT_TRUE(warp(wrapper, &target));
    EXPECT_TRUE(isOnNavMesh(wrapper));
}

TEST_F(NavMeshBindingsTest, AGoneAgentRaisesNullReferenceAndChangesNothing)
{
    AgentWrapper* destroyed = WrapperOf(nullptr);
    const Vector3f target(1.0f, 0.0f, 1.0f);
    LogRecorder log;
    EXPECT_EQ("NullReferenceException", RaisedException([&] { setDestination(destroyed, &target); }));
    EXPECT_EQ("NullReferenceException", RaisedException([&] { remainingDistance(destroyed); }));
    EXPECT_EQ("NullReferenceException", RaisedException([&] { warp(destroyed, &target); }));
    EXPECT_EQ("NullReferenceException", RaisedException([&] { isOnNavMesh(destroyed); }));
    // A null wrapper is a separate case from a wrapper with a null native pointer, and has to
    // raise the same exception.
    EXPECT_EQ("NullReferenceException", RaisedException([&] { isOnNavMesh(nullptr); }));
    EXPECT_TRUE(log.entries.empty()) << "nothing reached the engine";
}
