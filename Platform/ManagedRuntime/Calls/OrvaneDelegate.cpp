/*
 * Builds delegates, joins and splits them, and runs them asynchronously. A delegate is either a
 * single, with no invocation list, or a chain whose list holds its singles in call order.
 * Combining, removing and comparing first flatten both sides into vectors of singles, and the
 * first two build their result from such a vector, so existing delegates are left unchanged. An
 * asynchronous call travels as a handle to a pool thread, which stores the result or exception and
 * then marks completion; the ending call waits for that mark.
 */
#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"

#include <atomic>
#include <vector>

#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Platform/ManagedRuntime/Threads/OrvaneThreadPool.h"

namespace
{
// Abstract classes are refused because a delegate object is allocated from the class.
bool IsDelegateClass(const OrvaneClass* klass)
{
    OrvaneClass* base = OrvaneClassOf<OrvaneDelegate>();
    return klass != nullptr && base != nullptr && OrvaneHasParent(klass, base) && !klass->isAbstract;
}

// Targets are compared by reference, so two equal but distinct objects make different singles.
// Separate delegates over one native function and target do match.
bool SameSingle(const OrvaneDelegate* first, const OrvaneDelegate* second)
{
    return first->code == second->code && first->target == second->target && first->method == second->method;
}

// The singles of a delegate, in subscription order.
void AppendSingles(OrvaneDelegate* delegate, std::vector<OrvaneDelegate*>& singles)
{
    if (delegate->invocationList == nullptr)
        return singles.push_back(delegate);
    // One level is enough, because the lists built in FromSingles already hold flattened singles:
    // combining the chain A, B with C gives A, B, C.
    for (int32_t i = 0; i < delegate->invocationList->Length(); ++i)
        singles.push_back(delegate->invocationList->Elements()[i]);
}

// A delegate of `klass` calling `singles` in order; one single is answered as it is.
OrvaneDelegate* FromSingles(OrvaneClass* klass, const std::vector<OrvaneDelegate*>& singles)
{
    if (singles.empty())
        return nullptr;
    if (singles.size() == 1)
        return singles.front();
    auto* chain = OrvaneNewArrayOf<OrvaneDelegate*>(static_cast<int64_t>(singles.size()));
    for (size_t i = 0; i < singles.size(); ++i)
        chain->Elements()[i] = singles[i];
    auto* combined = static_cast<OrvaneDelegate*>(OrvaneNewObject(klass));
    // The chain mirrors its last single in these fields, but invocation goes through the list
    // whenever there is one.
    const OrvaneDelegate* last = singles.back();
    combined->code = last->code;
    combined->target = last->target;
    combined->method = last->method;
    combined->invocationList = chain;
    return combined;
}

// Runs on a pool thread; userData is the handle packed by OrvaneQueueAsyncCall, not a pointer.
void RunAsyncCall(void* userData)
{
    const uint32_t handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(userData));
    auto* result = static_cast<OrvaneAsyncResult*>(orvane_gchandle_get_target(handle));
    // Freed only after the target was fetched, since the handle is what kept the state alive while
    // queued.
    orvane_gchandle_free(handle);
    if (result == nullptr)
        return;
    try
    {
        result->_result = result->_call(result);
    }
    catch (...)
    {
        // Kept for OrvaneEndAsyncCall, which raises it on the thread that ends the call.
        result->_exception = OrvaneCurrentExceptionAsManaged();
    }
    // The release store comes after the result or exception is written, so a waiter that acquires
    // the 1 also sees that outcome.
    std::atomic_ref<int32_t> completed(result->_completed);
    completed.store(1, std::memory_order_release);
    completed.notify_all();
    // Called after completion is published, so a callback that ends the call does not wait for
    // itself.
    if (result->_callback != nullptr)
        result->_callback->Invoke(reinterpret_cast<System::IAsyncResult*>(result));
}
}

OrvaneDelegate* OrvaneDelegateCreate(OrvaneClass* delegateClass, OrvaneObject* target, const OrvaneMethod* method)
{
    if (method == nullptr)
        OrvaneRaiseArgumentNull("method");
    if (method->code == nullptr)
        OrvaneRaiseArgument("A delegate cannot be bound to an abstract method.");
    const bool isStatic = (method->flags & kOrvaneMethodStatic) != 0;
    if (isStatic && target != nullptr)
        OrvaneRaiseArgument("A delegate over a static method takes no target.");
    // A null target would make the invocation pass the arguments without a leading self, which
    // instance code expects.
    if (!isStatic && target == nullptr)
        OrvaneRaiseArgumentNull("target");
    OrvaneDelegate* delegate = OrvaneDelegateCreateNative(delegateClass, target, method->code);
    // The native path knows only the code pointer, so the method record is added here; it also
    // takes part in comparisons.
    delegate->method = method;
    return delegate;
}

OrvaneDelegate* OrvaneDelegateCreateNative(OrvaneClass* delegateClass, OrvaneObject* target, void* code)
{
    if (!IsDelegateClass(delegateClass))
        OrvaneRaiseArgument("Type must derive from Delegate.");
    if (code == nullptr)
        OrvaneRaiseArgumentNull("method");
    auto* delegate = static_cast<OrvaneDelegate*>(OrvaneNewObject(delegateClass));
    delegate->code = code;
    delegate->target = target;
    return delegate;
}

OrvaneDelegate* OrvaneDelegateCombine(OrvaneDelegate* first, OrvaneDelegate* second)
{
    if (first == nullptr)
        return second;
    if (second == nullptr)
        return first;
    // The classes must be identical, not merely related, because the new chain is created from the
    // first one's class.
    if (first->klass != second->klass)
        OrvaneRaiseArgument("Delegates must be of the same type.");
    std::vector<OrvaneDelegate*> singles;
    AppendSingles(first, singles);
    AppendSingles(second, singles);
    return FromSingles(first->klass, singles);
}

OrvaneDelegate* OrvaneDelegateRemove(OrvaneDelegate* source, OrvaneDelegate* value)
{
    if (source == nullptr || value == nullptr)
        return source;
    std::vector<OrvaneDelegate*> singles;
    std::vector<OrvaneDelegate*> removed;
    AppendSingles(source, singles);
    AppendSingles(value, removed);
    // Searches backwards so the last occurrence wins: four singles and two to remove try starts 2,
    // 1 and 0. If value has more singles than source, the loop is skipped and source is returned.
    for (size_t start = singles.size() >= removed.size() ? singles.size() - removed.size() + 1 : 0; start-- > 0;)
    {
        bool matches = true;
        for (size_t i = 0; i < removed.size() && matches; ++i)
            matches = SameSingle(singles[start + i], removed[i]);
        if (!matches)
            continue;
        singles.erase(singles.begin() + static_cast<std::ptrdiff_t>(start), singles.begin() + static_cast<std::ptrdiff_t>(start + removed.size()));
        // Two singles minus one answers the remaining single itself rather than a chain of one;
        // removing everything answers null.
        return FromSingles(source->klass, singles);
    }
    return source;
}

bool OrvaneDelegateEquals(const OrvaneDelegate* first, const OrvaneDelegate* second)
{
    if (first == nullptr || second == nullptr)
        return first == second;
    std::vector<OrvaneDelegate*> a;
    std::vector<OrvaneDelegate*> b;
    AppendSingles(const_cast<OrvaneDelegate*>(first), a);
    AppendSingles(const_cast<OrvaneDelegate*>(second), b);
    // Order counts too: the chain A, B differs from B, A.
    if (first->klass != second->klass || a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (!SameSingle(a[i], b[i]))
            return false;
    }
    return true;
}

System::IAsyncResult* OrvaneQueueAsyncCall(OrvaneDelegate* delegate, OrvaneArrayOf<OrvaneObject*>* arguments, System::AsyncCallback* callback,
    OrvaneObject* state, OrvaneObject* (*call)(OrvaneAsyncResult*))
{
    auto* result = OrvaneNew<OrvaneAsyncResult>();
    result->_asyncDelegate = delegate;
    result->_arguments = arguments;
    result->_callback = callback;
    result->_asyncState = state;
    result->_call = call;
    // The queue lives on the native heap; the handle keeps the call's state alive until it runs.
    const uint32_t handle = orvane_gchandle_new(result, false);
    if (handle == 0)
        OrvaneRaiseOutOfMemory();
    // The 32-bit handle is widened to pointer size to fit the pool's userData, and RunAsyncCall
    // narrows it back and frees it.
    OrvaneThreadPoolQueue(&RunAsyncCall, reinterpret_cast<void*>(static_cast<uintptr_t>(handle)));
    return reinterpret_cast<System::IAsyncResult*>(result);
}

OrvaneObject* OrvaneEndAsyncCall(System::IAsyncResult* asyncResult)
{
    auto* result = OrvaneCast<OrvaneAsyncResult>(asyncResult);
    if (result == nullptr)
        OrvaneRaiseArgumentNull("result");
    if (result->_endInvokeCalled != 0)
        OrvaneRaiseArgument("EndInvoke can only be called once for each asynchronous operation.");
    // Set before waiting and before a stored exception is raised, so a call that failed still
    // counts as ended.
    result->_endInvokeCalled = 1;
    // Returns at once if the value is already 1; otherwise it sleeps until RunAsyncCall notifies.
    std::atomic_ref<int32_t>(result->_completed).wait(0, std::memory_order_acquire);
    if (result->_exception != nullptr)
        OrvaneRaise(result->_exception);
    return result->_result;
}
