#include "Runtime/Misc/EngineRuntime.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/EngineRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ModuleRegistry.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/SerializedData/TypeIDRemapTable.h"
#include "Runtime/Threads/ThreadUtility.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"

static bool s_EngineRuntimeInitialized = false;

static void BuildMessageTable()
{
    GetMessageHandler().Initialize();
}

void EngineRuntimeInitialize()
{
    if (s_EngineRuntimeInitialized)
        return;
    s_EngineRuntimeInitialized = true;

    SetMainThreadID(GetCurrentThreadID());
    GetMemoryManager().InitializeMainThread();
    CreateFileSystem();
    StaticInitRegistry::RunInitializers();
    InitPersistentManager();
    GetPersistentManager().SetPathRemap("library/vorel default resources", GetFileSystem().ToAbsolutePath("Data/vorel default resources").c_str());
    GetPersistentManager().SetPathRemap("Resources/vorel_builtin_extra", "Resources/vorel_builtin_extra");
    InitializeJobSystem();

    TypeRegistry* types = GetTypeRegistry();
    RegisterEngineClasses();
    types->FinishRegistration();
    GetMessageHandler().PrepareMessageIdentifiers(&Object::s_TypeRecord);
    InitializeManagerTypes();
    ModuleRegistry& modules = GetModuleRegistry();
    RegisterModules(modules);
    modules.m_InitializeCallbacks.Invoke();
    types->InitializeAllClasses();
    // Needs every class registered: the former ids are class attributes.
    RegisterTypeIDRemaps();
    BuildMessageTable();
}

void StopEngineRuntime()
{
    ClearAllPlayerLoops();
    // A process that ran the static clean-ups early has no registry left.
    if (TypeRegistry* types = GetTypeRegistry())
        types->CleanupAllClasses();
    ModuleRegistry& modules = GetModuleRegistry();
    RegisterModules(modules);
    modules.m_CleanupCallbacks.Invoke();
    if (MessageHandler* messages = GetMessageHandlerPtr())
        messages->Cleanup();
    DestroyModuleRegistry();
    ShutdownJobSystem();
    ShutdownJobQueues();
    CleanupPersistentManager();
    ClearTypeIDRemaps();
    StaticInitRegistry::RunCleanups();
    DestroyFileSystem();
    MemoryManager& manager = GetMemoryManager();
    manager.EndFrame(true);
    CleanupLogHandlers();
    manager.CleanupMainThread();
}
