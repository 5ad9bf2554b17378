/*
 * Starts and stops the services the engine runtime rests on, with one flag turning repeated calls
 * into no-ops.
 */
#include "Runtime/Misc/EngineRuntime.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Threads/ThreadUtility.h"

static bool s_EngineRuntimeInitialized = false;

void InitializeEngineRuntime()
{
    if (s_EngineRuntimeInitialized)
        return;
    SetMainThreadID(GetCurrentThreadID());
    s_EngineRuntimeInitialized = true;
    GetMemoryManager().InitializeMainThread();
    CreateFileSystem();
    StaticInitRegistry::RunInitializers();
}

void CleanupEngineRuntime()
{
    if (!s_EngineRuntimeInitialized)
        return;
    // Cleared first, so clean-up callbacks already see the runtime as not initialised, whereas
    // initialisers see it as initialised.
    s_EngineRuntimeInitialized = false;
    // Static clean-ups run while the file system still exists, mirroring the start; the main
    // thread's memory goes last.
    StaticInitRegistry::RunCleanups();
    DestroyFileSystem();
    ClearAllPlayerLoops();
    MemoryManager& manager = GetMemoryManager();
    manager.EndFrame(true);
    CleanupLogHandlers();
    manager.CleanupMainThread();
}

bool IsEngineRuntimeInitialized()
{
    return s_EngineRuntimeInitialized;
}
