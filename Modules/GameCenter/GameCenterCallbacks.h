#pragma once

#include "Runtime/Scripting/ScriptingArguments.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// How game-centre results reach the managed GameCenterPlatform: record-filling calls are made at
// once on whatever thread the platform completes on, and the completions managed code waits for
// are queued and delivered on the main thread by the player loop, one per frame.

// Calls the static method of GameCenterPlatform found by name with the arguments, attaching the
// calling thread to the managed domain first when it is a foreign thread. A managed exception is
// logged and goes no further.
void InvokeGameCenterCallback(const char* methodName, const ScriptingArguments& arguments);

// Queues the call for a later frame. With a callback handle, its object is passed before the
// arguments and the queue takes over the handle (released after delivery). The method name must
// be a static string. Safe from any thread.
void QueueGameCenterCallback(const char* methodName, ScriptingGCHandle callback, const ScriptingArguments& arguments);

// The step "PostLateUpdate/ExecuteGameCenterCallbacks": delivers the oldest queued call, if any.
void ExecuteGameCenterCallbacks();

// The domain that foreign completion threads attach to; recorded once by the first user.
void RecordGameCenterDomain();
ScriptingDomainPtr GetGameCenterDomain();
