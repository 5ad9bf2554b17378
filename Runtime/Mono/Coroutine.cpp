/*
 * Steps managed enumerators on behalf of behaviours. StartCoroutine makes a record, links it into
 * the behaviour's list and runs the first step. RunStep calls MoveNext, and ProcessNextYield turns
 * the yielded value into one wait: a delayed call, another record's end or an operation's
 * completion. Delayed calls and operations come back through ContinueCoroutine, while a finishing
 * record runs its waiter directly. The reference count ties these together, so a wait takes its
 * reference before it is registered. The stop functions cancel delayed calls first and detach
 * records afterwards.
 */
#include "Runtime/Mono/Coroutine.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/Loading/AsyncOperation.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
const int32_t kNextFrame = kDelayedDynamicStep | kDelayedNotThisFrame;

// Records whose managed Coroutine was finalized, waiting for the main thread.
Mutex s_FinalizedLock;
dynamic_array<Coroutine*> s_Finalized(kMemMono);
// Lets ApplyFinalizedCoroutines skip the lock when nothing is queued. It is changed only while
// s_FinalizedLock is held, so it stays in step with the list.
std::atomic<bool> s_HasFinalized { false };

void FreeRecord(Coroutine* record)
{
    DeleteObjectWithLabel(record, kMemMono);
}

// The list head's next element is the newest record.
void LinkAtFront(ListElement& head, Coroutine& record)
{
    record.prev = &head;
    record.next = head.next;
    head.next->prev = &record;
    head.next = &record;
}

// The oldest listed record that accepts, or null.
template<class Accepts>
Coroutine* FindOldest(MonoBehaviour& behaviour, Accepts accepts)
{
    ListElement& head = behaviour.GetCoroutineList();
    // Insertion is at head.next, so walking by prev goes from oldest to newest. The walk ends on
    // coming back to the head, which is also how an empty list gives null.
    for (ListElement* element = head.prev; element != &head; element = element->prev)
    {
        Coroutine* record = static_cast<Coroutine*>(element);
        if (accepts(*record))
            return record;
    }
    return nullptr;
}

void CancelPending(MonoBehaviour& behaviour, DelayedCallMatch match, void* matchData)
{
    // The instance ID and the callback together limit the cancel to this behaviour's coroutine
    // resumptions. Cancelled calls run ReleaseCallback, which drops the reference the wait held
    // and may free the record.
    if (DelayedCallManager* manager = GetDelayedCallManager())
        manager->CancelCallDelayed(behaviour.GetInstanceID(), ContinueCoroutine, match, matchData);
}

bool HasMethodNamed(const Coroutine& record, const char* name)
{
    // A coroutine started from a bare enumerator has no method, so no name matches it.
    return record.m_Method != nullptr && std::strcmp(GetScriptingMethodName(record.m_Method), name) == 0;
}

bool MatchMethodName(void* userData, void* name)
{
    return HasMethodNamed(*static_cast<Coroutine*>(userData), static_cast<const char*>(name));
}

bool MatchEnumerator(void* userData, void* enumerator)
{
    const Coroutine* record = static_cast<Coroutine*>(userData);
    if (record->GetEnumerator() == enumerator)
        return true;
    // When A yields a bare enumerator, the pending call belongs to the nested record B, not to A.
    // Stopping A must therefore also match B, through B's waiter.
    return record->m_IsNested != 0 && record->m_Waiter != nullptr && record->m_Waiter->GetEnumerator() == enumerator;
}

bool MatchRecord(void* userData, void* wanted)
{
    const Coroutine* record = static_cast<Coroutine*>(userData);
    return record == wanted || (record->m_IsNested != 0 && record->m_Waiter == wanted);
}

bool IsDeactivating(const MonoBehaviour& behaviour)
{
    const GameObject* gameObject = behaviour.GetGameObjectPtr();
    return gameObject != nullptr && (gameObject->GetActivationState() & (kDeactivatingWalk | kDeactivatingComponents)) != 0;
}

bool IsGameObjectActive(const MonoBehaviour& behaviour)
{
    const GameObject* gameObject = behaviour.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

bool IsOfClass(ScriptingClassPtr klass, ScriptingClassPtr wanted)
{
    // A class handle is null where its look-up failed; such a handle matches nothing, so the value
    // goes on to the later tests.
    return wanted != nullptr && (klass == wanted || IsScriptingClassSubclassOf(klass, wanted));
}

// The pointer field after the object header of a managed Coroutine or AsyncOperation.
void*& PointerField(ScriptingObjectPtr object)
{
    // Returned by reference, so the same helper serves for reading and for storing. It relies on
    // the pointer being the first field of the managed class.
    return *reinterpret_cast<void**>(reinterpret_cast<char*>(object) + kScriptingObjectHeaderSize);
}
}

ScriptingObjectPtr Coroutine::GetEnumerator() const
{
    return GetScriptingGCHandleTarget(m_Enumerator);
}

int32_t Coroutine::GetBehaviourInstanceID() const
{
    return m_Behaviour != nullptr ? m_Behaviour->GetInstanceID() : 0;
}

bool Coroutine::Run()
{
    bool threw = false;
    return RunStep(threw);
}

bool Coroutine::RunStep(bool& threw)
{
    // MoveNext runs script code that may stop this very coroutine, so the step keeps the record
    // alive with a reference of its own.
    ++m_RefCount;
    uint8_t moved = 0;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingInvocation invocation(GetCoreScriptingClasses().Method(kCoreSetupCoroutineInvokeMoveNext));
    invocation.contextInstanceID = GetBehaviourInstanceID();
    if (invocation.method != nullptr)
    {
        invocation.arguments.AddObject(GetEnumerator());
        // The managed helper reports MoveNext's result through this address; moved stays 0 if
        // nothing is written.
        invocation.arguments.AddIntPtr(&moved);
        invocation.Invoke(&exception);
    }
    else
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Coroutine stepping needs SetupCoroutine.InvokeMoveNext.");
    }
    threw = exception != nullptr || invocation.method == nullptr;

    // The count is read before the release because the record may be gone after it. A count of 1
    // means the step held the last reference, so no member may be touched from here on.
    const int32_t count = m_RefCount;
    Release(this);
    if (count == 1)
        return false;
    // After an exception no new wait is made and the waiter is not resumed. The waiter is unhooked
    // when the record's last reference is dropped.
    if (threw)
        return true;
    if (moved != 0)
    {
        // MoveNext may have stopped the coroutine, which clears m_Behaviour; making a new wait
        // then would bring it back.
        if (m_Behaviour != nullptr)
            ProcessNextYield();
        return true;
    }

    // Finished: the waiter, if any, takes its next step now.
    ++m_RefCount;
    if (Coroutine* waiter = m_Waiter)
    {
        // Both links are cut before the waiter runs, so its step can begin a new wait, and the
        // final Release of this record does not drop the waiter's reference a second time.
        m_Waiter = nullptr;
        waiter->m_WaitingFor = nullptr;
        if (waiter->m_Behaviour != nullptr)
        {
            // Set before the waiter runs, so that if it yields this same coroutine again,
            // YieldCoroutine continues at once instead of waiting for an end that has already
            // come.
            m_DoneRunning = 1;
            waiter->Run();
        }
        // Drops the reference the waiter took for this wait. If its step began another wait, that
        // one holds its own reference and the waiter lives on.
        Release(waiter);
    }
    const int32_t last = m_RefCount;
    Release(this);
    return last > 1;
}

void Coroutine::ProcessNextYield()
{
    ScriptingObjectPtr enumerator = GetEnumerator();
    ScriptingInvocation invocation(enumerator, m_Current);
    // A method declared on a struct works on the value itself, so the call needs the address
    // inside the box rather than the boxed object.
    if (IsScriptingClassValueType(GetScriptingMethodDeclaringClass(m_Current)))
        invocation.object = static_cast<ScriptingObjectPtr>(UnboxScriptingValue(enumerator));
    invocation.contextInstanceID = GetBehaviourInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr value = invocation.Invoke(&exception);
    // The getter may have stopped the coroutine.
    if (exception != nullptr || m_Behaviour == nullptr)
        return;
    // A null yield skips the class tests and resumes on the next frame.
    if (value != nullptr)
    {
        ProcessYield(value);
        return;
    }
    ++m_RefCount;
    Schedule(kNextFrame, 0.0f);
}

void Coroutine::ProcessYield(ScriptingObjectPtr value)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    const ScriptingClassPtr klass = GetScriptingObjectClass(value);
    // The order of the tests decides for a value that fits several: one that counts as an
    // IEnumerator is nested before it is looked at as a Coroutine or an AsyncOperation. The simple
    // waits take their reference here, while the Yield methods take it themselves, as some of
    // their paths make no wait.
    if (IsOfClass(klass, core.Class(kCoreWaitForSeconds)))
    {
        ++m_RefCount;
        // The seconds are read straight from memory, as the first field after the object header.
        // NaN is only logged; the wait is still scheduled with it.
        const float seconds = *reinterpret_cast<const float*>(reinterpret_cast<const char*>(value) + kScriptingObjectHeaderSize);
        if (std::isnan(seconds))
            LogFormatted(kLogModeError, 0, __LINE__, "float.NaN has been passed into WaitForSeconds which will result in an infinite wait time.");
        Schedule(kNextFrame, seconds);
        return;
    }
    if (IsOfClass(klass, core.Class(kCoreWaitForFixedUpdate)))
    {
        ++m_RefCount;
        Schedule(kDelayedFixedStep, 0.0f);
        return;
    }
    if (IsOfClass(klass, core.Class(kCoreWaitForEndOfFrame)))
    {
        ++m_RefCount;
        Schedule(kDelayedEndOfFrame, -1.0f);
        return;
    }
    if (IsOfClass(klass, GetCommonScriptingClasses().iEnumerator))
    {
        YieldEnumerator(value);
        return;
    }
    if (IsOfClass(klass, core.Class(kCoreCoroutine)) && GetCoroutineFromManaged(value) != nullptr)
    {
        YieldCoroutine(GetCoroutineFromManaged(value));
        return;
    }
    if (IsOfClass(klass, core.Class(kCoreAsyncOperation)) && GetAsyncOperationFromWrapper(value) != nullptr)
    {
        YieldAsyncOperation(GetAsyncOperationFromWrapper(value));
        return;
    }
    // Values of other classes, such as a boxed number, wait one frame, and so does a managed
    // Coroutine or AsyncOperation whose native pointer is null.
    ++m_RefCount;
    Schedule(kNextFrame, 0.0f);
}

void Coroutine::YieldEnumerator(ScriptingObjectPtr enumerator)
{
    Coroutine* nested = nullptr;
    if (!StartCoroutine(*m_Behaviour, enumerator, nullptr, &nested))
        return;  // its first step threw: this one is not resumed, and holds no wait
    ++m_RefCount;
    // The start succeeded but nothing is pending, so the nested enumerator ended within its first
    // step. There is no end left to wait for, and the outer coroutine goes on next frame.
    if (nested == nullptr)
    {
        Schedule(kNextFrame, 0.0f);
        return;
    }
    nested->m_Waiter = this;
    m_WaitingFor = nested;
    // Marking both records lets a stop of the outer one reach the nested one's pending call.
    // Coroutines joined by YieldCoroutine are not marked by it.
    nested->m_IsNested = 1;
    m_IsNested = 1;
}

void Coroutine::YieldCoroutine(Coroutine* awaited)
{
    // A finished coroutine will not wake anyone, so this one takes its next step right here,
    // inside the current one. No wait is made and no reference taken.
    if (awaited->m_DoneRunning != 0)
    {
        ContinueCoroutine(m_Behaviour, this);
        return;
    }
    // There is room for one waiter, and a coroutine waiting for itself would hold itself up for
    // good. A refused yield makes no wait, so nothing resumes the coroutine from it.
    if (awaited->m_Waiter != nullptr || awaited == this)
    {
        LogFormatted(kLogModeLog, GetBehaviourInstanceID(), __LINE__, "Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for another coroutine!");
        return;
    }
    ++m_RefCount;
    awaited->m_Waiter = this;
    m_WaitingFor = awaited;
}

void Coroutine::YieldAsyncOperation(AsyncOperation* operation)
{
    // Taken ahead of the branches because each of them ends in a wait, be it the operation's
    // callback or a delayed call.
    ++m_RefCount;
    if (operation->IsDone())
    {
        Schedule(kNextFrame, 0.0f);
        return;
    }
    // An operation has one callback slot. Unlike in YieldCoroutine, the second comer is not left
    // without a wait but resumes next frame.
    if (operation->HasCoroutineCallback())
    {
        LogFormatted(kLogModeError, 0, __LINE__, "This asynchronous operation is already being yielded from another coroutine. An asynchronous operation can only be yielded once.");
        Schedule(kNextFrame, 0.0f);
        return;
    }
    operation->SetCoroutineCallback(ContinueCoroutine, m_Behaviour, this, ReleaseCallback);
    // The new operation is retained before the old one is released, so yielding the same operation
    // again cannot drop its last reference in between.
    operation->Retain();
    if (m_AsyncOperation != nullptr)
        m_AsyncOperation->Release();
    m_AsyncOperation = operation;
}

void Coroutine::Schedule(int32_t mode, float delay)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    if (manager == nullptr)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "A coroutine cannot wait without a delayed-call manager.");
        // With no delayed call to hold the caller's reference, it has to be dropped here, or the
        // record would never reach 0.
        Release(this);
        return;
    }
    manager->CallDelayed(ContinueCoroutine, GetBehaviourInstanceID(), this, ReleaseCallback, mode, delay, 0.0f);
}

int32_t Coroutine::Release(Coroutine* record)
{
    if (--record->m_RefCount > 0)
        return 1;
    record->m_RefCount = 0;
    record->m_DoneRunning = 1;
    // The waiter is let go without being run: stopping a coroutine does not resume the one waiting
    // for it. If that wait held the waiter's last reference, the waiter finishes too, and so on up
    // the chain.
    if (Coroutine* waiter = record->m_Waiter)
    {
        record->m_Waiter = nullptr;
        waiter->m_WaitingFor = nullptr;
        Release(waiter);
    }
    // Only the links are cut here, since the reference for this wait was counted on the waiting
    // record, not on the awaited one.
    if (Coroutine* awaited = record->m_WaitingFor)
    {
        awaited->m_Waiter = nullptr;
        record->m_WaitingFor = nullptr;
    }
    record->RemoveFromList();
    if (AsyncOperation* operation = record->m_AsyncOperation)
    {
        // The slot may by now belong to another coroutine, whose callback must stay.
        if (operation->GetCoroutineUserData() == record)
            operation->SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
        record->m_AsyncOperation = nullptr;
        operation->Release();
    }
    GCHandle::Release(record->m_Enumerator);
    // The managed object still points here, so the memory stays, with count 0 and m_DoneRunning
    // set, until ApplyFinalizedCoroutines frees it. The answer 1 thus means allocated, not
    // pending.
    if (record->m_IsReferencedByMono != 0)
        return 1;
    FreeRecord(record);
    return 0;
}

void Coroutine::ReleaseCallback(void* record)
{
    Release(static_cast<Coroutine*>(record));
}

void Coroutine::RemoveFromBehaviour()
{
    // Kept in a local because the member is cleared before the nested chain's calls are cancelled.
    MonoBehaviour* behaviour = m_Behaviour;
    RemoveFromList();
    m_Behaviour = nullptr;
    if (Coroutine* awaited = m_WaitingFor)
    {
        // Stopping a coroutine also stops the bare enumerator it yielded. A coroutine that was
        // started separately and then yielded runs on without its waiter.
        const bool nestedChain = m_IsNested != 0 && awaited->m_IsNested != 0;
        // Cut before the cancel, because the awaited record's Release would otherwise drop this
        // record's wait reference, and the Release below would drop it again.
        awaited->m_Waiter = nullptr;
        m_WaitingFor = nullptr;
        if (nestedChain && behaviour != nullptr)
            CancelPending(*behaviour, MatchRecord, awaited);
        Release(this);
        return;
    }
    // Other waits keep their reference in the delayed calls the caller cancelled.
    if (m_AsyncOperation != nullptr && m_AsyncOperation->GetCoroutineUserData() == this)
    {
        // Once the callback is cleared the operation will not resume this record, so the reference
        // held for that wait is dropped by hand.
        m_AsyncOperation->SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
        Release(this);
    }
}

void Coroutine::CleanupCoroutineGC(Coroutine* record)
{
    if (record == nullptr)
        return;
    // Only queues the record, since its count and links are not guarded against use from another
    // thread.
    ScopedMutexLock lock(s_FinalizedLock);
    s_Finalized.push_back(record);
    s_HasFinalized.store(true, std::memory_order_release);
}

void ApplyFinalizedCoroutines()
{
    if (!s_HasFinalized.load(std::memory_order_acquire))
        return;
    // The queue is copied out under the lock and worked through after it, so a finalizer waits
    // only for the copying.
    dynamic_array<Coroutine*> finalized(kMemTempAlloc);
    {
        ScopedMutexLock lock(s_FinalizedLock);
        for (Coroutine* record : s_Finalized)
            finalized.push_back(record);
        s_Finalized.clear();
        s_HasFinalized.store(false, std::memory_order_relaxed);
    }
    for (Coroutine* record : finalized)
    {
        if (record->m_IsReferencedByMono == 0)
            continue;
        // A record still in use only loses its mark, and its last Release will then free it. At
        // count 0 it had finished earlier and was kept just for the managed object, so it is freed
        // below.
        if (record->m_RefCount > 0)
        {
            record->m_IsReferencedByMono = 0;
            continue;
        }
        if (record->IsInList())
        {
            LogFormatted(kLogModeError, 0, __LINE__, "coroutine->IsInList()");
            record->RemoveFromList();
        }
        FreeRecord(record);
    }
}

int32_t ContinueCoroutine(Object* object, void* userData)
{
    Coroutine* record = static_cast<Coroutine*>(userData);
    // A stopped record has a null m_Behaviour, so a resumption that still arrives is refused here
    // instead of stepping it.
    if (object == nullptr || static_cast<Object*>(record->m_Behaviour) != object)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Coroutine continue failure");
        return 1;
    }
    return record->Run() ? 1 : 0;
}

bool StartCoroutine(MonoBehaviour& behaviour, ScriptingObjectPtr enumerator, ScriptingMethodPtr method, Coroutine** record)
{
    // Cleared first, so every early return leaves the caller with null.
    if (record != nullptr)
        *record = nullptr;
    const InstanceID id = behaviour.GetInstanceID();
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    ScriptingMethodPtr moveNext = nullptr;
    ScriptingMethodPtr current = nullptr;
    if (enumerator != nullptr && common.iEnumeratorMoveNext != nullptr && common.iEnumeratorGetCurrent != nullptr)
    {
        // Resolved against the enumerator's own class, since the common handles name the interface
        // methods and not their implementations.
        moveNext = GetScriptingVirtualMethod(enumerator, common.iEnumeratorMoveNext);
        current = GetScriptingVirtualMethod(enumerator, common.iEnumeratorGetCurrent);
    }
    if (moveNext == nullptr || current == nullptr)
    {
        if (method != nullptr)
            LogFormatted(kLogModeLog, id, __LINE__, "Coroutine '%s' couldn't be started!", GetScriptingMethodName(method));
        else
            LogFormatted(kLogModeLog, id, __LINE__, "Coroutine couldn't be started!");
        return false;
    }
    // Covers only a deactivation in progress. Whether the game object is active at all is checked
    // by StartCoroutineByName and StartCoroutineManaged2.
    if (IsDeactivating(behaviour))
    {
        if (method != nullptr)
            LogFormatted(kLogModeError, id, __LINE__, "Coroutine '%s' couldn't be started because the game object '%s' is being deactivated!", GetScriptingMethodName(method), behaviour.GetName());
        else
            LogFormatted(kLogModeError, id, __LINE__, "Coroutine couldn't be started because the game object '%s' is being deactivated!", behaviour.GetName());
        return false;
    }

    Coroutine* created = NewObjectWithLabel<Coroutine>(kMemMono);
    GCHandle::AcquireStrong(created->m_Enumerator, enumerator);
    created->m_Method = method;
    created->m_MoveNext = moveNext;
    created->m_Current = current;
    created->m_Behaviour = &behaviour;
    // Linked before the first step, so that script code running in it can already find and stop
    // this coroutine.
    LinkAtFront(behaviour.GetCoroutineList(), *created);

    bool threw = false;
    if (!created->RunStep(threw))
        return !threw;
    // Read before the creator's reference is dropped. After a first step that yields null the
    // count is 2, one for the creator and one for the wait, and the record is handed out. If the
    // enumerator ended at once it is 1, the record is finished, and the result is true with a null
    // record.
    const int32_t count = created->m_RefCount;
    const bool stillThere = Coroutine::Release(created) != 0;
    if (count > 1 && stillThere)
    {
        if (record != nullptr)
            *record = created;
        return true;
    }
    return !threw;
}

Coroutine* StartCoroutineByName(MonoBehaviour& behaviour, const char* name, ScriptingObjectPtr argument)
{
    const InstanceID id = behaviour.GetInstanceID();
    if (name == nullptr)
        name = "";
    if (!IsGameObjectActive(behaviour))
    {
        LogFormatted(kLogModeError, id, __LINE__, "Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", name, behaviour.GetName());
        return nullptr;
    }
    ScriptingClassPtr scriptClass = GetBehaviourScriptClass(behaviour);
    ScriptingMethodPtr method = scriptClass != nullptr ? FindScriptingMethodInClassOrParents(scriptClass, name, kScriptingMethodInstanceOnly) : nullptr;
    if (method == nullptr || behaviour.GetInstance() == nullptr)
    {
        LogFormatted(kLogModeError, id, __LINE__, "Coroutine '%s' couldn't be started!", name);
        return nullptr;
    }
    return behaviour.InvokeMethodOrCoroutine(method, argument);
}

ScriptingObjectPtr StartCoroutineManaged(MonoBehaviour& behaviour, const char* name, ScriptingObjectPtr argument)
{
    return CreateManagedCoroutine(StartCoroutineByName(behaviour, name, argument));
}

ScriptingObjectPtr StartCoroutineManaged2(MonoBehaviour& behaviour, ScriptingObjectPtr enumerator)
{
    if (!IsGameObjectActive(behaviour))
    {
        LogFormatted(kLogModeError, behaviour.GetInstanceID(), __LINE__, "Coroutine couldn't be started because the the game object '%s' is inactive!", behaviour.GetName());
        return nullptr;
    }
    Coroutine* record = nullptr;
    // The result is not needed: a refused start, a first step that threw and one that ended at
    // once all leave record null, which gives a null managed object.
    StartCoroutine(behaviour, enumerator, nullptr, &record);
    return CreateManagedCoroutine(record);
}

void StopCoroutine(MonoBehaviour& behaviour, const char* name)
{
    if (name == nullptr)
        return;
    CancelPending(behaviour, MatchMethodName, const_cast<char*>(name));
    // Searched after the cancel, which may already have finished and unlinked some records. What
    // is found is the oldest one still listed.
    if (Coroutine* oldest = FindOldest(behaviour, [name](const Coroutine& record) { return HasMethodNamed(record, name); }))
        oldest->RemoveFromBehaviour();
}

void StopCoroutineFromEnumeratorManaged(MonoBehaviour& behaviour, ScriptingObjectPtr enumerator)
{
    if (enumerator == nullptr)
        return;
    CancelPending(behaviour, MatchEnumerator, enumerator);
    if (Coroutine* oldest = FindOldest(behaviour, [enumerator](const Coroutine& record) { return record.GetEnumerator() == enumerator; }))
        oldest->RemoveFromBehaviour();
}

void StopCoroutineManaged(MonoBehaviour& behaviour, Coroutine* record)
{
    // A count of 0 means the coroutine has finished and is kept only for its managed object.
    if (record == nullptr || record->m_RefCount == 0)
        return;
    // Held across the cancel, whose clean-ups may otherwise free it.
    ++record->m_RefCount;
    CancelPending(behaviour, MatchRecord, record);
    // False for a record that was already stopped or belongs to another behaviour; then only the
    // temporary reference is dropped.
    if (record->IsInList() && record->m_Behaviour == &behaviour)
        record->RemoveFromBehaviour();
    Coroutine::Release(record);
}

void StopAllCoroutines(MonoBehaviour& behaviour)
{
    ListElement& head = behaviour.GetCoroutineList();
    if (head.IsEmptyHead())
        return;
    CancelPending(behaviour, nullptr, nullptr);
    // The head is read afresh each time because one removal can finish other records too. The loop
    // ends because RemoveFromBehaviour unlinks the record it is called on.
    while (!head.IsEmptyHead())
        static_cast<Coroutine*>(head.prev)->RemoveFromBehaviour();
}

ScriptingObjectPtr CreateManagedCoroutine(Coroutine* record)
{
    if (record == nullptr)
        return nullptr;
    ScriptingClassPtr klass = GetCoreScriptingClasses().Class(kCoreCoroutine);
    ScriptingObjectPtr managed = klass != nullptr ? CreateScriptingObject(klass) : nullptr;
    if (managed == nullptr)
        return nullptr;
    PointerField(managed) = record;
    // From here on Release leaves the memory in place at count 0, so the managed object's pointer
    // stays valid until its finalizer hands the record over.
    record->m_IsReferencedByMono = 1;
    return managed;
}

Coroutine* GetCoroutineFromManaged(ScriptingObjectPtr managedCoroutine)
{
    return managedCoroutine != nullptr ? static_cast<Coroutine*>(PointerField(managedCoroutine)) : nullptr;
}
