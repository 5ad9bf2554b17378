#pragma once

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Callbacks/CallbackArray.h"

// The process-wide record of callback lists through which subsystems hook into fixed points of
// the engine's life. The subsystem that owns a point invokes its list; others register on it
// during their start-up and leave it at their clean-up. All lists start empty before any
// static constructor runs and live until the process ends. Main thread only, except where a
// list says otherwise.
struct GlobalCallbacks
{
    // Runs before the scripting domain unloads.
    CallbackArray<> beforeDomainUnload;
    // Every log entry passed to the handlers, with its log type and whether the caller is the
    // main thread. Invoked from whichever thread logs.
    CallbackArray<const LogEntry&, LogType, bool> logHandlers;
};

GlobalCallbacks& GetGlobalCallbacks();
