#include "Runtime/Misc/EngineRuntime.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Threads/ThreadUtility.h"

static bool s_EngineRuntimeInitialized = false;

void EngineRuntimeInitialize()
{
    if (s_EngineRuntimeInitialized)
        return;
    s_EngineRuntimeInitialized = true;

    SetMainThreadID(GetCurrentThreadID());
    GetMemoryManager().InitializeMainThread();
}

void StopEngineRuntime()
{
    MemoryManager& manager = GetMemoryManager();
    manager.EndFrame(true);
    CleanupLogHandlers();
    manager.CleanupMainThread();
}
