/*
 * Ties managed objects to native records and reads or writes the native pointer kept inside a
 * managed wrapper. Acquiring frees whatever the record held, then takes a weak or a pinned runtime
 * handle; resolving answers the cached pointer of a strong record and asks the runtime for the
 * rest. The wrapper accessors copy raw bytes at a fixed offset, so they depend on the managed
 * object's layout.
 */
#include "Runtime/Scripting/ScriptingGCHandle.h"

#include <cstring>

#include "Platform/ManagedRuntime/OrvaneApi.h"

namespace
{
OrvaneObject* Native(ScriptingObjectPtr object) { return reinterpret_cast<OrvaneObject*>(object); }

void FreeRuntimeHandle(const ScriptingGCHandle& record)
{
    if (record.handle != -1)
        orvane_gchandle_free(static_cast<uint32_t>(record.handle));
}
}

namespace GCHandle
{
void Acquire(ScriptingGCHandle& record, ScriptingObjectPtr target, int32_t weakness)
{
    // Overwriting a live handle would leak it (and pin its object for good).
    Release(record);
    // Stored even for a null target: such a record has a kind but handle -1, and resolves to null.
    record.weakness = weakness;
    if (target == nullptr)
        return;
    if (weakness == kGCHandleWeak)
    {
        record.handle = orvane_gchandle_new_weakref(Native(target), false);
        return;
    }
    // Pinning keeps the object at one address, which is what lets cachedTarget stay valid until
    // the handle is freed.
    record.handle = orvane_gchandle_new(Native(target), true);
    record.cachedTarget = target;
}

void AcquireWeak(ScriptingGCHandle& record, ScriptingObjectPtr target) { Acquire(record, target, kGCHandleWeak); }
void AcquireStrong(ScriptingGCHandle& record, ScriptingObjectPtr target) { Acquire(record, target, kGCHandleStrong); }

void Release(ScriptingGCHandle& record)
{
    FreeRuntimeHandle(record);
    record = ScriptingGCHandle {};
}

// The old handle number stays in the record, so a later Acquire or Release on it would free that
// handle twice.
void FreeHandle(ScriptingGCHandle& record) { FreeRuntimeHandle(record); }
}

ScriptingObjectPtr GetScriptingGCHandleTarget(uint32_t handle)
{
    return reinterpret_cast<ScriptingObjectPtr>(orvane_gchandle_get_target(handle));
}

ScriptingObjectPtr GetScriptingGCHandleTarget(const ScriptingGCHandle& record)
{
    if (record.weakness == kGCHandleStrong && record.cachedTarget != nullptr)
        return record.cachedTarget;
    if (record.handle == -1)
        return nullptr;
    return GetScriptingGCHandleTarget(static_cast<uint32_t>(record.handle));
}

void* GetCachedPtrFromScriptingWrapper(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    void* nativeObject = nullptr;
    std::memcpy(&nativeObject, reinterpret_cast<const char*>(wrapper) + kScriptingWrapperCachedPtrOffset, sizeof(nativeObject));
    return nativeObject;
}

void SetCachedPtrOnScriptingWrapper(ScriptingObjectPtr wrapper, void* nativeObject)
{
    if (wrapper == nullptr)
        return;
    std::memcpy(reinterpret_cast<char*>(wrapper) + kScriptingWrapperCachedPtrOffset, &nativeObject, sizeof(nativeObject));
}
