#include "Runtime/Misc/EngineRuntime.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Threads/ThreadUtility.h"
#include "Runtime/Utilities/StaticInitRegistry.h"

static bool s_EngineRuntimeInitialized = false;

void EngineRuntimeInitialize()
{
    if (s_EngineRuntimeInitialized)
        return;
    s_EngineRuntimeInitialized = true;

    SetMainThreadID(GetCurrentThreadID());
    GetMemoryManager().InitializeMainThread();
    CreateFileSystem();
    StaticInitRegistry::RunInitializers();
}

void StopEngineRuntime()
{
    StaticInitRegistry::RunCleanups();
    DestroyFileSystem();
    MemoryManager& manager = GetMemoryManager();
    manager.EndFrame(true);
    CleanupLogHandlers();
    manager.CleanupMainThread();
}
