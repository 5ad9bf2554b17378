/*
 * Checks two behaviours of the managed navigation classes against the engine's own manager and
 * agents: the pre-update callback that runs with each navigation update, and what an agent answers
 * once it has left the mesh. The fixture extends the engine's agent fixture with a scripting
 * runtime and the agent bindings, and resets the static callback and its counter. The tests then
 * drive the native manager and look at the outcome through the managed classes, the counter and
 * the recorded log.
 */
#include "managed/engine-api/ai/NavMesh.h"

#include <gtest/gtest.h>

#include <limits>

#include "Modules/AI/NavMeshAgent.h"
#include "Modules/AI/NavMeshAgentTestFixture.h"
#include "Modules/AI/NavMeshBindings.h"
#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"

namespace
{
using ManagedNavMesh = VorelEngine::AI::NavMesh;
using ManagedAgent = VorelEngine::AI::NavMeshAgent;

// Shared by both callbacks and reset for each test, so the expected counts add up over one test's
// calls.
int32_t s_PreUpdates = 0;
void CountPreUpdate() { ++s_PreUpdates; }
void ThrowingPreUpdate()
{
    // Counted before raising, so a call that fails still shows in the count.
    ++s_PreUpdates;
    System::RaiseNew<System::InvalidOperationException>("pre-update failed");
}

class ManagedNavigationTest : public NavMeshAgentTest
{
protected:
    ManagedNavigationTest()
    {
        // Members are built before this body runs, so the scripting fixture already exists when
        // the bindings are registered.
        RegisterNavMeshAgentBindings();
        s_PreUpdates = 0;
        ManagedNavMesh::onPreUpdate = nullptr;
    }
    // The callback is static and would outlive the test. It is cleared while the scripting member
    // still exists, as members are destroyed after this body.
    ~ManagedNavigationTest() override { ManagedNavMesh::onPreUpdate = nullptr; }

    // The engine's own wrapper of the agent, seen as the managed class.
    static ManagedAgent* Managed(::NavMeshAgent& agent) { return reinterpret_cast<ManagedAgent*>(ScriptingTests::WrapNativeObject(&agent)); }

    ScopedFixtureMonoManager scripting;
};
}

TEST_F(ManagedNavigationTest, EachNavigationUpdateTellsThePreUpdateCallbackFirst)
{
    Manager().Update();
    EXPECT_EQ(0, s_PreUpdates) << "no callback, nothing to tell";
    EXPECT_EQ("", DescribeRaised([] { ManagedNavMesh::Internal_CallOnNavMeshPreUpdate(); }));

    ManagedNavMesh::onPreUpdate = OrvaneNewDelegate<ManagedNavMesh::PreUpdateCallback>(nullptr, &CountPreUpdate);
    Manager().Update();
    EXPECT_EQ(1, s_PreUpdates);

    // A throwing callback raises to the engine, which logs it and goes on.
    ManagedNavMesh::onPreUpdate = OrvaneNewDelegate<ManagedNavMesh::PreUpdateCallback>(nullptr, &ThrowingPreUpdate);
    // Called directly, the exception reaches the caller. This call takes the count from 1 to 2,
    // and the update below makes it 3.
    EXPECT_EQ("System.InvalidOperationException: pre-update failed", DescribeRaised([] { ManagedNavMesh::Internal_CallOnNavMeshPreUpdate(); }));
    LogRecorder log;
    Manager().Update();
    EXPECT_EQ(3, s_PreUpdates);
    const std::vector<RecordedLogEntry> exceptions = log.OfType(kLogTypeException);
    ASSERT_EQ(1u, exceptions.size()) << "logged once, as an exception";
    EXPECT_NE(std::string::npos, exceptions[0].message.find("pre-update failed"));
    Manager().Update();
    EXPECT_EQ(4, s_PreUpdates) << "the next update calls it again";
}

TEST_F(ManagedNavigationTest, AnAgentOffTheMeshLogsAndAnswersInfinityAndFalse)
{
    LoadFloor();
    ::NavMeshAgent& agent = Add<::NavMeshAgent>(Vector3f(5.0f, 0.0f, 5.0f));
    ManagedAgent* managed = Managed(agent);
    EXPECT_TRUE(managed->get_isOnNavMesh());
    EXPECT_EQ("", DescribeRaised([&] { managed->set_destination(VorelEngine::Vector3 { 15.0f, 0.0f, 5.0f }); }));

    LogRecorder log;
    EXPECT_FALSE(managed->Warp(VorelEngine::Vector3 { 500.0f, 0.0f, 500.0f })) << "still off the mesh after the move";
    EXPECT_FALSE(managed->get_isOnNavMesh());
    // Drops whatever the failed Warp logged, so the single entry expected below comes from
    // set_destination.
    log.entries.clear();
    EXPECT_EQ("", DescribeRaised([&] { managed->set_destination(VorelEngine::Vector3 { 15.0f, 0.0f, 5.0f }); }));
    ASSERT_EQ(1u, log.entries.size());
    EXPECT_NE(std::string::npos, log.entries[0].message.find("\"SetDestination\" can only be called on an active agent"));
    EXPECT_EQ(std::numeric_limits<float>::infinity(), managed->get_remainingDistance());

    EXPECT_TRUE(managed->Warp(VorelEngine::Vector3 { 5.0f, 0.0f, 5.0f }));
    EXPECT_TRUE(managed->get_isOnNavMesh());
}
