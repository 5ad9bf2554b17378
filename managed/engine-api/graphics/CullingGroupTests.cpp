/*
 * Exercises event delivery, explicit disposal and finalization of the managed culling group
 * against a real engine group. The fixture makes both halves and links them through m_Ptr, and the
 * listeners record what they hear in a static vector. Disposal is judged by the engine's count of
 * registered groups, so a group that was not freed shows up as a wrong number.
 */
#include "managed/engine-api/graphics/CullingGroup.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/RaisedException.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Camera/Culling/CullingGroup.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Scripting/Objects/ScriptingObjectOperations.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"

namespace
{
using ManagedGroup = VorelEngine::CullingGroup;
using ManagedEvent = VorelEngine::CullingGroupEvent;

std::vector<int32_t> s_Indices;
// The listeners are free functions bound without a target, so the group to unsubscribe from
// reaches them through this static.
ManagedGroup* s_ClearingGroup = nullptr;

// Packs a whole event into one number: index 7, previous state 1 and new state 0 become 710.
void Hear(ManagedEvent sphere) { s_Indices.push_back(sphere.m_Index * 100 + sphere.m_PrevState * 10 + sphere.m_ThisState); }

void HearAndUnsubscribe(ManagedEvent sphere)
{
    Hear(sphere);
    s_ClearingGroup->m_OnStateChanged = nullptr;
}

class ManagedCullingGroupTest : public ::testing::Test
{
protected:
    ManagedCullingGroupTest()
    {
        RegisterCullingGroupBindings();
        // Static, so it would otherwise still hold the events of the test before.
        s_Indices.clear();
        group = OrvaneNew<ManagedGroup>();
        group->m_Ptr = NewObjectWithLabel<CullingGroup>(kMemCulling);
    }
    ~ManagedCullingGroupTest() override
    {
        // A test that has already disposed leaves m_Ptr null, and a second Dispose would raise
        // inside the destructor.
        if (group->m_Ptr != nullptr)
            group->Dispose();
    }

    // As a member it is constructed before the constructor body creates managed objects, and
    // destroyed only after the destructor body has called Dispose.
    ScopedFixtureMonoManager scripting;
    ManagedGroup* group;
};
}

TEST_F(ManagedCullingGroupTest, EventsReachTheCallbackInArrayOrder)
{
    const ManagedEvent events[3] = { { 4, 0, 1, {} }, { 7, 1, 0, {} }, { 2, 0, 1, {} } };
    ManagedEvent* records = const_cast<ManagedEvent*>(events);
    ManagedGroup::SendEvents(group, records, 3);
    EXPECT_TRUE(s_Indices.empty()) << "nobody listens";

    group->m_OnStateChanged = OrvaneNewDelegate<ManagedGroup::StateChanged>(nullptr, &Hear);
    ManagedGroup::SendEvents(group, records, 0);
    EXPECT_TRUE(s_Indices.empty());
    ManagedGroup::SendEvents(group, records, 3);
    EXPECT_EQ(s_Indices, (std::vector<int32_t> { 401, 710, 201 }));

    // A handler that unsubscribes makes the next delivery raise.
    s_Indices.clear();
    s_ClearingGroup = group;
    group->m_OnStateChanged = OrvaneNewDelegate<ManagedGroup::StateChanged>(nullptr, &HearAndUnsubscribe);
    EXPECT_EQ(RaisedExceptionClass([&] { ManagedGroup::SendEvents(group, records, 3); }), "System.NullReferenceException");
    // One entry shows that the first event was delivered before the raise.
    EXPECT_EQ(s_Indices.size(), 1u);
    EXPECT_EQ(RaisedExceptionClass([&] { ManagedGroup::SendEvents(nullptr, records, 3); }), "System.NullReferenceException");
}

TEST_F(ManagedCullingGroupTest, DisposeFreesTheGroupOnceAndASecondDisposeRaises)
{
    const uint32_t before = CullingGroup::GetRegisteredCount();
    group->Dispose();
    EXPECT_EQ(group->m_Ptr, nullptr);
    EXPECT_EQ(CullingGroup::GetRegisteredCount(), before - 1);
    try
    {
        group->Dispose();
        ADD_FAILURE() << "a second dispose raises";
    }
    catch (const OrvaneExceptionWrapper& raised)
    {
        auto* exception = static_cast<System::ArgumentException*>(raised.Exception());
        EXPECT_EQ(exception->klass, OrvaneClassOf<System::ArgumentNullException>());
        EXPECT_EQ(OrvaneStringToUTF8(exception->get_ParamName()), "_vorel_self");
    }
    group->Finalize();  // nothing left to free
}

TEST_F(ManagedCullingGroupTest, UndisposedGroupIsReportedAndFreedOnTheMainThread)
{
    const uint32_t before = CullingGroup::GetRegisteredCount();
    LogRecorder log;
    group->Finalize();
    EXPECT_EQ(log.WithPrefix("Culling group was not disposed. You have to call Dispose explicitly from the main thread.").size(), 1u);
    // Finalize only reports and queues the work, so the queue is run here to let the count drop.
    if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
        queue->ExecuteMainThreadJobs();
    EXPECT_EQ(CullingGroup::GetRegisteredCount(), before - 1);
    // Finalize leaves m_Ptr set; without this the fixture's destructor would dispose a group that
    // is already freed.
    group->m_Ptr = nullptr;
}
