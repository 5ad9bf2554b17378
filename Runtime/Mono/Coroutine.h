#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class AsyncOperation;
class MonoBehaviour;
class Object;

// One managed enumerator that the engine steps on behalf of a behaviour: each step calls
// MoveNext, and the yielded value says when the next one runs (through the delayed-call manager,
// another coroutine's end or an operation's completion). Counted: the creator holds a reference
// for the first step, every pending wait holds one, and a step holds one while it runs; at 0 the
// record is finished and freed, unless a managed Coroutine object still refers to it. Main thread
// only, except that the managed finalizer may hand a record to CleanupCoroutineGC.
struct Coroutine : ListElement  // linked in the behaviour's list, newest first
{
    ScriptingGCHandle m_Enumerator;           // strong; released when finished
    ScriptingMethodPtr m_Method = nullptr;    // the method that made the enumerator; may be null
    ScriptingMethodPtr m_MoveNext = nullptr;  // the enumerator's overrides
    ScriptingMethodPtr m_Current = nullptr;
    MonoBehaviour* m_Behaviour = nullptr;     // null once stopped
    int32_t m_RefCount = 1;
    int32_t m_IsReferencedByMono = 0;         // a managed Coroutine points here
    uint8_t m_DoneRunning = 0;
    Coroutine* m_Waiter = nullptr;            // the one coroutine waiting for this one
    Coroutine* m_WaitingFor = nullptr;
    AsyncOperation* m_AsyncOperation = nullptr;  // holds one of its references; may be null
    uint8_t m_IsNested = 0;                   // started for a yielded bare enumerator, or waiting on one

    ScriptingObjectPtr GetEnumerator() const;
    // One step; true while the record still exists.
    bool Run();
    // The same, telling whether MoveNext threw.
    bool RunStep(bool& threw);
    // Unlinks the record and cancels its wait on another coroutine or an operation.
    void RemoveFromBehaviour();

    // Drops one reference; answers 1 while the record is still allocated, 0 once freed.
    static int32_t Release(Coroutine* record);
    // Release as a clean-up callback.
    static void ReleaseCallback(void* record);
    // The managed Coroutine's finalizer; the record is dealt with on the main thread.
    static void CleanupCoroutineGC(Coroutine* record);

private:
    void ProcessNextYield();
    void ProcessYield(ScriptingObjectPtr value);
    void YieldCoroutine(Coroutine* awaited);
    void YieldAsyncOperation(AsyncOperation* operation);
    void YieldEnumerator(ScriptingObjectPtr enumerator);
    // Schedules ContinueCoroutine; the caller has taken the reference the wait holds.
    void Schedule(int32_t mode, float delay);
    int32_t GetBehaviourInstanceID() const;
};

// The callback of every coroutine wait: steps the record when object is its behaviour.
int32_t ContinueCoroutine(Object* object, void* userData);

// The entry points of a behaviour's coroutines.
// Starts enumerator (made by method, or null) and runs its first step. True unless the start was
// refused or the first step threw; *record receives the record while it is still pending.
bool StartCoroutine(MonoBehaviour& behaviour, ScriptingObjectPtr enumerator, ScriptingMethodPtr method, Coroutine** record);
// Invokes the script method of that name (with argument, when it takes one) and starts the
// enumerator it returns; the pending record, or null.
Coroutine* StartCoroutineByName(MonoBehaviour& behaviour, const char* name, ScriptingObjectPtr argument);
// The same as managed Coroutine objects; null when nothing is pending.
ScriptingObjectPtr StartCoroutineManaged(MonoBehaviour& behaviour, const char* name, ScriptingObjectPtr argument);
ScriptingObjectPtr StartCoroutineManaged2(MonoBehaviour& behaviour, ScriptingObjectPtr enumerator);
// Stops the oldest coroutine made by the named method; every pending resumption of that name is
// cancelled.
void StopCoroutine(MonoBehaviour& behaviour, const char* name);
void StopCoroutineFromEnumeratorManaged(MonoBehaviour& behaviour, ScriptingObjectPtr enumerator);
void StopCoroutineManaged(MonoBehaviour& behaviour, Coroutine* record);
// Deactivation and destruction of the behaviour call this.
void StopAllCoroutines(MonoBehaviour& behaviour);

// A managed Coroutine object pointing at record; null for a null record.
ScriptingObjectPtr CreateManagedCoroutine(Coroutine* record);
Coroutine* GetCoroutineFromManaged(ScriptingObjectPtr managedCoroutine);
// Applies the finalizers' hand-overs; the delayed-call steps call it.
void ApplyFinalizedCoroutines();
