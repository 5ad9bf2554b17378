#include "Runtime/Scripting/ScriptingGCHandle.h"

#include <atomic>
#include <cstring>

namespace
{
// Handle numbers; the managed runtime's handle table takes over this numbering once it runs.
std::atomic<int32_t> s_NextHandle { 1 };
}

namespace GCHandle
{
void AcquireStrong(ScriptingGCHandle& record, ScriptingObjectPtr target)
{
    Release(record);
    if (target == nullptr)
        return;
    record.handle = s_NextHandle.fetch_add(1, std::memory_order_relaxed);
    record.weakness = kGCHandleStrong;
    record.cachedTarget = target;
}

void Release(ScriptingGCHandle& record)
{
    if (record.handle == -1)
        return;
    record = ScriptingGCHandle {};
}
}

ScriptingObjectPtr GetScriptingGCHandleTarget(const ScriptingGCHandle& record)
{
    return record.handle == -1 ? nullptr : record.cachedTarget;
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
