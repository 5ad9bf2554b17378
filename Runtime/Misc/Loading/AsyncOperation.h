#pragma once

#include <cstdint>

#include "Runtime/Core/ThreadSharedObject.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

class Object;

// Called on completion with the waiting object (only while it exists); the answer is ignored.
typedef int32_t (*AsyncOperationCompletionCallback)(Object* target, void* userData);
// Called once the completion callback is done with, whether or not it ran.
typedef void (*AsyncOperationCleanupCallback)(void* userData);

// Base of every engine operation that finishes over several frames. Engine code shares it by
// reference count (the only state touched from several threads); completion, the callbacks and
// the managed wrapper belong to the main thread. A coroutine waiting on the operation registers
// its resumption as the completion callback; the managed wrapper, when there is one, is held
// strongly until completion.
class AsyncOperation : public ThreadSharedObject<AsyncOperation>
{
public:
    explicit AsyncOperation(MemLabelId label);
    ~AsyncOperation() override;

    virtual bool IsDone() = 0;
    virtual float GetProgress() = 0;
    virtual int32_t GetPriority() { return 0; }
    virtual void SetPriority(int32_t) {}
    virtual bool GetAllowSceneActivation() { return true; }
    virtual void SetAllowSceneActivation(bool) {}
    // Called once by the owner when the operation ends: the completion callback (when its target
    // still exists), the cleanup callback, then the wrapper's managed completion event; the
    // wrapper is let go afterwards. A second call finds nothing left to do.
    virtual void InvokeCompletionEvent();

    // A cleanup callback is required whenever a completion callback is given; all null detaches.
    void SetCoroutineCallback(AsyncOperationCompletionCallback completion, Object* target, void* userData, AsyncOperationCleanupCallback cleanup);
    // Drops a pending completion callback, running its cleanup.
    void CleanupCoroutine();
    bool HasCoroutineCallback() const { return m_CoroutineCallback != nullptr; }
    // The user data of the pending completion callback; null when none is pending.
    void* GetCoroutineUserData() const { return m_CoroutineCallback != nullptr ? m_UserData : nullptr; }

    // Holds the wrapper strongly; called right after a wrapper is made for a new operation.
    void SetCachedScriptingObject(ScriptingObjectPtr wrapper);
    void ReleaseCachedScriptingObject();
    ScriptingObjectPtr GetCachedScriptingObject() const;

private:
    AsyncOperationCompletionCallback m_CoroutineCallback = nullptr;  // called at most once
    AsyncOperationCleanupCallback m_CleanupCallback = nullptr;
    void* m_UserData = nullptr;
    int32_t m_CoroutineTarget = 0;  // instance id of the waiting object; 0 none
    ScriptingGCHandle m_Wrapper;
};

// The native operation of a managed AsyncOperation wrapper (its pointer field); null for a null
// wrapper or one without an operation.
AsyncOperation* GetAsyncOperationFromWrapper(ScriptingObjectPtr wrapper);
// The wrapper's finalizer: lets go of the wrapper handle and of the wrapper's reference; null is
// ignored.
void AsyncOperationInternalDestroy(AsyncOperation* operation);
