#pragma once

#include <cstdint>

// A managed object as native code sees it: an opaque pointer into the managed heap.
struct ScriptingObject;
typedef ScriptingObject* ScriptingObjectPtr;

enum GCHandleWeakness : int32_t
{
    kGCHandleNone = 0,
    kGCHandleStrong = 2,
};

// A native holder of a managed object. A strong handle keeps the target alive and caches it.
struct ScriptingGCHandle
{
    int32_t handle = -1;  // -1 when none
    int32_t weakness = kGCHandleNone;
    ScriptingObjectPtr cachedTarget = nullptr;  // set for strong handles
};

namespace GCHandle
{
// Stores a strong handle to target in record, releasing any handle it held.
void AcquireStrong(ScriptingGCHandle& record, ScriptingObjectPtr target);
// Frees the handle and resets record to (-1, 0, null); a record without handle is left alone.
void Release(ScriptingGCHandle& record);
}

ScriptingObjectPtr GetScriptingGCHandleTarget(const ScriptingGCHandle& record);

// Byte offset of the native-object field in every engine object's managed wrapper.
enum : uint32_t { kScriptingWrapperCachedPtrOffset = 16 };

// The native object a managed wrapper stands for; null for a null wrapper or once the native
// object is gone.
void* GetCachedPtrFromScriptingWrapper(ScriptingObjectPtr wrapper);
// Stores the native object in the wrapper's field; null disconnects it. Null wrappers are ignored.
void SetCachedPtrOnScriptingWrapper(ScriptingObjectPtr wrapper, void* nativeObject);
