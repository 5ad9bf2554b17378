/*
 * Checks what happens to native records once their managed wrappers are collected. Each test
 * creates records, has MakeUnreachableWrappers wrap them, then runs a collection with its
 * finalizers and looks at the record's flag or reference count. The fixture counts unhandled
 * exceptions along the way, so a finalizer that throws on a wrapper with a null record fails the
 * test.
 */
#include "Runtime/Export/YieldInstructionBindings.h"

#include <gtest/gtest.h>

#include <atomic>

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/AppDomain.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Misc/Loading/AsyncOperation.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"

namespace
{
// Atomic because finalizers run on their own thread while the tests read these counters.
std::atomic<int> s_DestroyedOperations { 0 };
std::atomic<int> s_UnhandledExceptions { 0 };

void CountUnhandled(OrvaneObject*, System::UnhandledExceptionEventArgs*) { ++s_UnhandledExceptions; }

// An operation that is already done and counts its destruction, so a test can tell destruction
// from a mere drop in the reference count.
struct FinishedOperation : AsyncOperation
{
    explicit FinishedOperation(MemLabelId label) : AsyncOperation(label) {}
    ~FinishedOperation() override { ++s_DestroyedOperations; }
    bool IsDone() override { return true; }
    float GetProgress() override { return 1.0f; }
};

// Managed wrappers of the core module, as the engine makes them, that nothing references.
void MakeUnreachableWrappers(uint32_t slot, void* const* records, int count)
{
    // The wrappers are made on a thread that has finished before the collection, so no live stack
    // holds a reference that would keep them from being finalized.
    OnFinishedScriptingThread([&] {
        ScriptingClassPtr klass = GetCoreScriptingClasses().Class(slot);
        for (int index = 0; index < count; ++index)
        {
            // The record goes straight into the first field after the object header, so this
            // helper depends on both managed classes keeping their native pointer there.
            ScriptingObjectPtr wrapper = CreateScriptingObject(klass);
            *reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + kScriptingObjectHeaderSize) = records[index];
        }
    });
}

// Counts what the finalizers raise, which would otherwise only reach standard error.
class YieldInstructionBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The counter is static and outlives the fixture, so it has to start again from zero.
        s_UnhandledExceptions = 0;
        m_Listener = OrvaneNewDelegate<System::UnhandledExceptionEventHandler>(nullptr, &CountUnhandled);
        System::AppDomain::get_CurrentDomain()->add_UnhandledException(m_Listener);
    }

    void TearDown() override { System::AppDomain::get_CurrentDomain()->remove_UnhandledException(m_Listener); }

    ScopedFixtureMonoManager m_Manager;
    System::UnhandledExceptionEventHandler* m_Listener = nullptr;  // also held by the domain's event
};

TEST_F(YieldInstructionBindingsTest, CollectedCoroutineHandsItsRecordToTheMainThread)
{
    // Still counted, so the engine only notes that the managed side let go.
    Coroutine* pending = NewObjectWithLabel<Coroutine>(kMemMono);
    pending->m_IsReferencedByMono = 1;
    void* const records[] = { pending, nullptr };
    MakeUnreachableWrappers(kCoreCoroutine, records, 2);
    CollectAndRunFinalizers();
    EXPECT_EQ(pending->m_IsReferencedByMono, 1) << "the finalizer thread only queues the record";
    ApplyFinalizedCoroutines();
    EXPECT_EQ(pending->m_IsReferencedByMono, 0);
    EXPECT_EQ(s_UnhandledExceptions.load(), 0) << "a wrapper without a record releases nothing";
    DeleteObjectWithLabel(pending, kMemMono);
}

TEST_F(YieldInstructionBindingsTest, CollectedAsyncOperationDropsTheWrappersReference)
{
    s_DestroyedOperations = 0;
    FinishedOperation* shared = NewObjectWithLabel<FinishedOperation>(kMemDefault, kMemDefault);
    shared->Retain();
    // The shared operation starts at one reference and Retain makes two, so losing its wrapper
    // leaves one; this one goes from one to zero and is destroyed.
    FinishedOperation* wrapperOnly = NewObjectWithLabel<FinishedOperation>(kMemDefault, kMemDefault);
    void* const records[] = { shared, wrapperOnly, nullptr };
    MakeUnreachableWrappers(kCoreAsyncOperation, records, 3);
    CollectAndRunFinalizers();
    EXPECT_EQ(shared->GetRefCount(), 1);
    EXPECT_EQ(s_DestroyedOperations.load(), 1) << "the last reference destroys the operation";
    EXPECT_EQ(s_UnhandledExceptions.load(), 0) << "a null operation is ignored";
    shared->Release();
}
}
