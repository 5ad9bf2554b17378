#include "Runtime/Misc/Loading/AsyncOperation.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

AsyncOperation::AsyncOperation(MemLabelId label)
    : ThreadSharedObject<AsyncOperation>(label)
{
}

AsyncOperation::~AsyncOperation()
{
    ReleaseCachedScriptingObject();
}

void AsyncOperation::SetCoroutineCallback(AsyncOperationCompletionCallback completion, Object* target, void* userData, AsyncOperationCleanupCallback cleanup)
{
    m_CoroutineCallback = completion;
    m_CoroutineTarget = target != nullptr ? target->GetInstanceID() : 0;
    m_UserData = userData;
    m_CleanupCallback = cleanup;
}

void AsyncOperation::CleanupCoroutine()
{
    if (m_CoroutineCallback == nullptr)
        return;
    AsyncOperationCleanupCallback cleanup = m_CleanupCallback;
    void* userData = m_UserData;
    SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
    if (cleanup != nullptr)
        cleanup(userData);
}

void AsyncOperation::InvokeCompletionEvent()
{
    if (m_CoroutineCallback != nullptr)
    {
        // Detached before the calls, so that neither a nested completion nor a waiter stopping
        // itself from inside the callback can run or release it a second time.
        const AsyncOperationCompletionCallback completion = m_CoroutineCallback;
        const AsyncOperationCleanupCallback cleanup = m_CleanupCallback;
        void* const userData = m_UserData;
        const int32_t targetID = m_CoroutineTarget;
        SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
        if (Object* target = targetID != 0 ? Object::IDToPointer(targetID) : nullptr)
            completion(target, userData);
        if (cleanup != nullptr)
            cleanup(userData);
    }

    ScriptingObjectPtr wrapper = GetCachedScriptingObject();
    if (wrapper == nullptr)
        return;
    ScriptingInvocation invocation(wrapper, GetCoreScriptingClasses().Method(kCoreAsyncOperationInvokeCompletionEvent));
    if (invocation.method != nullptr)
    {
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
    }
    GCHandle::Release(m_Wrapper);
}

void AsyncOperation::SetCachedScriptingObject(ScriptingObjectPtr wrapper)
{
    GCHandle::Acquire(m_Wrapper, wrapper, kGCHandleStrong);
}

void AsyncOperation::ReleaseCachedScriptingObject()
{
    if (m_Wrapper.handle != -1)
        GCHandle::Release(m_Wrapper);
}

ScriptingObjectPtr AsyncOperation::GetCachedScriptingObject() const
{
    if (m_Wrapper.weakness == kGCHandleStrong)
        return m_Wrapper.cachedTarget;
    if (m_Wrapper.handle == -1)
        return nullptr;
    return GetScriptingGCHandleTarget(m_Wrapper);
}

AsyncOperation* GetAsyncOperationFromWrapper(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    return *reinterpret_cast<AsyncOperation**>(reinterpret_cast<char*>(wrapper) + kScriptingObjectHeaderSize);
}

void AsyncOperationInternalDestroy(AsyncOperation* operation)
{
    if (operation == nullptr)
        return;
    operation->ReleaseCachedScriptingObject();
    operation->Release();
}
