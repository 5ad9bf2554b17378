#pragma once
// What coroutines yield, the wrappers of native coroutines and asynchronous operations, and the
// static entry points the engine calls to step coroutines and to call script methods by name.
#include "Platform/ManagedRuntime/Metadata/OrvaneClass.h"
#include "Platform/ManagedRuntime/OrvaneObject.h"

struct OrvaneDelegate;

namespace VorelEngine
{
struct YieldInstruction : OrvaneObject {};
struct WaitForSeconds : YieldInstruction
{
    float m_WaitSeconds;  // read by the engine when a coroutine yields the instruction; NaN is accepted
    void ctor(float seconds) { m_WaitSeconds = seconds; }
};
struct WaitForFixedUpdate : YieldInstruction {};
struct WaitForEndOfFrame : YieldInstruction {};
struct Coroutine : YieldInstruction
{
    void* m_NativeCoroutine;  // the engine's coroutine record; written by the engine, may be null
    // Hands the record back to the engine; the runtime runs the base finalizer after it.
    void Finalize();
    static void ReleaseCoroutine(void* coroutine);
};
struct AsyncOperation : YieldInstruction
{
    void* m_NativeOperation;              // one reference to the engine's operation; may be null
    OrvaneDelegate* m_CompletionCallback;  // takes the operation; null when nobody listens
    // Runs the callback once and forgets it; a throwing callback stays set.
    void InvokeCompletionEvent();
    // Drops the wrapper's reference; the runtime runs the base finalizer after it.
    void Finalize();
    static void InternalDestroy(void* operation);
};
// The operation of an asynchronous resource load.
struct ResourceRequest : AsyncOperation
{
};
// An enumerator that keeps its coroutine waiting while the subclass's test is true.
struct ConditionalYieldInstruction : OrvaneObject
{
    enum : int32_t { kSlotGetIsWaiting = OrvaneObject::kVirtualSlotCount, kVirtualSlotCount };

    bool get_isWaiting() { return OrvaneCallVirtual<bool>(this, kSlotGetIsWaiting); }
    OrvaneObject* get_Current() { return nullptr; }
    bool MoveNext() { return get_isWaiting(); }
    void Reset() {}
};
// Waits in real time, so a paused or scaled clock does not stretch it; the end is fixed at construction.
struct RealtimeDelay : ConditionalYieldInstruction
{
    float m_TargetTime;
    void ctor(float seconds);
    bool get_isWaiting();
};
struct SetupCoroutine : OrvaneObject
{
    // Stores the enumerator's MoveNext result as one byte at resultAddress.
    static void InvokeMoveNext(OrvaneObject* enumerator, void* resultAddress);
    // Calls the target's instance method of that name with no argument, or with the one given.
    static OrvaneObject* InvokeMember(OrvaneObject* target, OrvaneString* name, OrvaneObject* argument);
};
}
