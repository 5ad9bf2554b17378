/*
 * Builds, frees and hands out arrays of class and method handles, and runs calls on the methods
 * found in them. A getter returns the record it is given or, on the main thread, has the table's
 * set-up function fill it and registers that function with its free counterpart for later domains.
 * The invocation functions share one helper that decides where an exception goes and whether it is
 * logged.
 */
#include "Runtime/Scripting/ClassHandles/ScriptingClassTable.h"

#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Threads/ThreadUtility.h"

namespace
{
// What a thread other than the main one gets for a table not built yet: every handle null.
alignas(16) void* s_UnbuiltTable[kScriptingClassTableMaxSlots] = {};

// Find and Get differ in what a miss does: Get reports it, Find stays silent.
void* LookupSlot(const char* assembly, const ScriptingClassTableSlot& slot)
{
    if (slot.methodName == nullptr)
    {
        return slot.quiet ? FindScriptingClass(assembly, slot.nameSpace, slot.className)
                          : GetScriptingClass(assembly, slot.nameSpace, slot.className);
    }
    return slot.quiet ? FindScriptingMethod(assembly, slot.nameSpace, slot.className, slot.methodName)
                      : GetScriptingMethod(assembly, slot.nameSpace, slot.className, slot.methodName);
}
}

void BuildScriptingClassTable(void*& record, const ScriptingClassTableDesc& desc)
{
    // The record has exactly slotCount words, 42 slots making 336 bytes with 8-byte pointers, so
    // the count must match that of the struct it is read as.
    const uint64_t size = uint64_t(desc.slotCount) * sizeof(void*);
    void** handles = static_cast<void**>(NewWithLabel(size, kMemScriptManager, 16, __FILE__, __LINE__));
    // Slots not yet looked up read as null while the loop below is still running.
    std::memset(handles, 0, size);
    FreeScriptingClassTable(record);
    record = handles;
    for (uint32_t i = 0; i < desc.slotCount; ++i)
        handles[i] = LookupSlot(desc.assemblyFile, desc.slots[i]);
}

void BuildMissingScriptingClassTable(void*& record, const ScriptingClassTableDesc& desc)
{
    if (record == nullptr)
        BuildScriptingClassTable(record, desc);
}

void FreeScriptingClassTable(void*& record)
{
    if (record == nullptr)
        return;
    FreeWithLabel(record, kMemScriptManager);
    // Set-up takes null for absent; a stale pointer here would make it keep freed memory.
    record = nullptr;
}

void* GetOrBuildScriptingClassTable(void*& record, void (*setUp)(), void (*free)())
{
    if (record != nullptr)
        return record;
    // Building takes no lock, so only the main thread builds; jobs read tables built before
    // they were scheduled.
    if (!IsMainThread())
    {
        // Nothing is remembered, so each such call logs again until the main thread has built the
        // table.
        LogFormatted(kLogModeError, 0, __LINE__, "Scripting class handles were first asked for off the main thread; they are built on the main thread only.");
        return s_UnbuiltTable;
    }
    // setUp must store into this same record, which is read again for the return value.
    setUp();
    RegisterScriptingClassesCallbacks(setUp, free);
    return record;
}

namespace
{
// The caller's slot turns logging off; otherwise a local slot catches the logged exception.
ScriptingObjectPtr RunTableInvocation(ScriptingInvocation& invocation, ScriptingExceptionPtr* callerSlot, bool& threw)
{
    ScriptingExceptionPtr localException = nullptr;
    // Whichever slot is chosen is cleared before the method check, so a value left from the
    // caller's previous call can't pass for a new exception.
    ScriptingExceptionPtr* slot = callerSlot != nullptr ? callerSlot : &localException;
    *slot = nullptr;
    threw = false;
    // The failed look-up of a missing method was reported when the table was built.
    if (invocation.method == nullptr)
        return nullptr;
    // This changes the caller's invocation object, and the setting stays off after the call.
    if (callerSlot != nullptr)
        invocation.logExceptions = false;
    ScriptingObjectPtr result = invocation.Invoke(slot);
    // A null result can't signal an exception, since a void method gives null too; the slot
    // decides.
    threw = *slot != nullptr;
    return result;
}
}

ScriptingObjectPtr InvokeScriptingTableMethod(ScriptingInvocation& invocation, ScriptingExceptionPtr* exception)
{
    bool threw = false;
    return RunTableInvocation(invocation, exception, threw);
}

bool InvokeScriptingTableMethodReturningBool(ScriptingInvocation& invocation, ScriptingExceptionPtr* exception)
{
    bool threw = false;
    ScriptingObjectPtr result = RunTableInvocation(invocation, exception, threw);
    // A skipped call gives null without having thrown, and null must not reach the unboxing.
    if (threw || result == nullptr)
        return false;
    // Reads the boxed value as a bool, so the managed method must return a boolean.
    return *static_cast<const bool*>(UnboxScriptingValue(result));
}
