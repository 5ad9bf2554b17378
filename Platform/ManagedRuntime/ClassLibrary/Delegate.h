#pragma once
// System.Delegate, System.MulticastDelegate and the asynchronous-call records of BeginInvoke.
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

struct OrvaneDelegate : OrvaneObject
{
    void* code;                                         // native function of the method
    OrvaneObject* target;                               // null for static methods
    const OrvaneMethod* method;                         // null for a delegate over a plain native function
    OrvaneArrayOf<OrvaneDelegate*>* invocationList;     // null for a single delegate
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(OrvaneDelegate, code) == 16 && offsetof(OrvaneDelegate, target) == 24);
static_assert(offsetof(OrvaneDelegate, method) == 32 && offsetof(OrvaneDelegate, invocationList) == 40);
#pragma GCC diagnostic pop

namespace System
{
using Delegate = OrvaneDelegate;
struct MulticastDelegate : OrvaneDelegate {};

struct IAsyncResult : OrvaneObject
{
    enum : int32_t { kSlotGetIsCompleted, kSlotGetAsyncState };

    bool get_IsCompleted();
    OrvaneObject* get_AsyncState();
};

// void AsyncCallback(IAsyncResult result)
struct AsyncCallback : MulticastDelegate
{
    void Invoke(IAsyncResult* result);
};
}

namespace System::Runtime::Remoting::Messaging
{
// The state of one BeginInvoke: what to call, its boxed arguments, and how it ended.
struct AsyncResult : OrvaneObject
{
    OrvaneDelegate* _asyncDelegate;
    OrvaneArrayOf<OrvaneObject*>* _arguments;
    OrvaneObject* _asyncState;
    System::AsyncCallback* _callback;
    OrvaneObject* _result;                  // boxed for value results
    OrvaneObject* _exception;
    int32_t _completed;                     // 1 once the call ended; waited on by EndInvoke
    int32_t _endInvokeCalled;
    OrvaneObject* (*_call)(AsyncResult* self);   // runs the delegate with the unboxed arguments

    bool get_IsCompleted();
    OrvaneObject* get_AsyncState() { return _asyncState; }
};
}
