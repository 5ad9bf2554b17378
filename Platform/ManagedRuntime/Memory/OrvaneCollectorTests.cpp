#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/AppDomain.h"
#include "Platform/ManagedRuntime/ClassLibrary/GC.h"
#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"
#include "Platform/ManagedRuntime/Memory/OrvaneGCAllocator.h"
#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "Platform/ManagedRuntime/OrvaneTestClasses.h"

namespace
{
using Game::Tracked;

int32_t NextID()
{
    static int32_t id = 1000;
    return ++id;
}

// Runs `work` on an attached thread that then exits, so no scanned stack still points at what it made.
template<class Work>
void OnFinishedThread(Work&& work)
{
    std::thread thread([&] {
        orvane_thread_attach(orvane_domain_get());
        work();
    });
    thread.join();
}

void CollectAndFinalize()
{
    for (int pass = 0; pass < 2; ++pass)
    {
        orvane_gc_collect();
        OrvaneWaitForPendingFinalizers();
    }
}

OrvaneCoroutine HoldAcrossYield(int32_t id)
{
    Tracked* local = Tracked::New(id);
    co_yield nullptr;
    co_yield local;
}

OrvaneObject* s_Unhandled = nullptr;
void RecordUnhandled(OrvaneObject*, System::UnhandledExceptionEventArgs* arguments) { s_Unhandled = arguments->get_ExceptionObject(); }

class OrvaneCollectorTests : public testing::Test
{
protected:
    void SetUp() override { StartTestRuntime(); }
};

TEST_F(OrvaneCollectorTests, UnreachableObject_IsFinalizedOnTheFinalizerThread)
{
    const int32_t id = NextID();
    OnFinishedThread([&] { Tracked::New(id); });
    CollectAndFinalize();
    EXPECT_TRUE(Tracked::WasFinalized(id));
    EXPECT_NE(Tracked::LastFinalizerThread(), std::this_thread::get_id());
}

TEST_F(OrvaneCollectorTests, ObjectsHeldByAnyRoot_SurviveACollection)
{
    const int32_t onStackID = NextID();
    const int32_t handleID = NextID();
    const int32_t staticID = NextID();
    const int32_t vectorID = NextID();
    const int32_t frameID = NextID();
    Tracked* onStack = Tracked::New(onStackID);
    uint32_t handle = 0;
    auto* vector = new std::vector<OrvaneObject*, OrvaneGCAllocator<OrvaneObject*>>();
    System::Collections::IEnumerator* routine = nullptr;
    OnFinishedThread([&] {
        handle = orvane_gchandle_new(Tracked::New(handleID), true);
        Tracked::s_Held = Tracked::New(staticID);
        vector->push_back(Tracked::New(vectorID));
        routine = HoldAcrossYield(frameID);
        routine->MoveNext();
    });
    CollectAndFinalize();
    for (int32_t id : { onStackID, handleID, staticID, vectorID, frameID })
        EXPECT_FALSE(Tracked::WasFinalized(id)) << id;
    EXPECT_EQ(static_cast<Tracked*>(orvane_gchandle_get_target(handle))->id, handleID);
    EXPECT_EQ(static_cast<Tracked*>((*vector)[0])->id, vectorID);
    EXPECT_TRUE(routine->MoveNext());
    EXPECT_EQ(static_cast<Tracked*>(routine->get_Current())->id, frameID);
    EXPECT_EQ(onStack->id, onStackID);
    orvane_gchandle_free(handle);
    Tracked::s_Held = nullptr;
    delete vector;
    System::GC::KeepAlive(onStack);
}

TEST_F(OrvaneCollectorTests, AttachedWorkerStackReferences_Survive)
{
    const int32_t id = NextID();
    std::mutex mutex;
    std::condition_variable changed;
    int stage = 0;
    bool survived = false;
    std::thread worker([&] {
        orvane_thread_attach(orvane_domain_get());
        Tracked* held = Tracked::New(id);
        std::unique_lock<std::mutex> lock(mutex);
        stage = 1;
        changed.notify_all();
        changed.wait(lock, [&] { return stage == 2; });
        survived = held->id == id && !Tracked::WasFinalized(id);
        System::GC::KeepAlive(held);
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return stage == 1; });
    }
    CollectAndFinalize();
    {
        std::lock_guard<std::mutex> lock(mutex);
        stage = 2;
        changed.notify_all();
    }
    worker.join();
    EXPECT_TRUE(survived);
    EXPECT_NE(orvane_thread_current(), nullptr);
}

TEST_F(OrvaneCollectorTests, SuppressFinalize_KeepsTheFinalizerFromRunning)
{
    const int32_t id = NextID();
    OnFinishedThread([&] { System::GC::SuppressFinalize(Tracked::New(id)); });
    CollectAndFinalize();
    EXPECT_FALSE(Tracked::WasFinalized(id));
}

TEST_F(OrvaneCollectorTests, ThrowingFinalizer_StillRunsTheBaseAndReportsTheException)
{
    System::AppDomain* domain = System::AppDomain::get_CurrentDomain();
    ASSERT_NE(domain, nullptr);
    auto* handler = OrvaneNewDelegate<System::UnhandledExceptionEventHandler>(nullptr, &RecordUnhandled);
    domain->add_UnhandledException(handler);
    s_Unhandled = nullptr;
    const int32_t id = NextID();
    OnFinishedThread([&] {
        auto* throwing = OrvaneNew<Game::ThrowingTracked>();
        throwing->id = id;
    });
    CollectAndFinalize();
    domain->remove_UnhandledException(handler);
    EXPECT_TRUE(Tracked::WasFinalized(id));
    ASSERT_NE(s_Unhandled, nullptr);
    EXPECT_EQ(OrvaneDescribeException(s_Unhandled), "System.ArgumentException: finalizer failure");
    EXPECT_EQ(System::AppDomain::UnhandledException, nullptr);
}
}
