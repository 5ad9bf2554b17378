#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

enum GCHandleWeakness : int32_t
{
    kGCHandleNone = 0,
    kGCHandleWeak = 1,
    kGCHandleStrong = 2,
};

// How native code keeps one managed object. A strong handle is pinned and caches its object; a
// weak one does not keep it alive and is resolved through the runtime each time.
struct ScriptingGCHandle
{
    int64_t handle = -1;  // the runtime's 32-bit handle, zero-extended; -1 when none
    int32_t weakness = kGCHandleNone;
    ScriptingObjectPtr cachedTarget = nullptr;  // strong handles only
};

namespace GCHandle
{
// Weakness 1 makes a weak handle, anything else a pinned strong one; a null object makes none.
// A handle the record already held is released first.
void Acquire(ScriptingGCHandle& record, ScriptingObjectPtr target, int32_t weakness);
void AcquireWeak(ScriptingGCHandle& record, ScriptingObjectPtr target);
void AcquireStrong(ScriptingGCHandle& record, ScriptingObjectPtr target);
// Frees the handle and resets record to (-1, 0, null).
void Release(ScriptingGCHandle& record);
// Frees the handle and leaves the record as it is, for records about to be discarded.
void FreeHandle(ScriptingGCHandle& record);
}

ScriptingObjectPtr GetScriptingGCHandleTarget(uint32_t handle);
// The record's live object: the cached target of a strong handle, else the runtime's target;
// null when there is none or it was collected.
ScriptingObjectPtr GetScriptingGCHandleTarget(const ScriptingGCHandle& record);

// Byte offset of the native-object field (m_CachedPtr) in every engine object's managed wrapper.
enum : uint32_t { kScriptingWrapperCachedPtrOffset = 16 };

// The native object a managed wrapper stands for; null for a null wrapper or once the native
// object is gone.
void* GetCachedPtrFromScriptingWrapper(ScriptingObjectPtr wrapper);
// Stores the native object in the wrapper's field; null disconnects it. Null wrappers are ignored.
void SetCachedPtrOnScriptingWrapper(ScriptingObjectPtr wrapper, void* nativeObject);
