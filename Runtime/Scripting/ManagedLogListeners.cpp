/*
 * Forwards engine log entries to the managed log callback. Installing registers one handler with
 * the global log callbacks; for each entry the handler checks that the thread can run managed code
 * and is not already delivering, then invokes the callback with four arguments. A per-thread flag
 * keeps messages logged during a delivery from starting another one.
 */
#include "Runtime/Scripting/ManagedLogListeners.h"

#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
// Per thread, so a delivery on one thread does not silence entries logged on another.
thread_local bool t_DeliveringLogEntry = false;

class DeliveringScope
{
public:
    // Plain true and false suffice, with no saved old value, because the handler returns early
    // when the flag is set and scopes therefore never nest.
    DeliveringScope() { t_DeliveringLogEntry = true; }
    ~DeliveringScope() { t_DeliveringLogEntry = false; }
};
}

void DeliverLogEntryToManagedListeners(const LogEntry& entry, LogType type, bool onMainThread)
{
    if (t_DeliveringLogEntry || !IsScriptingThreadAttached())
        return;
    // The class table can be absent, and the method with it; the entry is then skipped for managed
    // listeners.
    const CoreScriptingClasses* core = PeekCoreScriptingClasses();
    ScriptingMethodPtr callLogCallback = core != nullptr ? core->Method(kCoreApplicationCallLogCallback) : nullptr;
    if (callLogCallback == nullptr)
        return;

    // The exception of a throwing listener is logged inside the scope, so listeners never hear
    // of their own failures.
    DeliveringScope delivering;
    ScriptingInvocation invocation(callLogCallback);
    invocation.arguments.AddString(entry.message);
    invocation.arguments.AddString(entry.stacktrace);
    invocation.arguments.AddEnum(type);
    invocation.arguments.AddBoolean(onMainThread);
    // Turned off so that the exception comes back in thrown and is logged once, by the call below.
    invocation.logExceptions = false;
    ScriptingExceptionPtr thrown = nullptr;
    invocation.Invoke(&thrown);
    if (thrown != nullptr)
        LogScriptingException(thrown, 0);
}

void InstallManagedLogListeners()
{
    // Removing first keeps a repeated install from registering the handler twice, which would
    // deliver each entry twice.
    RemoveManagedLogListeners();
    GetGlobalCallbacks().logHandlers.Register(&DeliverLogEntryToManagedListeners);
}

void RemoveManagedLogListeners() { GetGlobalCallbacks().logHandlers.Unregister(&DeliverLogEntryToManagedListeners); }
