#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

// One entry of a class-handle table: a class, or a method of a class when methodName is set.
// Nested classes are named "Outer/Inner". A quiet entry stays null without a message.
struct ScriptingClassTableSlot
{
    const char* nameSpace;
    const char* className;
    const char* methodName;  // null for a class entry
    bool quiet;
};

// Slot builders for the tables' constant data.
namespace ScriptingClassTableEntries
{
constexpr ScriptingClassTableSlot Class(const char* nameSpace, const char* name) { return { nameSpace, name, nullptr, false }; }
constexpr ScriptingClassTableSlot QuietClass(const char* nameSpace, const char* name) { return { nameSpace, name, nullptr, true }; }
constexpr ScriptingClassTableSlot Method(const char* nameSpace, const char* className, const char* method) { return { nameSpace, className, method, false }; }
constexpr ScriptingClassTableSlot QuietMethod(const char* nameSpace, const char* className, const char* method) { return { nameSpace, className, method, true }; }
}

// What a table looks up: every slot in the one assembly file.
struct ScriptingClassTableDesc
{
    const char* assemblyFile;
    const ScriptingClassTableSlot* slots;
    uint32_t slotCount;
};

// A record of handle words in a fixed slot order; a failed look-up leaves its word null.
template<uint32_t Count>
struct ScriptingHandleTable
{
    enum : uint32_t { kSlotCount = Count };

    void* handles[Count];

    ScriptingClassPtr Class(uint32_t slot) const { return static_cast<ScriptingClassPtr>(handles[slot]); }
    ScriptingMethodPtr Method(uint32_t slot) const { return static_cast<ScriptingMethodPtr>(handles[slot]); }
};

// Allocates a zeroed record under "ScriptManager", frees the one `record` held, stores the new
// one in `record` and only then runs the look-ups, so a look-up that reads the table sees it.
void BuildScriptingClassTable(void*& record, const ScriptingClassTableDesc& desc);
// Builds the record only when there is none. The tables' set-up callbacks take this form: the
// scripting manager frees every table before it loads assemblies, so a table that exists at
// set-up was built from those assemblies, and building it again would report its misses twice.
void BuildMissingScriptingClassTable(void*& record, const ScriptingClassTableDesc& desc);
// Frees the record and nulls the pointer; nothing for a null pointer.
void FreeScriptingClassTable(void*& record);
constexpr uint32_t kScriptingClassTableMaxSlots = 512;

// The record, built and its (set-up, free) pair handed to the scripting manager on first use.
// Built on the main thread only: elsewhere a missing record logs an error and answers a table of
// null handles (at most kScriptingClassTableMaxSlots).
void* GetOrBuildScriptingClassTable(void*& record, void (*setUp)(), void (*free)());

struct ScriptingInvocation;

// Runs an invocation of a table method by the convention of the table invocation functions:
// with a caller's exception slot the exception lands there and is not logged; without one it is
// logged. Answers the managed result, null after an exception.
ScriptingObjectPtr InvokeScriptingTableMethod(ScriptingInvocation& invocation, ScriptingExceptionPtr* exception);
// The same for methods answering a boolean: true only when nothing was thrown and the answer is true.
bool InvokeScriptingTableMethodReturningBool(ScriptingInvocation& invocation, ScriptingExceptionPtr* exception);
