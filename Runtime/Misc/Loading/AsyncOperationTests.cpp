#include "Runtime/Misc/Loading/AsyncOperation.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"

namespace AsyncOperationScripts
{
// What a script hands in as the wrapper's completion callback.
struct CompletionCallback : System::MulticastDelegate {};

int32_t s_Completions = 0;
bool s_ThrowOnCompletion = false;

void CountCompletion(OrvaneObject*)
{
    ++s_Completions;
    if (s_ThrowOnCompletion)
        OrvaneRaise(OrvaneCreateException(OrvaneClassOf<System::InvalidOperationException>(), "completion failed"));
}
}

ORVANE_CLASS(AsyncOperationScripts::CompletionCallback, "AsyncOperationScripts", "CompletionCallback", kTestScriptImage, System::MulticastDelegate) {}

namespace
{
using AsyncOperationScripts::s_Completions;
using AsyncOperationScripts::s_ThrowOnCompletion;

std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

std::thread::id s_DestroyedOn;

struct TestOperation : AsyncOperation
{
    explicit TestOperation(MemLabelId label) : AsyncOperation(label) {}
    ~TestOperation() override { s_DestroyedOn = std::this_thread::get_id(); }
    bool IsDone() override { return true; }
    float GetProgress() override { return 1.0f; }
};

int32_t RecordCompletion(Object* target, void* userData)
{
    Calls().push_back(std::string("complete:") + static_cast<const char*>(userData) + (target != nullptr ? "" : ":null"));
    return 1;
}

void RecordCleanup(void* userData)
{
    Calls().push_back(std::string("cleanup:") + static_cast<const char*>(userData));
}

class AsyncOperationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Calls().clear();
        s_Completions = 0;
        m_Operation = NewObjectWithLabel<TestOperation>(kMemDefault, kMemDefault);
        m_Target = Object::Produce(&GameObject::s_TypeRecord, &GameObject::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault);
    }

    void TearDown() override
    {
        // The wrappers here own no reference to the operation, so their finalizers must find none.
        for (ScriptingGCHandle& handle : m_Wrappers)
        {
            reinterpret_cast<VorelEngine::AsyncOperation*>(GetScriptingGCHandleTarget(handle))->m_NativeOperation = nullptr;
            GCHandle::Release(handle);
        }
        if (m_Operation != nullptr)
            m_Operation->Release();
        if (m_Target != nullptr)
            Object::DestroySingleObject(m_Target);
        s_ThrowOnCompletion = false;
    }

    ScriptingObjectPtr AttachWrapper()
    {
        ScriptingObjectPtr wrapper = CreateScriptingObject(GetCoreScriptingClasses().Class(kCoreAsyncOperation));
        auto* managed = reinterpret_cast<VorelEngine::AsyncOperation*>(wrapper);
        managed->m_NativeOperation = m_Operation;
        managed->m_CompletionCallback = OrvaneNewDelegate<AsyncOperationScripts::CompletionCallback>(nullptr, &AsyncOperationScripts::CountCompletion);
        m_Operation->SetCachedScriptingObject(wrapper);
        m_Wrappers.emplace_back();
        GCHandle::AcquireStrong(m_Wrappers.back(), wrapper);
        return wrapper;
    }

    ScopedFixtureMonoManager m_Manager;
    TestOperation* m_Operation = nullptr;
    Object* m_Target = nullptr;
    std::vector<ScriptingGCHandle> m_Wrappers;  // kept until the end of the test
};

TEST_F(AsyncOperationTest, CompletionCallsTheCallbackOnceThenTheCleanup)
{
    m_Operation->SetCoroutineCallback(RecordCompletion, m_Target, const_cast<char*>("a"), RecordCleanup);
    m_Operation->InvokeCompletionEvent();
    m_Operation->InvokeCompletionEvent();
    m_Operation->CleanupCoroutine();
    EXPECT_EQ(Calls(), (std::vector<std::string> { "complete:a", "cleanup:a" }));
    EXPECT_FALSE(m_Operation->HasCoroutineCallback());
}

TEST_F(AsyncOperationTest, DestroyedTargetSkipsTheCallbackButNotTheCleanup)
{
    m_Operation->SetCoroutineCallback(RecordCompletion, m_Target, const_cast<char*>("a"), RecordCleanup);
    Object::DestroySingleObject(m_Target);
    m_Target = nullptr;
    m_Operation->InvokeCompletionEvent();
    EXPECT_EQ(Calls(), (std::vector<std::string> { "cleanup:a" }));
}

TEST_F(AsyncOperationTest, DroppingAPendingCallbackRunsOnlyItsCleanup)
{
    m_Operation->SetCoroutineCallback(RecordCompletion, m_Target, const_cast<char*>("a"), RecordCleanup);
    m_Operation->CleanupCoroutine();
    m_Operation->InvokeCompletionEvent();
    EXPECT_EQ(Calls(), (std::vector<std::string> { "cleanup:a" }));
}

TEST_F(AsyncOperationTest, WrapperGetsItsCompletionEventOnceAndIsLetGoEvenWhenItThrows)
{
    for (bool throws : { false, true })
    {
        s_Completions = 0;
        s_ThrowOnCompletion = throws;
        auto* managed = reinterpret_cast<VorelEngine::AsyncOperation*>(AttachWrapper());
        ASSERT_NE(m_Operation->GetCachedScriptingObject(), nullptr);
        ConsoleCapture console;
        m_Operation->InvokeCompletionEvent();
        m_Operation->InvokeCompletionEvent();
        EXPECT_EQ(s_Completions, 1) << throws;
        // Only a callback that returned is forgotten.
        EXPECT_EQ(managed->m_CompletionCallback != nullptr, throws);
        EXPECT_EQ(m_Operation->GetCachedScriptingObject(), nullptr) << throws;
        EXPECT_EQ(console.Text().empty(), !throws) << throws;
    }
}

TEST_F(AsyncOperationTest, OperationWithoutCallbackOrWrapperCompletesQuietly)
{
    ConsoleCapture console;
    m_Operation->InvokeCompletionEvent();
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(console.Text().empty());
}

TEST_F(AsyncOperationTest, WrapperFinalizerDropsTheHandleAndOneReference)
{
    AsyncOperationInternalDestroy(nullptr);
    ScriptingObjectPtr wrapper = AttachWrapper();
    m_Operation->Retain();
    AsyncOperationInternalDestroy(GetAsyncOperationFromWrapper(wrapper));
    EXPECT_EQ(m_Operation->GetRefCount(), 1);
    EXPECT_EQ(m_Operation->GetCachedScriptingObject(), nullptr);
}

TEST_F(AsyncOperationTest, LastReleaseOnAnotherThreadDestroysThere)
{
    TestOperation* operation = m_Operation;
    m_Operation = nullptr;
    s_DestroyedOn = std::thread::id();
    std::thread releaser([operation] { operation->Release(); });
    const std::thread::id releaserID = releaser.get_id();
    releaser.join();
    EXPECT_EQ(s_DestroyedOn, releaserID);
}
}
